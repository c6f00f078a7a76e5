#include "support/NameInk.h"
#include "ui/DarkStyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A two-column tree as the Jira pane has it: names stretched, a right-aligned count sized to its
// contents in the last column, white text on black so that the text's pixels are easy to find.
class DarkStyleItemViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.setStyle(&style);
        QPalette palette = tree.palette();
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Qt::white);
        tree.setPalette(palette);
        tree.setColumnCount(2);
        tree.setHeaderHidden(true);
        tree.setRootIsDecorated(false);
        tree.setFrameShape(QFrame::NoFrame);
        tree.header()->setStretchLastSection(false);
        tree.header()->setSectionResizeMode(0, QHeaderView::Stretch);
        tree.header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        item = new QTreeWidgetItem(&tree, {QStringLiteral("Web shop"), QStringLiteral("2 Tasks")});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        tree.resize(300, 120);
        tree.show();
        QApplication::processEvents();
    }

    // The first and last x of the first row where text is painted (-1 where none is).
    std::pair<int, int> inkColumns() const
    {
        const QImage image = tree.viewport()->grab().toImage();
        const QRect row = tree.visualItemRect(item);
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (qGray(image.pixel(x, y)) > 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    DarkStyle style;
    QTreeWidget tree;
    QTreeWidgetItem *item = nullptr;
};

TEST_F(DarkStyleItemViewTest, CellTextsKeepTheirInsetFromTheViewsEdges)
{
    const auto [first, last] = inkColumns();
    ASSERT_GE(first, 0);
    // A glyph's ink may start a pixel inside its advance.
    EXPECT_GE(first, DarkStyle::itemTextInset - 1) << "the name against the left edge";
    EXPECT_GE(tree.viewport()->width() - 1 - last, DarkStyle::itemTextInset - 1)
            << "the right-aligned count against the right edge";
}

TEST_F(DarkStyleItemViewTest, AColumnSizedToItsContentsHasRoomForTheInsets)
{
    const int text = tree.fontMetrics().horizontalAdvance(QStringLiteral("2 Tasks"));
    EXPECT_GE(tree.header()->sectionSize(1), text + 2 * DarkStyle::itemTextInset);
}

// A row that paints itself puts its widget on the cell: it stays where the cell begins.
TEST_F(DarkStyleItemViewTest, AWidgetOnACellIsNotMovedByTheInset)
{
    auto *row = new QLabel(QStringLiteral("row"));
    const QModelIndex index = tree.indexFromItem(item, 0);
    tree.setIndexWidget(index, row);
    QApplication::processEvents();
    EXPECT_EQ(row->geometry().left(), tree.visualRect(index).left());
}

// A name written right to left in a list laid out left to right (an Arabic issue in the Jira
// pane) is cut at its own end, its left, with a whole "…" there; the common style cut it at the
// right, beside its first word, with the cut at the left unmarked.
TEST_F(DarkStyleItemViewTest, ARightToLeftNameIsCutAtItsOwnEnd)
{
    tree.header()->setSectionResizeMode(1, QHeaderView::Fixed);
    tree.header()->resizeSection(1, 0);
    const auto picture = [&](const QString &text) {
        item->setText(0, text);
        item->setText(1, QString());
        QApplication::processEvents();
        const QRect row = tree.visualItemRect(item);
        return std::make_pair(tree.viewport()->grab(row).toImage(),
                              QRect(QPoint(0, 0), row.size() * tree.devicePixelRatioF()));
    };
    const auto [dots, area] = picture(QStringLiteral("…"));
    const auto [arabic, unused] = picture(
            QStringLiteral("مراجعة ميزانية البحث والتطوير للتخطيط الفصلي لبرنامج إعداد العملاء"));
    (void)unused;
    EXPECT_TRUE(tikora::test::endsInWholeEllipsis(arabic, dots, area, Qt::black, Qt::AlignLeft));
}

} // namespace
