#pragma once

#include "ui/RepaintsAfterChange.h"

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <utility>
#include <vector>

class SessionListModel;
struct SessionDayPart;
class SessionSection;

// The column header of the session list: upper-cased titles in 10 px semibold in the secondary
// label colour, each with its own paddings and alignment, on #222222 over a 1 px #2D2D2D line.
class SessionListHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit SessionListHeaderView(QWidget *parent = nullptr);

    struct Padding
    {
        int left = 0;
        int right = 0;
    };
    void setPadding(int section, Padding padding);
    Padding padding(int section) const;
    void setTitleAlignment(int section, Qt::Alignment alignment);
    Qt::Alignment titleAlignment(int section) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    std::vector<Padding> m_paddings;
    std::vector<Qt::Alignment> m_alignments;
};

// Paints the session list's cells: a day row's header across the whole width (the day, its
// time and money, and the add button while hovered), and each column of a part row from the
// cells' display values.
class SessionListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The add button of a day row whose header fills `rect`.
    static QRect addButtonRect(const QRect &rect);
    // Set while the day row being painted shows its add button.
    static inline const QStyle::StateFlag addButtonShown = QStyle::State_On;
    // The add-notes button of a part row's empty notes cell filling `rect`.
    static QRect addNotesRect(const QRect &rect);
    // Set while the part row being painted offers to add notes where it has none.
    static inline const QStyle::StateFlag addNotesShown = QStyle::State_Raised;
    // Where the task cell of `part` filling `rect` writes its task's folders (an empty rectangle
    // without any) and its task's name.
    struct TaskCellLines
    {
        QRect folders;
        QRect name;
    };
    static TaskCellLines taskCellLines(const QRect &rect, const SessionDayPart &part);
    // What the task cell of `part` filling `rect` cuts short ("…"), whole: its folders on one
    // line and its task's name on the next; none while it shows them whole.
    static QString taskCellToolTip(const QRect &rect, const SessionDayPart &part);
    // A task cell's tooltip over it.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    void paintSection(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const;
    void paintCell(QPainter *painter, const QRect &rect, int column, const SessionDayPart &part,
                   bool addNotesShown) const;
};

// The outline of the session list. Rows are painted, not made of widgets: a day row (68 px) with
// the day and its totals across the whole width, and a part row (57 px) with its five cells, the
// running session's tint in its task's colour, the selection's white veil and a dashed line at
// its bottom. No disclosure triangles, no indentation, no focus frame.
class SessionOutlineView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int sectionRowHeight = 68;
    static constexpr int partRowHeight = 57;

    explicit SessionOutlineView(QWidget *parent = nullptr);

    void setSessionModel(SessionListModel *model);
    SessionListModel *sessionModel() const { return m_model; }
    SessionListHeaderView *listHeader() const { return m_header; }

    // The row under the pointer when a context menu or a double click started; invalid
    // otherwise (the clicked row).
    QModelIndex clickedIndex() const { return m_clickedIndex; }
    void setClickedIndex(const QModelIndex &index) { m_clickedIndex = index; }

    // A key press; true when handled.
    std::function<bool(QKeyEvent *)> keyDown;
    // A click on the add button of a day row (shown on hover while set), with the day row.
    std::function<void(const QModelIndex &dayRow, const QRect &button)> addSessionClicked;
    // A click on the add-notes button of a part row without notes (shown while set), with the row.
    std::function<void(const QModelIndex &row)> addNotesClicked;
    // Keeps the add button of a day row shown while `keeper` (the editor it opened) is open;
    // each open editor keeps its own day's button. The keeper is compared only, never followed.
    void keepAddButton(const QModelIndex &dayRow, const QObject *keeper);
    void releaseAddButton(const QObject *keeper);
    bool isAddButtonKept(const QModelIndex &dayRow) const;
    // The add button of a day row, in viewport coordinates.
    QRect addButtonRect(const QModelIndex &dayRow) const;
    // The add-notes button of a part row, in viewport coordinates; empty where the row has notes.
    QRect addNotesRect(const QModelIndex &row) const;
    // Whether the window is still to be painted again after the list's last change of width.
    bool repaintsPending() const;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override { }
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void setHoveredRow(const QModelIndex &index);
    void repaintAfterLayout();
    void repaintWindowByParts();

    SessionListModel *m_model = nullptr;
    SessionListHeaderView *m_header = nullptr;
    QPersistentModelIndex m_clickedIndex;
    QPersistentModelIndex m_hoveredDayRow;
    std::vector<std::pair<const QObject *, QPersistentModelIndex>> m_keptDayRows;
    // ms after the last change of layout
    RepaintsAfterChange m_repaints{this, {100, 600, 2000}, [this] { repaintWindowByParts(); }};
};
