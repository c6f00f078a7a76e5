#include "ui/ElidingLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

ElidingLabel::ElidingLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent) : ElidingLabel(parent)
{
    setText(text);
}

void ElidingLabel::setText(const QString &text)
{
    QLabel::setText(text);
    updateToolTip();
}

QString ElidingLabel::singleLine(const QString &text)
{
    // A name's line breaks would otherwise count as characters of their own width.
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\n' || c == QChar(0x9c))
            c = u' ';
    }
    return line;
}

QString ElidingLabel::elided(const QString &text, const QFontMetrics &metrics, int width)
{
    return metrics.elidedText(singleLine(text), Qt::ElideRight, std::max(0, width));
}

QRect ElidingLabel::textArea() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString ElidingLabel::shownText() const
{
    return elided(text(), fontMetrics(), textArea().width());
}

bool ElidingLabel::isElided() const
{
    return !text().isEmpty() && shownText() != singleLine(text());
}

void ElidingLabel::setMaximumPreferredWidth(int width)
{
    m_maximumPreferredWidth = std::max(0, width);
    updateGeometry();
}

QSize ElidingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin();
    const QFontMetrics metrics = fontMetrics();
    // Rounded up: a text given exactly its rounded width may measure a fraction wider when cut.
    const QString line = singleLine(text());
    int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(line))) + extra;
    if (m_maximumPreferredWidth > 0)
        width = std::min(width, m_maximumPreferredWidth);
    return {width, metrics.height() + margins.top() + margins.bottom() + 2 * margin()};
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    const int ellipsis = metrics.horizontalAdvance(QString(QChar(0x2026)));
    return {std::min(ellipsis + margins.left() + margins.right() + 2 * margin(),
                     sizeHint().width()),
            sizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(foregroundRole())
                               : palette().color(QPalette::Disabled, foregroundRole()));
    const QRect area = textArea();
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextSingleLine;
    painter.drawText(area, flags, elided(text(), fontMetrics(), area.width()));
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidingLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateToolTip();
}

void ElidingLabel::updateToolTip()
{
    setToolTip(isElided() ? text() : QString());
}
