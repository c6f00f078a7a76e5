#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class DraggingDestinationView;
class RuleBase;

// The rule editor's outline: a column of rows, each combination followed by its rules
// (indented). Rules are dragged within it by their rows; a drop lands between top-level rows,
// between the rules of a combination, or on a combination's row. Drags of links are handed to
// the drop area below it.
class RuleOutlineView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString ruleItemType = QStringLiteral("com.tikora.rule.item");
    static inline const QByteArray ruleItemData = QByteArrayLiteral("Outline Pasteboard Item");
    static constexpr int childIndent = 28;

    struct Row
    {
        RuleBase *object = nullptr;
        QWidget *view = nullptr;
        RuleBase *parent = nullptr; // the combination of a rule inside one
        int position = 0;           // among its siblings, as shown
    };
    // Where a drop would go: onto or into `item` (none: the top level) at `childIndex` (-1: onto
    // the item itself).
    struct DropTarget
    {
        RuleBase *item = nullptr;
        int childIndex = -1;
        bool operator==(const DropTarget &) const = default;
    };

    explicit RuleOutlineView(QWidget *parent = nullptr);

    void setRows(std::vector<Row> rows);
    const std::vector<Row> &rows() const { return m_rows; }
    void clearRows();
    QWidget *viewFor(const RuleBase *object) const;
    void setLinkDropArea(DraggingDestinationView *area) { m_linkDropArea = area; }

    // The drop a point of the view proposes.
    DropTarget dropTargetAt(const QPoint &point) const;
    // Shows where a drop would land (a line between rows, or a frame around a combination).
    void showDropIndicator(std::optional<DropTarget> target);

    // What the editor does with drags of rules.
    std::function<bool(const std::vector<RuleBase *> &)> beginDrag;
    std::function<bool(const DropTarget &)> validateDrop;
    std::function<bool(const DropTarget &)> acceptDrop;
    std::function<void()> endDrag;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startDrag(const Row &row);
    const Row *rowAt(const QPoint &point) const;
    int rowIndexOf(const RuleBase *object) const;

    std::vector<Row> m_rows;
    QPointer<DraggingDestinationView> m_linkDropArea;
    std::optional<DropTarget> m_indicator;
    std::optional<QPoint> m_pressPoint;
    QWidget *m_pressedRow = nullptr;
    bool m_linkDrag = false;
};
