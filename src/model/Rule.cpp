/*
 * Describes one condition's stored attributes to the object store and interprets two of them on
 * demand. The raw type number becomes an enum value only after a range check, and the application
 * path is normalised before the desktop-entry lookup turns it into an identifier. Neither reading
 * changes what is stored.
 */
#include "model/Rule.h"

#include "platform/DesktopEntry.h"
#include "platform/store/EntityDescription.h"

#include <QUrl>

using platform::store::EntityBuilder;

const platform::store::EntityDescription &Rule::entity()
{
    static const platform::store::EntityDescription description
            = EntityBuilder<Rule>("Rule")
                      .parent(RuleBase::entity())
                      .attribute("typeValue", &Rule::m_typeValue)
                      .attribute("applicationPath", &Rule::m_applicationPath)
                      .attribute("filePath", &Rule::m_filePath)
                      .attribute("text", &Rule::m_text)
                      .attribute("websiteUrl", &Rule::m_websiteUrl)
                      .attribute("relationValue", &Rule::m_relationValue)
                      .attribute("windowInFocus", &Rule::m_windowInFocus)
                      .build();
    return description;
}

std::optional<RuleType> Rule::type() const
{
    // The bounds repeat the first and last RuleType values, so a new kind has to raise the 5 too;
    // as it stands, 6 and -1 both give none.
    if (m_typeValue < 0 || m_typeValue > 5)
        return std::nullopt;
    return static_cast<RuleType>(m_typeValue);
}

std::optional<QString> Rule::applicationBundleIdentifier() const
{
    if (m_applicationPath.isEmpty())
        return std::nullopt;
    // Normalised as a file URL's path: "." and ".." and doubled slashes resolved.
    const QString path = QUrl::fromLocalFile(m_applicationPath)
                                 .adjusted(QUrl::NormalizePathSegments)
                                 .toLocalFile();
    return platform::DesktopEntry::applicationIdentifierForPath(path);
}
