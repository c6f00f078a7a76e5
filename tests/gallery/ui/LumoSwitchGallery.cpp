/*
 * Shows the switch at rest in both positions, and pressed, dragged and animating. Each entry
 * starts from a switch that has settled in its position; mouse input and clock steps then follow
 * in the item's function, so that the picture catches a state in between.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/LumoSwitch.h"

namespace {

std::unique_ptr<LumoSwitch> made(bool on)
{
    auto s = std::make_unique<LumoSwitch>(QRect(0, 0, 38, 22));
    // The second argument turns the animation off, so the handle is at its end position from the
    // start and no run is under way when an entry begins its own.
    s->setOn(on, false);
    return s;
}

const GalleryRegistration lumoSwitchRegistration{
        {QStringLiteral("ui"), QStringLiteral("LumoSwitch"), QStringLiteral("off"),
         QStringLiteral("38 × 22: grey #A5A5A5 capsule, black 0.3 outline, a 20 px handle at the "
                        "left, lighter at the top, with a soft shadow below"),
         [] { return widgetItem(made(false)); }},
        {QStringLiteral("ui"), QStringLiteral("LumoSwitch"), QStringLiteral("on"),
         QStringLiteral("Green #28C35B track, handle at the right (16 px along)"),
         [] { return widgetItem(made(true)); }},
        {QStringLiteral("ui"), QStringLiteral("LumoSwitch"), QStringLiteral("pressed"),
         QStringLiteral("Mouse down: the handle turns flat #E8EAEC"),
         [] { return widgetItem(made(false), [](QWidget &w) { gallery::press(w); }); }},
        {QStringLiteral("ui"), QStringLiteral("LumoSwitch"), QStringLiteral("dragged halfway"),
         QStringLiteral("Dragged 8 px from off: the handle halfway, the green at half opacity"),
         [] {
             return widgetItem(made(false), [](QWidget &w) {
                 gallery::pressAt(w, {10, 11});
                 // The first move stays on the pressed point and adds no distance. The second goes
                 // from x 10 to 18, and these 8 px are half of the 16 px the handle can travel.
                 // Without a release the handle stays there.
                 gallery::dragTo(w, {10, 11});
                 gallery::dragTo(w, {18, 11});
             });
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoSwitch"), QStringLiteral("animating"),
         QStringLiteral("0.15 s into the 0.3 s run from off to on after a click"),
         [] {
             return widgetItem(made(false), [](QWidget &w) {
                 gallery::press(w);
                 // It takes the release to complete the click and start the run, so the clock may
                 // be advanced only after it; 0.15 s is half of the 0.3 s.
                 gallery::release(w);
                 Gallery::clock().advance(0.15);
             });
         }},
};

} // namespace
