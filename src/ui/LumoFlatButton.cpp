/*
 * Draws and runs a push or toggle button whose background, image and title are laid out ahead of
 * painting and cached. Setters store a value and rerun the layout or colour steps that depend on
 * it; the colour steps resolve the role table for the current on and pressed state. Mouse, Space
 * and Return go through press() and release() to clicked(), which completeClick() answers by
 * toggling and sending the action. Flashes are blended over the cached colours at paint time, and
 * an optional overlay draws the badge beyond the button's bounds.
 */
#include "ui/LumoFlatButton.h"

#include "ui/Fonts.h"
#include "ui/OverflowOverlay.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The one title shown as a notice with a link: "Reset" underlined after the notice.
const QString billingResetTitle = QStringLiteral("Billing conditions overwritten \u00b7 Reset");

// Nothing is clamped, so t has to stay within 0 to 1 to keep each component between its two ends.
// From 0.2 to 0.6 at t = 0.25 gives 0.3.
QColor mix(const QColor &from, const QColor &to, double t)
{
    const auto lerp = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

// The image as a silhouette: every pixel in `tint`, with the image's own alpha.
QImage tinted(const QImage &image, const QColor &tint)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage(QPointF(0, 0), image);
    // SourceIn multiplies the tint by the alpha already drawn, so soft edges stay soft. A
    // translucent tint weakens them further: image alpha 0.5 under a tint of alpha 0.6 leaves 0.3.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), tint);
    return out;
}

bool showsColor(const QColor &color)
{
    // An invalid QColor still reports full alpha, so alpha alone would not rule it out.
    return color.isValid() && color.alpha() > 0;
}

} // namespace

LumoFlatButton::LumoFlatButton(QWidget *parent) : NSLocalizedButton(parent)
{
    // Virtual calls made in a constructor stop at this class; a subclass's overrides take part
    // only in later calls.
    setup();
    layoutBackground();
    layoutTitle();
    layoutImage();
}

LumoFlatButton::~LumoFlatButton()
{
    // Deleted here, while the members its paint callback reads still exist.
    delete m_overflow;
}

// --- Properties ------------------------------------------------------------------------------

void LumoFlatButton::setMomentary(bool momentary)
{
    m_momentary = momentary;
    // A toggling button reports its on/off state to assistive technology as a checkable one.
    setCheckable(!momentary);
    // Has to follow setCheckable(): Qt ignores setChecked() on a button that is not checkable.
    if (!momentary)
        setChecked(m_state == StateValue::on);
    updateColors();
}

void LumoFlatButton::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    layoutBackground();
}

void LumoFlatButton::setCornerPositions(Corners corners)
{
    m_cornerPositions = corners;
    layoutBackground();
}

void LumoFlatButton::setBorderWidth(double width)
{
    m_borderWidth = width;
    layoutBackground();
}

void LumoFlatButton::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    layoutBackground();
}

void LumoFlatButton::setPadding(EdgeInsets padding)
{
    m_padding = padding;
    layoutTitle();
    layoutImage();
}

void LumoFlatButton::setInnerSpacing(double spacing)
{
    m_innerSpacing = spacing;
    layoutTitle();
    layoutImage();
}

void LumoFlatButton::setColor(Role role, std::optional<QColor> color)
{
    // An empty colour stays empty in the table. The fallback is picked when it is read: gray for
    // the background, the label colour for the title, transparent for image and border.
    m_colors[std::size_t(role)] = color;
    updateColors();
}

void LumoFlatButton::setState(StateValue state)
{
    m_state = state;
    // m_state decides what is drawn; the checked flag merely mirrors it while the button toggles.
    if (isCheckable())
        setChecked(state == StateValue::on);
    updateColors();
}

void LumoFlatButton::setImagePosition(ImagePosition position)
{
    m_imagePosition = position;
    layoutTitle();
    layoutImage();
}

void LumoFlatButton::setImage(const QImage &image)
{
    m_image = image;
    // The first image picks its place from the title of that moment: imageOnly without a title,
    // otherwise imageLeft. A position already chosen is kept, and a title set later does not
    // change it.
    if (!image.isNull() && m_imagePosition == ImagePosition::noImage)
        m_imagePosition = title().isEmpty() ? ImagePosition::imageOnly : ImagePosition::imageLeft;
}

