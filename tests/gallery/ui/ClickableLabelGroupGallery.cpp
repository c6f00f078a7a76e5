/*
 * Registers a clickable label group in its normal, hovered and pressed states. All three entries
 * build a fresh group through group(), since the item takes ownership of it, and differ in the
 * pointer input sent after it is shown.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/BackgroundColoredView.h"
#include "ui/ClickableLabelGroup.h"
#include "ui/Palette.h"

#include <QLabel>

namespace {

// Built as its interface description would: the parts, the texts, then awakeFromNib().
std::unique_ptr<ClickableLabelGroup> group()
{
    auto g = std::make_unique<ClickableLabelGroup>();
    auto *background = new BackgroundColoredView(g.get());
    // Starts hidden, as the normal picture has no background; it appears under the pointer.
    background->hide();
    auto *left = new QLabel(g.get());
    auto *right = new QLabel(g.get());
    // A changed copy of the palette goes back to the left label alone, so the right one keeps the
    // default text colour.
    QPalette secondary = left->palette();
    secondary.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    left->setPalette(secondary);
    auto *caret = new QLabel(g.get());
    caret->setPixmap(QPixmap::fromImage(gallery::glyph(gallery::Glyph::caret, 8)));
    // The 8 × 8 box fits the glyph drawn above. The x of 0 is provisional: the expected picture
    // has the caret 2 px after the right label.
    caret->setGeometry(0, 6, 8, 8);
    g->connectOutlets(left, right, caret, background);
    g->leftLabelValue = QStringLiteral("Show: ");
    g->rightLabelValue = QStringLiteral("This week");
    g->backgroundColor = Palette::withAlpha(Palette::paletteLabel(), 0.11);
    g->highlightedBackgroundColor = Palette::withAlpha(Palette::paletteLabel(), 0.24);
    // Comes last, when the parts are connected and the texts and colours are set.
    g->awakeFromNib();
    return g;
}

// For example, a caret whose right edge is at 99 gives a width of 103, and a tallest part of 16
// gives a height of 20.
const QString sizes = QStringLiteral("Left label at (3, 2), right label right after it, caret 2 "
                                     "further; the group is the caret's "
                                     "right edge + 1 + 3 wide and the tallest part + 4 high");

const GalleryRegistration clickableLabelGroupRegistration{
        {QStringLiteral("ui"), QStringLiteral("ClickableLabelGroup"), QStringLiteral("normal"),
         sizes + QStringLiteral("; no background until the pointer is over it"),
         [] {
             return GalleryItem{group(), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("ClickableLabelGroup"), QStringLiteral("hover"),
         QStringLiteral("Pointer over it: the rounded background (radius 3) shows"),
         [] {
             return GalleryItem{group(), {}, [](QWidget &w) { gallery::hover(w); }};
         }},
        {QStringLiteral("ui"), QStringLiteral("ClickableLabelGroup"), QStringLiteral("pressed"),
         QStringLiteral("Pressed: the highlighted background colour"),
         [] {
             // The pointer is put over the group before the press, as a real click would do it.
             return GalleryItem{group(), {}, [](QWidget &w) {
                                    gallery::hover(w);
                                    gallery::press(w);
                                }};
         }},
};

} // namespace
