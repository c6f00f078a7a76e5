/*
 * Redraws the folder icon in the palette's label colour at each layout, after the base class has
 * done its own.
 */
#include "timerwindow/ArchivedFolderCellView.h"

#include "timerwindow/TaskListImages.h"
#include "ui/ImageTint.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPixmap>

void ArchivedFolderCellView::updateIcon()
{
    QLabel *icon = imageView();
    if (!icon)
        return;
    const QImage image = TaskListImages::image(QStringLiteral("FolderIcon"));
    // Clearing the label keeps an earlier icon from staying when the image cannot be loaded.
    if (image.isNull()) {
        icon->clear();
        return;
    }
    icon->setPixmap(QPixmap::fromImage(
            ImageTint::tinted(image, Palette::withAlpha(Palette::paletteLabel(), 1.0))));
}

void ArchivedFolderCellView::layout()
{
    FolderCellView::layout();
    updateIcon();
}
