#include "ui/CustomPathBar.h"

#include "model/Folder.h"
#include "model/Node.h"
#include "ui/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int separatorWidth = 5;
constexpr int separatorSpacing = 5;
constexpr int faderWidth = 16;
} // namespace

CustomPathBar::CustomPathBar(QWidget *parent)
    : QWidget(parent), m_faderColor(Palette::paletteDark272727())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QFont CustomPathBar::titleFont()
{
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

QColor CustomPathBar::titleColor() const
{
    return Palette::paletteSecondaryLabel();
}

QPixmap CustomPathBar::separatorImage()
{
    QPixmap image(separatorWidth, 8);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Palette::paletteSecondaryLabel());
    pen.setWidthF(1.2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    QPainterPath arrow;
    arrow.moveTo(1.0, 1.0);
    arrow.lineTo(separatorWidth - 1.5, 4.0);
    arrow.lineTo(1.0, 7.0);
    painter.drawPath(arrow);
    return image;
}

QStringList CustomPathBar::titles() const
{
    QStringList all;
    if (!m_titleItem.isEmpty())
        all << m_titleItem;
    all << m_items;
    return all;
}

void CustomPathBar::removeAllItems()
{
    m_titleItem.clear();
    m_items.clear();
    update();
}

void CustomPathBar::showPath(const Node *node)
{
    QStringList chain;
    for (const Folder *folder = node ? node->parent() : nullptr; folder; folder = folder->parent())
        chain << folder->name().toUpper(); // Unicode's upper-casing, the same in every locale
    if (chain.isEmpty()) {
        removeAllItems();
        hide();
        return;
    }
    std::reverse(chain.begin(), chain.end());
    show();
    removeAllItems();
    m_titleItem = chain.takeFirst();
    m_items = chain;
    updateGeometry();
    update();
}

int CustomPathBar::contentWidth() const
{
    const QFontMetrics metrics(titleFont());
    const QStringList all = titles();
    int width = 0;
    for (const QString &title : all)
        width += metrics.horizontalAdvance(title);
    if (all.size() > 1)
        width += int(all.size() - 1) * (separatorWidth + 2 * separatorSpacing);
    return width;
}

QSize CustomPathBar::sizeHint() const
{
    return {contentWidth(), QFontMetrics(titleFont()).height()};
}

void CustomPathBar::paintEvent(QPaintEvent *)
{
    const QStringList all = titles();
    if (all.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    const QFontMetrics metrics(titleFont());
    const int overflow = std::max(0, contentWidth() - width());
    // An overlong path keeps its end in view: the start slides out to the left.
    int x = -overflow;
    const QPixmap separator = separatorImage();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (i > 0) {
            x += separatorSpacing;
            painter.drawPixmap(x, (height() - separator.height()) / 2, separator);
            x += separatorWidth + separatorSpacing;
        }
        const int w = metrics.horizontalAdvance(all[i]);
        painter.drawText(QRect(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, all[i]);
        x += w;
    }
    if (overflow > 0) {
        QLinearGradient fade(0, 0, faderWidth, 0);
        fade.setColorAt(0.0, m_faderColor);
        QColor clear = m_faderColor;
        clear.setAlpha(0);
        fade.setColorAt(1.0, clear);
        painter.fillRect(QRect(0, 0, faderWidth, height()), fade);
    }
}
