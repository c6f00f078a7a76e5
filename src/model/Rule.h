#pragma once

#include "model/RuleBase.h"
#include "model/RuleTypes.h"

#include <QString>

#include <optional>

// One auto-tracking condition.
class Rule : public RuleBase
{
public:
    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<Rule> fetchRequest() { return {}; }

    std::int16_t typeValue() const { return m_typeValue; }
    void setTypeValue(std::int16_t type) { RuleBase::set(m_typeValue, type); }
    // The RuleType of typeValue; none for a value that is not one.
    std::optional<RuleType> type() const;
    QString applicationPath() const { return m_applicationPath; }
    void setApplicationPath(const QString &path) { RuleBase::set(m_applicationPath, path); }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { RuleBase::set(m_filePath, path); }
    QString text() const { return m_text; }
    void setText(const QString &text) { RuleBase::set(m_text, text); }
    QString websiteUrl() const { return m_websiteUrl; }
    void setWebsiteUrl(const QString &url) { RuleBase::set(m_websiteUrl, url); }
    std::int16_t relationValue() const { return m_relationValue; }
    void setRelationValue(std::int16_t relation) { RuleBase::set(m_relationValue, relation); }
    bool windowInFocus() const { return m_windowInFocus; }
    void setWindowInFocus(bool on) { RuleBase::set(m_windowInFocus, on); }

    // The identifier of the application that applicationPath names: its desktop entry's ID
    // (the path names a .desktop file, or an executable that an installed entry starts). None
    // without a path or when nothing there identifies an application. The file is only read.
    std::optional<QString> applicationBundleIdentifier() const;

private:
    QString m_applicationPath;
    QString m_filePath;
    QString m_text;
    QString m_websiteUrl;
    std::int16_t m_typeValue = 0;
    std::int16_t m_relationValue = 0;
    bool m_windowInFocus = false;
};