void LumoFlatButton::setTitle(const QString &title)
{
    // The base stores the title first, because both layout steps read it back through title().
    NSLocalizedButton::setTitle(title);
    layoutTitle();
    layoutImage();
    // The size hint follows the title: a layout gives a longer one its room.
    updateGeometry();
}

LumoFlatButton::BadgeLayer &LumoFlatButton::badgeLayer()
{
    // Created on the first request; until then paintBadge() returns at once. A repaint is asked
    // for only on creation.
    if (!m_badge) {
        m_badge.emplace();
        update();
    }
    return *m_badge;
}

void LumoFlatButton::setMasksToBounds(bool masks)
{
    m_masksToBounds = masks;
    if (masks) {
        delete m_overflow;
    } else if (!m_overflow) {
        const int m = overflowMargin;
        // This painter is not the one paintEvent() prepares, so the button's opacity has to be set
        // on it again. A second call with false keeps the overlay that exists.
        m_overflow = new OverflowOverlay(this, QMargins(m, m, m, m), [this](QPainter &painter) {
            painter.setOpacity(m_opacity);
            paintBadge(painter);
        });
    }
    update();
}

void LumoFlatButton::offsetTitleFrame(QPointF delta)
{
    // The shift lasts until the next layoutTitle(), which computes the frame afresh.
    m_titleFrame.translate(delta);
    update();
}

// Chooses between two ways of holding the background: a layer colour with a radius, or a path with
// a fill colour. Layout, colour updates and painting all ask here, so a change of corners or
// border style must be followed by layoutBackground(), or the colour sits in the field the other
// mode reads.
bool LumoFlatButton::isRoundedLayerMode() const
{
    return m_cornerPositions.contains(Corners::all) && m_borderStyle == BorderStyle::solid;
}

// --- Set-up and layout -----------------------------------------------------------------------

void LumoFlatButton::setup()
{
    m_opacity = isEnabled() ? 1.0 : 0.5;
    // A disabled button lets clicks through to what lies behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    setFocusPolicy(Qt::TabFocus);
    setFont(Fonts::systemFont());
    // click(), which the accessibility press action also uses, completes a click like the mouse.
    connect(this, &QAbstractButton::clicked, this, [this] { completeClick(); });
}

// Only refreshes colours; frames and paths are computed elsewhere. It runs when the button is
// shown, resized or sent a LayoutRequest, which makes it the hook where LumoDarkButton sets its
// preset.
void LumoFlatButton::layout()
{
    updateColors();
}

