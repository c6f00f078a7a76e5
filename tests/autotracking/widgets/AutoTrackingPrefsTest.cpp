// The Auto-tracking pane: its status as the session and the preference say, followed while it is
// shown, and its example pages.
#include "app/TimerFixture.h"

#include "autotracking/AutoTrackingPrefsViewController.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoSwitch.h"
#include "ui/PageControl.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class AutoTrackingPrefs : public tikora::test::TimerFixture
{
protected:
    void SetUp() override
    {
        TimerFixture::SetUp();
        AutoTrackingSwitch::installTrustCheck([this] { return trusted; });
        AutoTrackingSwitch::installDocumentsCheck([this] { return documentsReadable; });
        AutoTrackingPrefsViewController::setShowActivationWindow([this] { ++activations; });
    }

    void TearDown() override
    {
        pane.reset();
        AutoTrackingPrefsViewController::setShowActivationWindow({});
        AutoTrackingSwitch::installTrustCheck({});
        AutoTrackingSwitch::installDocumentsCheck({});
        AutoTrackingSwitch::setProblem(QString());
        TimerFixture::TearDown();
    }

    AutoTrackingPrefsViewController &show()
    {
        pane = std::make_unique<AutoTrackingPrefsViewController>();
        pane->show();
        QCoreApplication::processEvents();
        return *pane;
    }

    static void becomeKey(QWidget *window)
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
    }

    // What the controls show: status, switch shown and on, activate button shown.
    struct Shown
    {
        ATStatus status;
        bool switchShown;
        bool switchOn;
        bool buttonShown;
        bool operator==(const Shown &) const = default;
    };
    Shown shown() const
    {
        return {pane->state(), !pane->_switch->isHidden(), pane->_switch->on(),
                !pane->_activateButton->isHidden()};
    }

    bool trusted = false;
    bool documentsReadable = true;
    int activations = 0;
    std::unique_ptr<AutoTrackingPrefsViewController> pane;
};

