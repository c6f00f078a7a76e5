/*
 * Drives text fields with focus changes, keys and mouse presses, and checks when editing begins
 * and ends, what is selected, how the fields size themselves and what they paint. Keyboard focus
 * needs an active window, so the tests that edit share a fixture that shows one and offers a spare
 * widget to move the focus to. Editing starts when a field gets the focus and ends by Return,
 * Escape, endEditing() or the focus moving elsewhere, and small recorders count what the field
 * reported on the way. The remaining tests need no focus and use widgets without a window around
 * them.
 */
#include "MouseSupport.h"
#include "RenderSupport.h"

#include "ui/AutoGrowingTextField.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/NSLocalizedLabel.h"
#include "ui/NSTextFieldWithDarkBackground.h"
#include "ui/Palette.h"
#include "ui/ValidatableTableViewCell.h"
#include "ui/WDFocusRobberView.h"
#include "ui/WDTextField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

using namespace tikora::test;

namespace {

// A window of its own, shown and active, so that its fields can take the keyboard focus.
class ActiveWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 200);
        // The window owns it. It lies at y = 150, below the fields that the tests add, the lowest
        // of which ends at 140.
        focusSink = new QWidget(&window);
        focusSink->setFocusPolicy(Qt::StrongFocus);
        focusSink->setGeometry(0, 150, 10, 10);
        window.show();
        window.activateWindow();
        // Showing and activating may take effect through queued events, so these are handled
        // before the window is asked whether it is active.
        QApplication::processEvents();
        // A failed ASSERT in SetUp() keeps the test body from running, so no test goes on in a
        // window that cannot give its fields the focus.
        ASSERT_TRUE(window.isActiveWindow());
    }

    // Gives the field to the window, which deletes it. setParent() hides a widget, so show() has
    // to come after it. The field is returned so that a test can create and add it in one
    // expression.
    template<typename Field>
    Field *add(Field *field, QRect geometry)
    {
        field->setParent(&window);
        field->setGeometry(geometry);
        field->show();
        return field;
    }

    QWidget window;
    QWidget *focusSink = nullptr;
};

// Gets one entry for each time a field reports that it took the focus, so the size of the list
// tells how often editing has begun.
class Delegate : public NSTextFieldRespondableDelegate
{
public:
    void textFieldBecomeFirstResponderWithTextField(NSTextFieldRespondable *field) override
    {
        fields.push_back(field);
        selectionWhenTold = field->selectedText();
    }

    std::vector<NSTextFieldRespondable *> fields;
    QString selectionWhenTold;
};

// Commits and cancellations are counted apart, so a test can show that Escape raises one count and
// leaves the other alone.
struct Signals
{
    explicit Signals(NSTextFieldRespondable &field)
    {
        QObject::connect(&field, &NSTextFieldRespondable::editingDidEnd, [this] { ++ended; });
        QObject::connect(&field, &NSTextFieldRespondable::editingWasCancelled,
                         [this] { ++cancelled; });
    }
    int ended = 0;
    int cancelled = 0;
};

} // namespace

using TextField = ActiveWindow;

TEST_F(TextField, EditingBeginsWithTheFocusAndEndsByReturnFocusLossOrEscape)
{
    auto *field = add(new NSTextFieldRespondable, {10, 10, 200, 22});
    field->setText(QStringLiteral("Design review"));
    Delegate delegate;
    field->setRespondableDelegate(&delegate);
    Signals seen(*field);

    ASSERT_TRUE(field->beginEditing());
    EXPECT_TRUE(field->isEditing());
    ASSERT_EQ(delegate.fields.size(), 1u);
    EXPECT_EQ(delegate.fields[0], field);

    // The window going inactive (a popover, another application) does not end the editing.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Sent by hand, so the window itself stays active. The reason carried by the event is what
    // tells this loss of focus from a move to another widget.
    QApplication::sendEvent(field, &away);
    EXPECT_TRUE(field->isEditing());

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Review"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isEditing());
    // Return commits and also gives up the focus, which by itself ends an editing too. The two
    // together must count as one end.
    EXPECT_EQ(seen.ended, 1);
    EXPECT_EQ(field->text(), QStringLiteral("Review"));
    EXPECT_FALSE(field->hasFocus());

    // Escape: the text it had when editing began, and no commit.
    field->beginEditing();
    // With everything selected, the typed text replaces the old one, so Escape has a real change
    // to undo.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Nonsense"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("Review"));
    EXPECT_EQ(seen.ended, 1);
    EXPECT_EQ(seen.cancelled, 1);
    EXPECT_FALSE(field->isEditing());

    // Focus moving to another widget ends the editing with the text as typed.
    field->beginEditing();
    QTest::keyClicks(field, QStringLiteral("!"));
    focusSink->setFocus(Qt::MouseFocusReason);
    // The second commit after the one by Return: the editing that Escape ended added none.
    EXPECT_EQ(seen.ended, 2);
    // Editing has begun three times by now, the cancelled one included.
    EXPECT_EQ(delegate.fields.size(), 3u);

    // A field that is not editable never begins.
    field->setEditable(false);
    EXPECT_FALSE(field->beginEditing());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate.fields.size(), 3u);
}

