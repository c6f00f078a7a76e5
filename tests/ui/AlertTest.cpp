#include "ui/Alert.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
