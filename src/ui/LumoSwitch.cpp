/*
 * Keeps an on/off value and a handle position, and turns mouse, keyboard and code input into
 * changes of both. setOn() changes the value through changeValue(), which also updates the checked
 * state and tells the delegate, then sends the handle to the matching end. The mouse handlers step
 * m_state through press, threshold and drag, and move the handle themselves meanwhile.
 * m_handlePosition is where the handle belongs; painting takes the position from m_shown, which is
 * given it as a target, with or without animation.
 */
#include "ui/LumoSwitch.h"

#include "ui/ColorManipulation.h"
#include "ui/OverflowOverlay.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// The handle's shadow: black at 0.16, 2 px below the handle, blurred with radius 4.
constexpr double shadowOpacity = 0.16;
constexpr double shadowOffset = 2.0;
// Three blur passes of radius 2 spread the disc by at most 6 px, so this padding keeps the blur
// off the image's edge.
constexpr int shadowPad = 8;
// Room around the switch for the shadow.
constexpr int overflowMargin = 10;

// One pass of a box blur of radius r over the alpha values, along rows or columns.
void boxBlur(std::vector<float> &alpha, int width, int height, int r, bool rows)
{
    // Sums are read from a copy, as writing in place would feed blurred values into the next ones.
    // Places outside the line add nothing but the divisor stays 2r + 1, so a lone 255 with r = 2
    // becomes 51 across five places.
    const std::vector<float> source = alpha;
    const int length = rows ? width : height;
    const int lines = rows ? height : width;
    const auto at = [&](int line, int i) -> std::size_t {
        return rows ? std::size_t(line * width + i) : std::size_t(i * width + line);
    };
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i) {
            float sum = 0.0f;
            for (int k = -r; k <= r; ++k) {
                const int j = i + k;
                if (j >= 0 && j < length)
                    sum += source[at(line, j)];
            }
            alpha[at(line, i)] = sum / float(2 * r + 1);
        }
    }
}

// A black disc `diameter` across, blurred (three box passes come close to a Gaussian of sigma 2,
// the softness of a blur radius of 4), in an image `shadowPad` larger on every side.
const QImage &shadowImage(int diameter)
{
    // Each diameter is blurred once. Entries are not removed, and a std::map keeps references
    // valid as it grows, so the returned one stays good.
    static std::map<int, QImage> cache;
    const auto found = cache.find(diameter);
    if (found != cache.end())
        return found->second;
    const int size = diameter + 2 * shadowPad;
    QImage disc(size, size, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read back.
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(shadowPad, shadowPad, diameter, diameter));
    }
    std::vector<float> alpha(std::size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            alpha[std::size_t(y * size + x)] = float(qAlpha(disc.pixel(x, y)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, size, size, 2, true);
        boxBlur(alpha, size, size, 2, false);
    }
    QImage shadow(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            shadow.setPixel(x, y,
                            qRgba(0, 0, 0, int(std::lround(alpha[std::size_t(y * size + x)]))));
    return cache.emplace(diameter, shadow).first->second;
}

} // namespace

LumoSwitch::LumoSwitch(QWidget *parent) : LumoSwitch(QRect(0, 0, 38, 22), parent) { }

LumoSwitch::LumoSwitch(const QRect &frame, QWidget *parent)
    : QAbstractButton(parent), m_activeColor(ColorManipulation::fromHex(QStringLiteral("#28C35B"))),
      m_inactiveColor(ColorManipulation::fromHex(QStringLiteral("#A5A5A5"))),
      m_handleTopColor(ColorManipulation::fromHex(QStringLiteral("#F4F6F7"))),
      m_handleBottomColor(ColorManipulation::fromHex(QStringLiteral("#E8EAEC"))),
      m_borderColor(0, 0, 0, 77), m_shown(1, [this] {
          update();
          if (m_overflow)
              m_overflow->update();
      })
{
    setGeometry(frame);
    // The layers are laid out once, from this frame: the switch keeps its size.
    setFixedSize(frame.size());
    // Without this QAbstractButton ignores setChecked(), and changeValue() could not keep the
    // checked state equal to m_on.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setup();
}

LumoSwitch::~LumoSwitch()
{
    // The overlay's paint callback captures this switch, so the overlay must not outlive it. The
    // QPointer is null if the overlay has already gone.
    delete m_overflow;
}

void LumoSwitch::setup()
{
    setupLayers();
    layoutHandle(false);
}

void LumoSwitch::setupLayers()
{
    const QRectF bounds = rect();
    m_trackRect = bounds;
    m_trackRadius = bounds.height() * 0.5;
    // At 38 × 22 the handle is 20 across with 1 px around it, which leaves 16 px of travel.
    const double d = height() - 2.0;
    m_handleRect = QRectF(1.0, 1.0, d, d);
    // The shadow image ends 8 + 2 px below the handle, whose lower edge is 1 px above the
    // switch's. That is 9 px outside the bounds, within the margin of 10.
    m_overflow = new OverflowOverlay(
            this, QMargins(overflowMargin, overflowMargin, overflowMargin, overflowMargin),
            [this](QPainter &painter) { paintHandle(painter); });
}

double LumoSwitch::handleTravel() const
{
    return width() - 2.0 - m_handleRect.width();
}

QRectF LumoSwitch::handleFrame() const
{
    return m_handleRect.translated(handleTravel() * shownHandlePosition(), 0.0);
}

QSize LumoSwitch::sizeHint() const
{
    return m_trackRect.size().toSize();
}

void LumoSwitch::layoutHandle(bool animated)
{
    m_shown.setTargets({m_handlePosition}, animated, animationDuration);
}

