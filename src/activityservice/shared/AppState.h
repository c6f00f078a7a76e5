#pragma once

#include "activityservice/shared/AppType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// The activity state of one application: what the activity service reports and the application
// reads back. It travels as an a{sv} dictionary holding only strings, integers and string lists.
class AppState
{
public:
    // A state exists only for a bundle identifier: standard type, empty lists, no front values.
    explicit AppState(QString bundleId);

    // The dictionary form (keys "bundleId", "type", "docs", "windowTitles", "urls", and the
    // front values only when they are set).
    QVariantMap dictionaryRepresentation() const;

    // Reads a dictionary written by dictionaryRepresentation. No state when "bundleId" is missing
    // or not a string; `error` then says why. Values of the wrong type fall back to their empty
    // form, as the reading side always did, so an extra or odd key never loses the whole state.
    static std::optional<AppState> fromDictionary(const QVariantMap &dictionary,
                                                  QString *error = nullptr);

    // "<AppState bundleId=...>"
    QString description() const;

    // The document rules look at: the focused window's, or the only document when the service
    // could not tell which window has the focus.
    std::optional<QString> effectiveFrontDoc() const;
    // The title rules look at: the focused window's title; without one, the only window's title.
    // An empty focused title with exactly two windows, one of them untitled, is taken to be the
    // titled window.
    std::optional<QString> effectiveWindowTitle() const;

    bool operator==(const AppState &other) const = default;

    QString bundleId;
    AppType type = AppType::standard;
    QStringList docs;
    std::optional<QString> frontDoc;
    QStringList windowTitles;
    std::optional<QString> frontWindowTitle;
    std::optional<QUrl> frontUrl;
    QList<QUrl> urls; // part of the record and the dictionary; nothing fills it
};

namespace activityservice {

// Sorts window texts ascending by Unicode code point after canonical normalization, the order in
// which the state keeps its document and title lists.
void sortTexts(QStringList &texts);

} // namespace activityservice
