#include "ui/ModalAbovePopups.h"
#include "ui/Popover.h"
#include "ui/PopoverDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <optional>

namespace {

// A form that asks a question on its way to saving (a changed rate), and whose save then fails:
// its failure shows at once, before the popover came back from the question. The form stays
// open.
class RefusedSaveAfterAQuestion : public PopoverDelegate
{
public:
    bool popoverShouldClose(Popover *popover, std::optional<int>) override
    {
        QMessageBox question(QMessageBox::Question, QStringLiteral("Tikora"),
                             QStringLiteral("Update the existing sessions?"), QMessageBox::Ok);
        QTimer::singleShot(0, &question, [&] {
            hiddenUnderQuestion = !popover->isVisible();
            question.accept();
        });
        question.exec();

        QMessageBox failure(QMessageBox::Warning, QStringLiteral("Tikora"),
                            QStringLiteral("Your changes could not be saved"), QMessageBox::Ok);
        // After what the question's end queued (the popover's return) has run.
        QTimer::singleShot(0, &failure, [&] {
            shownOverFailure = popover->isVisible();
            failureOnTop = QApplication::activePopupWidget() == nullptr
                    && QApplication::activeModalWidget() == &failure;
            failure.accept();
        });
        failure.exec();
        return false;
    }

    bool hiddenUnderQuestion = false;
    std::optional<bool> shownOverFailure;
    bool failureOnTop = false;
};

} // namespace

// A popup shown over a modal window would hold the keyboard and the pointer while the window
// blocks the popup: nothing could be answered. A popover stays away until every modal window
// that came up meanwhile has gone, and then comes back, still open.
TEST(ModalAbovePopups, APopoverWaitsForEveryModalWindowThatCameUpBeforeItCameBack)
{
    Popover popover;
    RefusedSaveAfterAQuestion form;
    popover.setDelegate(&form);
    popover.setContentViewController(new QLabel(QStringLiteral("The form")));
    popover.show(QRect(200, 200, 20, 20), nullptr, Qt::BottomEdge);
    ASSERT_TRUE(popover.isVisible());

    EXPECT_FALSE(popover.performClose());
    EXPECT_TRUE(form.hiddenUnderQuestion) << "the popover did not step aside for the question";
    ASSERT_TRUE(form.shownOverFailure.has_value()) << "the failure did not show";
    EXPECT_FALSE(*form.shownOverFailure) << "the popover came back over the failure";
    EXPECT_TRUE(form.failureOnTop) << "a popup holds the input above the failure";

    QApplication::processEvents();
    EXPECT_TRUE(popover.isVisible());
    EXPECT_TRUE(popover.isShown());
    popover.setDelegate(nullptr);
}
