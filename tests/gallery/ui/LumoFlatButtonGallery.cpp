/*
 * Puts the flat button through its looks: colours per state, borders, corners, image positions,
 * badge, disabled state, focus ring and flashes. Two builders supply the buttons, a plain one with
 * a size and a title, and one on top of it with a colour for each state. Lasting settings are made
 * while building, whereas hover, press, focus and flashes are brought about in the function passed
 * to widgetItem(). The flashes run on the gallery's clock, which is advanced by hand so that a
 * picture shows one exact moment.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

namespace {

using gallery::Glyph;
using Position = LumoFlatButton::ImagePosition;
using State = LumoFlatButton::StateValue;

// The title is optional: an empty one is not passed on, so the button keeps whatever title it was
// created with. The result has no parent and belongs to the caller.
std::unique_ptr<LumoFlatButton> button(int width, int height, const QString &title = {})
{
    auto b = std::make_unique<LumoFlatButton>();
    b->resize(width, height);
    if (!title.isEmpty())
        b->setTitle(title);
    return b;
}

// A button coloured for each of the four states: translucent label colour, the accent blue when
// selected, titles and image in label colours.
std::unique_ptr<LumoFlatButton> colouredButton()
{
    auto b = button(100, 30, QStringLiteral("Start"));
    const QColor label = Palette::paletteLabel();
    b->setCornerRadius(4);
    b->setInnerSpacing(4);
    b->setImagePosition(Position::imageLeft);
    b->setImage(gallery::glyph(Glyph::play));
    // The size is set again after title, spacing and image, so that the button ends at 100 × 30
    // even if one of those setters has changed it.
    b->resize(100, 30);
    // The three backgrounds share one colour and differ only in opacity, rising from normal
    // through hover to pressed, so the states stay in a visible order.
    b->setBackgroundColor(Palette::withAlpha(label, 0.11));
    b->setBackgroundHoverColor(Palette::withAlpha(label, 0.18));
    b->setBackgroundPressedColor(Palette::withAlpha(label, 0.24));
    b->setBackgroundSelectedColor(Palette::paletteBlue116CD6());
    // A factor of 130 divides the brightness by 1.3: #116cd6 has 214 as its highest channel, which
    // comes down to about 165, while the hue stays the same.
    b->setBackgroundSelectedPressedColor(Palette::paletteBlue116CD6().darker(130));
    b->setTitleColor(Palette::paletteSecondaryLabel());
    b->setTitlePressedColor(Palette::paletteSelectedText());
    b->setTitleSelectedColor(Qt::white);
    b->setTitleSelectedPressedColor(Palette::paletteSelectedText());
    b->setImageColor(Palette::withAlpha(label, 0.8));
    b->setImagePressedColor(label);
    b->setImageSelectedColor(Qt::white);
    b->setImageSelectedPressedColor(Palette::paletteSelectedText());
    return b;
}

// Shared by the four entries for normal, pressed, selected, and selected and pressed. It has to
// stand above the registration, since objects in one source file are initialised in order of
// definition and the entries read this string while they are being constructed.
const QString stateText = QStringLiteral(
        "Image left of the title, spacing 4, radius 4. Background: label colour at 0.11 (normal), "
        "0.24 (pressed), #116cd6 (selected), #116cd6 darker (selected and pressed)");

// Every lambda builds its own button, so a press or a flash in one entry cannot carry over into
// another.
const GalleryRegistration lumoFlatButtonRegistration{
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("no colours"),
         QStringLiteral("Nothing set: grey #808080 background, no border, title \"Button\" in the "
                        "label colour (white at 0.85), 13 px system font"),
         [] { return widgetItem(button(100, 30, QStringLiteral("Button"))); }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("normal"),
         stateText, [] { return widgetItem(colouredButton()); }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("hover"),
         QStringLiteral("Pointer over it: the hover background (label colour at 0.18)"),
         [] { return widgetItem(colouredButton(), [](QWidget &w) { gallery::hover(w); }); }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("pressed"),
         stateText, [] { return widgetItem(colouredButton(), [](QWidget &w) { gallery::press(w); }); }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("selected"),
         stateText,
         [] {
             auto b = colouredButton();
             // Being selected is a lasting property and can be set before the button is handed
             // over; it needs no function to run later.
             b->setState(State::on);
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"),
         QStringLiteral("selected and pressed"), stateText,
         [] {
             auto b = colouredButton();
             b->setState(State::on);
             // The state is already on when the press arrives, so both conditions hold at once and
             // the fourth set of colours, selected and pressed, comes into play.
             return widgetItem(std::move(b), [](QWidget &w) { gallery::press(w); });
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"),
         QStringLiteral("only background colour, pressed"),
         QStringLiteral(
                 "backgroundColor alone: pressing shows grey #808080, not the normal colour"),
         [] {
             // This uses the plain builder on purpose: the coloured one sets a pressed background,
             // and the fallback described here would not show.
             auto b = button(100, 30, QStringLiteral("Pressed"));
             b->setBackgroundColor(Palette::paletteBlue116CD6());
             return widgetItem(std::move(b), [](QWidget &w) { gallery::press(w); });
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"),
         QStringLiteral("left corners, solid border"),
         QStringLiteral("Corners 3 (left pair) with radius 10: the background is rounded on the "
                        "left only, while the solid 1 px border stays a square frame"),
         [] {
             auto b = button(100, 40, QStringLiteral("Left"));
             b->setCornerRadius(10);
             // The two flags are combined with OR: both have the smallest x, one the smallest and
             // one the largest y, which makes the left pair. The right corners stay square.
             b->setCornerPositions(Corners::minXMinY | Corners::minXMaxY);
             b->setBorderWidth(1);
             b->setBorderColor(Palette::paletteOrangeFF7601());
             b->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.2));
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("dashed border"),
         QStringLiteral("Dashed 2 px border in borderColor, dashes 1 on 2, along the outline inset "
                        "by 1; radius 6"),
         [] {
             auto b = button(100, 40, QStringLiteral("Drop here"));
             b->setBorderStyle(LumoFlatButton::BorderStyle::dashed);
             b->setCornerRadius(6);
             // A stroke of 2 px is centred on its path. With the path inset by 1 it covers the
             // strip from 0 to 2 px inside the edge, and nothing is cut off at the bounds.
             b->setBorderWidth(2);
             b->setBorderColor(Palette::paletteSecondaryLabel());
             b->setBackgroundColor(Qt::transparent);
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("image only"),
         QStringLiteral("A 16 × 16 pause glyph centred, tinted in the label colour; no title"),
         [] {
             // The title is set although the image position keeps it from being drawn, so the
             // picture also proves that imageOnly hides a title that exists.
             auto b = button(30, 30, QStringLiteral("Pause"));
             b->setImagePosition(Position::imageOnly);
             b->setImage(gallery::glyph(Glyph::pause));
             // Half of the 30 px side, which turns the square background into a full circle.
             b->setCornerRadius(15);
             b->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.11));
             b->setImageColor(Palette::paletteLabel());
             b->resize(30, 30);
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"),
         QStringLiteral("image above title"),
         QStringLiteral("Image above the title with spacing 2"),
         [] {
             auto b = button(80, 50, QStringLiteral("Chart"));
             b->setImagePosition(Position::imageAbove);
             b->setImage(gallery::glyph(Glyph::chart));
             b->setInnerSpacing(2);
             b->setCornerRadius(4);
             b->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.11));
             b->setImageColor(Palette::paletteLabel());
             // As in the other buttons with an image, the size comes last so that title, image and
             // spacing have no say in it.
             b->resize(80, 50);
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"),
         QStringLiteral("billing reset title"),
         QStringLiteral("\"Billing conditions overwritten · Reset\": only \"Reset\" is underlined"),
         [] {
             // None of the calls here asks for an underline, so the look depends on how the button
             // treats this very title. Changing the wording can change what the entry shows.
             auto b = button(280, 24,
                             QStringLiteral("Billing conditions overwritten \u00b7 Reset"));
             b->setBackgroundColor(Qt::transparent);
             b->setTitleColor(Palette::paletteSecondaryLabel());
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("badge"),
         QStringLiteral("Badge frame (24, 2, 12, 12), radius 6: an orange #ff7601 dot 10 across in "
                        "a #222222 ring 2 wide"),
         [] {
             // No title is passed, so the image and the badge are the only content this entry
             // gives the button.
             auto b = button(40, 30);
             b->setImagePosition(Position::imageOnly);
             b->setImage(gallery::glyph(Glyph::list));
             b->setCornerRadius(4);
             b->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.11));
             b->setImageColor(Palette::paletteLabel());
             b->resize(40, 30);
             // Bound as a reference, so the assignments below change the button's own badge; a
             // copy would leave the button as it was.
             LumoFlatButton::BadgeLayer &badge = b->badgeLayer();
             // The frame covers x from 24 to 36 and y from 2 to 14, which puts it near the top
             // right corner of the 40 × 30 button with 4 px to spare on the right. The radius of 6
             // is half its side and makes it round.
             badge.frame = QRectF(24, 2, 12, 12);
             badge.cornerRadius = 6;
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("created disabled"),
         QStringLiteral("Created inside a disabled window: drawn at opacity 0.5"),
         [] {
             auto host = std::make_unique<QWidget>();
             host->resize(100, 30);
             // The order matters: the host is disabled before the button is created, so the button
             // takes over the disabled state inside the QWidget constructor, at a time when
             // overrides in derived classes are not yet reached. Disabling the host later would
             // notify a finished button instead and show a different case.
             host->setEnabled(false);
             auto *b = new LumoFlatButton(host.get());
             b->setGeometry(0, 0, 100, 30);
             b->setTitle(QStringLiteral("Disabled"));
             b->setBackgroundColor(Palette::paletteBlue116CD6());
             b->setTitleColor(Qt::white);
             // The host is handed over, not the button; as the parent it keeps the button alive
             // and deletes it.
             return widgetItem(std::move(host));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"), QStringLiteral("keyboard focus"),
         QStringLiteral("Reached with Tab: a blue focus ring inside the bounds"),
         [] {
             return widgetItem(colouredButton(), [](QWidget &w) {
                 // A widget has the keyboard focus only while its window is active. The activation
                 // is therefore requested first and the pending events are processed, so that it
                 // can arrive before the Tab key is sent. The key goes to the window, and focus
                 // reaches the button by the keyboard route rather than by a call to setFocus().
                 w.window()->activateWindow();
                 QCoreApplication::processEvents();
                 gallery::tab(*w.window());
             });
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"),
         QStringLiteral("flash fill at 0.05 s"),
         QStringLiteral("flashFill on an outline (left corners): at a tenth of its 0.5 s the fill "
                        "is the flash colour (orange here)"),
         [] {
             auto b = button(100, 30, QStringLiteral("Flash"));
             b->setCornerRadius(4);
             b->setCornerPositions(Corners::minXMinY | Corners::minXMaxY);
             b->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.11));
             b->setFlashColor(Palette::paletteOrangeFF7601());
             return widgetItem(std::move(b), [](QWidget &w) {
                 // The flash has to start before the clock moves, because the time that passes
                 // afterwards is what counts: 0.05 s of 0.5 s is a tenth of the run.
                 static_cast<LumoFlatButton &>(w).flashFill();
                 Gallery::clock().advance(0.05);
             });
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoFlatButton"),
         QStringLiteral("flash background at 0.25 s"),
         QStringLiteral("flashBackground half way: between the flash colour (orange) and the "
                        "background, eased"),
         [] {
             auto b = button(100, 30, QStringLiteral("Flash"));
             b->setCornerRadius(4);
             b->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.11));
             b->setFlashColor(Palette::paletteOrangeFF7601());
             return widgetItem(std::move(b), [](QWidget &w) {
                 static_cast<LumoFlatButton &>(w).flashBackground();
                 // 0.25 s of the 0.5 s run is half the time. As the course is eased, the colour
                 // need not follow the elapsed time in equal steps on its way there.
                 Gallery::clock().advance(0.25);
             });
         }},
};

} // namespace
