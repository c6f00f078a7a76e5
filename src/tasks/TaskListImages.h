#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The images of the task rows, drawn in code in opaque white on transparency so that they look
// the same on every desktop and are tinted where they are shown:
//   "FolderIcon"         a folder, 16 × 13
//   "AutoTrackingRules"  the lightning bolt of the rules button, 8 × 11
// Any other name gives a null image.
class QLabel;

class TaskListImages
{
public:
    static QImage image(const QString &name, double devicePixelRatio = 2.0);
    // Shows the folder icon in `label`, tinted with `tint`, at the label's screen's scale (2x at
    // least); nothing happens when the label already shows it so.
    static void showFolderIcon(QLabel *label, const QColor &tint);
};
