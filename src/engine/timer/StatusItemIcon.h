#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The status item's square icon, which every panel shows whole: a rounded square in the current
// task's colour that reads "H:MM" while a session runs (for panels that draw no text beside
// icons), and a play triangle otherwise. The same drawing, larger, is the application's icon.
class StatusItemIcon
{
public:
    static constexpr int defaultSize = 64;

    // `text` empty: the play triangle. The ink is white or near-black, whichever reads better
    // on `color`.
    static QImage render(const QString &text, const QColor &color, int size = defaultSize);
    static QImage applicationIcon(int size = 256);
    // The colour of the icon when there is no task.
    static QColor neutralColor();
    // "H:MM" of a duration in seconds: hours not padded nor wrapped, minutes two digits.
    static QString iconText(double seconds);
    static QColor inkFor(const QColor &background);
};
