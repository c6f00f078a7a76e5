/*
 * Exercises the about, feedback and debug windows by building their controllers directly, clicking
 * or calling into them, and reading back labels, URLs, stored settings and colours. Surroundings
 * are substituted per test: bundle values arrive as a map, the date comes from a manual clock, and
 * mail requests land in a recording hook. Much of what is checked is shared by the whole process,
 * such as the mail opener, the user defaults and the application palette, so each of these tests
 * sets up its state before the window it examines.
 */
#include "PrefsTestSupport.h"

#include "app/AboutWindowController.h"
#include "app/DebugWindowController.h"
#include "engine/desktop/AppBundle.h"
#include "engine/desktop/MailComposer.h"
#include "model/DateTestSupport.h"
#include "platform/Clock.h"
#include "support/ScopedHook.h"
#include "ui/FeedbackButton.h"
#include "ui/FeedbackViewController.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QUrlQuery>

#include <vector>

using tikora::test::PrefsFixture;
using tikora::test::ScopedHook;
using tikora::test::UserSetting;
using tikora::test::wallTime;

namespace {

TEST(AboutWindow, ShowsVersionAndBuildFromTheBundle)
{
    AboutWindowController about(
            {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")},
             {QStringLiteral("CFBundleVersion"), QStringLiteral("812")}});
    EXPECT_EQ(about.titleLabel()->text(), QStringLiteral("Tikora"));
    EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("Version 1.4.2 (Build 812)"));
}

