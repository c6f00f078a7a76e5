/*
 * Watches focus changes across the whole application and turns back those that would put the
 * keyboard into a text field of an unselected row. focusMoved() asks
 * validateProposedFirstResponder(), which finds the widget's row through indexOfWidget(); on a
 * refusal that row becomes current and the outline takes the focus. Apart from this,
 * drawBranches() and frameOfOutlineCell() shift by the same disclosureOffset, so the triangle's
 * painted and reported places agree.
 */
#include "ui/QuickResponsableOutlineView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>

QuickResponsableOutlineView::QuickResponsableOutlineView(QWidget *parent) : QTreeView(parent)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusMoved(now); });
}

QModelIndex QuickResponsableOutlineView::indexOfWidget(const QWidget *widget) const
{
    const QWidget *child = widget;
    // Climbs to the ancestor that is a direct child of the viewport: only its geometry is in the
    // viewport coordinates that indexAt() expects.
    while (child && child->parentWidget() != viewport())
        child = child->parentWidget();
    if (!child)
        return {};
    return indexAt(child->geometry().center());
}

bool QuickResponsableOutlineView::validateProposedFirstResponder(QWidget *responder) const
{
    if (!qobject_cast<QLineEdit *>(responder))
        return responder != nullptr;
    if (qobject_cast<QAbstractButton *>(responder->parentWidget()))
        return true;
    const QModelIndex index = indexOfWidget(responder);
    return !index.isValid() || !selectionModel()
            || selectionModel()->isRowSelected(index.row(), index.parent());
}

void QuickResponsableOutlineView::focusMoved(QWidget *now)
{
    // The setFocus() below emits focusChanged again with `now` equal to this view; the second test
    // ends that nested call.
    if (!now || now == this || !viewport()->isAncestorOf(now)
        || validateProposedFirstResponder(now))
        return;
    // Refused: the click selects the row instead, and the outline keeps the focus.
    const QModelIndex index = indexOfWidget(now);
    if (index.isValid())
        setCurrentIndex(index);
    setFocus(Qt::OtherFocusReason);
}

QRect QuickResponsableOutlineView::baseFrameOfOutlineCell(const QModelIndex &index) const
{
    const QRect item = visualRect(index);
    if (!item.isValid())
        return {};
    // An item at left 40 with an indentation of 20 gives a frame from 20, which
    // frameOfOutlineCell() moves to 25.
    return QRect(item.left() - indentation(), item.top(), indentation(), item.height());
}

QRect QuickResponsableOutlineView::frameOfOutlineCell(const QModelIndex &index) const
{
    const QRect base = baseFrameOfOutlineCell(index);
    return base.isValid() ? base.translated(disclosureOffset, 0) : base;
}

void QuickResponsableOutlineView::drawBranches(QPainter *painter, const QRect &rect,
                                               const QModelIndex &index) const
{
    // The branch area is the tree view's part of the row: the shifted triangle stays inside it.
    painter->save();
    painter->setClipRect(rect);
    QTreeView::drawBranches(painter, rect.translated(disclosureOffset, 0), index);
    painter->restore();
}