void LumoFlatButton::setNeedsLayout()
{
    // Posted, not sent: layout() runs later from the event loop, through event(). Qt deletes the
    // event after delivery.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void LumoFlatButton::layoutBackground()
{
    QRectF pathRect = rect();
    const bool dashed = m_borderStyle == BorderStyle::dashed;
    if (dashed) {
        // A stroke is centred on its path, so moving the path in by half the width keeps the whole
        // line inside: a border 2 wide moves it by 1.
        const double inset = m_borderWidth / 2.0;
        pathRect.adjust(inset, inset, -inset, -inset);
    }
    if (isRoundedLayerMode()) {
        m_background.cornerRadius = m_cornerRadius;
        m_background.path = QPainterPath();
    } else {
        m_background.cornerRadius = 0.0;
        m_background.path = roundedRectWithCorners(pathRect, m_cornerPositions, m_cornerRadius);
    }
    m_background.dashed = dashed;
    // Follows the geometry because the mode may have changed, and with it the field that must hold
    // the colour.
    updateBackgroundColors();
}

QFont LumoFlatButton::titleFont() const
{
    return font();
}

void LumoFlatButton::layoutImage()
{
    if (m_imagePosition == ImagePosition::noImage) {
        m_imageShown = false;
        update();
        return;
    }
    // The original's view coordinates: y grows upwards from the bottom edge, where the bottom
    // padding lies. The frame is turned into widget coordinates at the end.
    const double W = width();
    const double H = height();
    const QSizeF imageSize = m_image.isNull() ? QSizeF() : m_image.deviceIndependentSize();
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    const QFontMetricsF metrics(titleFont());
    const double tw = metrics.horizontalAdvance(title());
    const double th = metrics.height();
    const double s = m_innerSpacing;
    // The names bind by position, so they hold only while EdgeInsets declares top, left, bottom,
    // right in that order.
    const auto [top, left, bottom, right] = m_padding;

    // Centred in the padded area by default. The row cases below replace only x and the column
    // cases only y; imageOnly and imageOverlaps keep both.
    double x = left + (W - left - right - iw) / 2.0;
    double y = bottom + (H - top - bottom - ih) / 2.0;
    // With a width of 100, no padding, text 40 wide, an image 16 wide and spacing 4, the row takes
    // 64 and starts at 18. An image on the left then covers 18 to 34, one on the right 66 to 82.
    const double rowStart = left + (W - left - right - (tw + 4.0 + iw + s)) / 2.0;
    const double columnStart = bottom + (H - top - bottom - (ih + th + s)) / 2.0;
    switch (m_imagePosition) {
    case ImagePosition::imageLeft:
    case ImagePosition::imageLeading:
        x = rowStart;
        break;
    case ImagePosition::imageRight:
    case ImagePosition::imageTrailing:
        x = rowStart + tw + 4.0 + s;
        break;
    case ImagePosition::imageBelow:
        y = columnStart;
        break;
    case ImagePosition::imageAbove:
        // y grows upwards here, so the image stands above the title by the title's height plus the
        // spacing.
        y = columnStart + th + s;
        break;
    case ImagePosition::noImage:
    case ImagePosition::imageOnly:
    case ImagePosition::imageOverlaps:
        break;
    }
    // With height 30, an image 16 high and bottom padding 4, y is 9 and the widget's top edge for
    // the image 30 - 9 - 16 = 5, which is 2 higher than without padding.
    const double flippedY = H - std::round(y) - ih;
    m_imageFrame = QRectF(std::round(x), flippedY, iw, ih);
    m_imageMask = m_image;
    m_imageShown = true;
    update();
}

void LumoFlatButton::layoutTitle()
{
    const QString text = title();
    if (text.isEmpty())
        return;
    // Cleared first, so the return for imageOnly leaves the title unpainted; the last line of the
    // method sets it again.
    m_titleShown = false;
    update();
    if (m_imagePosition == ImagePosition::imageOnly)
        return;

    const QFont font = titleFont();
    QFont underlined = font;
    underlined.setUnderline(true);
    m_titleRuns.clear();
    double tw = 0.0;
    // Matched character for character against the untranslated text. The two parts are then
    // translated separately, so only the second is underlined.
    if (text == billingResetTitle) {
        m_titleRuns.push_back(
                {QCoreApplication::translate("Localizable", "Billing conditions overwritten")
                         + QStringLiteral(" \u00b7 "),
                 false});
        m_titleRuns.push_back({QCoreApplication::translate("Localizable", "Reset"), true});
    } else {
        m_titleRuns.push_back({text, false});
    }
    for (const TitleRun &run : m_titleRuns)
        tw += QFontMetricsF(run.underline ? underlined : font).horizontalAdvance(run.text);
    const double th = QFontMetricsF(font).height();

    const double W = width();
    const double H = height();
    const QSizeF imageSize = m_image.isNull() ? QSizeF() : m_image.deviceIndependentSize();
    const double iw = imageSize.width();
    const double ih = imageSize.height();
    const double s = m_innerSpacing;
    const auto [top, left, bottom, right] = m_padding;

    // The frame is 6 wider than the text, which paintTitle() centres in it, leaving 3 free on each
    // side.
    const double w = tw + 6.0;
    double x = left + (W - left - right - w) / 2.0;
    double y = bottom + (H - top - bottom - th) / 2.0;
    // With the numbers used in layoutImage() the row takes 46 + 16 + 4 = 66 and starts at 17. An
    // image on the left puts the title frame at 37 to 83 and its text at 40 to 80, clear of the
    // image's end at 34.
    const double rowStart = left + (W - left - right - (w + iw + s)) / 2.0;
    const double columnStart = bottom + (H - top - bottom - (ih + th + s)) / 2.0;
    switch (m_imagePosition) {
    case ImagePosition::imageLeft:
    case ImagePosition::imageLeading:
        x = rowStart + iw + s;
        break;
    case ImagePosition::imageRight:
    case ImagePosition::imageTrailing:
        x = rowStart;
        break;
    case ImagePosition::imageBelow:
        y = columnStart + ih + s;
        break;
    case ImagePosition::imageAbove:
        y = columnStart;
        break;
    case ImagePosition::noImage:
    case ImagePosition::imageOnly:
    case ImagePosition::imageOverlaps:
        break;
    }
    // The field sits one point below the centre line, where the text's baseline looks centred.
    const double fieldY = std::round(y) - 1.0;
    // With height 30 and text 16 high, y is 7 and fieldY 6, so the frame's top lands at 30 - 6 -
    // 16 = 8, one below the centred 7.
    m_titleFrame = QRectF(std::round(x), H - fieldY - th, w, th);
    m_titleShown = true;
}

// --- Colours ---------------------------------------------------------------------------------

std::optional<QColor> LumoFlatButton::stateColor(Role normal, Role pressed, Role selected,
                                                 Role selectedPressed) const
{
    // Exactly one role is looked up. A pressed role without a colour does not fall back to the
    // normal one; the result is empty and the caller supplies its default.
    const bool isSelected = m_state == StateValue::on;
    if (m_mouseIsDown)
        return color(isSelected ? selectedPressed : pressed);
    return color(isSelected ? selected : normal);
}

void LumoFlatButton::updateColors()
{
    updateBackgroundColors();
    updateTitleColor();
    updateImageColor();
}

void LumoFlatButton::updateBackgroundColors()
{
    const auto border = stateColor(Role::border, Role::borderPressed, Role::borderSelected,
                                   Role::borderSelectedPressed);
    const auto background = stateColor(Role::background, Role::backgroundPressed,
                                       Role::backgroundSelected, Role::backgroundSelectedPressed);
    const QColor shownBackground = background.value_or(Palette::grayColor());
    // The field the current mode does not use is made transparent, so no colour from the other
    // mode is left to be painted.
    if (isRoundedLayerMode()) {
        m_background.fillColor = Qt::transparent;
        m_background.layerColor = shownBackground;
    } else {
        m_background.fillColor = shownBackground;
        m_background.layerColor = Qt::transparent;
    }
    // The width of the unused border kind is set to 0, which is what stops paintBackground() from
    // drawing it.
    if (m_borderStyle == BorderStyle::solid) {
        m_background.borderColor = border.value_or(QColor(Qt::transparent));
        m_background.borderWidth = m_borderWidth;
        m_background.lineWidth = 0.0;
    } else {
        // A border that is not solid takes the normal border colour in every state; the pressed
        // and selected border roles count for solid ones only.
        m_background.strokeColor = borderColor().value_or(QColor(Qt::transparent));
        m_background.lineWidth = m_borderWidth;
        m_background.borderWidth = 0.0;
    }
    update();
}

void LumoFlatButton::updateTitleColor()
{
    m_titleTextColor = stateColor(Role::title, Role::titlePressed, Role::titleSelected,
                                  Role::titleSelectedPressed)
                               .value_or(Palette::labelColor());
    update();
}

void LumoFlatButton::updateImageColor()
{
    m_imageTint = stateColor(Role::image, Role::imagePressed, Role::imageSelected,
                             Role::imageSelectedPressed)
                          .value_or(QColor(Qt::transparent));
    update();
}

void LumoFlatButton::updateHoverColors()
{
    // Hover colours are written straight over the cached ones and would hide the pressed look.
    if (m_mouseIsDown || isDown())
        return;
    // Without a hover colour the cached background stays as updateColors() left it; the title
    // below is handled the same way.
    if (const auto hover = backgroundHoverColor()) {
        const QColor shown
                = m_mouseIsOver ? *hover : backgroundColor().value_or(Palette::grayColor());
        (isRoundedLayerMode() ? m_background.layerColor : m_background.fillColor) = shown;
    }
    if (const auto hover = titleHoverColor())
        m_titleTextColor = m_mouseIsOver ? *hover : titleColor().value_or(Palette::labelColor());
    update();
}

// --- Flashes ---------------------------------------------------------------------------------

void LumoFlatButton::flashFill()
{
    if (!m_flashColor || !backgroundColor())
        return;
    // The kind and both end colours are set before the clock starts, because flashedColor() reads
    // them at each paint.
    m_flashKind = FlashKind::fill;
    m_flashFrom = *backgroundColor();
    m_flashTo = *m_flashColor;
    m_flash.start(0.5, MediaTimingFunction::linear(), [this] { update(); });
}

void LumoFlatButton::flashBackground()
{
    if (!m_flashColor || !backgroundColor())
        return;
    m_flashKind = FlashKind::background;
    // Begins at the full flash colour and eases back to the normal background, whereas flashFill()
    // begins and ends at the background.
    m_flashFrom = *m_flashColor;
    m_flashTo = *backgroundColor();
    m_flash.start(0.5, MediaTimingFunction::easeInEaseOut(), [this] { update(); });
}

// --- Mouse and keyboard ----------------------------------------------------------------------

void LumoFlatButton::press()
{
    m_mouseIsDown = true;
    updateColors();
}

void LumoFlatButton::release()
{
    // A press already cancelled, for instance by dragging out of the button, ends here without a
    // click.
    if (!m_mouseIsDown)
        return;
    // Cleared before the signal, so listeners find the button released and its colours up to date.
    m_mouseIsDown = false;
    updateColors();
    // Through clicked(), as click() goes: whoever listens to the button hears the mouse and the
    // keyboard too, and the click completes once.
    emit clicked(isChecked());
}

void LumoFlatButton::cancelPress()
{
    // Both flags go, so neither the mouse release nor the Space release that still follows
    // completes a click.
    m_mouseIsDown = false;
    m_keyIsDown = false;
    updateColors();
}

void LumoFlatButton::completeClick()
{
    // A toggling button flips first, so the action sees the new state.
    if (!m_momentary)
        setState(m_state == StateValue::on ? StateValue::off : StateValue::on);
    m_targetAction.sendAction(this);
}

void LumoFlatButton::nextCheckState()
{
    // completeClick() toggles; QAbstractButton must not flip the checked flag on its own.
}

void LumoFlatButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // QAbstractButton's own mouse handlers are not called: they keep a pressed state of their own
    // and would emit clicked() in addition to release().
    press();
    event->accept();
}

void LumoFlatButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    release();
    event->accept();
}

void LumoFlatButton::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held the pointer stays grabbed here: leaving the bounds counts as
    // leaving the button, which cancels the click; coming back only shows the hover.
    const bool inside = rect().contains(event->position().toPoint());
    // pointerExited() clears both flags on an enabled button, so further moves outside do not
    // repeat it.
    if (!inside && (m_mouseIsOver || m_mouseIsDown))
        pointerExited();
    else if (inside && !m_mouseIsOver)
        pointerEntered();
    event->accept();
}

void LumoFlatButton::enterEvent(QEnterEvent *event)
{
    NSLocalizedButton::enterEvent(event);
    pointerEntered();
}

void LumoFlatButton::leaveEvent(QEvent *event)
{
    NSLocalizedButton::leaveEvent(event);
    pointerExited();
}

void LumoFlatButton::pointerEntered()
{
    if (!isEnabled())
        return;
    m_mouseIsOver = true;
    updateHoverColors();
}

void LumoFlatButton::pointerExited()
{
    if (!isEnabled())
        return;
    // The press has to end first, since updateHoverColors() returns early while the button is down
    // and the hover colour would stay. A press held with Space is dropped here too.
    cancelPress();
    m_mouseIsOver = false;
    updateHoverColors();
}

void LumoFlatButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // Repeats of a held key are skipped. Space during a mouse press does nothing, and since
        // m_keyIsDown stays false its release does not click either.
        if (!event->isAutoRepeat() && !m_mouseIsDown) {
            m_keyIsDown = true;
            press();
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A whole click on the key press, with no release awaited. If the mouse was holding the
        // button, this ends that press and the later mouse release does nothing.
        press();
        release();
        event->accept();
        return;
    default:
        NSLocalizedButton::keyPressEvent(event);
    }
}

void LumoFlatButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // Only a press that Space itself began is completed; one cancelled by loss of focus has
        // already cleared the flag.
        if (!event->isAutoRepeat() && m_keyIsDown) {
            m_keyIsDown = false;
            release();
        }
        event->accept();
        return;
    }
    NSLocalizedButton::keyReleaseEvent(event);
}

// --- Qt events -------------------------------------------------------------------------------

bool LumoFlatButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        layout();
        return true;
    case QEvent::FocusOut:
        // Losing focus with the space bar down cancels that press.
        if (m_keyIsDown)
            cancelPress();
        update();
        break;
    case QEvent::FocusIn:
        update();
        break;
    default:
        break;
    }
    return NSLocalizedButton::event(event);
}

void LumoFlatButton::resizeEvent(QResizeEvent *event)
{
    NSLocalizedButton::resizeEvent(event);
    // The cached path and frames are in widget coordinates, so each new size needs them computed
    // again. layout() comes last, after the geometry.
    layoutBackground();
    layoutImage();
    layoutTitle();
    layout();
}

