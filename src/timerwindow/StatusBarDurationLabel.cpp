/*
 * Draws one text at a fractional position inside a widget that can only sit on whole pixels.
 * setFrame() keeps the exact frame and derives the geometry from it, and paintEvent() maps the
 * frame back into the widget. Text and font changes only repaint; the frame follows when
 * sizeToFit() is called.
 */
#include "timerwindow/StatusBarDurationLabel.h"

#include "ui/Palette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// Room beyond the frame on either side for glyph edges.
constexpr double overhang = 2.0;

} // namespace

StatusBarDurationLabel::StatusBarDurationLabel(QWidget *parent) : QWidget(parent)
{
    // Presses pass through to the parent view, which handles them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    updateDurationTextColor();
}

void StatusBarDurationLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void StatusBarDurationLabel::setFrame(const QRectF &frame)
{
    m_frame = frame;
    // Rounds outwards: a frame from x 20.5 to 50.5 is widened to 18.5 to 52.5 and covers pixels 18
    // to 53.
    const QRect pixels = frame.adjusted(-overhang, 0, overhang, 0).toAlignedRect();
    if (pixels != geometry())
        setGeometry(pixels);
    // Needed even when the geometry stays: a move from x 20.5 to 20.75 covers the same pixels but
    // shifts the text.
    update();
}

void StatusBarDurationLabel::sizeToFit()
{
    const double advance = QFontMetricsF(font()).horizontalAdvance(m_text);
    // An advance of 31.5 gives a width of 35.5. The origin stays, so a label grows to the right.
    setFrame(QRectF(m_frame.topLeft(), QSizeF(advance + 2 * textInset, m_frame.height())));
}

void StatusBarDurationLabel::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateDurationTextColor();
}

void StatusBarDurationLabel::setAlphaValue(double alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    update();
}

void StatusBarDurationLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void StatusBarDurationLabel::updateDurationTextColor()
{
    // The highlight outranks dark mode, so a highlighted label looks the same in both.
    if (m_highlighted)
        // The selected-content background of the dark appearance: the pill turns white and the
        // text takes the selection's blue.
        m_textColor = Palette::alternateSelectedControlColor();
    else if (m_darkMode)
        m_textColor = Palette::paletteLabel();
    else
        m_textColor = Qt::white;
    update();
}

QSize StatusBarDurationLabel::sizeHint() const
{
    return m_frame.size().toSize();
}

void StatusBarDurationLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        update();
}

void StatusBarDurationLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty() || m_alpha <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_alpha);
    painter.setFont(font());
    painter.setPen(m_textColor);
    // The exact frame, in this widget's whole-pixel coordinates.
    const QRectF exact = m_frame.translated(-QPointF(geometry().topLeft()));
    // With the frame at x 20.5 and the widget at 18, the exact frame starts at 2.5 and
    // left-aligned text at 4.5.
    const QRectF textArea = exact.adjusted(textInset, 0, -textInset, 0);
    const QRectF area = m_alignment & Qt::AlignHCenter ? exact : textArea;
    painter.drawText(area, m_alignment | Qt::AlignVCenter | Qt::TextDontClip, m_text);
}
