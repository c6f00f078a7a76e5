// The idle prompt on a manual clock with a fake idle-time source: when it comes up, its three
// answers, the answer it remembers, and that it never stays up over a stopped timer.
#include "app/UserIdlingModalController.h"
#include "app/TimerFixture.h"
#include "engine/timer/UserInputTracker.h"
#include "support/desktop/FakeIdleTimeSource.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace tikora::test;
using platform::Date;

// Tests work on one prompt, one task and one manual clock; nothing happens between two
// clock.advance() calls except what the test does itself, so each expectation belongs to an exact
// second.
class UserIdlingModalControllerTest : public TimerFixture
{
protected:
    void SetUp() override
    {
        TimerFixture::SetUp();
        prefs().setUserIdlingTimeout(300);
        makePrompt();
        task = makeTask("Writing");
        save();
    }

    // The prompt goes before the base fixture is torn down, so it is never left listening to a
    // timer and preferences that are being reset. Its enabler callback also writes into this
    // fixture.
    void TearDown() override
    {
        prompt.reset();
        TimerFixture::TearDown();
    }

    void makePrompt()
    {
        // Without this reset the old prompt would live until the assignment below, and two
        // controllers would follow the same timer for a moment.
        prompt.reset();
        auto fake = std::make_unique<tikora::test::FakeIdleTimeSource>();
        // Taken before the move, which leaves `fake` null. The controller owns the source from
        // then on, so this pointer holds only as long as the current prompt.
        source = fake.get();
        prompt = std::make_unique<UserIdlingModalController>(std::move(fake));
        prompt->setStatusItemEnabler([this](bool enabled) { statusItemEnabled = enabled; });
    }

    // A session that starts now; the user works for `working` seconds, then leaves until the
    // prompt comes up. The moment the user left.
    Date runAndLeave(double working = 100)
    {
        session = timer().startSession(task, now(), false);
        clock.advance(working);
        source->userActed();
        const Date left = now();
        // 305 is the 300-second timeout plus a margin. With the default `working`, the session
        // begins at 0, the user leaves at 100 (the date returned) and the prompt is up at 405.
        clock.advance(305);
        return left;
    }

    void answer(UserIdlingAction option)
    {
        // Choosing an option only selects and stores it; the timer is acted on by OK.
        prompt->optionButton(option)->click();
        prompt->okButton()->click();
    }

    std::unique_ptr<UserIdlingModalController> prompt;
    tikora::test::FakeIdleTimeSource *source = nullptr;
    Task *task = nullptr;
    Session *session = nullptr;
    bool statusItemEnabled = true;
};

TEST_F(UserIdlingModalControllerTest, ComesUpOncePastTheTimeoutAndAsksAboutTheTimeSince)
{
    EXPECT_FALSE(prompt->tracker().isArmed()) << "armed with no session running";
    session = timer().startSession(task, now(), false);
    EXPECT_TRUE(prompt->tracker().isArmed());
    clock.advance(100);
    source->userActed();
    const Date left = now();
    // At exactly 300 idle seconds the prompt is still down; the 5 seconds that follow bring it up.
    // The date it asks about is second 100, when the user left, not second 405, when it appeared.
    clock.advance(300);
    EXPECT_FALSE(prompt->isShown());
    clock.advance(5);
    ASSERT_TRUE(prompt->isShown());
    EXPECT_EQ(prompt->idlingSinceDate(), std::optional<Date>(left));
    EXPECT_FALSE(statusItemEnabled);
    EXPECT_FALSE(prompt->tracker().isArmed());
    const QString text = prompt->titleLabel()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("It looks like you've been idle since ")))
            << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(".\nWhat should Tikora do?"))) << text.toStdString();
    EXPECT_TRUE(prompt->optionButton(UserIdlingAction::stop)
                        ->text()
                        .startsWith(QStringLiteral("Stop timer at ")));
    EXPECT_TRUE(prompt->optionButton(UserIdlingAction::stopAndStart)
                        ->text()
                        .endsWith(QStringLiteral(" and start a new timer")));
}

