/*
 * Sets two labels and an optional caret in a row, sizes the widget around them and turns mouse and
 * key input into a press followed by a release. connectOutlets must come first, since awakeFromNib
 * stops the program without the four parts; it then runs layoutLabels and lets the pointer show
 * and hide the background. Mouse and key handlers meet in pressed() and released(), which swap the
 * background colour, and the press also runs onClick. The parts are guarded pointers that become
 * null when a part is deleted, so later code tests them again.
 */
#include "ui/ClickableLabelGroup.h"

#include "ui/BackgroundColoredView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

ClickableLabelGroup::ClickableLabelGroup(QWidget *parent) : QWidget(parent)
{
    // Tab reaches the group, but a click does not move keyboard focus to it.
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
    // Must follow layoutLabels(), which puts leftLabelValue and rightLabelValue into the labels. A
    // name set beforehand is kept.
    if (accessibleName().isEmpty())
        setAccessibleName(_leftLabel->text() + QLatin1Char(' ') + _rightLabel->text());
}

void ClickableLabelGroup::layoutLabels()
{
    // The outlets read once: a guarded pointer read twice may be null the second time as far as
    // the compiler can tell.
    QLabel *left = _leftLabel;
    QLabel *right = _rightLabel;
    QWidget *caret = _caretView;
    BackgroundColoredView *background = _backgroundView;
    if (!left || !right || !caret || !background)
        return;
    // Qt's y grows downwards: the labels hang verticalPadding below the top edge.
    if (leftLabelValue)
        left->setText(*leftLabelValue);
    left->adjustSize();
    left->move(qRound(horizontalPadding), qRound(verticalPadding));

    if (rightLabelValue)
        right->setText(*rightLabelValue);
    right->adjustSize();
    right->move(left->geometry().x() + left->width(), qRound(verticalPadding));

    const int rightEdge = right->x() + right->width();
    // The caret moves sideways only; its y stays as it was set.
    caret->move(qRound(rightEdge + caretPadding), caret->y());
    caret->setVisible(showCaret);

    // With a right edge of 80, a caret 8 wide and the default paddings, the caret starts at 82,
    // the content ends at 91 and the group is 94 wide. Without the caret it is 83.
    const double contentRight = showCaret ? caret->x() + caret->width() + 1.0 : double(rightEdge);
    const double width = contentRight + horizontalPadding;
    // A hidden caret still counts towards the height, so switching it off does not make the group
    // lower.
    const double height
            = std::max({left->height(), right->height(), caret->height()}) + 2.0 * verticalPadding;
    resize(qRound(width), qRound(height));

    background->setBackgroundColor(backgroundColor);
    background->setCornerRadius(backgroundCornerRadius);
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
    // Auto-repeat is left out so that holding a key runs onClick once. Space stays pressed until
    // keyReleaseEvent, while Return and Enter release at once because keyReleaseEvent does not
    // handle them.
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
