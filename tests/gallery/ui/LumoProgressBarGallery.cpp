/*
 * Shows the progress bar at rest, in the middle of an animation, and with its own colours. One
 * builder makes a bar that already stands at its value, and the animated entry then starts a run
 * from there and moves the gallery's clock to a fixed moment.
 */
#include "Gallery.h"

#include "ui/LumoProgressBar.h"
#include "ui/Palette.h"

namespace {

std::unique_ptr<LumoProgressBar> bar(float progress)
{
    auto b = std::make_unique<LumoProgressBar>();
    b->resize(200, 4);
    b->setProgress(progress);
    // Setting the value and showing it are two steps, and this one must follow. With false the bar
    // takes its new length at once; the animated entry passes true instead.
    b->updateProgress(false);
    return b;
}

const GalleryRegistration lumoProgressBarRegistration{
        {QStringLiteral("ui"), QStringLiteral("LumoProgressBar"),
         QStringLiteral("half, no colours"),
         QStringLiteral("200 × 4 at 0.5: a 100 px bar in the system blue over a clear background"),
         [] {
             return GalleryItem{bar(0.5f), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoProgressBar"),
         QStringLiteral("animating from 0.25 to 1, at 0.15 s"),
         QStringLiteral(
                 "Half way through the 0.3 s animation (eased): well past 125 px, short of 200"),
         [] {
             return GalleryItem{bar(0.25f), {}, [](QWidget &w) {
                                    auto &b = static_cast<LumoProgressBar &>(w);
                                    b.setProgress(1.0f);
                                    b.updateProgress(true);
                                    // Half of the 0.3 s have passed. The bar goes from 50 px (0.25
                                    // of 200) to 200, so a linear run would stand at 125 now; the
                                    // easing puts it beyond that. The run must have been started
                                    // first.
                                    Gallery::clock().advance(0.15);
                                }};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoProgressBar"), QStringLiteral("custom colours"),
         QStringLiteral("0.75 in orange over the label colour at 0.11"),
         [] {
             auto b = bar(0.75f);
             b->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.11));
             b->setBarColor(Palette::paletteOrangeFF7601());
             return GalleryItem{std::move(b), {}, {}};
         }},
};

} // namespace
