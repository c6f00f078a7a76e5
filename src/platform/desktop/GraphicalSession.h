#pragma once

#include <QString>

namespace platform {

// Whether a graphical session is there for the GUI to open on, asked before the application
// object is made: Qt ends the process with a fatal error of its own when its platform plugin
// finds no display, which tells a user starting the program from a console little.
class GraphicalSession
{
public:
    // Empty when the platform Qt will pick can open a display; else one line for the user. A
    // platform without a display (QT_QPA_PLATFORM=offscreen, minimal, vnc) needs none.
    static QString problem();
};

} // namespace platform