TEST(AboutWindow, WithoutABuildTheVersionLineKeepsItsDefault)
{
    // The default is read from a controller with no bundle values rather than spelled out, so
    // rewording the label does not break the test. QLabel::text() returns by value, so the string
    // outlives the temporary controller.
    const QString designed = AboutWindowController(QVariantMap()).versionLabel()->text();
    EXPECT_FALSE(designed.isEmpty());
    AboutWindowController about(
            {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")}});
    EXPECT_EQ(about.versionLabel()->text(), designed);
}

TEST(AboutWindow, TheNoticeShowsTheYearOfTheDay)
{
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    // Half a minute into the new year in Berlin, still the old year in UTC.
    platform::ManualClock clock(wallTime("Europe/Berlin", 2025, 1, 1, 0, 0, 30));
    // Built after the zone and clock are in place. The instant is 23:00:30 UTC on 31 December
    // 2024, so a year taken in UTC would give 2024 and fail.
    AboutWindowController about;
    EXPECT_EQ(about.copyrightLabel()->text(),
              AboutWindowController::copyrightText(QStringLiteral("2025")));
    EXPECT_TRUE(about.copyrightLabel()->text().contains(QStringLiteral("2025")));
}

TEST(AppBundle, TheVersionComesFromTheBuild)
{
    const QVariantMap info = AppBundle::infoDictionary();
    EXPECT_FALSE(info.value(QStringLiteral("CFBundleShortVersionString")).toString().isEmpty());
    // The build number is optional, but when present it must parse as an int; toInt() clears the
    // flag for text, an empty string or an overflowing value.
    if (info.contains(QStringLiteral("CFBundleVersion"))) {
        bool isNumber = false;
        info.value(QStringLiteral("CFBundleVersion")).toString().toInt(&isNumber);
        EXPECT_TRUE(isNumber);
    }
}

// Captures mail requests instead of passing them on. The hook's lambda writes to the fixture, so
// opener stays declared last: members are destroyed in reverse order, and the hook goes before the
// vector it fills.
class FeedbackTest : public ::testing::Test
{
protected:
    std::vector<QUrl> opened;
    // The hook's answer, read at each call, so a test can change it halfway through.
    bool mailProgram = true;
    const ScopedHook<MailComposer::Opener> opener{&MailComposer::setOpener,
                                                  [this](const QUrl &url) {
                                                      opened.push_back(url);
                                                      return mailProgram;
                                                  }};
};

TEST_F(FeedbackTest, LeavingFeedbackStartsAnEmailToTheDevelopers)
{
    FeedbackViewController feedback;
    feedback.leaveFeedbackButton()->click();
    // Must be an ASSERT, because opened[0] is out of range if nothing was recorded.
    ASSERT_EQ(opened.size(), 1u);
    // Refers into the vector, which may reallocate on the next request, so it must not be read
    // after the second one below.
    const QUrl &url = opened[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QString::fromLatin1(MailComposer::feedbackAddress));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Hello!"));
    // An absent item also yields an empty value, so presence is checked separately.
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("body")));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body")).isEmpty());

    mailProgram = false; // nothing to hand it to: nothing happens, nothing breaks
    feedback._onLeaveFeedback(nullptr);
    // The count rises from 1 to 2 because the hook records the URL before it reports failure.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(FeedbackTest, MailFieldsCannotAddFieldsOfTheirOwn)
{
    // Left unescaped, each & would start another query item and the # would cut the rest off into
    // the fragment. Hence the checks for exactly two items, subject and body, for both texts
    // coming back whole, and for an empty fragment.
    const QUrl url = MailComposer::mailtoUrl({QStringLiteral("a@example.org")},
                                             QStringLiteral("Hi & bcc=x@y.z#?"),
                                             QStringLiteral("line 1\nline 2&cc=q@r.s"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Hi & bcc=x@y.z#?"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("line 1\nline 2&cc=q@r.s"));
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST(FeedbackButton, TakesItsYellowLookWhenSetUp)
{
    FeedbackButton button;
    button.setTitle(QStringLiteral("Feedback"));
    button.awakeFromNib();
    EXPECT_DOUBLE_EQ(button.cornerRadius(), 4.0);
    EXPECT_EQ(button.cornerPositions(), Corners(10));
    EXPECT_EQ(button.backgroundColor(), QColor(0xff, 0xed, 0x2e));
    // Pressed is the same yellow at 0.6 alpha, while the title colour below stays the same in both
    // states.
    EXPECT_EQ(button.backgroundPressedColor(), Palette::withAlpha(QColor(0xff, 0xed, 0x2e), 0.6));
    EXPECT_EQ(button.titleColor(), Palette::paletteDark222222());
    EXPECT_EQ(button.titlePressedColor(), Palette::paletteDark222222());
    EXPECT_EQ(button.padding(), (LumoFlatButton::EdgeInsets{0, 0, 0, 2}));
}

class DebugWindowTest : public PrefsFixture
{
};

TEST_F(DebugWindowTest, TheChosenLanguageIsStoredAndSelectedNextTime)
{
    ASSERT_TRUE(DebugWindowController::languages().contains(QStringLiteral("English")));
    {
        // The inner scope destroys this window before the restart, so the second window cannot
        // take its selection from the first.
        DebugWindowController debug;
        QComboBox *popUp = debug.changeLangPopUp();
        // findText() returns -1 for an unknown entry, which would clear the selection; the ASSERT
        // above rules out a language missing from the list.
        popUp->setCurrentIndex(popUp->findText(QStringLiteral("English")));
        debug.changeLang(popUp);
    }
    restart();
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(DebugWindowController::languageKey()),
              QStringLiteral("English"));
    DebugWindowController debug;
    EXPECT_EQ(debug.changeLangPopUp()->currentText(), QStringLiteral("English"));
}

TEST_F(DebugWindowTest, TheAppearanceSwitchesBetweenLightAndDark)
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    // Starting from dark means the first click has to produce the light palette and the second has
    // to bring the dark one back.
    Palette::applyDarkAppearance(*application);
    DebugWindowController debug;
    debug.lightAppearanceCheckBox()->click();
    // Lightness runs from 0 to 255, so this asks only for the brighter half, not an exact colour.
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    debug.lightAppearanceCheckBox()->click();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Palette::windowBackgroundColor());
}

} // namespace
