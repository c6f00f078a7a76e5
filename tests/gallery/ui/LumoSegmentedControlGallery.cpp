/*
 * Shows the segmented control with colours set one by one, and its dark variant with titles, with
 * images, with a pressed segment and with a single one. The dark entries with titles share a
 * builder that needs just a width and the titles, as the variant brings its own colours. Selection
 * is set directly on the control, while a press goes to one of the segments inside it.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/LumoDarkSegmentedControl.h"
#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

namespace {

// No segment is selected here, so a control from this builder shows the selection it makes by
// itself, which is the first segment.
std::unique_ptr<LumoDarkSegmentedControl> dark(int width, const QStringList &titles)
{
    auto control = std::make_unique<LumoDarkSegmentedControl>();
    control->resize(width, 24);
    control->setTitles(titles);
    return control;
}

const QStringList scopes{QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month"),
                         QStringLiteral("Year")};

// The last entry is the edge case of the corner rule: a lone segment is the first and the last one
// at once, so it has both the left and the right outer corners and is rounded all round.
const GalleryRegistration lumoSegmentedControlRegistration{
        {QStringLiteral("ui"), QStringLiteral("LumoSegmentedControl"),
         QStringLiteral("three titles, second selected"),
         QStringLiteral("300 wide, separator 1, padding 4: segments at x 0, 101, 198, widths 100, "
                        "96, 100; only the outer corners rounded (radius 6)"),
         [] {
             auto control = std::make_unique<LumoSegmentedControl>();
             // The numbers in the description add up as follows: 100 and a separator of 1 put the
             // second segment at 101, another 96 and 1 put the third at 198, and this one ends at
             // 298. The 2 px left of the 300 are the remainder of rounding down.
             control->resize(300, 24);
             control->setCornerRadius(6);
             control->setTitles(
                     {QStringLiteral("All"), QStringLiteral("Recent"), QStringLiteral("Archive")});
             control->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.15));
             control->setBackgroundSelectedColor(Palette::paletteBlue116CD6());
             control->setBackgroundPressedColor(Palette::withAlpha(Palette::paletteLabel(), 0.3));
             control->setTitleColor(Palette::paletteSecondaryLabel());
             control->setTitleSelectedColor(Qt::white);
             // Segments are counted from 0, so this is "Recent". The titles have to be set before,
             // as they create the segments that can be selected.
             control->setSelectedSegment(1);
             return widgetItem(std::move(control));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkSegmentedControl"),
         QStringLiteral("first selected"),
         QStringLiteral("Dark preset, radius 4: segments label colour at 0.11 with secondary-label "
                        "titles; the selected one label colour at 0.7 with dark text"),
         [] { return widgetItem(dark(320, scopes)); }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkSegmentedControl"),
         QStringLiteral("second pressed"),
         QStringLiteral("Pressing \"Week\": label colour at 0.24 behind a selected-text title"),
         [] {
             return widgetItem(dark(320, scopes), [](QWidget &w) {
                 auto &control = static_cast<LumoSegmentedControl &>(w);
                 // The segments take the mouse themselves, so the press is sent to the one at
                 // index 1, "Week", and not to the control. There is no release, which keeps it
                 // pressed and leaves the selection alone.
                 gallery::press(*control.segments()[1]);
             });
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkSegmentedControl"), QStringLiteral("images"),
         QStringLiteral("Two image segments (list, chart), images in the label colour at 0.8 and "
                        "dark when selected"),
         [] {
             auto control = std::make_unique<LumoDarkSegmentedControl>();
             control->resize(80, 24);
             // The two lists go together by position: the first text belongs to the list glyph,
             // the second to the chart glyph, so they must have the same length and order.
             control->setImages(
                     {gallery::glyph(gallery::Glyph::list), gallery::glyph(gallery::Glyph::chart)},
                     {QStringLiteral("List"), QStringLiteral("Chart")});
             return widgetItem(std::move(control));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkSegmentedControl"),
         QStringLiteral("one segment"),
         QStringLiteral("A lone segment: width minus what floor leaves, all four corners rounded"),
         [] { return widgetItem(dark(120, {QStringLiteral("Only")})); }},
};

} // namespace
