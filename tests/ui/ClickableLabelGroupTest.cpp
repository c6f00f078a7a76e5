/*
 * Checks the layout arithmetic and the pointer and key handling of a group made of two labels, a
 * caret and a background. The fixture builds the group with labels of fixed size, so that each
 * expected position can be added up by hand.
 */
#include "MouseSupport.h"

#include "ui/BackgroundColoredView.h"
#include "ui/ClickableLabelGroup.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace tikora::test;

namespace {

// A label whose fitted size is fixed, so the layout's arithmetic shows plainly.
class FittedLabel : public QLabel
{
public:
    FittedLabel(QSize fitted, QWidget *parent) : QLabel(parent), m_fitted(fitted) { }
    // The hint ignores text and font, so results do not vary with the fonts installed.
    QSize sizeHint() const override { return m_fitted; }

private:
    QSize m_fitted;
};

struct Group
{
    explicit Group(bool showCaret = true)
    {
        group.showCaret = showCaret;
        auto *background = new BackgroundColoredView(&group);
        background->hide();
        left = new FittedLabel({40, 16}, &group);
        right = new FittedLabel({30, 16}, &group);
        caret = new QWidget(&group);
        caret->setGeometry(0, 6, 8, 8);
        this->background = background;
        group.connectOutlets(left, right, caret, background);
        group.leftLabelValue = QStringLiteral("Report:");
        group.rightLabelValue = QStringLiteral("Week");
        // The outlets, label values and showCaret have to be in place by now: this call applies
        // them, and a later change does not lay the group out again.
        group.awakeFromNib();
        group.show();
    }
    ClickableLabelGroup group;
    QLabel *left;
    QLabel *right;
    QWidget *caret;
    BackgroundColoredView *background;
};

} // namespace

TEST(ClickableLabelGroup, SizesItselfToItsLabelsAndCaret)
{
    Group g;
    EXPECT_EQ(g.left->text(), QStringLiteral("Report:"));
    EXPECT_EQ(g.left->pos(), QPoint(3, 2));
    EXPECT_EQ(g.right->pos(), QPoint(43, 2));
    // The right label ends at 43 + 30 = 73, and the caret stands 2 further on.
    EXPECT_EQ(g.caret->x(), 75);
    EXPECT_EQ(g.caret->y(), 6) << "only the caret's x is placed";
    EXPECT_EQ(g.group.size(), QSize(87, 20)); // 75 + 8 + 1 + 3 wide, 16 + 4 high
    EXPECT_EQ(g.background->geometry(), QRect(0, 0, 87, 20));
    EXPECT_EQ(g.group.accessibleName(), QStringLiteral("Report: Week"));

    Group noCaret(false);
    EXPECT_TRUE(noCaret.caret->isHidden());
    EXPECT_EQ(noCaret.group.size(), QSize(76, 20)); // 73 + 3

    // Later changes are only stored.
    g.group.horizontalPadding = 10;
    EXPECT_EQ(g.group.size(), QSize(87, 20));
}

TEST(ClickableLabelGroup, PressRunsAtOnceAndTheBackgroundFollowsThePointer)
{
    Group g;
    int clicks = 0;
    g.group.onClick = [&] { ++clicks; };
    enter(g.group, {10, 10});
    EXPECT_TRUE(g.background->isVisible());
    press(g.group, {10, 10});
    EXPECT_EQ(clicks, 1) << "before the release";
    EXPECT_EQ(g.background->backgroundColor(), g.group.highlightedBackgroundColor);
    // The group is only 87 wide. A release out there must still take the highlight away, and must
    // not run onClick again.
    release(g.group, {200, 10}); // outside
    EXPECT_EQ(g.background->backgroundColor(), g.group.backgroundColor);
    leave(g.group);
    EXPECT_FALSE(g.background->isVisible());

    // A press and release of Space together count as one click, so the total goes from 1 to 2.
    key(g.group, QEvent::KeyPress, Qt::Key_Space);
    key(g.group, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}
