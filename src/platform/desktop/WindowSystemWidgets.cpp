// The one part of WindowSystem that takes a widget. It builds into the desktop library that links
// Qt Widgets, so that the rest of the window-system hints serve code that draws nothing.
#include "platform/desktop/WindowSystem.h"

#include <QWidget>

namespace platform {

void WindowSystem::prepareHeadsUpWindow(QWidget *widget)
{
    widget->setWindowFlags(headsUpWindowFlags());
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    widget->setFocusPolicy(Qt::NoFocus);
}

} // namespace platform
