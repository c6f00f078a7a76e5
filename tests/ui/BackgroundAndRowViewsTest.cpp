/*
 * Paints small views into images and compares single pixels, or asks the views for geometry and
 * focus decisions, to pin down how backgrounds, rows, icons, split views and outlines behave.
 * Several checks hold only after a layout pass, which the tests bring about by resizing the view
 * or by delivering a posted LayoutRequest. Child widgets are made with new and left to their Qt
 * parent or view, while the views themselves live on the stack.
 */
#include "MouseSupport.h"
#include "RenderSupport.h"

#include "ui/DraggableSplitView.h"
#include "ui/GradientView.h"
#include "ui/OutlineHeaderRowView.h"
#include "ui/QuickResponsableOutlineView.h"
#include "ui/SmallFolderIcon.h"
#include "ui/TableCellView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace tikora::test;

TEST(GradientView, NewColoursShowAfterTheNextLayout)
{
    GradientView view;
    view.resize(20, 100);
    view.show();
    view.setStartColor(Qt::red);
    view.setProperty("endColor", QColor(Qt::blue)); // by name, as interface descriptions do
    EXPECT_TRUE(sameColor(render(view).pixelColor(10, 1), Qt::black)) << "not at once";

    view.setNeedsLayout();
    // Only events of this type for this view are delivered, so the layout pass happens here and
    // not at some later turn of the event loop, which the test never enters.
    QCoreApplication::sendPostedEvents(&view, QEvent::LayoutRequest);
    const QImage image = render(view);
    // The default points run from the top edge to the bottom edge.
    EXPECT_TRUE(sameColor(image.pixelColor(10, 0), Qt::red, 8));
    EXPECT_TRUE(sameColor(image.pixelColor(10, 99), Qt::blue, 8));

    // Points are fractions of the view's size: (0, 0.5) to (1, 0.5) runs along the middle from
    // left to right, so in the 100 x 20 view red is expected at x = 0 and blue at x = 99.
    view.setStartPoint({0.0, 0.5});
    view.setEndPoint({1.0, 0.5});
    view.resize(100, 20); // a resize is a layout pass
    const QImage across = render(view);
    EXPECT_TRUE(sameColor(across.pixelColor(0, 10), Qt::red, 8));
    EXPECT_TRUE(sameColor(across.pixelColor(99, 10), Qt::blue, 8));
}

TEST(OutlineHeaderRowView, ShowsOnlyItsCellsAndNoBackground)
{
    OutlineHeaderRowView row;
    row.resize(200, 24);
    auto *disclosure = new QPushButton(QStringLiteral(">"), &row);
    auto *cell = new TableCellView(&row);
    cell->setGeometry(24, 0, 176, 24);
    row.show();
    EXPECT_TRUE(disclosure->isHidden());
    EXPECT_TRUE(cell->isVisible());

    // A disclosure button shown again by the outline is hidden at the next layout.
    disclosure->show();
    // The width has to differ from 200, because a resize to the same size sends no resize event
    // and so would cause no layout.
    row.resize(210, 24);
    EXPECT_TRUE(disclosure->isHidden());
    // With the cell gone as well, nothing should cover the green backdrop, so a green pixel in the
    // middle shows that the row paints no background of its own.
    cell->hide();
    EXPECT_TRUE(sameColor(render(row, Qt::green).pixelColor(100, 12), Qt::green));
}