void LumoFlatButton::showEvent(QShowEvent *event)
{
    NSLocalizedButton::showEvent(event);
    layout();
}

void LumoFlatButton::changeEvent(QEvent *event)
{
    NSLocalizedButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The image's place in a row or column depends on the text's size, so a new font moves
        // both.
        layoutTitle();
        layoutImage();
    } else if (event->type() == QEvent::EnabledChange) {
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    }
}

QSize LumoFlatButton::sizeHint() const
{
    // Follows the sums of layoutTitle(): text 40 wide and 16 high, a 16 by 16 image on the left,
    // spacing 4 and no padding give 46 + 16 + 4 = 66 by 16. The gap counts only when both parts
    // are present.
    const QFontMetricsF metrics(titleFont());
    const bool hasTitle = !title().isEmpty() && m_imagePosition != ImagePosition::imageOnly;
    const bool hasImage = m_imagePosition != ImagePosition::noImage && !m_image.isNull();
    const QSizeF imageSize = hasImage ? m_image.deviceIndependentSize() : QSizeF();
    const double titleWidth = hasTitle ? metrics.horizontalAdvance(title()) + 6.0 : 0.0;
    const double titleHeight = hasTitle ? metrics.height() : 0.0;
    const bool side = m_imagePosition != ImagePosition::imageAbove
            && m_imagePosition != ImagePosition::imageBelow;
    const double gap = hasTitle && hasImage ? m_innerSpacing : 0.0;
    const double w
            = side ? titleWidth + imageSize.width() + gap : std::max(titleWidth, imageSize.width());
    const double h = side ? std::max(titleHeight, imageSize.height())
                          : titleHeight + imageSize.height() + gap;
    // Rounded up, so a fraction of a pixel in the text width does not cost the title its room.
    return QSize(static_cast<int>(std::ceil(w + m_padding.left + m_padding.right)),
                 static_cast<int>(std::ceil(h + m_padding.top + m_padding.bottom)));
}

// --- Painting --------------------------------------------------------------------------------

QColor LumoFlatButton::flashedColor(QColor shown) const
{
    if (!m_flash.isRunning())
        return shown;
    const double p = m_flash.progress();
    // The fill flash reaches its full colour after a tenth of the run and spends the rest
    // returning: p = 0.05 is halfway there, and p = 0.55 halfway back, as 0.45 / 0.9 = 0.5.
    if (m_flashKind == FlashKind::fill) // key times 0, 0.1 and 1
        return p < 0.1 ? mix(m_flashFrom, m_flashTo, p / 0.1)
                       : mix(m_flashTo, m_flashFrom, (p - 0.1) / 0.9);
    return mix(m_flashFrom, m_flashTo, p);
}

