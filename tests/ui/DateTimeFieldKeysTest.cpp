// The keys a date field gets while the user types a value: those it does not take go on to the
// widgets around it once, and the keys a keyboard sends beside the characters (Shift before a
// ":") change nothing of what was typed.
#include "ui/DateTimeField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window that records the keys that reach it from the field inside.
class KeyRecordingWindow : public QWidget
{
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.push_back(event->key()); }
};

class DateTimeFieldKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 100);
        field = new DateTimeField(&window);
        field->setDisplayFormat(QStringLiteral("M/d/yyyy h:mm AP"));
        field->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
        field->setGeometry(10, 10, 240, 24);
        window.show();
        field->setFocus(Qt::OtherFocusReason);
    }

    // Characters as a keyboard sends them: those that need Shift come with it, and QTest then
    // presses and releases the Shift key around them, as an X keyboard does (keyClicks would
    // send the characters alone).
    void typeLikeAKeyboard(const QString &text)
    {
        for (const QChar c : text) {
            const bool shifted = c == u':' || c.isUpper();
            QTest::keyClick(field, c.toLatin1(), shifted ? Qt::ShiftModifier : Qt::NoModifier);
        }
    }

    KeyRecordingWindow window;
    DateTimeField *field = nullptr;
};

// Keys the field's text does not take while a value is typed reach the window once each, and
// the typed value is still read whole.
TEST_F(DateTimeFieldKeys, KeysTheTextLeavesGoOnOnceWhileTyping)
{
    typeLikeAKeyboard(QStringLiteral("10:"));
    ASSERT_TRUE(field->isTyping());
    for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_F5})
        QTest::keyPress(field, key);
    EXPECT_EQ(window.keys,
              (std::vector<int>{Qt::Key_Shift, Qt::Key_Shift, Qt::Key_Control, Qt::Key_F5}))
            << "the Shift of the \":\", then the three keys, each once";
    typeLikeAKeyboard(QStringLiteral("30"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isTyping());
    EXPECT_EQ(field->dateTime(), QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
}

// A value typed over one section ("20:15" over the hour) is read on its own, also when Shift
// came with its colon.
TEST_F(DateTimeFieldKeys, AValueTypedOverASectionIsReadOnItsOwnWithTheShiftOfItsColon)
{
    const struct
    {
        const char *typed;
        QTime time;
    } cases[] = {{"20:15", QTime(20, 15)}, {"8:15 PM", QTime(20, 15)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        field->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
        QLineEdit *edit = field->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // The hour: "8" after the date and its space.
        edit->setSelection(int(edit->text().indexOf(u' ')) + 1, 1);
        typeLikeAKeyboard(QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(field->isTyping()) << field->refusal().toStdString();
        EXPECT_EQ(field->dateTime(), QDateTime(QDate(2026, 12, 16), c.time));
    }
}

} // namespace
