/*
 * Paints a start/pause button from four glyph layers over a tinted background and holds its look
 * in two lists of animated numbers. The layer methods turn glyph paths into painter paths and
 * frames, while updateColors() and updateIcons() turn state and hover into targets for m_colors
 * and m_icons. Both lists call back for a repaint, and painting reads whatever values they hold at
 * that moment. State and colour set must be in place before the two update methods run. The mouse
 * sends the action on press, the keyboard through the clicked signal.
 */
#include "tasks/StartPauseButtonNew.h"

#include "ui/Palette.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Indices into the colour values: the background's colour and opacity, then each glyph's fill.
constexpr std::size_t backgroundColorIndex = 0;
constexpr std::size_t backgroundOpacityIndex = 4;
// First of the four values of a layer's fill: layer 0 takes 5 to 8, layer 3 takes 17 to 20.
constexpr std::size_t fillIndex(std::size_t layer)
{
    return 5 + 4 * layer;
}
constexpr std::size_t colorValueCount = 5 + 4 * 4;

// The smallest rectangle with whole-numbered edges that holds `rect`.
QRectF integral(const QRectF &rect)
{
    // The edges are rounded outwards, not the size: a span from 10.3 to 15.8 becomes 10 to 16, so
    // 6 wide where it was 5.5.
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

struct IconLook
{
    double scale;
    double opacity;
};

} // namespace

StartPauseButtonNew::StartPauseButtonNew(QWidget *parent)
    : QAbstractButton(parent), m_colorSet(ColorSet::defaultColorSet()),
      m_icons(8, [this] { update(); }), m_colors(colorValueCount, [this] { update(); })
{
    // A fresh layer shows itself whole and unscaled; a fresh glyph layer fills black.
    m_icons.setTargets(std::vector<double>(8, 1.0), false);
    std::vector<double> colors(colorValueCount, 0.0);
    colors[backgroundOpacityIndex] = 1.0;
    for (std::size_t layer = 0; layer < 4; ++layer)
        AnimatedValues::putColor(colors, fillIndex(layer), Qt::black);
    m_colors.setTargets(colors, false);
    setFocusPolicy(Qt::TabFocus);
    // The space bar and the accessibility press action; the mouse sends on press (below).
    connect(this, &QAbstractButton::clicked, this, [this] { m_targetAction.sendAction(this); });
    updateAccessibleName();
}

StartPauseButtonNew::~StartPauseButtonNew() = default;

// Glyph frames and painter paths are not made here but by the layer methods or a resize. Glyph
// paths have to be stored before this runs, or updateIcons() returns early and leaves the icon
// values as they are.
void StartPauseButtonNew::awakeFromNib()
{
    setBackgroundColor(m_backgroundColor);
    updateMaskPath();
    layoutBackgroundLayer();
    updateColors(false);
    updateIcons(false);
}

StartPauseButtonState StartPauseButtonNew::stateFor(bool countingDownToStart, bool sessionRunning,
                                                    bool sessionAutotracked)
{
    // A running session wins over a countdown: with all three arguments true the result is
    // autoTracking, not startCountdown.
    if (sessionRunning)
        return sessionAutotracked ? StartPauseButtonState::autoTracking
                                  : StartPauseButtonState::running;
    return countingDownToStart ? StartPauseButtonState::startCountdown
                               : StartPauseButtonState::paused;
}

// --- Properties ------------------------------------------------------------------------------

void StartPauseButtonNew::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void StartPauseButtonNew::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    // This also picks up the corner positions, which their own setter only stores; set them before
    // the radius and both take effect here.
    updateMaskPath();
}

void StartPauseButtonNew::setStartButtonOffset(QPointF offset)
{
    m_startButtonOffset = offset;
    updateStartLayer();
    updateIcons(false);
}

void StartPauseButtonNew::setState(StartPauseButtonState state)
{
    // Colours and icons keep their old look until updateColors() and updateIcons() run. Both read
    // m_state, so this call has to come first.
    m_state = state;
    updateAccessibleName();
}

