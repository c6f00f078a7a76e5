#include "engine/desktop/AppBundle.h"

#include "engine/BuildInfo.h"
#include "platform/Paths.h"

QVariantMap AppBundle::infoDictionary()
{
    QVariantMap info;
    info.insert(QStringLiteral("CFBundleIdentifier"),
                QString::fromUtf16(platform::paths::applicationIdentifier));
    info.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral(TIKORA_VERSION));
    const QString build = QStringLiteral(TIKORA_BUILD_NUMBER);
    if (!build.isEmpty())
        info.insert(QStringLiteral("CFBundleVersion"), build);
    return info;
}
