/*
 * Checks the date picker that is laid over a label for editing in place: how it opens, passes
 * values on, commits, refuses, cancels and hands the focus back. A recording owner stands in as
 * its delegate, and a real window supplies a field that has the focus beforehand and a button to
 * click outside the picker. Tests open the picker with a value, act on it by key, click or setter,
 * then compare the owner's records with the picker's state. The last two tests take the date field
 * alone, without a window.
 */
#include "MouseSupport.h"

#include "platform/Clock.h"
#include "ui/InlineDatePickerView.h"
#include "ui/InlineDatePickerViewDelegate.h"
#include "ui/LumoDatePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tikora::test;

namespace {

// An owner that records what the picker tells it and refuses begins after `latestBegin`.
class Owner : public InlineDatePickerViewDelegate
{
public:
    bool isValidBeginDate(platform::Date date) override
    {
        // Refused dates are counted too, so a test can tell a value that was turned down from one
        // that was not asked about.
        ++validations;
        return date <= latestBegin;
    }
    void inlineDatePickerDidCommit(InlineDatePickerView &picker) override
    {
        // Reads the field at the moment of the commit, so the record shows what the owner would
        // find there.
        committed.push_back(picker._datePicker()->dateValue());
    }
    void inlineDatePickerDidChangeDate(InlineDatePickerView &picker) override
    {
        // Dereferenced without a check: the picker has to hold its proposed value before it tells
        // of the change.
        changes.push_back(*picker.proposedDateValue());
    }
    void inlineDatePickerDidCancel() override { ++cancels; }
    DateEditingMode dateEditingMode() const override { return mode; }

    // With an end being edited no begin is validated, so a test that wants a refusal has to set
    // the mode to begin.
    DateEditingMode mode = DateEditingMode::end;
    // 3600 seconds after the fixture's begin, so 14:00 UTC. The limit itself is accepted.
    platform::Date latestBegin = platform::Date(1709647200.0);
    int validations = 0;
    int cancels = 0;
    std::vector<platform::Date> committed;
    std::vector<platform::Date> changes;
};

// A window with a focused field, a button elsewhere and an inline picker to lay over a label.
class InlineDatePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 200);
        field = new QLineEdit(&window);
        field->setGeometry(10, 150, 100, 24);
        button = new QPushButton(QStringLiteral("Elsewhere"), &window);
        button->setGeometry(300, 150, 80, 24);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        picker = new InlineDatePickerView(&window);
        picker->setDelegate(&owner);
        window.show();
        window.activateWindow();
        // The field takes the focus before the picker opens, which gives the picker something to
        // hand the focus back to.
        field->setFocus();
        QApplication::processEvents();
    }

    void open(platform::Date date)
    {
        // The value goes in before the picker is shown, so it counts as the starting value and is
        // not passed to the owner as a change.
        picker->_datePicker()->setDateValue(date);
        picker->show(&window, QPoint(150, 40));
    }

    void keyInPicker(int k)
    {
        key(*picker->_datePicker(), QEvent::KeyPress, k);
        // Lets events posted by the key, such as those of hiding and moving the focus, run before
        // the test looks.
        QApplication::processEvents();
    }

    const platform::Date begin = platform::Date(1709643600.0); // 13:00 UTC
    platform::ManualClock clock{begin};
    // Declared before the window, so it is destroyed after the window and the picker inside it,
    // which points to this owner.
    Owner owner;
    QWidget window;
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;
    InlineDatePickerView *picker = nullptr;
    int buttonClicks = 0;
};

} // namespace

TEST_F(InlineDatePicker, ShowsOverTheLabelWithTheFocusAndPassesEveryValueOn)
{
    open(begin);
    EXPECT_TRUE(picker->isShown());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(owner.changes.empty()) << "the value set before showing is no change";
    EXPECT_EQ(picker->x(), 150 - picker->timeFieldOffset()) << "its time lines up with the label";
    picker->show(&window, QPoint(2, 40));
    // Lining up the time with x = 2 would put the picker's left edge at 2 less the offset of the
    // time field, outside the window, so it stops at 0.
    EXPECT_EQ(picker->x(), 0) << "kept inside the window";
    // The picker sits one pixel above the point it was given: 40 becomes 39.
    EXPECT_EQ(picker->y(), 39);
    EXPECT_TRUE(picker->_datePicker()->hasFocus());
    EXPECT_TRUE(picker->isWatchingClicks());

    // A change while shown, to ten minutes earlier (12:50 UTC), reaches the owner once and without
    // a commit.
    picker->_datePicker()->setDateTime(begin.addingTimeInterval(-600).toLocalQDateTime());
    ASSERT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(owner.changes[0], begin.addingTimeInterval(-600));
    EXPECT_EQ(picker->proposedDateValue(), begin.addingTimeInterval(-600));
}