void StartPauseButtonNew::updateAccessibleName()
{
    // The name tells what a press would do, not what is going on, so running and autoTracking
    // share one.
    switch (m_state) {
    case StartPauseButtonState::paused:
        setAccessibleName(QCoreApplication::translate("Localizable", "Start timer"));
        break;
    case StartPauseButtonState::running:
    case StartPauseButtonState::autoTracking:
        setAccessibleName(QCoreApplication::translate("Localizable", "Pause timer"));
        break;
    case StartPauseButtonState::startCountdown:
        setAccessibleName(QCoreApplication::translate("Localizable", "Abort countdown"));
        break;
    }
}

// --- Layout ----------------------------------------------------------------------------------

void StartPauseButtonNew::layoutBackgroundLayer()
{
    // The background layer covers the bounds; painting reads them as they are.
    update();
}

void StartPauseButtonNew::updateMaskPath()
{
    m_maskPath = roundedRectWithCorners(QRectF(rect()), m_cornerPositions, m_cornerRadius);
    update();
}

void StartPauseButtonNew::centerIconLayer(Layer layer, const std::optional<BezierPath> &path,
                                          QPointF offset)
{
    const std::size_t i = index(layer);
    if (!path) {
        m_frames[i] = QRectF();
        // An empty painter path makes paintLayers() skip the layer.
        m_painterPaths[i] = QPainterPath();
        return;
    }
    // Centred in y-up coordinates, where the offset is given, then made integral and turned
    // into widget coordinates.
    const QSizeF glyph = path->bounds().size();
    const QRectF bounds = rect();
    // In a 28 by 28 button, a 10 by 13 glyph with offset (1, 2) gets x = 9 + 1 = 10 and y = 7.5 +
    // 2 = 9.5. Only the size of the path's bounds enters, not their origin.
    const QRectF up(bounds.x() + (bounds.width() - glyph.width()) / 2.0 + offset.x(),
                    bounds.y() + (bounds.height() - glyph.height()) / 2.0 + offset.y(),
                    glyph.width(), glyph.height());
    const QRectF whole = integral(up);
    // In the same example y runs from 9.5 to 22.5, widens to 9 to 23 and flips to 28 - 9 - 14 = 5
    // from the top. Without the offset it would be 7, so a positive y moves the glyph up.
    m_frames[i] = QRectF(whole.x(), bounds.height() - whole.y() - whole.height(), whole.width(),
                         whole.height());
}

void StartPauseButtonNew::updateLayer(Layer layer, QPointF offset)
{
    const std::size_t i = index(layer);
    // Converted here and not at each repaint, so a newly set path shows only once its layer method
    // or a resize has run.
    m_painterPaths[i] = m_paths[i] ? m_paths[i]->cgPath() : QPainterPath();
    centerIconLayer(layer, m_paths[i], offset);
    update();
}

void StartPauseButtonNew::updateStartLayer()
{
    updateLayer(Layer::start, m_startButtonOffset);
}

void StartPauseButtonNew::updatePauseLayer()
{
    updateLayer(Layer::pause, {});
}

void StartPauseButtonNew::updateAutoTrackingLayer()
{
    updateLayer(Layer::autoTracking, {});
}

void StartPauseButtonNew::updateAbortLayer()
{
    updateLayer(Layer::abort, {});
}

