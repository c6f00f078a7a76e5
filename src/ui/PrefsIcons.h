#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The images of the preference tabs, drawn in code so that they look the same on every desktop
// and icon theme: "gearshape", "timer", "command", "bell.badge", "square.on.square",
// "clock.arrow.circlepath" and "wand.and.rays". Any other name gives an empty icon.
class PrefsIcons
{
public:
    static QIcon symbol(const QString &name, const QColor &color = QColor());
    // The image at `size` pixels square (device-independent), over transparency.
    static QImage image(const QString &name, int size, const QColor &color = QColor());
};
