#pragma once

#include <QColor>
#include <QPalette>

class QApplication;

// The application's named colours and its dark look.
//
// The palette colours are what the controls and windows draw with. The application always uses
// its dark look, so each is one fixed colour: the light greys and translucent whites of the dark
// look, not colours that follow a system appearance. The "system" colours are those of the dark
// appearance (platform::SystemColors), for the few places that name a system colour itself.
class QWidget;

class Palette
{
public:
    // --- Palette colours ---------------------------------------------------------------------
    static QColor paletteAccent();         // "#116cd6": selected dark buttons, drop targets
    static QColor paletteLabel();          // "#f3f3f3": titles, labels, rows
    static QColor paletteSecondaryLabel(); // white at alpha 0x9a
    static QColor paletteTertiaryLabel();  // white at alpha 0x36
    static QColor paletteSeparator();      // paletteLabel at alpha 0.07
    static QColor paletteDisabledLabel();  // the system secondary label colour
    static QColor paletteSelectedText();   // white
    static QColor paletteTextBackground(); // black at alpha 0.8
    static QColor paletteDark222222();     // "#222222"
    static QColor paletteDark272727();     // "#272727"
    static QColor paletteDark333333();     // "#333333"
    static QColor paletteBlue116CD6();     // "#116cd6"
    static QColor paletteGrayA5A5A5();     // "#a5a5a5"
    static QColor paletteOrangeFF7601();   // "#ff7601"
    static QColor paletteGreen37B403();    // "#37b403"
    static QColor paletteDark1D1D1D();     // "#1d1d1d"

    // --- Adjustments -------------------------------------------------------------------------
    // A colour fitted to the menu bar: darker by 0.1 on a dark bar, lighter by 0.1 on a light
    // one. An invalid colour gives white.
    static QColor adjustedForDarkMode(const QColor &color, bool darkMode);
    // The fill of the highlighted status item: the accent colour darker (dark bar) or lighter
    // by 0.2, then more saturated by 0.3.
    static QColor statusItemHighlightColor(bool darkMode);

    // --- System colours ----------------------------------------------------------------------
    static QColor labelColor();
    static QColor selectedControlTextColor();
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
    // A label's (or any widget's) text in the given colour.
    static void setTextColor(QWidget *widget, const QColor &color);
};