TEST(TextFieldSelection, RangesAreKeptWithinTheText)
{
    struct Case
    {
        // The first two are the range as passed in, the others what the field reports afterwards.
        // selectionStart() is -1 when nothing is selected, so for empty ranges the cursor alone
        // shows where they ended up.
        qsizetype location, length;
        int start, selected, cursor;
    };
    // "abcdef": (-1, -1) used to be passed through as it stood to reset the selection; it now
    // means an empty selection at the start, as does any range outside the text.
    const Case cases[] = {
            {-1, -1, -1, 0, 0}, {2, 3, 2, 3, 5},  {3, 100, 3, 3, 6},
            {10, 2, -1, 0, 6},  {-5, 2, 0, 2, 2}, {4, -3, -1, 0, 4},
    };
    NSTextFieldRespondable field;
    field.setText(QStringLiteral("abcdef"));
    for (const Case &c : cases) {
        // In six characters, (3, 100) is cut at the end: 3 characters are selected and the cursor
        // is at 6. (10, 2) starts past the end, so nothing is selected and the cursor stops at 6.
        // (-5, 2) moves to 0 but keeps its length of 2. (4, -3) keeps its place and selects
        // nothing.
        field.setSelectedRange(c.location, c.length);
        EXPECT_EQ(field.selectionStart(), c.start) << c.location << ", " << c.length;
        EXPECT_EQ(field.selectedText().size(), c.selected) << c.location << ", " << c.length;
        EXPECT_EQ(field.cursorPosition(), c.cursor) << c.location << ", " << c.length;
    }
}

TEST_F(TextField, InlineLabelGrowsWithItsTextUpToItsMaximum)
{
    auto *label = add(new LumoInlineEditingLabel, {10, 10, 120, 22});
    // Has to follow add(): the width of 120 that the label has at this moment becomes its maximum.
    label->awakeFromNib();
    EXPECT_EQ(label->_maxWidth(), 120.0);

    label->setText(QStringLiteral("Hi"));
    EXPECT_LT(label->width(), 60) << "shrinks to a short text";
    EXPECT_EQ(label->width(), label->fittingWidth());
    EXPECT_EQ(label->height(), 22);

    label->beginEditing();
    // Starting to edit selects the whole text. end(false) drops the selection and puts the cursor
    // last, so the keys append to "Hi" and do not replace it.
    label->end(false);
    QTest::keyClicks(label, QStringLiteral(" there, this name grows long"));
    EXPECT_EQ(label->width(), 120) << "never beyond the maximum while typing";
    label->endEditing();
    EXPECT_EQ(label->width(), 120) << "nor after editing";
    EXPECT_EQ(label->x(), 10);
}

