#include "activityservice/shared/AppState.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(AppStateTest, NewStateIsEmptyAndDescribesItself)
{
    const AppState state(QStringLiteral("firefox-esr"));
    EXPECT_EQ(state.type, AppType::standard);
    EXPECT_TRUE(state.docs.isEmpty() && state.windowTitles.isEmpty() && state.urls.isEmpty());
    EXPECT_FALSE(state.frontDoc || state.frontWindowTitle || state.frontUrl);
    EXPECT_EQ(state.description(), QStringLiteral("<AppState bundleId=firefox-esr>"));
}

TEST(AppStateTest, StateWithoutFrontValuesHasExactlyTheFiveKeys)
{
    AppState state(QStringLiteral("chromium"));
    state.type = AppType::browser;
    const QVariantMap dictionary = state.dictionaryRepresentation();
    EXPECT_EQ(
            dictionary.keys(),
            (QStringList{QStringLiteral("bundleId"), QStringLiteral("docs"), QStringLiteral("type"),
                         QStringLiteral("urls"), QStringLiteral("windowTitles")}));
    EXPECT_EQ(dictionary.value(QStringLiteral("type")).metaType().id(), QMetaType::Int);
    EXPECT_EQ(dictionary.value(QStringLiteral("type")).toInt(), 1);
    EXPECT_EQ(dictionary.value(QStringLiteral("urls")).toStringList(), QStringList());
}

TEST(AppStateTest, FullStateSurvivesItsDictionaryForm)
{
    AppState state(QStringLiteral("Firefox-ESR"));
    state.type = AppType::browser;
    state.docs = {QStringLiteral("file:///home/a/b%20c.txt")};
    state.frontDoc = QStringLiteral("/home/a/b c.txt");
    state.windowTitles = {QString(), QStringLiteral("Page One")};
    state.frontWindowTitle = QString(); // an empty title is a value
    state.frontUrl = QUrl(QStringLiteral("http://127.0.0.1:8000/page.html?q=up"));

    const QVariantMap dictionary = state.dictionaryRepresentation();
    EXPECT_TRUE(dictionary.contains(QStringLiteral("frontWindowTitle")));
    const std::optional<AppState> read = AppState::fromDictionary(dictionary);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, state);
}

TEST(AppStateTest, ReadingDictionariesOfTheWrongShape)
{
    const QVariantMap good{{QStringLiteral("bundleId"), QStringLiteral("code")},
                           {QStringLiteral("type"), 1},
                           {QStringLiteral("docs"), QStringList{QStringLiteral("d")}},
                           {QStringLiteral("windowTitles"), QStringList{QStringLiteral("t")}},
                           {QStringLiteral("frontUrl"), QStringLiteral("http://a.example/")}};
    struct Case
    {
        const char *name;
        QString key;
        QVariant value; // an invalid variant removes the key
        std::function<void(const AppState &)> check;
    };
    const Case cases[] = {
            {"type 2 is standard", QStringLiteral("type"), 2,
             [](const AppState &s) { EXPECT_EQ(s.type, AppType::standard); }},
            {"type as boolean is standard", QStringLiteral("type"), true,
             [](const AppState &s) { EXPECT_EQ(s.type, AppType::standard); }},
            {"type as text is standard", QStringLiteral("type"), QStringLiteral("1"),
             [](const AppState &s) { EXPECT_EQ(s.type, AppType::standard); }},
            {"docs not a list", QStringLiteral("docs"), QStringLiteral("d"),
             [](const AppState &s) { EXPECT_TRUE(s.docs.isEmpty()); }},
            {"docs with a number", QStringLiteral("docs"), QVariantList{QStringLiteral("d"), 3},
             [](const AppState &s) { EXPECT_TRUE(s.docs.isEmpty()); }},
            {"docs as variant list of texts", QStringLiteral("docs"),
             QVariantList{QStringLiteral("x")},
             [](const AppState &s) { EXPECT_EQ(s.docs, QStringList{QStringLiteral("x")}); }},
            {"front URL that does not parse", QStringLiteral("frontUrl"),
             QStringLiteral("http://a b/%zz"),
             [](const AppState &s) {
                 EXPECT_FALSE(s.frontUrl);
                 EXPECT_EQ(s.windowTitles, QStringList{QStringLiteral("t")});
             }},
            {"front title not a string", QStringLiteral("frontWindowTitle"), 5,
             [](const AppState &s) { EXPECT_FALSE(s.frontWindowTitle); }},
            {"urls as written stay empty", QStringLiteral("urls"),
             QStringList{QStringLiteral("http://a.example/")},
             [](const AppState &s) { EXPECT_TRUE(s.urls.isEmpty()); }},
            {"urls as URL values are taken", QStringLiteral("urls"),
             QVariantList{QUrl(QStringLiteral("http://a.example/"))},
             [](const AppState &s) { EXPECT_EQ(s.urls.size(), 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap dictionary = good;
        dictionary.insert(c.key, c.value);
        const std::optional<AppState> state = AppState::fromDictionary(dictionary);
        ASSERT_TRUE(state);
        c.check(*state);
    }
}

TEST(AppStateTest, NoStateWithoutAStringBundleIdAndTheReasonIsGiven)
{
    const QVariantMap rest{{QStringLiteral("type"), 1},
                           {QStringLiteral("docs"), QStringList{QStringLiteral("d")}}};
    QString error;
    EXPECT_FALSE(AppState::fromDictionary(rest, &error));
    EXPECT_EQ(error, QStringLiteral("\"bundleId\" is missing"));

    QVariantMap numeric = rest;
    numeric.insert(QStringLiteral("bundleId"), 42);
    EXPECT_FALSE(AppState::fromDictionary(numeric, &error));
    EXPECT_EQ(error, QStringLiteral("\"bundleId\" is not a string"));
}

TEST(AppStateTest, TextsSortByCodePointAfterNormalization)
{
    QStringList texts{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("\u00e9"),
                      QStringLiteral("e\u0301x"), QStringLiteral("a")};
    activityservice::sortTexts(texts);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("\u00e9"), QStringLiteral("e\u0301x")}));
}

} // namespace
