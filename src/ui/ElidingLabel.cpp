#include "ui/ElidingLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>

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
        if (c == u'\n' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QChar(0x9c))
            c = u' ';
    }
    return line;
}

namespace {

// The kept part of a cut text and its "…".
QString closedCutWithEllipsis(const QString &kept)
{
    // An embedding, override or isolate the cut leaves open would take the "…" in: an override
    // of a left-to-right name (U+202E) laid it out amid the name instead of at its end. Each is
    // closed first, innermost first, as the bidirectional algorithm pairs them: a PDF closes the
    // innermost embedding or override unless an isolate is innermost, a PDI its isolate and what
    // is open inside it.
    QString closers;
    for (const QChar c : kept) {
        switch (c.unicode()) {
        case 0x202A: // LRE
        case 0x202B: // RLE
        case 0x202D: // LRO
        case 0x202E: // RLO
            closers.prepend(QChar(0x202C));
            break;
        case 0x2066: // LRI
        case 0x2067: // RLI
        case 0x2068: // FSI
            closers.prepend(QChar(0x2069));
            break;
        case 0x202C: // PDF
            if (closers.startsWith(QChar(0x202C)))
                closers.remove(0, 1);
            break;
        case 0x2069: // PDI
            if (const qsizetype isolate = closers.indexOf(QChar(0x2069)); isolate >= 0)
                closers.remove(0, isolate + 1);
            break;
        default:
            break;
        }
    }
    return kept + closers + QChar(0x2026);
}

} // namespace

QString ElidingLabel::shortened(const QString &name, qsizetype limit)
{
    if (name.size() <= limit)
        return name;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    characters.setPosition(std::max<qsizetype>(0, limit));
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return closedCutWithEllipsis(name.left(std::max<qsizetype>(0, characters.position())));
}

QString ElidingLabel::listTitle(const QString &name, qsizetype limit)
{
    return inOwnDirection(shortened(singleLine(name), limit));
}

QString ElidingLabel::inOwnDirection(const QString &text)
{
    return text.isRightToLeft() ? isolated(text) : text;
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

bool ElidingLabel::isCut(const QString &text, const QFontMetrics &metrics, int width)
{
    return !text.isEmpty() && elided(text, metrics, width) != singleLine(text);
}

void ElidingLabel::draw(QPainter &painter, const QRect &area, Qt::Alignment alignment,
                        const QString &text)
{
    const QString shown = elided(text, painter.fontMetrics(), area.width());
    // The cut is at the text's logical end, which the text's own direction puts at the left of a
    // right-to-left name; laid out left to right, as the widget is, its "…" would stand at the
    // right, beside the name's first letter, and the cut would show no mark.
    const int direction
            = shown.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter.drawText(area, int(alignment | Qt::AlignAbsolute) | Qt::TextSingleLine | direction,
                     shown);
}

QString ElidingLabel::isolated(const QString &name)
{
    // First strong isolate ... pop directional isolate.
    return QChar(0x2068) + name + QChar(0x2069);
}

QString ElidingLabel::actionText(const QString &name)
{
    QString text = singleLine(name);
    return text.replace(u'&', QStringLiteral("&&"));
}

QString ElidingLabel::toolTipText(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">")
            + text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</p>");
}

bool ElidingLabel::isElided() const
{
    return isCut(text(), fontMetrics(), textArea().width());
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
    draw(painter, textArea(), QStyle::visualAlignment(layoutDirection(), alignment()), text());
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
    setToolTip(isElided() ? toolTipText(text()) : QString());
}
