#pragma once

#include <QSplitter>

// A split view whose background moves the window: a press on it (not on a divider, which
// resizes the panes as usual) hands the drag to the window system. The reports window uses it.
class DraggableSplitView : public QSplitter
{
    Q_OBJECT
public:
    using QSplitter::QSplitter;

    // Always true: a press on the background can move the window.
    virtual bool mouseDownCanMoveWindow() const { return true; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Starts the window system's move of the window; false where it refuses (offscreen).
    virtual bool startWindowMove();
};
