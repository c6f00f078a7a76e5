#include "ui/CustomPathBar.h"

#include "model/Folder.h"
#include "model/Node.h"
#include "ui/ElidingLabel.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int separatorWidth = 5;
constexpr int separatorSpacing = 5;
// The room an item takes after the one before it: the arrow with a space either side.
constexpr int pathBarSeparatorRoom = separatorWidth + 2 * separatorSpacing;

// A title's width, rounded up: a title given exactly its rounded width may measure a fraction
// wider, and would be cut.
int pathBarTitleWidth(const QString &title)
{
    return int(std::ceil(QFontMetricsF(CustomPathBar::titleFont()).horizontalAdvance(title)));
}
} // namespace

CustomPathBar::CustomPathBar(QWidget *parent) : QWidget(parent)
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
    const QStringList all = titles();
    int width = 0;
    for (const QString &title : all)
        width += pathBarTitleWidth(title);
    if (all.size() > 1)
        width += int(all.size() - 1) * pathBarSeparatorRoom;
    return width;
}

bool CustomPathBar::isCut() const
{
    return contentWidth() > width();
}

QStringList CustomPathBar::shownTitles() const
{
    const QStringList all = titles();
    if (!isCut())
        return all;
    // From the task's own folder up, the folders that fit whole after a "…" that stands for the
    // ones above them.
    const QString ellipsis(QChar(0x2026));
    int used = pathBarTitleWidth(ellipsis);
    qsizetype first = all.size();
    while (first > 0) {
        const int needed = pathBarTitleWidth(all[first - 1]) + pathBarSeparatorRoom;
        if (used + needed > width())
            break;
        used += needed;
        --first;
    }
    if (first == all.size())
        return {all.last()};
    return QStringList{ellipsis} + all.mid(first);
}

QSize CustomPathBar::sizeHint() const
{
    return {contentWidth(), QFontMetrics(titleFont()).height()};
}

void CustomPathBar::paintEvent(QPaintEvent *)
{
    const QStringList shown = shownTitles();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    int x = 0;
    const QPixmap separator = separatorImage();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            x += separatorSpacing;
            painter.drawPixmap(x, (height() - separator.height()) / 2, separator);
            x += separatorWidth + separatorSpacing;
        }
        // Only the task's own folder, shown alone, is ever wider than the room left: it is cut
        // with "…".
        const int w = std::min(pathBarTitleWidth(shown[i]), width() - x);
        ElidingLabel::draw(painter, QRect(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter,
                           shown[i]);
        x += w;
    }
}
