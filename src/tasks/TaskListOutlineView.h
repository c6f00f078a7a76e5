#pragma once

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <vector>

class TaskOutlineRowView;

// The outline of a task list: a tree view whose rows are real row views (a TaskOutlineRowView
// holding the task or folder cell) made only for the rows in sight, as the view scrolls, so that
// a tree of thousands of nodes opens and scrolls as fast as a short one. Row heights come from
// the list; the list also builds the rows and answers the drags.
class TaskListOutlineView : public QTreeView
{
    Q_OBJECT
public:
    // The least room between the list's left edge and a disclosure triangle.
    static constexpr int disclosureEdgeInset = 8;
    // Rows below the visible ones that are made ahead, so that a small scroll shows finished
    // rows.
    static constexpr int rowsAhead = 4;

    struct Hooks
    {
        // Builds the row of `index` (nullptr: no row).
        std::function<TaskOutlineRowView *(const QModelIndex &)> makeRow;
        std::function<int(const QModelIndex &)> rowHeight;
        // A key press; true when handled (consumed).
        std::function<bool(QKeyEvent *)> keyDown;
        std::function<void(const QModelIndexList &)> startDrag;
        // Whether the drag may drop at (`target`, `childIndex`); -1: onto the target itself.
        std::function<bool(const QModelIndex &target, int childIndex)> validateDrop;
        std::function<bool(const QModelIndex &target, int childIndex)> acceptDrop;
        std::function<void()> dragEnded;
    };

    explicit TaskListOutlineView(QWidget *parent = nullptr);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The MIME type the outline takes drops of (empty: none).
    void setDragType(const QString &type) { m_dragType = type; }

    // Makes the rows in sight (and a few beyond) that do not exist yet, and lets rows far out of
    // sight go. A change of size, scroll or layout runs it at once, before the list is painted;
    // new rows and an opened folder ask for it after the event.
    void ensureRowViews();
    // Whether a pass of ensureRowViews() is asked for and not run yet.
    bool rowViewsPending() const { return m_rowViewsTimer.isActive(); }
    TaskOutlineRowView *rowViewAt(const QModelIndex &index) const;
    // The row of a context menu while it is open (the "clicked row"); invalid otherwise.
    QModelIndex clickedIndex() const { return m_clickedIndex; }
    void setClickedIndex(const QModelIndex &index) { m_clickedIndex = index; }

    // Where a drop at `pos` (viewport coordinates) goes: the target (invalid: the root level) and
    // the child index (-1: onto the target row itself).
    std::pair<QModelIndex, int> dropPlace(const QPoint &pos) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;

private:
    void scheduleRowViews();
    // One pass of ensureRowViews().
    void makeRowViews();
    bool acceptsDrag(const QDropEvent *event) const;
    void clearDropIndicator();

    Hooks m_hooks;
    // The rows that have a row view.
    std::vector<QPersistentModelIndex> m_rowViews;
    QString m_dragType;
    QTimer m_rowViewsTimer;
    bool m_inPass = false;
    bool m_passAgain = false;
    QPersistentModelIndex m_clickedIndex;
    QRect m_dropIndicator;
    bool m_dropOnRow = false;
};