TEST(SmallFolderIcon, ADotWithALightRingFromTheBottomLeftCorner)
{
    // Two heights show that the dot hangs on the bottom edge: the sample points below are counted
    // up from size.height(), not down from the top.
    for (QSize size : {QSize(13, 12), QSize(30, 30)}) {
        SmallFolderIcon icon;
        icon.resize(size);
        icon.setColor(Qt::red);
        EXPECT_EQ(icon._iconWidth(), 10.0);
        // Whatever the view's size: a dot 8 across inside a ring 9 across.
        EXPECT_EQ(SmallFolderIcon::discRect(10.0, size.height()).size(), QSizeF(8, 8));
        EXPECT_EQ(SmallFolderIcon::ringRect(10.0, size.height()).size(), QSizeF(9, 9));
        const QImage image = render(icon);
        const int bottom = size.height();
        EXPECT_TRUE(sameColor(image.pixelColor(5, bottom - 5), Qt::red)) << "the dot's centre";
        const QColor ring = image.pixelColor(5, bottom - 10);
        EXPECT_GT(ring.red(), 150);
        EXPECT_GT(ring.green(), 100) << "the ring is light, not red";
        // Just above the ring: row 0 of the 12 high icon, row 18 of the 30 high one.
        EXPECT_TRUE(sameColor(image.pixelColor(5, bottom - 12 >= 0 ? bottom - 12 : 0), Qt::black)
                    || bottom < 12);
        EXPECT_TRUE(sameColor(image.pixelColor(12, bottom - 5), Qt::black)) << "right of it";
    }
    SmallFolderIcon menuIcon;
    menuIcon.resize(13, 12);
    const QImage image = menuIcon.toImage(2.0);
    EXPECT_EQ(image.size(), QSize(26, 24));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "transparent around the dot";
}

TEST(DraggableSplitView, APressOnTheBackgroundMovesTheWindow)
{
    // Counts the requests for a window move in place of starting one, and answers true as if the
    // move had begun.
    class Probe : public DraggableSplitView
    {
    public:
        using DraggableSplitView::DraggableSplitView;
        int moves = 0;

    protected:
        bool startWindowMove() override
        {
            ++moves;
            return true;
        }
    };
    Probe split;
    EXPECT_TRUE(split.mouseDownCanMoveWindow());
    split.addWidget(new QLabel(QStringLiteral("left")));
    split.addWidget(new QLabel(QStringLiteral("right")));
    split.resize(200, 50);
    split.show();
    press(split, {1, 1});
    EXPECT_EQ(split.moves, 1);
    // The divider resizes the panes, it does not move the window.
    press(*split.handle(1), {1, 10});
    // Still the one move from the press on the background.
    EXPECT_EQ(split.moves, 1);
}

TEST(QuickResponsableOutlineView, TrianglesFivePointsRightAndTextFieldsInButtonsAtOnce)
{
    QuickResponsableOutlineView view;
    QStandardItemModel model;
    auto *folder = new QStandardItem(QStringLiteral("Folder"));
    folder->appendRow(new QStandardItem(QStringLiteral("Task")));
    model.appendRow(folder);
    model.appendRow(new QStandardItem(QStringLiteral("Other")));
    view.setModel(&model);
    view.setIndentation(12);
    view.resize(200, 100);
    view.show();
    view.expandAll();
    const QModelIndex top = model.index(0, 0);
    const QModelIndex child = model.index(0, 0, top);
    // A child row starts one indentation of 12 further in, and the triangle is drawn 5 right of
    // its base frame: 0 + 5 = 5 for the folder, 12 + 5 = 17 for its child. Only the position
    // shifts, the size stays.
    EXPECT_EQ(view.baseFrameOfOutlineCell(top).x(), 0);
    EXPECT_EQ(view.frameOfOutlineCell(top).x(), 5);
    EXPECT_EQ(view.baseFrameOfOutlineCell(child).x(), 12);
    EXPECT_EQ(view.frameOfOutlineCell(child).x(), 17);
    EXPECT_EQ(view.frameOfOutlineCell(child).size(), view.baseFrameOfOutlineCell(child).size());

    // A text field inside a button may take the focus at once; one in an unselected row may
    // not, one in the selected row may.
    auto *button = new QPushButton;
    auto *inButton = new QLineEdit(button);
    // The view takes ownership of index widgets, so neither the button nor the plain field is
    // deleted here.
    view.setIndexWidget(model.index(1, 0), button);
    auto *plain = new QLineEdit;
    view.setIndexWidget(child, plain);
    view.selectionModel()->clear();
    EXPECT_TRUE(view.validateProposedFirstResponder(inButton));
    EXPECT_FALSE(view.validateProposedFirstResponder(plain));
    EXPECT_TRUE(view.validateProposedFirstResponder(button));
    view.setCurrentIndex(child);
    EXPECT_TRUE(view.validateProposedFirstResponder(plain));
}
