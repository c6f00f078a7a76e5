#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

// A region of a widget that reports the pointer entering and leaving it, also while the pointer
// moves over the widget's children (which get the pointer's events in its place): the rows show
// their rules button while the pointer is over their right half, whatever lies under it there.
// The owner sets the region again when its size changes.
class TrackingArea : public QObject
{
    Q_OBJECT
public:
    // `onChange` runs with true when the pointer enters the region and false when it leaves.
    TrackingArea(QWidget *owner, std::function<void(bool inside)> onChange);

    QRect rect() const { return m_rect; }
    void setRect(const QRect &rect);
    bool isInside() const { return m_inside; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);
    void pointerAt(QWidget *source, QPointF position);
    void setInside(bool inside);

    QPointer<QWidget> m_owner;
    std::function<void(bool)> m_onChange;
    QRect m_rect;
    bool m_inside = false;
    QPointF m_lastPosition{-1.0, -1.0};
    bool m_pointerInOwner = false;
};