void StartPauseButtonNew::updateIcons(bool animated)
{
    // The abort glyph is not required, since painting skips its layer when it has no path.
    if (!m_paths[0] || !m_paths[1] || !m_paths[2])
        return;
    const double S = m_startButtonScale;
    const double A = m_autoTrackingButtonScale;
    const double D = m_darkIconOpacity;
    const double F = m_hideAutoTrackingIconOnMouseOver ? 0.0 : 0.07;
    // These are the paused looks, so that case assigns nothing. Pause and bolt rest invisible at a
    // fifth of their size, and so grow as they fade in.
    IconLook start{1.0, 1.0}, pause{0.2, 0.0}, bolt{0.2, 0.0};
    double abortOpacity = 0.0;
    switch (m_state) {
    case StartPauseButtonState::paused:
        break;
    case StartPauseButtonState::running:
        start = {S, 1.0};
        pause = {1.0, D};
        break;
    case StartPauseButtonState::autoTracking:
        start = {S, 1.0};
        if (m_mouseIsOver) {
            pause = {1.0, D};
            bolt = {A, F};
        } else {
            bolt = {1.0, D};
        }
        break;
    case StartPauseButtonState::startCountdown:
        pause = {1.0, 0.0};
        if (m_mouseIsOver) {
            start = {1.0, 0.0};
            bolt = {A, F};
            abortOpacity = 1.0;
        } else {
            // Hidden by its scale of 0 and not by opacity, so on a change to running it grows out
            // of its centre at full strength.
            start = {0.0, 1.0};
            bolt = {1.0, 1.0};
        }
        break;
    }
    // layerScale() and layerOpacity() rely on this order: scale and opacity in pairs, in the order
    // of Layer. Paused gives 1, 1, 0.2, 0, 0.2, 0, 1, 0. The abort glyph keeps its scale and only
    // fades.
    m_icons.setTargets({start.scale, start.opacity, pause.scale, pause.opacity, bolt.scale,
                        bolt.opacity, 1.0, abortOpacity},
                       animated, animationDuration);
}

void StartPauseButtonNew::updateColors(bool animated)
{
    QColor c = m_colorSet.baseColor;
    if (m_adjustColorsForStatusBarItem)
        c = Palette::adjustedForDarkMode(c, m_darkMode);
    std::vector<double> values(colorValueCount, 0.0);
    AnimatedValues::putColor(values, backgroundColorIndex, c);
    values[backgroundOpacityIndex] = m_colorSet.dimmedColorAlpha;
    AnimatedValues::putColor(values, fillIndex(index(Layer::start)), c);
    AnimatedValues::putColor(values, fillIndex(index(Layer::pause)), Qt::black);
    AnimatedValues::putColor(values, fillIndex(index(Layer::abort)), c);
    // In the countdown the bolt lies on the dimmed background and takes the task colour. While
    // auto-tracking it lies on the enlarged triangle, which already has that colour, so it must be
    // black to stand out. This is what makes the colours depend on the state.
    AnimatedValues::putColor(values, fillIndex(index(Layer::autoTracking)),
                             m_state == StartPauseButtonState::startCountdown ? c
                                                                              : QColor(Qt::black));
    m_colors.setTargets(values, animated, animationDuration);
}

// --- What is shown ---------------------------------------------------------------------------

double StartPauseButtonNew::layerScale(Layer layer) const
{
    return m_icons.value(2 * index(layer));
}

double StartPauseButtonNew::layerOpacity(Layer layer) const
{
    return m_icons.value(2 * index(layer) + 1);
}

QColor StartPauseButtonNew::layerFill(Layer layer) const
{
    return m_colors.color(fillIndex(index(layer)));
}

QColor StartPauseButtonNew::backgroundLayerColor() const
{
    return m_colors.color(backgroundColorIndex);
}

double StartPauseButtonNew::backgroundLayerOpacity() const
{
    return m_colors.value(backgroundOpacityIndex);
}

// --- Mouse -----------------------------------------------------------------------------------

void StartPauseButtonNew::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // The base class handler is not called: it would lead to clicked on the release and so to a
    // second action.
    m_mouseIsDown = true;
    m_opacity = 0.5;
    update();
    event->accept();
    // Sent last, when the pressed look and the event are settled, so a handler that changes this
    // button finds it in a finished state.
    m_targetAction.sendAction(this);
}

