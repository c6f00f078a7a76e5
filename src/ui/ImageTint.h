#pragma once

#include <QColor>
#include <QImage>

// Images recoloured for the dark look: folder icons in their folder's colour, billing icons and
// check marks in their palette colour.
class ImageTint
{
public:
    // A copy of the image with the colour laid over it where the image is painted (source-atop):
    // transparent pixels stay transparent and keep no colour, opaque ones take the colour (a
    // translucent colour blends with them), and each pixel keeps its own alpha. The image given
    // is unchanged.
    static QImage tinted(const QImage &image, const QColor &color);
};