void LumoSwitch::updateHandleColors()
{
    m_flatHandle = m_state != LumoSwitchState::none;
    update();
    if (m_overflow)
        m_overflow->update();
}

void LumoSwitch::setOn(bool on, bool animated)
{
    // The release handler must clear m_state before it calls this, or its own call would be
    // refused too.
    if (m_state != LumoSwitchState::none)
        return;
    if (on != m_on)
        changeValue(on);
    // Reads m_on, not the argument, so a delegate that calls setOn() from within changeValue() has
    // the last word. This also runs for an unchanged value, to bring back a handle let go between
    // the ends.
    m_handlePosition = m_on ? 1.0 : 0.0;
    layoutHandle(animated);
}

void LumoSwitch::changeValue(bool on)
{
    // Set before setChecked(), which calls checkStateSet(): that then finds both values equal and
    // does not call setOn() again.
    m_on = on;
    setChecked(on);
    if (LumoSwitchDelegate *delegate = m_delegate.get())
        delegate->switchDidChange(this, on);
}

void LumoSwitch::nextCheckState()
{
    // The space bar and the accessibility press action toggle like a click.
    setOn(!m_on, true);
}

void LumoSwitch::checkStateSet()
{
    // setChecked() from outside sets the value as setOn() would.
    if (isChecked() != m_on)
        setOn(isChecked(), true);
}

void LumoSwitch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The base class is not called, so its own click handling stays out and the toggle comes from
    // mouseReleaseEvent().
    m_state = LumoSwitchState::mouseDown;
    updateHandleColors();
    event->accept();
}

void LumoSwitch::mouseMoveEvent(QMouseEvent *event)
{
    if (m_state == LumoSwitchState::none || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    if (m_state == LumoSwitchState::mouseDown) {
        // The first move only marks where the drag starts.
        m_dragStartPoint = point;
        m_dragStartPosition = m_handlePosition;
        m_state = LumoSwitchState::inThreshold;
        updateHandleColors();
    } else {
        const double dx = m_dragStartPoint ? point.x() - m_dragStartPoint->x() : 0.0;
        const double travel = handleTravel();
        const double moved = travel > 0.0 ? dx / travel : 0.0;
        // Eight pixels over a travel of 16 move the handle by 0.5. At the ends clamp() returns
        // exactly 0.0 or 1.0, which the equality tests below depend on.
        m_handlePosition = std::clamp(m_dragStartPosition + moved, 0.0, 1.0);
        layoutHandle(false);
        // This goes one way only: once dragging, coming back near the start no longer counts as a
        // click.
        if (m_state == LumoSwitchState::inThreshold
            && (dx > m_dragThreshold || dx < -m_dragThreshold)) {
            m_state = LumoSwitchState::dragging;
            updateHandleColors();
        }
    }
    // The value follows a drag that reaches an end before the button is let go.
    if (m_handlePosition == 1.0 && !m_on)
        changeValue(true);
    else if (m_handlePosition == 0.0 && m_on)
        changeValue(false);
    event->accept();
}

void LumoSwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_state == LumoSwitchState::none) {
        event->ignore();
        return;
    }
    const LumoSwitchState previous = m_state;
    m_state = LumoSwitchState::none;
    m_dragStartPoint.reset();
    updateHandleColors();
    // A press that did not become a drag toggles. A drag from the off end let go after 10 of 16 px
    // stands at 0.625 and goes on; exactly 0.5 goes off. At either end the move has already set
    // the value.
    if (previous == LumoSwitchState::mouseDown || previous == LumoSwitchState::inThreshold)
        setOn(!m_on, true);
    else if (m_handlePosition > 0.0 && m_handlePosition < 1.0)
        setOn(m_handlePosition > 0.5, true);
    event->accept();
}

void LumoSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(m_trackRect, m_trackRadius, m_trackRadius);
    painter.fillPath(track, m_inactiveColor);
    // Green is laid over grey as strongly as the handle is far along, so halfway gives an even
    // mix.
    painter.setOpacity(activeTrackOpacity());
    painter.fillPath(track, m_activeColor);
    painter.setOpacity(1.0);
    // The outline lies inside the bounds, one pixel wide along the capsule.
    QPainterPath ring;
    // With odd-even filling the area inside both capsules is left out, and only the rim between
    // them is painted.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(m_trackRect, m_trackRadius, m_trackRadius);
    const double inner = std::max(0.0, m_trackRadius - 1.0);
    ring.addRoundedRect(m_trackRect.adjusted(1, 1, -1, -1), inner, inner);
    painter.fillPath(ring, m_borderColor);
    // Inside a parent the overlay draws the handle with its whole shadow.
    if (!m_overflow || !m_overflow->isActive())
        paintHandle(painter);
}

void LumoSwitch::paintHandle(QPainter &painter) const
{
    const QRectF handle = handleFrame();
    // Rounded to a whole number, as it is the key of the shadow cache.
    const int diameter = static_cast<int>(std::lround(handle.width()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shadowOpacity);
    painter.drawImage(handle.topLeft() + QPointF(-shadowPad, shadowOffset - shadowPad),
                      shadowImage(diameter));
    painter.setOpacity(1.0);
    painter.setPen(Qt::NoPen);
    if (m_flatHandle) {
        painter.setBrush(m_handleBottomColor);
    } else {
        QLinearGradient gradient(handle.topLeft(), handle.bottomLeft());
        gradient.setColorAt(0.0, m_handleTopColor);
        gradient.setColorAt(1.0, m_handleBottomColor);
        painter.setBrush(gradient);
    }
    painter.drawEllipse(handle);
    painter.restore();
}