void StartPauseButtonNew::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_mouseIsDown) {
        event->ignore();
        return;
    }
    m_mouseIsDown = false;
    m_opacity = 1.0;
    update();
    event->accept();
}

void StartPauseButtonNew::mouseMoveEvent(QMouseEvent *event)
{
    // The press is over with the release, wherever the pointer is then.
    event->accept();
}

void StartPauseButtonNew::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    if (!isEnabled())
        return;
    m_mouseIsOver = true;
    // Hover enters into updateIcons() only, so the colours need no update.
    updateIcons(true);
}

void StartPauseButtonNew::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    if (!isEnabled())
        return;
    m_mouseIsOver = false;
    updateIcons(true);
}

void StartPauseButtonNew::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    layoutBackgroundLayer();
    // Frames are measured against the widget's size, so each layer is placed again. This also
    // picks up glyph paths stored since the last layout.
    updateStartLayer();
    updatePauseLayer();
    updateAutoTrackingLayer();
    updateAbortLayer();
    updateMaskPath();
    updateIcons(false);
}

// --- Painting --------------------------------------------------------------------------------

void StartPauseButtonNew::paintLayers(QPainter &painter) const
{
    const QRectF bounds = rect();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        painter.fillRect(bounds, m_backgroundColor);
    // setOpacity() replaces the earlier value and does not multiply it, so the glyphs below are
    // not dimmed along with the background.
    painter.setOpacity(backgroundLayerOpacity());
    painter.fillRect(bounds, backgroundLayerColor());
    // Index order is stacking order, which puts the pause glyph and the bolt on top of the
    // triangle.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto layer = Layer(i);
        const double scale = layerScale(layer);
        const double opacity = layerOpacity(layer);
        if (m_painterPaths[i].isEmpty() || scale <= 0.0 || opacity <= 0.0)
            continue;
        const QRectF frame = m_frames[i];
        painter.save();
        painter.setOpacity(opacity);
        // Scaled about the layer's centre; the path is y up from the layer's lower left corner.
        painter.translate(frame.center());
        // Transforms reach the path in reverse order: flip, shift the frame's middle to the
        // origin, scale, move to the centre. For a 10 by 14 frame at scale 2, the path's (0, 0)
        // ends 10 left of the centre and 14 below it.
        painter.scale(scale, scale);
        painter.translate(-frame.width() / 2.0, frame.height() / 2.0);
        painter.scale(1.0, -1.0);
        painter.fillPath(m_painterPaths[i], layerFill(layer));
        painter.restore();
    }
}

void StartPauseButtonNew::paintEvent(QPaintEvent *)
{
    // The layers are drawn apart and cut to the outline as a whole (antialiased), then shown
    // at the button's opacity, as one layer would be.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels, so 28 by 28 at ratio 2 gives 56 by 56; with the ratio set on the
    // image, painting still uses widget coordinates.
    QImage layers(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layers.setDevicePixelRatio(ratio);
    layers.fill(Qt::transparent);
    QImage mask(layers.size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(m_maskPath, Qt::black);
    }
    {
        QPainter painter(&layers);
        paintLayers(painter);
        // Every pixel of the mask counts, so what lies outside the outline is cleared.
        painter.setOpacity(1.0);
        // Pixels drawn so far are multiplied by the mask's alpha, so those along the edge are
        // partly kept and the corners come out smooth.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(QPointF(0, 0), mask);
    }
    QPainter painter(this);
    // Applied once to the flattened image; fading the glyphs one by one would let the lower layers
    // show through the upper ones.
    painter.setOpacity(m_opacity);
    painter.drawImage(QPointF(0, 0), layers);
    // The ring marks focus that came by keyboard, as Qt's own styles do.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = Palette::systemBlueColor();
        ring.setAlphaF(0.7f);
        painter.setOpacity(1.0);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so along the widget's edges only the inner half of
        // its width shows.
        painter.strokePath(m_maskPath, QPen(ring, 2.0));
    }
}