TEST_F(TextField, FocusingTheInlineLabelSelectsAllAndShowsTheDarkBox)
{
    auto *label = add(new LumoInlineEditingLabel, {10, 10, 160, 24});
    label->awakeFromNib();
    label->setText(QStringLiteral("Design review"));
    label->setTextColor(Palette::paletteLabel());
    Delegate delegate;
    label->setRespondableDelegate(&delegate);

    const QImage resting = render(*label, Qt::black);
    EXPECT_TRUE(sameColor(resting.pixelColor(1, 1), Qt::black)) << "no box at rest";
    // The whole image is searched, because where the strokes of the letters fall depends on the
    // font.
    EXPECT_TRUE(containsColor(resting, resting.rect(), Palette::paletteLabel()));

    // A click never starts editing: it goes on to what lies below.
    QMouseEvent pressEvent(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(20, 10),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The event belongs to the test, so isAccepted() can be read after delivery. Qt offers a mouse
    // press that a widget ignores to its parent.
    QApplication::sendEvent(label, &pressEvent);
    EXPECT_FALSE(pressEvent.isAccepted());
    EXPECT_FALSE(label->isEditing());

    ASSERT_TRUE(label->beginEditing());
    EXPECT_TRUE(label->isFocused());
    EXPECT_EQ(delegate.fields.size(), 1u);
    EXPECT_EQ(label->selectedText(), QStringLiteral("Design review"));
    const QImage editing = render(*label, Qt::black);
    // This column is the last but one, just inside an outline one pixel wide. The corner pixel
    // checked below lies on that outline.
    EXPECT_TRUE(sameColor(editing.pixelColor(label->width() - 2, label->height() / 2),
                          LumoInlineEditingLabel::editingBackgroundColor()))
            << "the dark box";
    EXPECT_TRUE(sameColor(editing.pixelColor(0, 0), LumoInlineEditingLabel::editingOutlineColor()))
            << "its outline";

    label->endEditing();
    EXPECT_FALSE(label->isFocused());
    EXPECT_FALSE(label->hasSelectedText());
    EXPECT_EQ(label->cursorPosition(), 0) << "the start of the text in view again";
    EXPECT_TRUE(sameColor(render(*label, Qt::black).pixelColor(1, 1), Qt::black));
}

TEST_F(TextField, DarkFieldEditsWhiteOnBlackAndSelectsAllOnAClick)
{
    auto *field = add(new NSTextFieldWithDarkBackground, {10, 10, 160, 22});
    field->setText(QStringLiteral("Notes"));
    // Kept for comparison, to show that a click outside editing leaves the background as it was.
    const QColor before = field->backgroundColor();

    // Not being edited, a click does nothing by itself.
    press(*field, {20, 10});
    release(*field, {20, 10});
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->backgroundColor(), before);

    ASSERT_TRUE(field->beginEditing());
    EXPECT_EQ(field->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::white)) << "the caret's colour";
    // Clears the selection first, so that the one found after the press can only come from the
    // press.
    field->deselect();
    press(*field, {20, 10});
    EXPECT_EQ(field->selectedText(), QStringLiteral("Notes"));
}

TEST_F(TextField, AutoGrowingFieldFollowsItsTextWhileEdited)
{
    auto *field = add(new AutoGrowingTextField, {10, 10, 200, 17});
    // The height of 17 given by add() is taken over here as the minimum, so the geometry has to be
    // set before.
    field->awakeFromNib();
    field->setHeightLimit(100.0);
    ASSERT_EQ(field->minHeight(), std::optional<double>(17.0));

    // setFocus() returns nothing, so the comma operator runs it and then yields hasFocus() as the
    // value to test. The inner parentheses make this one macro argument.
    ASSERT_TRUE((field->setFocus(), field->hasFocus()));
    EXPECT_TRUE(field->isEditing());
    EXPECT_GE(field->sizeHint().height(), 17) << "an empty field is at least the minimum";

    // Typing lines grows the field line by line, until the next line would pass the limit.
    std::vector<int> heights{field->sizeHint().height()};
    // heights[n] is the height after n lines. Twelve lines have to be more than fit into the
    // limit, or the last two heights would still differ.
    for (int line = 0; line < 12; ++line) {
        QTest::keyClicks(field, QStringLiteral("line"));
        QTest::keyClick(field, Qt::Key_Return);
        heights.push_back(field->sizeHint().height());
    }
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_GT(heights[2], heights[1]);
    EXPECT_LE(heights.back(), 100);
    EXPECT_EQ(heights.back(), heights[heights.size() - 2]) << "stopped below the limit";
    const int stoppedAt = heights.back();
    const int lineHeight = heights[2] - heights[1];
    // Growth has to stop at the last line that fits and no earlier. If lines were 16 px high and
    // the field had stopped at 97, one more would make 113, past the limit of 100.
    EXPECT_GT(stoppedAt + lineHeight, 100);

    // Not edited, it keeps its last size, also when its text is set from code.
    focusSink->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(field->isEditing());
    field->setPlainText(QStringLiteral("short"));
    EXPECT_EQ(field->sizeHint().height(), stoppedAt);
    // The focus starts editing again, and only now does the size follow the short text set above.
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_LT(field->sizeHint().height(), stoppedAt) << "until editing starts again";

    // The bottom space is added below the text.
    field->setPlainText(QStringLiteral("one\ntwo\nthree"));
    // The field still has the focus, so its size follows the new text at once and can serve as the
    // base for the added space.
    const int plain = field->sizeHint().height();
    field->setBottomSpace(6.0);
    EXPECT_EQ(field->sizeHint().height(), plain + 6);
}

