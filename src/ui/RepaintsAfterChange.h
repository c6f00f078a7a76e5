#pragma once

#include <QTimer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QObject;

// Paints a part of a window again a few moments after its last change. Under GNOME Shell (X11)
// the screen now and then keeps showing an older frame of a window though the window on the X
// server holds the new one: a frame that lands while the shell is still taking in the one before
// can be missed, and nothing shows that part until it is painted again. The busier the machine,
// the later the shell is done, hence a repaint soon and others later. Each is a single shot:
// nothing repeats once the window rests.
class RepaintsAfterChange
{
public:
    // `repaint` runs `delaysMs` after each restart(), in the thread and lifetime of `owner`.
    RepaintsAfterChange(QObject *owner, std::initializer_list<int> delaysMs,
                        std::function<void()> repaint);

    // After a change: the repaints to come are counted from now.
    void restart();
    // Whether a repaint is still to come.
    bool pending() const;

private:
    std::vector<std::unique_ptr<QTimer>> m_timers;
};