TEST_F(InlineDatePicker, ReturnCommitsAndOnlyABeginIsValidated)
{
    struct Case
    {
        const char *what;
        DateEditingMode mode;
        // Seconds added to 14:00 UTC: 3600 gives an end at 15:00, which is not checked, and 60
        // gives a begin at 14:01, which is refused.
        double offset; // from the latest begin the owner accepts
        bool accepted;
        int validations;
    };
    const Case cases[] = {
            {"an end later than any begin", DateEditingMode::end, 3600, true, 0},
            {"a begin at the limit", DateEditingMode::begin, 0, true, 1},
            {"a begin after the limit", DateEditingMode::begin, 60, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a fresh owner clears the records and the mode but keeps the object's address,
        // so the picker's delegate stays valid.
        owner = Owner();
        owner.mode = c.mode;
        open(owner.latestBegin.addingTimeInterval(c.offset));
        keyInPicker(Qt::Key_Return);
        EXPECT_EQ(owner.validations, c.validations);
        EXPECT_EQ(owner.committed.size(), c.accepted ? 1u : 0u);
        // A refusal leaves the picker open with the value in it, so that the user can correct it.
        EXPECT_EQ(picker->isShown(), !c.accepted);
        EXPECT_EQ(picker->shakeAnimation().isRunning(), !c.accepted) << "a refusal shakes";
        if (c.accepted)
            EXPECT_TRUE(field->hasFocus()) << "the focus goes back";
        else
            EXPECT_TRUE(picker->_datePicker()->hasFocus()) << "a refused value stays in edit";
        EXPECT_EQ(owner.cancels, 0);
        // Closes a picker that a refusal left open. After an accepted value it is already closed,
        // and the call has to do no harm then.
        picker->dismiss();
        // Each turn needs the focus in the field before it opens the picker.
        field->setFocus();
    }
}

TEST_F(InlineDatePicker, AClickElsewhereCommitsAndStillReachesItsTarget)
{
    open(begin);
    // The picker watches clicks while it is shown, so it has to tell its own from those elsewhere.
    click(*picker->_datePicker(), QPointF(5, 5));
    EXPECT_TRUE(picker->isShown()) << "a click inside does not commit";

    // The press goes through the application as the window system would deliver it.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(picker->isShown());
    EXPECT_EQ(owner.committed.size(), 1u);
    EXPECT_EQ(buttonClicks, 1) << "the click is not swallowed";

    QTest::mouseClick(button, Qt::LeftButton);
    // The watch ends with the commit. Otherwise this second click would commit the same value
    // again.
    EXPECT_EQ(owner.committed.size(), 1u) << "after a commit, clicks do nothing until shown again";
    EXPECT_EQ(buttonClicks, 2);
}

TEST_F(InlineDatePicker, EscapeCancelsAndGivesTheFocusBack)
{
    open(begin);
    picker->_datePicker()->setDateTime(begin.addingTimeInterval(-60).toLocalQDateTime());
    keyInPicker(Qt::Key_Escape);
    EXPECT_EQ(owner.cancels, 1);
    EXPECT_TRUE(owner.committed.empty());
    // Escape tells the owner of the cancel but sends no second change with the old value, so
    // undoing the preview is left to the owner.
    EXPECT_EQ(owner.changes.size(), 1u) << "changes passed on are not taken back by the picker";
    EXPECT_FALSE(picker->isShown());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->isWatchingClicks());
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(InlineDatePicker, WithoutAnOwnerEveryCommitIsAccepted)
{
    // With no delegate there is nobody to ask for the mode or the validity, so the value is taken
    // as it is.
    picker->setDelegate(nullptr);
    open(begin);
    keyInPicker(Qt::Key_Enter);
    EXPECT_FALSE(picker->isShown());
}

TEST(LumoDatePicker, ReturnWithoutAHookAndTheDisabledLook)
{
    LumoDatePicker picker;
    // The hook is still empty here, so the key must be handled without calling it.
    key(picker, QEvent::KeyPress, Qt::Key_Return); // behaves as a plain field: nothing happens
    EXPECT_DOUBLE_EQ(picker.alpha(), 1.0);
    picker.setEnabled(false);
    EXPECT_DOUBLE_EQ(picker.alpha(), 0.5);
    picker.setEnabled(true);
    EXPECT_DOUBLE_EQ(picker.alpha(), 1.0);
    int enters = 0;
    picker.onEnterPressed = [&] { ++enters; };
    // The keypad's Enter and the main Return are different keys in Qt, and both have to run the
    // hook.
    key(picker, QEvent::KeyPress, Qt::Key_Enter);
    key(picker, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(enters, 2);
}

// Only the keyboard's focus picks a section to type over: a field focused as its window or popup
// opens, or from code, shows its date with nothing selected.
TEST(LumoDatePicker, OnlyTheKeyboardsFocusSelectsASection)
{
    const struct
    {
        Qt::FocusReason reason;
        bool selects;
    } cases[] = {
            {Qt::TabFocusReason, true},           {Qt::BacktabFocusReason, true},
            {Qt::ShortcutFocusReason, true},      {Qt::ActiveWindowFocusReason, false},
            {Qt::PopupFocusReason, false},        {Qt::OtherFocusReason, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reason));
        // A new picker for each reason, so a selection made in one case cannot show up in the
        // next.
        LumoDatePicker picker;
        picker.setDisplayFormat(QStringLiteral("M/d/yyyy"));
        picker.setDate(QDate(2024, 3, 5));
        // The event is sent by hand to give the exact reason, without depending on which window is
        // active.
        QFocusEvent focus(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(&picker, &focus);
        const QLineEdit *field = picker.findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->hasSelectedText(), c.selects) << field->selectedText().toStdString();
    }
}
