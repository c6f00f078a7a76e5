/*
 * Registers pictures of the flat dark buttons and the coloured checkbox in their various states.
 * made() and checkbox() build a control in the order an interface file would; an entry then
 * adjusts its state, image or size and wraps it with widgetItem. Hover and press are sent by a
 * function that runs once the widget is shown, whereas the on state and the check state are set
 * beforehand.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/BorderedTimeLabelButton.h"
#include "ui/LumoBadgeDarkButton.h"
#include "ui/LumoCircledDarkButton.h"
#include "ui/LumoColoredCheckbox.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoDarkButtonInPopover.h"
#include "ui/LumoMiniDarkButton.h"
#include "ui/LumoTransparentButton.h"

namespace {

using gallery::Glyph;
using Position = LumoFlatButton::ImagePosition;
using State = LumoFlatButton::StateValue;

// Built as an interface file would: frame, title and image, then awakeFromNib().
template<typename Button>
std::unique_ptr<Button> made(QSize size, const QString &title, bool withImage = true)
{
    // Works for a button type with a default constructor and the setters used here. Title, image
    // and spacing are in place before awakeFromNib(), and whatever an entry changes on the
    // returned button comes after it.
    auto b = std::make_unique<Button>();
    b->resize(size);
    b->setTitle(title);
    if (withImage) {
        b->setImage(gallery::glyph(Glyph::play, 12));
        // An empty title leaves just the image, as for the round and the badge buttons; otherwise
        // the image goes to the left of the text. With withImage false, position and spacing keep
        // the button's defaults.
        b->setImagePosition(title.isEmpty() ? Position::imageOnly : Position::imageLeft);
        b->setInnerSpacing(3);
    }
    b->awakeFromNib();
    return b;
}

// Wraps the press as a function to be run later, because the button has to be on screen first.
// There is no release, so the picture catches the button held down.
std::function<void(QWidget &)> pressed()
{
    return [](QWidget &w) { gallery::press(w); };
}

// Colour and outline are set before awakeFromNib(), the check state after it. The filled entries
// rely on the default for outlined; the two archived ones pass true.
std::unique_ptr<LumoColoredCheckbox> checkbox(Qt::CheckState state, bool outlined = false)
{
    auto box = std::make_unique<LumoColoredCheckbox>();
    box->resize(14, 14);
    // Seen as the fill in the plain entries. In the outlined ones it is still set, but the
    // expected picture shows no fill and uses grey for outline and mark.
    box->setColor(QColor(QStringLiteral("#1E8DE8")));
    box->setOutlined(outlined);
    box->awakeFromNib();
    box->setCheckState(state);
    return box;
}

// The texts in this file give opacity in two ways: as a fraction, or as a byte in hexadecimal.
// 0x9a is 154 of 255, so about 0.6, close to the image's value. The string has to stand before the
// registration that reads it.
const QString darkText = QStringLiteral(
        "Radius 4. Background #f3f3f3 at 0.11; title white at 0x9a, image white at 0.6");

const GalleryRegistration darkButtonsRegistration{
        // --- LumoDarkButton ----------------------------------------------------------------
        {QStringLiteral("ui"), QStringLiteral("LumoDarkButton"), QStringLiteral("normal"), darkText,
         [] {
             return widgetItem(made<LumoDarkButton>({90, 24}, QStringLiteral("Rules")));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkButton"), QStringLiteral("pressed"),
         QStringLiteral("Background #f3f3f3 at 0.24; title white, image #f3f3f3"),
         [] {
             return widgetItem(made<LumoDarkButton>({90, 24}, QStringLiteral("Rules")), pressed());
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkButton"), QStringLiteral("selected"),
         QStringLiteral("State on: the accent background #116cd6, title and image white"),
         [] {
             auto b = made<LumoDarkButton>({90, 24}, QStringLiteral("Rules"));
             // Set on the finished button, after made() has called awakeFromNib(). The state is
             // part of the button and needs no pointer input.
             b->setState(State::on);
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkButton"),
         QStringLiteral("selected and pressed"),
         QStringLiteral("State on and pressed: still #116cd6, title and image white"),
         [] {
             auto b = made<LumoDarkButton>({90, 24}, QStringLiteral("Rules"));
             b->setState(State::on);
             // Combines both: the state is set now, the press follows on screen. The accent
             // background must win over the pressed one, so this picture has the same colours as
             // "selected".
             return widgetItem(std::move(b), pressed());
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoDarkButtonInPopover"), QStringLiteral("normal"),
         QStringLiteral("The dark button at its size hint: image and title 7 apart, 7 wider "
                        "than its content"),
         [] {
             // The width of 10 is a mere starting value that the size hint replaces below; the
             // height of 22 is kept.
             auto b = made<LumoDarkButtonInPopover>({10, 22}, QStringLiteral("All tasks"));
             // Replaces the spacing of 3 from made(). It has to come before sizeHint() is read, or
             // the width would be worked out for the narrower gap and come out 4 px short.
             b->setInnerSpacing(7);
             b->resize(b->sizeHint().width(), 22);
             return widgetItem(std::move(b));
         }},
        // --- LumoMiniDarkButton ------------------------------------------------------------
        {QStringLiteral("ui"), QStringLiteral("LumoMiniDarkButton"), QStringLiteral("normal"),
         QStringLiteral("Radius 3, 11 px medium title in #f3f3f3, padding 3 left and right, 1 "
                        "at the bottom"),
         [] {
             // The false leaves out the image, so the picture shows the small title and its
             // padding alone.
             return widgetItem(made<LumoMiniDarkButton>({60, 18}, QStringLiteral("Today"), false));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoMiniDarkButton"), QStringLiteral("selected"),
         QStringLiteral("State on: #116cd6, title white"),
         [] {
             auto b = made<LumoMiniDarkButton>({60, 18}, QStringLiteral("Today"), false);
             b->setState(State::on);
             return widgetItem(std::move(b));
         }},
        // --- LumoCircledDarkButton ---------------------------------------------------------
        {QStringLiteral("ui"), QStringLiteral("LumoCircledDarkButton"), QStringLiteral("normal"),
         QStringLiteral("28 × 28: corner radius 14, a circle; image only"),
         [] {
             // The empty title makes this image only. The circle depends on the size being square
             // and twice the radius: 28 / 2 = 14.
             return widgetItem(made<LumoCircledDarkButton>({28, 28}, QString()));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoCircledDarkButton"), QStringLiteral("pressed"),
         QStringLiteral("Circle at #f3f3f3 0.24, image #f3f3f3"),
         [] {
             return widgetItem(made<LumoCircledDarkButton>({28, 28}, QString()), pressed());
         }},
        // --- BorderedTimeLabelButton -------------------------------------------------------
        {QStringLiteral("ui"), QStringLiteral("BorderedTimeLabelButton"), QStringLiteral("normal"),
         QStringLiteral("Clear background, title white at 0x9a, radius 2, padding 2 right and "
                        "bottom; widened to the title + 8"),
         [] {
             auto b = made<BorderedTimeLabelButton>({20, 20}, QStringLiteral("09:41"), false);
             // Needs the title, which made() has already set. The starting width of 20 gives way
             // to the title's width plus 8, so a title 30 px wide would make a button of 38.
             b->widenToFitTitle();
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("BorderedTimeLabelButton"), QStringLiteral("hover"),
         QStringLiteral("Pointer over it: background #f3f3f3 at 0.11, title #f3f3f3"),
         [] {
             auto b = made<BorderedTimeLabelButton>({20, 20}, QStringLiteral("09:41"), false);
             b->widenToFitTitle();
             // The pointer arrives after the button has been widened, so it meets the final shape.
             return widgetItem(std::move(b), [](QWidget &w) { gallery::hover(w); });
         }},
        // --- LumoBadgeDarkButton -----------------------------------------------------------
        {QStringLiteral("ui"), QStringLiteral("LumoBadgeDarkButton"), QStringLiteral("badge shown"),
         QStringLiteral("The badge (12 across, radius 6: an orange dot in a #222222 ring) "
                        "overlaps the upper right corner, 4 px over the edges"),
         [] {
             auto b = made<LumoBadgeDarkButton>({32, 24}, QString());
             // Swaps the play glyph that made() put in for a list glyph two pixels larger. The
             // empty title had already chosen the image-only position, so the next line confirms
             // it.
             b->setImage(gallery::glyph(Glyph::list, 14));
             b->setImagePosition(Position::imageOnly);
             // The badge is hidden unless asked for; the "selected" entry leaves the flag alone
             // and expects no badge. At 12 across and 4 over the edges, it covers x from 24 to 36
             // on this 32 px wide button and y from -4 to 8.
             b->badgeLayer().hidden = false;
             return widgetItem(std::move(b));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoBadgeDarkButton"), QStringLiteral("selected"),
         QStringLiteral("State on: #f3f3f3 at 0.7, not the accent colour; badge hidden"),
         [] {
             auto b = made<LumoBadgeDarkButton>({32, 24}, QString());
             b->setImage(gallery::glyph(Glyph::list, 14));
             b->setImagePosition(Position::imageOnly);
             // This button type has its own on colour, a light grey, where LumoDarkButton turns to
             // the accent blue for the same state.
             b->setState(State::on);
             return widgetItem(std::move(b));
         }},
        // --- LumoTransparentButton ---------------------------------------------------------
        {QStringLiteral("ui"), QStringLiteral("LumoTransparentButton"), QStringLiteral("normal"),
         QStringLiteral("Clear; title white at 0x9a, image white at 0.85"),
         [] {
             return widgetItem(made<LumoTransparentButton>({90, 24}, QStringLiteral("Export")));
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoTransparentButton"), QStringLiteral("pressed"),
         QStringLiteral("Background #f3f3f3 at 0.1; title white"),
         [] {
             // Size and title equal those of the normal entry, so the two pictures differ by the
             // press alone.
             return widgetItem(made<LumoTransparentButton>({90, 24}, QStringLiteral("Export")),
                         pressed());
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoTransparentButton"), QStringLiteral("selected"),
         QStringLiteral("State on: #f3f3f3 at 0.475; title white, image white at 0.85"),
         [] {
             auto b = made<LumoTransparentButton>({90, 24}, QStringLiteral("Export"));
             // The on background is stronger than the pressed one, 0.475 against 0.1, while the
             // image keeps its 0.85 from the normal state.
             b->setState(State::on);
             return widgetItem(std::move(b));
         }},
        // --- LumoColoredCheckbox -----------------------------------------------------------
        {QStringLiteral("ui"), QStringLiteral("LumoColoredCheckbox"), QStringLiteral("off"),
         QStringLiteral("A 14 px box filled #1E8DE8, radius 2, no mark"),
         [] { return widgetItem(checkbox(Qt::Unchecked)); }},
        {QStringLiteral("ui"), QStringLiteral("LumoColoredCheckbox"), QStringLiteral("on"),
         QStringLiteral("The check mark in #272727, centred"),
         [] { return widgetItem(checkbox(Qt::Checked)); }},
        {QStringLiteral("ui"), QStringLiteral("LumoColoredCheckbox"), QStringLiteral("mixed"),
         QStringLiteral("The dash in #272727, centred"),
         [] { return widgetItem(checkbox(Qt::PartiallyChecked)); }},
        {QStringLiteral("ui"), QStringLiteral("LumoColoredCheckbox"), QStringLiteral("on, pressed"),
         QStringLiteral("While pressed the fill is darker by 0.2"),
         [] { return widgetItem(checkbox(Qt::Checked), pressed()); }},
        {QStringLiteral("ui"), QStringLiteral("LumoColoredCheckbox"),
         QStringLiteral("outlined, on"),
         QStringLiteral("Archived: no fill, a 1 px #A5A5A5 outline and a #A5A5A5 mark"),
         [] { return widgetItem(checkbox(Qt::Checked, true)); }},
        {QStringLiteral("ui"), QStringLiteral("LumoColoredCheckbox"),
         QStringLiteral("outlined, mixed"), QStringLiteral("The dash in #A5A5A5 in the outline"),
         [] { return widgetItem(checkbox(Qt::PartiallyChecked, true)); }},
};

} // namespace
