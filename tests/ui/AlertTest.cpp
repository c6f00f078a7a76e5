#include "ui/Alert.h"
#include "ui/ErrorAlert.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// Answers the alert once its box is up: clicks the button titled `title`, or presses Escape.
void answerWith(const QString &title)
{
    QTimer::singleShot(0, [title] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == title) {
                button->click();
                return;
            }
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

} // namespace

TEST(Alert, AnswersByButtonInOrderAndGivesTheAccessoryBack)
{
    QWidget owner;
    auto *accessory = new QLabel(QStringLiteral("Details"), &owner);
    const struct
    {
        const char *press;
        int response;
    } cases[] = {{"OK", 1000}, {"Discard changes", 1001}, {"(Escape)", 1001}};
    for (const auto &c : cases) {
        Alert alert;
        alert.messageText = QStringLiteral("update on this task?");
        alert.accessoryView = accessory;
        alert.addButton(QStringLiteral("OK"));
        alert.addButton(QStringLiteral("Discard changes"));
        answerWith(QString::fromUtf8(c.press));
        EXPECT_EQ(alert.runModal(), c.response) << c.press;
        EXPECT_EQ(accessory->parentWidget(), &owner) << "handed back after the alert";
    }
}

// Escape must never go ahead: an alert with "Cancel" takes it as Cancel wherever it stands (the
// restore's question is "Cancel" then "Restore"), modal or as a sheet.
TEST(Alert, EscapeIsCancelWhereverItStands)
{
    const struct
    {
        QStringList buttons;
        int response;
    } cases[] = {{{QStringLiteral("Cancel"), QStringLiteral("Restore")}, 1000},
                 {{QStringLiteral("Restore"), QStringLiteral("Cancel")}, 1001},
                 {{QStringLiteral("OK"), QStringLiteral("Discard changes")}, 1001}};
    for (const auto &c : cases) {
        Alert alert;
        alert.messageText = QStringLiteral("Are you sure you want to restore this backup?");
        for (const QString &title : c.buttons)
            alert.addButton(title);
        answerWith(QStringLiteral("(Escape)"));
        EXPECT_EQ(alert.runModal(), c.response) << c.buttons.join(u',').toStdString();

        QWidget window;
        window.show();
        std::optional<int> answered;
        alert.beginSheetModal(&window, [&](int response) { answered = response; });
        answerWith(QStringLiteral("(Escape)"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 5000));
        EXPECT_EQ(*answered, c.response) << "as a sheet: " << c.buttons.join(u',').toStdString();
    }
}

// Texts from outside (a server's error, a file, a window title) reach alerts as they came: a
// link or markup in them must show as the characters it is, and a flood of text is cut.
TEST(Alert, ShowsItsTextsPlainAndCutToASensibleLength)
{
    const QString hostile = QStringLiteral(
            "<a href=\"https://evil.example/\">Click to sign in again</a><h1>Big</h1>");
    const QString longText(5000, QLatin1Char('x'));
    const QString manyLines = QStringLiteral("line\n").repeated(200);
    const struct
    {
        const char *name;
        QString message;
        QString informative;
    } cases[] = {{"markup", hostile, hostile},
                 {"long", longText, longText},
                 {"many lines", manyLines, manyLines}};
    for (const auto &c : cases) {
        Alert alert;
        alert.messageText = c.message;
        alert.informativeText = c.informative;
        const auto box = alert.makeMessageBox();
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << c.name;
        int shown = 0;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().isEmpty() || !label->objectName().startsWith(u"qt_msgbox_"))
                continue;
            ++shown;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name;
            EXPECT_LE(label->text().size(), Alert::maxInformativeLength + 1) << c.name;
            EXPECT_LE(label->text().count(QLatin1Char('\n')), Alert::maxLines) << c.name;
            if (c.message == hostile) {
                EXPECT_EQ(label->text(), hostile) << "shown as the characters it is";
            }
        }
        EXPECT_EQ(shown, 2) << c.name;
    }
    Alert shortOne;
    shortOne.messageText = QStringLiteral("Jira said: 1 < 2");
    EXPECT_EQ(shortOne.makeMessageBox()->text(), shortOne.messageText) << "short texts stay whole";
}

// While the program waits for a job to end, nothing waits for the user: the alert that shows is
// closed with the answer of Escape, and those that come afterwards, modal, as a sheet or an error,
// are answered at once without showing.
TEST(Alert, WhileDismissingAllNothingWaitsForTheUser)
{
    struct DismissingOff
    {
        ~DismissingOff() { Alert::setDismissingAll(false); }
    } off;
    // A box that stays up would wait for a click: closed here after a while, and counted.
    int waited = 0;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++waited;
            box->reject();
        }
    });
    Alert question;
    question.messageText = QStringLiteral("Are you sure you want to restore this backup?");
    question.addButton(QStringLiteral("Cancel"));
    question.addButton(QStringLiteral("Restore"));
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        Alert::setDismissingAll(true);
        watchdog.start(200);
    });
    EXPECT_EQ(question.runModal(), Alert::firstButtonReturn) << "the one that shows: Cancel";

    Alert later;
    later.messageText = QStringLiteral("Import failed");
    later.addButton(QStringLiteral("OK"));
    later.addButton(QStringLiteral("Discard changes"));
    EXPECT_EQ(later.runModal(), Alert::firstButtonReturn + 1);
    QWidget window;
    window.show();
    std::optional<int> answered;
    later.beginSheetModal(&window, [&](int response) { answered = response; });
    EXPECT_EQ(answered, Alert::firstButtonReturn + 1) << "answered before it returns";
    ErrorAlert::present({QStringLiteral("Test"), 1, QStringLiteral("The disk is full."), {}});
    QTest::qWait(300);
    EXPECT_EQ(waited, 0);
}
