/*
 * Reads the newest "reports layout: " line of the program's log into sizes and rectangles, and
 * uses them to click a control in the real window. The click needs the window open and its layout
 * logged first, since it adds the control's place in the window to the window's place on the
 * screen.
 */
#include "ReportsLayout.h"

#include "TrayHost.h"

#include <QStringList>

namespace tikora::test {

std::optional<ShownLayout> lastReportsLayout(const QByteArray &log)
{
    const QByteArray marker = "reports layout: ";
    const qsizetype at = log.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    // Without a newline after the marker, the length -1 below takes the rest of the log.
    const qsizetype end = log.indexOf('\n', at);
    const QString line = QString::fromUtf8(
            log.mid(at + marker.size(), end < 0 ? -1 : end - at - marker.size()));
    ShownLayout layout;
    for (const QString &fact : line.split(QStringLiteral("; "))) {
        const QStringList parts = fact.split(QLatin1Char(' '));
        // A fact with another word count is skipped, so a returned layout can still hold empty
        // sizes or lack a control.
        if (parts.size() == 5 && parts[0] == u"window") {
            layout.window = {parts[1].toInt(), parts[2].toInt()};
            layout.minimum = {parts[3].toInt(), parts[4].toInt()};
        } else if (parts.size() == 7 && parts[0] == u"control") {
            layout.controls[parts[1]] = {
                    QRect(parts[2].toInt(), parts[3].toInt(), parts[4].toInt(), parts[5].toInt()),
                    parts[6].toInt()};
        }
    }
    return layout;
}

bool clickReportsExport(TrayHost &tray, AppSession::Program &app)
{
    if (!tray.clickMenuItem(QStringLiteral("Reports…")) || !app.says("reports layout:"))
        return false;
    const QRect window = tray.windowGeometry(TrayHost::titled(QStringLiteral("Reports")));
    // The layout the placed window last reported (says() reads what came meanwhile).
    app.says("reports layout:");
    const std::optional<ShownLayout> layout = lastReportsLayout(app.log);
    if (!window.isValid() || !layout)
        return false;
    const auto button = layout->controls.find(QStringLiteral("ExportButton"));
    // With the window at (100, 50), an area of 80 x 24 at (10, 20) is clicked at (149, 81).
    return button != layout->controls.end()
            && tray.click(window.topLeft() + button->second.area.center());
}

} // namespace tikora::test
