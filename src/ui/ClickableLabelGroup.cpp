#include "ui/ClickableLabelGroup.h"

#include "ui/BackgroundColoredView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

ClickableLabelGroup::ClickableLabelGroup(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void ClickableLabelGroup::connectOutlets(QLabel *leftLabel, QLabel *rightLabel, QWidget *caretView,
                                         BackgroundColoredView *backgroundView)
{
    _leftLabel = leftLabel;
    _rightLabel = rightLabel;
    _caretView = caretView;
    _backgroundView = backgroundView;
}

void ClickableLabelGroup::awakeFromNib()
{
    if (!_leftLabel || !_rightLabel || !_caretView || !_backgroundView)
        qFatal("ClickableLabelGroup: the left label, right label, caret view and background view "
               "must be connected before the group is used");
    layoutLabels();
    m_tracking = true;
    if (accessibleName().isEmpty())
        setAccessibleName(_leftLabel->text() + QLatin1Char(' ') + _rightLabel->text());
}

void ClickableLabelGroup::layoutLabels()
{
    // Qt's y grows downwards: the labels hang verticalPadding below the top edge.
    if (leftLabelValue)
        _leftLabel->setText(*leftLabelValue);
    _leftLabel->adjustSize();
    _leftLabel->move(qRound(horizontalPadding), qRound(verticalPadding));

    if (rightLabelValue)
        _rightLabel->setText(*rightLabelValue);
    _rightLabel->adjustSize();
    _rightLabel->move(_leftLabel->geometry().x() + _leftLabel->width(), qRound(verticalPadding));

    const int rightEdge = _rightLabel->x() + _rightLabel->width();
    _caretView->move(qRound(rightEdge + caretPadding), _caretView->y());
    _caretView->setVisible(showCaret);

    const double contentRight
            = showCaret ? _caretView->x() + _caretView->width() + 1.0 : double(rightEdge);
    const double width = contentRight + horizontalPadding;
    const double height
            = std::max({_leftLabel->height(), _rightLabel->height(), _caretView->height()})
            + 2.0 * verticalPadding;
    resize(qRound(width), qRound(height));

    _backgroundView->setBackgroundColor(backgroundColor);
    _backgroundView->setCornerRadius(backgroundCornerRadius);
}

void ClickableLabelGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The background spans the group, as its interface description pins it.
    if (_backgroundView)
        _backgroundView->setGeometry(rect());
}

void ClickableLabelGroup::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_tracking && _backgroundView)
        _backgroundView->show();
}

void ClickableLabelGroup::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_tracking && _backgroundView)
        _backgroundView->hide();
}

void ClickableLabelGroup::pressed()
{
    if (_backgroundView)
        _backgroundView->setBackgroundColor(highlightedBackgroundColor);
    if (onClick)
        onClick();
}

void ClickableLabelGroup::released()
{
    if (_backgroundView)
        _backgroundView->setBackgroundColor(backgroundColor);
}

void ClickableLabelGroup::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed();
}

void ClickableLabelGroup::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    released();
}

void ClickableLabelGroup::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
         || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        pressed();
        if (event->key() != Qt::Key_Space)
            released();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickableLabelGroup::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        released();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
