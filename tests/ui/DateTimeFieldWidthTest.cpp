// A date field at the size it asks for shows its whole text in the application's style, with or
// without a frame and a calendar button.
#include "ui/DarkStyle.h"
#include "ui/DateTimeField.h"

#include <QFontMetricsF>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(DateTimeFieldWidth, TheSizeAskedForShowsTheWidestTextWhole)
{
    DarkStyle style;
    const struct
    {
        const char *format;
        bool frame;
        bool calendar;
    } cases[] = {
            {"h:mm AP  M/d/yyyy", false, false},
            {"M/d/yyyy h:mm AP", true, false},
            {"M/d/yyyy h:mm AP", true, true},
            {"dd/MM/yyyy", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.frame ? " framed" : "")
                     + (c.calendar ? " with a calendar" : ""));
        DateTimeField field;
        field.setStyle(&style);
        field.setDisplayFormat(QString::fromLatin1(c.format));
        field.setFrame(c.frame);
        field.setCalendarPopup(c.calendar);
        field.setButtonSymbols(QAbstractSpinBox::NoButtons);
        field.setDateTime(QDateTime(QDate(2026, 12, 28), QTime(22, 58)));
        field.resize(field.sizeHint());
        field.show();
        const QLineEdit *edit = field.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // The line edit draws inside its margins and keeps two pixels on either side.
        const int room = edit->contentsRect().marginsRemoved(edit->textMargins()).width() - 4;
        const double text = QFontMetricsF(edit->font()).horizontalAdvance(edit->text());
        EXPECT_GE(room, int(std::ceil(text))) << edit->text().toStdString();
    }
}

} // namespace