// The three answers: keep; stop at the idle start; stop there and start anew now.
TEST_F(UserIdlingModalControllerTest, TheThreeAnswers)
{
    {
        // The three blocks share one timer, so each has to leave it stopped before the next
        // runAndLeave() starts a session.
        SCOPED_TRACE("keep running");
        runAndLeave();
        ASSERT_TRUE(prompt->isShown());
        answer(UserIdlingAction::keepRunning);
        EXPECT_FALSE(prompt->isShown());
        EXPECT_TRUE(statusItemEnabled);
        EXPECT_TRUE(timer().isRunning());
        EXPECT_EQ(timer().currentSession(), session);
        // Armed again, counting from now rather than from the idle start.
        EXPECT_TRUE(prompt->tracker().isArmed());
        // No input has been reported since second 100, so the source already counts 605 idle
        // seconds here. A count from the idle start would have brought the prompt up.
        clock.advance(300);
        EXPECT_FALSE(prompt->isShown());
        clock.advance(5);
        EXPECT_TRUE(prompt->isShown());
        prompt->dismissButton()->click();
        timer().pauseSession(now(), false);
    }
    {
        SCOPED_TRACE("stop");
        const Date left = runAndLeave();
        Session *idled = session;
        answer(UserIdlingAction::stop);
        EXPECT_FALSE(prompt->isShown());
        EXPECT_TRUE(statusItemEnabled);
        EXPECT_FALSE(timer().isRunning());
        // The session keeps its 100 worked seconds; the 305 idle ones are cut off.
        EXPECT_EQ(idled->end(), std::optional<Date>(left));
        EXPECT_FALSE(prompt->tracker().isArmed());
    }
    {
        SCOPED_TRACE("stop and start anew");
        const Date left = runAndLeave();
        Session *idled = session;
        answer(UserIdlingAction::stopAndStart);
        EXPECT_FALSE(prompt->isShown());
        EXPECT_EQ(idled->end(), std::optional<Date>(left));
        ASSERT_TRUE(timer().isRunning());
        Session *fresh = timer().currentSession();
        EXPECT_NE(fresh, idled);
        EXPECT_EQ(fresh->task(), task);
        // The old session ends at `left` and the new one begins 305 seconds later, so the idle
        // stretch belongs to neither.
        EXPECT_EQ(fresh->begin(), std::optional<Date>(now()));
        EXPECT_TRUE(prompt->tracker().isArmed());
    }
    // Each answer has saved its own changes; nothing waits for a later save.
    EXPECT_FALSE(context().hasChanges());
}

// The choice is kept for the next prompt; a stored value out of range selects nothing.
TEST_F(UserIdlingModalControllerTest, RemembersTheLastChoice)
{
    runAndLeave();
    // No OK follows: the click alone must store the choice, and dismissing the prompt must not
    // undo it.
    prompt->optionButton(UserIdlingAction::stopAndStart)->click();
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(
                      UserIdlingModalController::selectedActionKey),
              2);
    prompt->dismissButton()->click();
    EXPECT_TRUE(timer().isRunning()) << "dismissing keeps the timer running";

    // A new controller has no memory of the click, so the checked button can come only from the
    // stored value.
    makePrompt();
    EXPECT_TRUE(prompt->optionButton(UserIdlingAction::stopAndStart)->isChecked());

    platform::UserDefaults::standard().setValue(UserIdlingModalController::selectedActionKey, 5);
    makePrompt();
    for (const UserIdlingAction option :
         {UserIdlingAction::keepRunning, UserIdlingAction::stop, UserIdlingAction::stopAndStart})
        EXPECT_FALSE(prompt->optionButton(option)->isChecked()) << int(option);
}

TEST_F(UserIdlingModalControllerTest, APauseElsewhereClosesThePrompt)
{
    runAndLeave();
    ASSERT_TRUE(prompt->isShown());
    timer().pauseSession(now(), false); // from the menu
    EXPECT_FALSE(prompt->isShown());
    EXPECT_TRUE(statusItemEnabled);
    EXPECT_FALSE(prompt->tracker().isArmed());
}

TEST_F(UserIdlingModalControllerTest, TheTimeoutPreferenceArmsAndDisarms)
{
    timer().startSession(task, now(), false);
    ASSERT_TRUE(prompt->tracker().isArmed());
    // Zero means no timeout, and it takes effect at once on a session that is already running.
    prefs().setUserIdlingTimeout(0);
    EXPECT_FALSE(prompt->tracker().isArmed());
    clock.advance(7200);
    EXPECT_FALSE(prompt->isShown());

    // The running session is picked up again without a new start.
    prefs().setUserIdlingTimeout(60);
    ASSERT_TRUE(prompt->tracker().isArmed());
    EXPECT_DOUBLE_EQ(prompt->tracker().checkInterval(), 1.0);
    // With a check each second, second 61 is the first one past the 60-second timeout.
    clock.advance(61);
    EXPECT_TRUE(prompt->isShown());
}

// Under Wayland idle time cannot be read: the tracker stays off and no prompt ever comes.
TEST_F(UserIdlingModalControllerTest, WithoutIdleTimeTheTrackerStaysOff)
{
    // Set before the session starts, because the start is what would arm the tracker.
    source->setAvailability(platform::ServiceAvailability::unavailable(
            platform::ServiceAvailability::Reason::WaylandSession));
    timer().startSession(task, now(), false);
    EXPECT_FALSE(prompt->tracker().isArmed());
    clock.advance(7200);
    EXPECT_FALSE(prompt->isShown());
}

} // namespace
