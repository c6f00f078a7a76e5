#pragma once

#include "AppSession.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <map>
#include <optional>

namespace tikora::test {

class TrayHost;

// Where the launched program's reports window put its controls, as its "tikora.reports.layout"
// log says: the window's size and smallest size, and each control's area in the window with the
// width its text needs.
struct ShownControl
{
    QRect area;
    int textWidth = 0;
};

struct ShownLayout
{
    QSize window;
    QSize minimum;
    std::map<QString, ShownControl> controls;
};

// The last layout the program reported in `log`.
std::optional<ShownLayout> lastReportsLayout(const QByteArray &log);

// Opens the reports window from the tray's menu and clicks its Export, where the program says
// it stands once the window manager has placed the window.
bool clickReportsExport(TrayHost &tray, AppSession::Program &app);

} // namespace tikora::test
