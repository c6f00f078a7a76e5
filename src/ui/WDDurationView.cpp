#include "ui/WDDurationView.h"

#include "model/TimeInterval.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QColor>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

WDDurationView::WDDurationView(QWidget *parent)
    : QWidget(parent), m_durationAlpha(1, [this] { update(); }),
      m_secondsAlpha(1, [this] { update(); }), m_colonAlpha(1, [this] { update(); })
{
    for (Label &label : m_labels) {
        label.font = Fonts::timerFont(m_fontSize);
        label.textColor = Palette::paletteLabel();
    }
    m_labels[colon].text = QStringLiteral(":");
    for (Index index : {duration, seconds, colon})
        alphaOf(index).setTargets({1.0}, false);
    // Until a row says otherwise the seconds are out of sight.
    m_labels[seconds].hidden = true;
    m_labels[colon].hidden = true;
    m_durationLabelRight.setOnChange([this] { update(); });
    setDuration(0.0);
}

AnimatedValues &WDDurationView::alphaOf(Index index)
{
    return index == duration ? m_durationAlpha : index == seconds ? m_secondsAlpha : m_colonAlpha;
}

const AnimatedValues &WDDurationView::alphaOf(Index index) const
{
    return const_cast<WDDurationView *>(this)->alphaOf(index);
}

WDDurationView::Label WDDurationView::shown(Index index) const
{
    Label label = m_labels[index];
    label.alpha = alphaOf(index).value(0);
    return label;
}

void WDDurationView::awakeFromNib()
{
    // One font for all three, so the colon and seconds line up with the hours and minutes.
    const QFont font = Fonts::timerFont(m_fontSize, QFont::Normal);
    for (Label &label : m_labels)
        label.font = font;
    updateGeometry();
    update();
}

void WDDurationView::setDuration(double interval)
{
    const QString hoursAndMinutes = TimeInterval::shortDurationString(interval);
    const bool widthChanges = hoursAndMinutes.size() != m_labels[duration].text.size();
    m_labels[duration].text = hoursAndMinutes;
    m_labels[seconds].text = TimeInterval::secondsString(interval);
    if (widthChanges)
        updateGeometry();
    update();
}

void WDDurationView::setAlpha(Index index, double alpha, bool animated)
{
    const AnimationContext &context = AnimationContext::current();
    alphaOf(index).setTargets({alpha}, animated, context.duration, context.timingFunction);
}

void WDDurationView::showSeconds(bool animated, double durationAlpha, double trailingConstant,
                                 double secondsAlpha)
{
    m_labels[seconds].hidden = false;
    m_labels[colon].hidden = false;
    setAlpha(duration, durationAlpha, animated);
    if (animated)
        m_durationLabelRight.animateConstant(trailingConstant);
    else
        m_durationLabelRight.setConstant(trailingConstant);
    setAlpha(seconds, secondsAlpha, animated);
    setAlpha(colon, secondsAlpha, animated);
    update();
}

void WDDurationView::hideSeconds(bool animated, double durationAlpha, double trailingConstant)
{
    setAlpha(duration, durationAlpha, animated);
    if (animated)
        m_durationLabelRight.animateConstant(trailingConstant);
    else
        m_durationLabelRight.setConstant(trailingConstant);
    setAlpha(seconds, 0.0, animated);
    setAlpha(colon, 0.0, animated);
    update();
}

void WDDurationView::runSecondsAnimation(AnimationContext &context, bool show,
                                         const std::function<void(bool)> &showAction,
                                         const std::function<void(bool)> &hideAction)
{
    context.duration = animationDuration;
    context.timingFunction = MediaTimingFunction::easeInEaseOut();
    const std::function<void(bool)> &action = show ? showAction : hideAction;
    if (action)
        action(true);
}

double WDDurationView::textWidth(Index index) const
{
    return QFontMetricsF(m_labels[index].font).horizontalAdvance(m_labels[index].text);
}

QRectF WDDurationView::secondsLabelFrame() const
{
    const double w = textWidth(seconds);
    return QRectF(width() - w, 0.0, w, height());
}

QRectF WDDurationView::colonLabelFrame() const
{
    const double w = textWidth(colon);
    return QRectF(secondsLabelFrame().left() - w, 0.0, w, height());
}

QRectF WDDurationView::durationLabelFrame() const
{
    const double w = textWidth(duration);
    return QRectF(width() - m_durationLabelRight.constant() - w, 0.0, w, height());
}

QSize WDDurationView::sizeHint() const
{
    const QFontMetricsF metrics(m_labels[duration].font);
    const double w = textWidth(duration) + textWidth(colon) + textWidth(seconds);
    return QSize(static_cast<int>(std::ceil(w)) + 1, static_cast<int>(std::ceil(metrics.height())));
}

void WDDurationView::layout()
{
    for (Label &label : m_labels)
        label.textColor = Palette::paletteLabel();
    update();
}

bool WDDurationView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layout();
        return true;
    }
    return QWidget::event(event);
}

void WDDurationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layout();
}

void WDDurationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layout();
}

void WDDurationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto draw = [&](Index index, const QRectF &frame) {
        const Label label = shown(index);
        if (label.hidden || label.alpha <= 0.0 || label.text.isEmpty())
            return;
        // The label's opacity goes into the pen's colour, not the painter's: text under a
        // painter's opacity is blended span by span, which Qt shares out among its painting
        // threads once the glyphs are large (at 2x), waking all of them at every tick of a
        // running duration; a translucent pen is blended from the glyphs' coverage at once.
        QColor pen = label.textColor;
        pen.setAlphaF(pen.alphaF() * std::clamp(label.alpha, 0.0, 1.0));
        painter.setFont(label.font);
        painter.setPen(pen);
        painter.drawText(frame, Qt::AlignRight | Qt::AlignVCenter, label.text);
    };
    draw(duration, durationLabelFrame());
    draw(colon, colonLabelFrame());
    draw(seconds, secondsLabelFrame());
}
