#pragma once

#include <QTreeView>

// The outline of the lists whose rows hold widgets. As in the tree view's own rules a text field
// in a row takes the keyboard focus only once its row is selected (a click first selects the
// row), with one exception: a text field inside a button can be clicked into at once. The
// disclosure triangles stand 5 px further right than the tree view puts them.
class QuickResponsableOutlineView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int disclosureOffset = 5;

    explicit QuickResponsableOutlineView(QWidget *parent = nullptr);

    // Whether `responder`, a widget in a row, may take the keyboard focus: a text field inside a
    // button may; another text field only in a selected row; any other widget may.
    virtual bool validateProposedFirstResponder(QWidget *responder) const;
    // The row a widget placed in the outline belongs to; invalid for anything else.
    QModelIndex indexOfWidget(const QWidget *widget) const;
    // Where the disclosure triangle of the row of `index` is drawn, in viewport coordinates.
    QRect frameOfOutlineCell(const QModelIndex &index) const;
    // Where the tree view itself would draw it: the indentation step just left of the item.
    QRect baseFrameOfOutlineCell(const QModelIndex &index) const;

protected:
    void drawBranches(QPainter *painter, const QRect &rect,
                      const QModelIndex &index) const override;

private:
    void focusMoved(QWidget *now);
};
