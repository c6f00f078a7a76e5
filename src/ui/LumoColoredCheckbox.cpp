/*
 * Draws a small check box by hand and keeps a three-valued state next to the two-valued checked
 * flag of QAbstractButton. A click runs nextCheckState(), which moves both through
 * setCheckState(), and clicked() then sends the action, so its receiver reads the new state.
 * checkStateSet() carries changes of the flag back into the state. Painting looks up a white mark
 * by state and tints it, once both mark maps have been filled.
 */
#include "ui/LumoColoredCheckbox.h"

#include "ui/ColorManipulation.h"
#include "ui/ImageTint.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor outlineGray(0xa5, 0xa5, 0xa5);

// A white silhouette drawn at twice its size, for sharp marks on dense screens.
QImage silhouette(QSize size, const std::function<void(QPainter &)> &draw)
{
    // The ratio of 2 lets the callback draw in logical units: a 10 by 8 mark gets 20 by 16 pixels
    // but is still drawn in 10 by 8 coordinates. The ratio has to be set before the painter opens.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

} // namespace

LumoColoredCheckbox::LumoColoredCheckbox(QWidget *parent) : QAbstractButton(parent)
{
    // Checkable, so assistive technology reads the state; the states themselves are ours.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { m_targetAction.sendAction(this); });
}

void LumoColoredCheckbox::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void LumoColoredCheckbox::setOutlined(bool outlined)
{
    m_isOutlined = outlined;
    update();
}

void LumoColoredCheckbox::setCheckState(Qt::CheckState state)
{
    // Set before the flag, because setChecked() can run checkStateSet() and emit toggled(), and
    // both then meet the new state.
    m_checkState = state;
    setChecked(state == Qt::Checked);
    update();
}

void LumoColoredCheckbox::setStates(StateImages images)
{
    m_states = std::move(images);
    update();
}

void LumoColoredCheckbox::setAlternateStates(StateImages images)
{
    m_alternateStates = std::move(images);
    update();
}

void LumoColoredCheckbox::awakeFromNib()
{
    const StateImages marks{{Qt::PartiallyChecked, checkboxMixedImage()},
                            {Qt::Checked, checkboxOnImage()},
                            {Qt::Unchecked, QImage()}};
    setStates(marks);
    setAlternateStates(marks);
}

QImage LumoColoredCheckbox::checkboxOnImage()
{
    // Drawn on the first call and kept; later calls hand out the same image.
    static const QImage image = silhouette(QSize(10, 8), [](QPainter &painter) {
        QPen pen(Qt::white, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath mark;
        mark.moveTo(1.2, 4.2);
        mark.lineTo(3.8, 6.8);
        mark.lineTo(8.8, 1.2);
        painter.drawPath(mark);
    });
    return image;
}

QImage LumoColoredCheckbox::checkboxMixedImage()
{
    static const QImage image = silhouette(QSize(8, 2), [](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(0, 0, 8, 2), 1.0, 1.0);
    });
    return image;
}

// In a widget 20 high the box starts at y = 6; a widget lower than 14 cuts off its top.
QRectF LumoColoredCheckbox::boxRect() const
{
    // The box stands on the lower left corner, where the drawing's origin lies.
    return QRectF(0.0, height() - boxSize, boxSize, boxSize);
}

QSize LumoColoredCheckbox::sizeHint() const
{
    return QSize(int(boxSize), int(boxSize));
}

void LumoColoredCheckbox::nextCheckState()
{
    setCheckState(m_checkState == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Mixed is stored with a false flag, so a false flag turns only Checked into Unchecked and leaves
// the dash alone.
void LumoColoredCheckbox::checkStateSet()
{
    // setChecked() from outside (assistive technology) keeps the two in step.
    if (isChecked())
        m_checkState = Qt::Checked;
    else if (m_checkState == Qt::Checked)
        m_checkState = Qt::Unchecked;
    update();
}

void LumoColoredCheckbox::paintEvent(QPaintEvent *)
{
    if (m_states.empty() || m_alternateStates.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const bool highlighted = isDown();
    QColor mark;
    if (m_isOutlined) {
        QPainterPath outline;
        // Half a unit in, so the stroke of width 1 covers the box's outermost unit and stays
        // within its 14.
        outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
        painter.strokePath(outline, QPen(outlineGray, 1.0));
        mark = outlineGray;
    } else {
        // Without a colour no box is filled, but the mark is still drawn.
        if (m_color) {
            const QColor fill = highlighted ? ColorManipulation::darker(*m_color, 0.2) : *m_color;
            QPainterPath shape;
            shape.addRoundedRect(box, 2.0, 2.0);
            painter.fillPath(shape, fill);
        }
        mark = Palette::paletteDark272727();
    }
    const StateImages &images = highlighted ? m_alternateStates : m_states;
    // A state with no entry or a null image gets no mark; awakeFromNib() stores a null image for
    // off.
    const auto found = images.find(m_checkState);
    if (found == images.end() || found->second.isNull())
        return;
    const QImage tinted = ImageTint::tinted(found->second, mark);
    // The size in logical units, not pixels: a 10 by 8 mark lands 2 from the left and 3 from the
    // top of the box.
    const QSizeF size = tinted.deviceIndependentSize();
    painter.drawImage(QPointF(box.x() + (boxSize - size.width()) / 2.0,
                              box.y() + (boxSize - size.height()) / 2.0),
                      tinted);
}
