#pragma once

#include "tasks/TaskListOutlineView.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace tikora::test {

// Every index of `model` under `parent`, depth first.
inline std::vector<QModelIndex> allIndexes(const QAbstractItemModel &model,
                                           const QModelIndex &parent = {})
{
    std::vector<QModelIndex> indexes;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        indexes.push_back(index);
        const std::vector<QModelIndex> below = allIndexes(model, index);
        indexes.insert(indexes.end(), below.begin(), below.end());
    }
    return indexes;
}

// Checks a task list's outline as its row passes leave it. The passes settle: after a bounded
// number of turns of the event loop none is pending, and further turns neither make nor delete a
// row view. Then every row in sight has its row view at the row's place, `rowHeight` high, and no
// row inside a closed folder shows one.
inline void expectSettledRows(TaskListOutlineView &outline,
                              const std::function<int(const QModelIndex &)> &rowHeight)
{
    const QAbstractItemModel &model = *outline.model();
    int turns = 0;
    for (; turns < 20 && outline.rowViewsPending(); ++turns)
        QApplication::processEvents();
    EXPECT_FALSE(outline.rowViewsPending()) << "the passes do not settle";

    std::vector<std::pair<QPersistentModelIndex, QPointer<QWidget>>> made;
    for (const QModelIndex &index : allIndexes(model))
        if (QWidget *row = outline.indexWidget(index))
            made.emplace_back(index, row);
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    EXPECT_FALSE(outline.rowViewsPending()) << "a pass that changed nothing asked for another";
    std::size_t still = 0;
    for (const auto &[index, row] : made)
        still += row && outline.indexWidget(index) == row.data() ? 1 : 0;
    EXPECT_EQ(still, made.size()) << "row views were made again though nothing changed";

    const QRect inSight = outline.viewport()->rect();
    for (const QModelIndex &index : allIndexes(model)) {
        const QString name = index.data().toString();
        const QRect rect = outline.visualRect(index);
        QWidget *row = outline.indexWidget(index);
        if (!rect.isValid()) {
            // Inside a closed folder.
            EXPECT_TRUE(!row || row->isHidden()) << qPrintable(name) << " shows in a closed folder";
            continue;
        }
        EXPECT_EQ(rect.height(), rowHeight(index)) << qPrintable(name);
        if (!rect.intersects(inSight))
            continue;
        ASSERT_NE(row, nullptr) << qPrintable(name) << " is in sight without a row";
        EXPECT_FALSE(row->isHidden()) << qPrintable(name);
        EXPECT_EQ(row->geometry().top(), rect.top()) << qPrintable(name);
        EXPECT_EQ(row->height(), rect.height()) << qPrintable(name);
    }
}

} // namespace tikora::test
