/*
 * Turns one application's state into a variant map for the bus and back, and answers which
 * document and title count as the front ones. The file-local helpers check the exact type of each
 * variant before converting it, because QVariant would otherwise convert numbers and strings into
 * one another. Writing and reading share one set of key constants, and an unset front value is
 * expressed by leaving its key out. The effective getters only read the fields, falling back to
 * the lists when the front value is missing or, for titles, empty. The text sort at the end stands
 * apart and works on whatever list it is given.
 */
#include "activityservice/shared/AppState.h"

#include <QMetaType>

#include <algorithm>
#include <utility>

namespace {

// These spellings are the format both ends of the bus exchange, so a changed key is read as a
// missing value by a program built with the old one.
const QString bundleIdKey = QStringLiteral("bundleId");
const QString typeKey = QStringLiteral("type");
const QString docsKey = QStringLiteral("docs");
const QString windowTitlesKey = QStringLiteral("windowTitles");
const QString urlsKey = QStringLiteral("urls");
const QString frontDocKey = QStringLiteral("frontDoc");
const QString frontWindowTitleKey = QStringLiteral("frontWindowTitle");
const QString frontUrlKey = QStringLiteral("frontUrl");

// Tested before toLongLong(), which would also accept a bool, a double or the string "1".
bool isInteger(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Nothing for a missing key or another type. An empty string is still a value, a difference
// effectiveWindowTitle() depends on.
std::optional<QString> stringValue(const QVariantMap &dictionary, const QString &key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.cend() || it->metaType().id() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

// A list of strings, either as Qt's string list or as a list of variants that are all strings
// (what a property list or JSON reader gives).
QStringList stringListValue(const QVariantMap &dictionary, const QString &key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.cend())
        return {};
    if (it->metaType().id() == QMetaType::QStringList)
        return it->toStringList();
    if (it->metaType().id() != QMetaType::QVariantList)
        return {};
    QStringList texts;
    for (const QVariant &item : it->toList()) {
        // One item of another type discards the whole list: "a" followed by 3 gives an empty list,
        // not just "a".
        if (item.metaType().id() != QMetaType::QString)
            return {};
        texts.append(item.toString());
    }
    return texts;
}

// The fully encoded form is plain ASCII with percent escapes, as strict parsing needs when an
// address is read back.
QStringList urlStrings(const QList<QUrl> &urls)
{
    QStringList texts;
    for (const QUrl &url : urls)
        texts.append(url.toString(QUrl::FullyEncoded));
    return texts;
}

} // namespace

AppState::AppState(QString bundleId) : bundleId(std::move(bundleId)) { }

QVariantMap AppState::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    dictionary.insert(bundleIdKey, bundleId);
    dictionary.insert(typeKey, static_cast<int>(type));
    dictionary.insert(docsKey, docs);
    dictionary.insert(windowTitlesKey, windowTitles);
    dictionary.insert(urlsKey, urlStrings(urls));
    if (frontDoc)
        dictionary.insert(frontDocKey, *frontDoc);
    if (frontWindowTitle)
        dictionary.insert(frontWindowTitleKey, *frontWindowTitle);
    if (frontUrl)
        dictionary.insert(frontUrlKey, frontUrl->toString(QUrl::FullyEncoded));
    return dictionary;
}

std::optional<AppState> AppState::fromDictionary(const QVariantMap &dictionary, QString *error)
{
    const std::optional<QString> bundleId = stringValue(dictionary, bundleIdKey);
    if (!bundleId) {
        if (error) {
            *error = dictionary.contains(bundleIdKey)
                    ? QStringLiteral("\"bundleId\" is not a string")
                    : QStringLiteral("\"bundleId\" is missing");
        }
        return std::nullopt;
    }
    AppState state(*bundleId);
    const QVariant type = dictionary.value(typeKey);
    // Any other number, say 7, leaves the type at standard.
    if (isInteger(type) && type.toLongLong() == static_cast<int>(AppType::browser))
        state.type = AppType::browser;
    state.docs = stringListValue(dictionary, docsKey);
    state.windowTitles = stringListValue(dictionary, windowTitlesKey);
    state.frontDoc = stringValue(dictionary, frontDocKey);
    state.frontWindowTitle = stringValue(dictionary, frontWindowTitleKey);
    if (const std::optional<QString> text = stringValue(dictionary, frontUrlKey)) {
        const QUrl url(*text, QUrl::StrictMode);
        if (!text->isEmpty() && url.isValid())
            state.frontUrl = url;
    }
    // "urls" is read only as a list of URL values; the string list the service writes (always
    // empty) leaves it empty.
    const QVariant urls = dictionary.value(urlsKey);
    if (urls.metaType().id() == QMetaType::QVariantList) {
        QList<QUrl> read;
        bool allUrls = true;
        for (const QVariant &item : urls.toList()) {
            // Once false this stays false, so a single item that is no URL rejects the list, also
            // when it comes last.
            allUrls = allUrls && item.metaType().id() == QMetaType::QUrl;
            if (allUrls)
                read.append(item.toUrl());
        }
        if (allUrls)
            state.urls = read;
    }
    return state;
}

QString AppState::description() const
{
    return QStringLiteral("<AppState bundleId=") + bundleId + u'>';
}

std::optional<QString> AppState::effectiveFrontDoc() const
{
    // A sandboxed application's documents come as the user's own files already (the service
    // maps what the document portal handed out), so they stand as they are.
    if (frontDoc)
        return frontDoc;
    // With two or more documents there is no telling which is in front, so none is returned.
    if (docs.size() == 1)
        return docs.first();
    return std::nullopt;
}

std::optional<QString> AppState::effectiveWindowTitle() const
{
    if (!frontWindowTitle)
        return windowTitles.size() == 1 ? std::optional<QString>(windowTitles.first())
                                        : std::nullopt;
    // An empty front title is replaced only in the two-window case; with one window or three it is
    // returned empty.
    if (!frontWindowTitle->isEmpty() || windowTitles.size() != 2)
        return frontWindowTitle;
    const QString &first = windowTitles.at(0);
    const QString &second = windowTitles.at(1);
    // Example: front title "" with the titles "" and "Notes" gives "Notes", whichever comes first.
    // If both are empty the result is empty, and if neither is, the empty front title stands.
    if (second.isEmpty() && !first.isEmpty())
        return first;
    if (first.isEmpty())
        return second;
    return frontWindowTitle;
}

namespace activityservice {

// Each text is paired with its decomposed code points, so normalization runs once per text and not
// in every comparison. Comparing UTF-16 units instead would put U+1F600 (first unit D83D) before
// U+FF01.
void sortTexts(QStringList &texts)
{
    QList<std::pair<QList<uint>, QString>> keyed;
    keyed.reserve(texts.size());
    for (const QString &text : std::as_const(texts))
        keyed.append({text.normalized(QString::NormalizationForm_D).toUcs4(), text});
    // Composed and decomposed forms of "é" have equal keys; the stable sort keeps them in their
    // incoming order. The texts themselves go back unnormalized.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    texts.clear();
    for (const auto &entry : std::as_const(keyed))
        texts.append(entry.second);
}

} // namespace activityservice