void LumoFlatButton::paintBackground(QPainter &painter) const
{
    const QRectF bounds = rect();
    const bool rounded = isRoundedLayerMode();
    // A background flash colours the layer and a fill flash the path's fill, so a fill flash is
    // visible only in path mode. In path mode the layer is otherwise transparent.
    const QColor layer = m_flashKind == FlashKind::background
            ? flashedColor(m_background.layerColor)
            : m_background.layerColor;
    if (showsColor(layer)) {
        if (rounded) {
            QPainterPath shape;
            shape.addRoundedRect(bounds, m_background.cornerRadius, m_background.cornerRadius);
            painter.fillPath(shape, layer);
        } else {
            painter.fillRect(bounds, layer);
        }
    }
    if (!rounded) {
        const QColor fill = m_flashKind == FlashKind::fill ? flashedColor(m_background.fillColor)
                                                           : m_background.fillColor;
        if (showsColor(fill))
            painter.fillPath(m_background.path, fill);
        if (m_background.lineWidth > 0.0 && showsColor(m_background.strokeColor)) {
            QPen pen(m_background.strokeColor, m_background.lineWidth);
            // Dash lengths are in points; QPen counts them in pen widths.
            pen.setDashPattern({1.0 / m_background.lineWidth, 2.0 / m_background.lineWidth});
            // Flat, because other caps would lengthen each dash by the line's width and eat into
            // the gaps.
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(m_background.path, pen);
        }
    }
    // The frame lies inside the bounds, along the rounded rectangle or square: the ring between
    // the bounds and the bounds inset by the border width.
    const double bw = m_background.borderWidth;
    if (bw > 0.0 && showsColor(m_background.borderColor)) {
        const double radius = rounded ? m_background.cornerRadius : 0.0;
        QPainterPath ring;
        // With the odd-even rule the area inside both rectangles counts as a hole, which leaves
        // just the ring.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRoundedRect(bounds, radius, radius);
        // Reduced by the border width so the ring is equally thick round the corners: radius 4
        // with a border of 1 gives 3 inside.
        const double inner = std::max(0.0, radius - bw);
        ring.addRoundedRect(bounds.adjusted(bw, bw, -bw, -bw), inner, inner);
        painter.fillPath(ring, m_background.borderColor);
    }
}

void LumoFlatButton::paintTitle(QPainter &painter) const
{
    if (!m_titleShown || !showsColor(m_titleTextColor))
        return;
    // Saved so that restore() lifts the clip, which would otherwise cut the badge and the focus
    // ring painted later with the same painter.
    painter.save();
    painter.setClipRect(m_titleFrame);
    painter.setPen(m_titleTextColor);
    const QFont font = titleFont();
    QFont underlined = font;
    underlined.setUnderline(true);
    double textWidth = 0.0;
    for (const TitleRun &run : m_titleRuns)
        textWidth += QFontMetricsF(run.underline ? underlined : font).horizontalAdvance(run.text);
    double x = m_titleFrame.x() + (m_titleFrame.width() - textWidth) / 2.0;
    // drawText() with a point takes the baseline, not the top, hence the ascent.
    const double baseline = m_titleFrame.y() + QFontMetricsF(font).ascent();
    for (const TitleRun &run : m_titleRuns) {
        const QFont &runFont = run.underline ? underlined : font;
        painter.setFont(runFont);
        painter.drawText(QPointF(x, baseline), run.text);
        x += QFontMetricsF(runFont).horizontalAdvance(run.text);
    }
    painter.restore();
}

void LumoFlatButton::paintBadge(QPainter &painter) const
{
    if (!m_badge || m_badge->hidden)
        return;
    const QRectF frame = m_badge->frame;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::paletteOrangeFF7601());
    painter.drawEllipse(QRectF(frame.x() + 1.0, frame.y() + 1.0, 10.0, 10.0));
    // The inset of 1 on each side needs a frame of at least 2. In a frame of 12 by 12 with corner
    // radius 6, the ring covers the outer 2 and leaves 8 of the disc's 10 in view.
    if (frame.width() >= 2.0 && frame.height() >= 2.0) {
        const double radius = std::max(0.0, m_badge->cornerRadius - 1.0);
        painter.setPen(QPen(Palette::paletteDark222222(), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(1.0, 1.0, -1.0, -1.0), radius, radius);
    }
}

void LumoFlatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything this painter draws afterwards, the focus ring included.
    painter.setOpacity(m_opacity);
    paintBackground(painter);
    // An image without an image colour resolves to a transparent tint and is not drawn at all.
    if (m_imageShown && !m_imageMask.isNull() && showsColor(m_imageTint))
        painter.drawImage(m_imageFrame.topLeft(), tinted(m_imageMask, m_imageTint));
    paintTitle(painter);
    // Unmasked, the overlay above shows the badge whole.
    if (!m_overflow || !m_overflow->isActive())
        paintBadge(painter);
    // The ring marks focus that came by keyboard, as Qt's own styles do.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = Palette::systemBlueColor();
        ring.setAlphaF(0.7f);
        painter.setPen(QPen(ring, 2.0));
        painter.setBrush(Qt::NoBrush);
        // The ring's line is 2 wide and runs 1 inside the edge, so its radius is 1 smaller than
        // the button's and never negative.
        const double radius = std::max(0.0, m_cornerRadius - 1.0);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    }
}