TEST(AutoGrowingTextField, PlaceholderIsTranslatedAndSecondary)
{
    class German : public QTranslator
    {
    public:
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            return qstrcmp(context, "Localizable") == 0 && qstrcmp(source, "Notes") == 0
                    ? QStringLiteral("Notizen")
                    : QString();
        }
        // Without a loaded file the base class would report itself empty, and installing it would
        // return false.
        bool isEmpty() const override { return false; }
    } german;
    QCoreApplication::installTranslator(&german);
    AutoGrowingTextField field;
    field.setPlaceholderText(QStringLiteral("Notes"));
    field.awakeFromNib();
    // A field without a placeholder must come out of awakeFromNib() with none.
    AutoGrowingTextField none;
    none.awakeFromNib();

    NSLocalizedLabel label(QStringLiteral("Notes"));
    label.awakeFromNib();
    WDTextField custom(QStringLiteral("Elsewhere"));
    custom.setStyleSheet(QStringLiteral("color: #ff7601"));
    custom.awakeFromNib();
    // Removed ahead of the checks: the texts were translated once, in awakeFromNib(), and have to
    // stay so without the translator.
    QCoreApplication::removeTranslator(&german);

    EXPECT_EQ(field.placeholderText(), QStringLiteral("Notizen"));
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), Palette::secondaryLabelColor());
    EXPECT_EQ(field.palette().color(QPalette::Text), Palette::secondaryLabelColor());
    EXPECT_EQ(none.placeholderText(), QString());
    EXPECT_EQ(label.text(), QStringLiteral("Notizen"));
    EXPECT_EQ(custom.text(), QStringLiteral("Elsewhere")) << "no translation: unchanged";
    EXPECT_EQ(custom.styleSheet(), QStringLiteral("color: #ff7601"));
}

TEST(ValidatableTableViewCell, InvalidIsLightRedValidIsClear)
{
    ValidatableTableViewCell cell;
    cell.resize(40, 20);
    EXPECT_TRUE(cell.isValid());
    EXPECT_EQ(cell.invalidBackgroundColor(),
              QColor::fromRgbF(1.0f, 0x9c / 255.0f, 0x9a / 255.0f, 0.6f));
    EXPECT_TRUE(sameColor(render(cell).pixelColor(5, 5), Qt::black));
    cell.setIsValid(false);
    // The colour is translucent, so it is mixed with the backdrop before comparing. Over black
    // each channel is multiplied by 0.6: (255, 156, 154) becomes about (153, 94, 92).
    EXPECT_TRUE(sameColor(render(cell).pixelColor(5, 5),
                          over(cell.invalidBackgroundColor(), Qt::black)));
    cell.setIsValid(true);
    EXPECT_TRUE(sameColor(render(cell).pixelColor(5, 5), Qt::black));
}

TEST_F(TextField, FocusRobberEndsTheEditingInItsWindow)
{
    auto *field = add(new NSTextFieldRespondable, {10, 10, 200, 22});
    auto *robber = add(new WDFocusRobberView, {10, 60, 200, 80});
    Signals seen(*field);
    ASSERT_TRUE(field->beginEditing());
    click(*robber, {50, 20});
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(seen.ended, 1);
    // Null means that the focus was cleared and not handed on to the robber or to the spare
    // widget.
    EXPECT_EQ(window.focusWidget(), nullptr);
}