TEST_F(AutoTrackingPrefs, StatusFollowsTheSessionAndThePreferenceChangedElsewhere)
{
    struct Case
    {
        const char *what;
        bool trusted;
        bool enabled;
        Shown expected;
    };
    const Case cases[] = {
            {"not trusted", false, false, {ATStatus::off, false, false, true}},
            {"not trusted, preference left on", false, true, {ATStatus::off, false, false, true}},
            {"trusted, off", true, false, {ATStatus::accessibilityActivated, true, false, false}},
            {"trusted, on", true, true, {ATStatus::on, true, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        trusted = c.trusted;
        prefs().setAutoTrackingEnabled(c.enabled);
        show();
        EXPECT_EQ(shown(), c.expected);
        // Opening the pane changes no preference (a switch that stood on is another matter).
        EXPECT_EQ(prefs().autoTrackingEnabled(), c.enabled);
    }

    // Switched on and off elsewhere (the activation window, the rules window) while shown.
    trusted = true;
    prefs().setAutoTrackingEnabled(false);
    show();
    prefs().setAutoTrackingEnabled(true);
    EXPECT_EQ(shown(), (Shown{ATStatus::on, true, true, false}));
    prefs().setAutoTrackingEnabled(false);
    EXPECT_EQ(shown(), (Shown{ATStatus::accessibilityActivated, true, false, false}));

    // The switch writes the preference.
    pane->_switch->click();
    EXPECT_TRUE(prefs().autoTrackingEnabled());
    EXPECT_EQ(pane->state(), ATStatus::on);
}

TEST_F(AutoTrackingPrefs, TheNoteSaysWhatGoesUnseenAndWhatStopsAutoTracking)
{
    trusted = true;
    prefs().setAutoTrackingEnabled(true);
    struct Case
    {
        const char *what;
        bool documentsReadable;
        QString problem;
        bool accessibilityButton;
        const char *note;
    };
    const QString problem = QStringLiteral(
            "Auto-tracking is off: its activity service could not be started (timed out).");
    const Case cases[] = {
            {"everything readable", true, {}, false, "Tikora starts and pauses"},
            {"documents unreadable", false, {}, true, "go unseen"},
            {"the service unreachable", true, problem, false, "could not be started"},
            {"both", false, problem, true, "could not be started"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        documentsReadable = c.documentsReadable;
        AutoTrackingSwitch::setProblem(QString());
        show();
        AutoTrackingSwitch::setProblem(c.problem); // while shown
        EXPECT_EQ(!pane->_accessibilityButton->isHidden(), c.accessibilityButton);
        EXPECT_TRUE(pane->_statusNote->text().contains(QString::fromUtf8(c.note)))
                << pane->_statusNote->text().toStdString();
    }
    // The button leads to the activation window, which turns the interface on.
    pane->_accessibilityButton->click();
    EXPECT_EQ(activations, 1);
    // Turned on there: back in the pane, the button is gone.
    documentsReadable = true;
    AutoTrackingSwitch::setProblem(QString());
    becomeKey(pane->window());
    EXPECT_TRUE(pane->_accessibilityButton->isHidden());
    EXPECT_TRUE(pane->_statusNote->text().contains(QStringLiteral("Tikora starts and pauses")));
}

TEST_F(AutoTrackingPrefs, BecomingActiveChecksTheSessionAgain)
{
    trusted = false;
    AutoTrackingPrefsViewController &shownPane = show();
    shownPane._activateButton->click();
    EXPECT_EQ(activations, 1);

    // Back from the activation window with the session now readable: the switch shows.
    trusted = true;
    becomeKey(shownPane.window());
    EXPECT_EQ(shown(), (Shown{ATStatus::accessibilityActivated, true, false, false}));
    shownPane._switch->click();
    ASSERT_TRUE(prefs().autoTrackingEnabled());

    // The session can no longer be watched: the switch goes, and the preference with it.
    trusted = false;
    becomeKey(shownPane.window());
    EXPECT_EQ(shown(), (Shown{ATStatus::off, false, false, true}));
    EXPECT_FALSE(prefs().autoTrackingEnabled());

    // Hidden, it no longer follows the preference.
    trusted = true;
    shownPane.hide();
    prefs().setAutoTrackingEnabled(true);
    EXPECT_EQ(shownPane.state(), ATStatus::off);
}

TEST_F(AutoTrackingPrefs, ExamplesPageWithWrapAndDots)
{
    AutoTrackingPrefsViewController &shownPane = show();
    PageControl *dots = shownPane._pageControl;
    EXPECT_EQ(dots->numberOfPages(), 3);
    EXPECT_EQ(dots->dotDiameter(), 8.0);
    EXPECT_EQ(dots->dotMargin(), 5.0);
    EXPECT_EQ(shownPane._exampleLabel->text(), QStringLiteral("Example 1"));

    const int expected[] = {1, 2, 0, 1};
    for (const int page : expected) {
        shownPane._exampleImageButton->click(); // the picture's button: the next page
        EXPECT_EQ(dots->currentPage(), page);
        EXPECT_EQ(shownPane._exampleLabel->text(), QStringLiteral("Example %1").arg(page + 1));
    }

    // A click on the third dot shows the third example.
    const QPointF third = dots->dotRect(2).center();
    QMouseEvent release(QEvent::MouseButtonRelease, third, dots->mapToGlobal(third),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dots, &release);
    EXPECT_EQ(dots->currentPage(), 2);
    EXPECT_EQ(shownPane._exampleLabel->text(), QStringLiteral("Example 3"));

    // The pictures are the application's resources, one set per language.
    EXPECT_EQ(AutoTrackingPrefsViewController::examplePicturePath(2),
              QStringLiteral(":/autotracking/ATExample2_EN.png"));
    for (int page = 0; page < 3; ++page) {
        shownPane.showExample(page);
        const QPixmap picture = shownPane._exampleImageView->pixmap();
        ASSERT_FALSE(picture.isNull()) << "example " << page + 1;
        EXPECT_EQ(picture.deviceIndependentSize().toSize(),
                  QSize(AutoTrackingPrefsViewController::exampleWidth,
                        AutoTrackingPrefsViewController::exampleHeight));
    }
}

} // namespace
