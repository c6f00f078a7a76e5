/*
 * Makes the gallery pictures of the rules button of a task row in its on, off, pressed and
 * half-changed states. One helper builds the button as a row would, and the entries that need more
 * pass a hook that acts on the finished widget.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "tasks/RulesEditButton.h"

namespace {

// As a task row places it: a small image-only button, wider while off.
std::unique_ptr<RulesEditButton> made(bool off, int width = 0)
{
    // A width of 0 picks the one that goes with the state, 44 when off and 24 when on; any
    // positive width is used as given.
    auto b = std::make_unique<RulesEditButton>();
    b->resize(width > 0 ? width : (off ? 44 : 24), 18);
    b->setImage(gallery::glyph(gallery::Glyph::bolt, 12));
    b->setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
    b->setInnerSpacing(2);
    // Called by hand because the button is built in code and no interface file loads it.
    b->awakeFromNib();
    // Without animation, so the button starts out in its final look.
    b->setOff(off, false);
    return b;
}

const GalleryRegistration rulesEditButtonRegistration{
        {QStringLiteral("autotracking"), QStringLiteral("RulesEditButton"), QStringLiteral("on"),
         QStringLiteral("24 × 18, radius 3: image only, white at 0.6 on #f3f3f3 at 0.11; no "
                        "border"),
         [] { return widgetItem(made(false)); }},
        {QStringLiteral("autotracking"), QStringLiteral("RulesEditButton"), QStringLiteral("off"),
         QStringLiteral("44 × 18: a 1 px #FF7601 border on a clear background, the image left of "
                        "\"Off\" (11 px medium), both #FF7601"),
         [] { return widgetItem(made(true)); }},
        {QStringLiteral("autotracking"), QStringLiteral("RulesEditButton"),
         QStringLiteral("off, pressed"),
         QStringLiteral("Pressed while off: #FF7601 at 0.3 behind the orange border and title"),
         [] { return widgetItem(made(true), [](QWidget &w) { gallery::press(w); }); }},
        {QStringLiteral("autotracking"), QStringLiteral("RulesEditButton"),
         QStringLiteral("turning off, halfway"),
         QStringLiteral("44 wide, 0.15 s into the 0.3 s change: the image-only look fading out "
                        "over the orange one"),
         [] {
             // Starts on but already 44 wide, so the orange look has its full room. The animated
             // change begins and the gallery clock is moved 0.15 s by hand, half of the 0.3 s,
             // which gives the same frame on each run.
             return widgetItem(made(false, 44), [](QWidget &w) {
                 auto &b = static_cast<RulesEditButton &>(w);
                 b.setOff(true, true);
                 Gallery::clock().advance(0.15);
             });
         }},
};

} // namespace
