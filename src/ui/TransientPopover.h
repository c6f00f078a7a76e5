#pragma once

#include <QFrame>
#include <QPointer>

// A small dark information popover beside a rectangle of a view that never takes the pointer or
// the keyboard: the view under it keeps receiving pointer moves, so a chart can move it from
// segment to segment as the pointer goes. It closes itself on a click anywhere outside it, on
// Escape, and when the application loses the focus; its owner may close it at any time.
class TransientPopover : public QFrame
{
    Q_OBJECT
public:
    explicit TransientPopover(QWidget *parent = nullptr);
    ~TransientPopover() override;

    // The content shown; the popover takes it (and owns it from then on).
    QWidget *contentViewController() const { return m_content; }
    void setContentViewController(QWidget *content);
    // The size of the content area; the popover's frame goes around it.
    void setContentSize(const QSize &size);
    QSize contentSize() const { return m_contentSize; }

    // Shows the popover next to `rect` (in `view`'s coordinates) on `preferredEdge`, or on the
    // other side where the screen has no room.
    void show(const QRect &rect, QWidget *view, Qt::Edge preferredEdge);
    void close();
    bool isShown() const { return isVisible(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_content;
    QSize m_contentSize;
};
