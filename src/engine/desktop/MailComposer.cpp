#include "engine/desktop/MailComposer.h"

#include <QDesktopServices>

namespace {

MailComposer::Opener &installedOpener()
{
    static MailComposer::Opener opener;
    return opener;
}

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QUrl MailComposer::mailtoUrl(const QStringList &recipients, const QString &subject,
                             const QString &body)
{
    QStringList to;
    for (const QString &recipient : recipients)
        to.append(QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@")));
    QString text = QStringLiteral("mailto:") + to.join(QLatin1Char(','))
            + QStringLiteral("?subject=") + encoded(subject);
    text += QStringLiteral("&body=") + encoded(body);
    return QUrl(text, QUrl::StrictMode);
}

bool MailComposer::compose(const QStringList &recipients, const QString &subject,
                           const QString &body)
{
    const QUrl url = mailtoUrl(recipients, subject, body);
    if (const Opener &opener = installedOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

MailComposer::Opener MailComposer::setOpener(Opener opener)
{
    return std::exchange(installedOpener(), std::move(opener));
}
