#pragma once

#include <QColor>
#include <QPalette>

class QApplication;

// The application's named colours and its dark look. The "system" colours are those of the dark
// appearance (platform::SystemColors), which the application always uses; the palette colours
// are what the controls and windows draw with.
class Palette
{
public:
    // --- Palette colours ---------------------------------------------------------------------
    static QColor paletteLabel();          // the system label colour
    static QColor paletteSecondaryLabel(); // the system secondary label colour
    static QColor paletteSelectedText();   // the system selected-control text colour
    static QColor paletteTextBackground(); // the system text background colour
    static QColor paletteDark222222();     // "#222222"
    static QColor paletteOrangeFF7601();   // "#ff7601"
    static QColor paletteBlue116CD6();     // "#116cd6"

    // --- System colours ----------------------------------------------------------------------
    static QColor labelColor();
    static QColor secondaryLabelColor();
    static QColor tertiaryLabelColor();
    static QColor separatorColor();
    static QColor systemBlueColor();
    static QColor alternateSelectedControlColor();
    static QColor secondarySelectedControlColor();
    static QColor windowBackgroundColor();
    // The fixed mid grey that controls show where a colour is unset.
    static QColor grayColor();

    // A colour with its alpha replaced (0 to 1).
    static QColor withAlpha(const QColor &color, double alpha);

    // The dark palette every window uses: window, base, text and highlight roles from the
    // colours above.
    static QPalette darkPalette();
    // Fusion style and the dark palette for the whole application.
    static void applyDarkAppearance(QApplication &application);
};
