/*
 * Shows the colour swatch alone in its normal, selected and pressed states, and then six of them
 * in a row. The single swatches come from one builder that sets colour and selection; the press is
 * added by the item's function, once the swatch exists. The row places its swatches by hand,
 * without a layout.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/LumoColorPickerItem.h"

namespace {

std::unique_ptr<LumoColorPickerItem> swatch(const QColor &color, bool selected)
{
    auto s = std::make_unique<LumoColorPickerItem>(QRect(0, 0, 20, 20));
    s->setColor(color);
    s->setSelected(selected);
    return s;
}

const GalleryRegistration lumoColorPickerItemRegistration{
        {QStringLiteral("ui"), QStringLiteral("LumoColorPickerItem"), QStringLiteral("normal"),
         QStringLiteral("20 × 20 disc in its colour with a faint white outline (white at 0.25)"),
         [] {
             return GalleryItem{swatch(QColor(0x2e, 0x9f, 0xf0), false), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoColorPickerItem"), QStringLiteral("selected"),
         QStringLiteral("A black dot at 0.5, 8.8 across (0.44 of the swatch), in the centre"),
         [] {
             return GalleryItem{swatch(QColor(0x2e, 0x9f, 0xf0), true), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoColorPickerItem"), QStringLiteral("pressed"),
         QStringLiteral("Darkened by black at 0.25 while the mouse button is down"),
         [] {
             // The swatch is selected as well as pressed, so this picture has the centre dot and
             // the darkening together.
             return GalleryItem{swatch(QColor(0x2e, 0x9f, 0xf0), true), {}, [](QWidget &w) {
                                    gallery::press(w);
                                }};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoColorPickerItem"), QStringLiteral("a row"),
         QStringLiteral(
                 "Swatches side by side as the colour picker lays them out, the third selected"),
         [] {
             auto row = std::make_unique<QWidget>();
             const QColor colors[] = {QColor(0xe8, 0x4a, 0x4a), QColor(0xf0, 0x9a, 0x2e),
                                      QColor(0xf2, 0xd1, 0x3a), QColor(0x5c, 0xc2, 0x4a),
                                      QColor(0x2e, 0x9f, 0xf0), QColor(0x9b, 0x59, 0xd0)};
             int x = 0;
             for (const QColor &color : colors) {
                 // The row is the parent and deletes the swatches, so the bare pointer needs no
                 // owner here.
                 auto *s = new LumoColorPickerItem(QRect(0, 0, 20, 20), row.get());
                 s->setColor(color);
                 // Each step is 28 px, a 20 px swatch and a gap of 8, so the swatches start at 0,
                 // 28, 56, 84, 112 and 140. The third is recognised by its position, and this
                 // number must change along with the step.
                 s->setSelected(x == 56);
                 s->move(x, 0);
                 x += 28;
             }
             // After the loop x is 168, one gap too far. Taking off 8 gives 160, exactly the right
             // edge of the last swatch at 140 + 20.
             row->resize(x - 8, 20);
             return GalleryItem{std::move(row), {}, {}};
         }},
};

} // namespace
