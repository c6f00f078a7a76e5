#include "sessions/SessionOutlineView.h"

#include "sessions/SessionListCells.h"
#include "sessions/SessionListModel.h"

#include "engine/ColorSetManager.h"
#include "model/Session.h"
#include "model/SessionSection.h"
#include "model/Task.h"
#include "tasks/TaskListImages.h"
#include "ui/ElidingLabel.h"
#include "ui/Fonts.h"
#include "ui/ImageTint.h"
#include "ui/Palette.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cellInset = 8;

// The paddings of the columns' contents, as the header's titles have them.
constexpr int fromToLeft = 24;
constexpr int taskLeft = 26;
constexpr int durationRight = 24;

QColor veil()
{
    return QColor(255, 255, 255, int(0.075 * 255));
}

// No glyph of the list's fonts is narrower than this: a line of `width` pixels never shows more
// than `width / narrowestGlyph` characters.
constexpr int narrowestGlyph = 2;

// The start of `text` that a line of `width` pixels can show, with an ellipsis when the text goes
// on: the cost of laying a cell out does not grow with what was typed (or imported) into it.
QString cutForLine(const QString &text, int width)
{
    const qsizetype limit = std::max(width, 1) / narrowestGlyph + 1;
    if (text.size() <= limit)
        return text;
    return text.left(limit) + QChar(0x2026);
}

// `text` with each run of white space (line breaks included) made one blank and none at either
// end, as far as `limit` characters of it go: a note of any length costs the same to show.
QString leadingNotesText(const QString &text, qsizetype limit)
{
    QString shown;
    shown.reserve(std::min(text.size(), limit + 1));
    bool blank = false;
    for (qsizetype i = 0; i < text.size() && shown.size() <= limit; ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            blank = !shown.isEmpty();
            continue;
        }
        if (blank)
            shown.append(QLatin1Char(' '));
        blank = false;
        shown.append(c);
    }
    return shown;
}

// A name (a task's, or the folders' path above it), as names are drawn: in its own direction, cut
// with "…" at its end.
void drawSessionName(QPainter *painter, const QRect &rect, const QFont &font, const QColor &color,
                     const QString &text)
{
    painter->setFont(font);
    painter->setPen(color);
    ElidingLabel::draw(*painter, rect, Qt::AlignLeft | Qt::AlignVCenter,
                       cutForLine(text, std::max(0, rect.width())));
}

QFont sessionTaskNameFont()
{
    return Fonts::systemFont(13.0);
}

QFont sessionFolderPathFont()
{
    return Fonts::systemFont(10.0, QFont::DemiBold);
}

// The folders above a session's task, as its cell writes them.
QString sessionFolderLine(const QStringList &path)
{
    return path.join(QStringLiteral(" › ")).toUpper();
}

void drawText(QPainter *painter, const QRect &rect, const QFont &font, const QColor &color,
              const QString &text, int flags)
{
    painter->setFont(font);
    painter->setPen(color);
    const QFontMetrics metrics(font);
    const int width = std::max(0, rect.width());
    painter->drawText(rect, flags,
                      metrics.elidedText(cutForLine(text, width), Qt::ElideRight, width));
}

// The rate icon: a dollar sign in a stroked circle, 14 px.
void drawRateIcon(QPainter *painter, const QRect &rect, const QColor &color, double alpha)
{
    painter->save();
    painter->setOpacity(painter->opacity() * alpha);
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRectF(rect).adjusted(0.6, 0.6, -0.6, -0.6));
    QFont font = Fonts::systemFont(9.0, QFont::DemiBold);
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter, QStringLiteral("$"));
    painter->restore();
}

// The archive icon: a small box with a lid, 12 px.
void drawArchiveIcon(QPainter *painter, const QRect &rect, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 1.0));
    painter->setBrush(Qt::NoBrush);
    const QRectF r = QRectF(rect).adjusted(1.5, 2.5, -1.5, -1.5);
    painter->drawRect(QRectF(r.left() - 1.0, r.top(), r.width() + 2.0, 3.0));
    painter->drawRect(QRectF(r.left(), r.top() + 3.0, r.width(), r.height() - 3.0));
    painter->drawLine(QPointF(r.center().x() - 2.0, r.top() + 5.5),
                      QPointF(r.center().x() + 2.0, r.top() + 5.5));
    painter->restore();
}

// Fills a row with a translucent colour in bands of at most 64 rows of device pixels. Qt blends
// such a fill row by row and shares the rows out among its painting threads from 96 of them on,
// which a row of the list reaches at 2x: the running session's row, painted every second, would
// wake them all each time.
void fillTranslucentRow(QPainter *painter, const QRect &rect, const QColor &color)
{
    const double scale = std::max({1.0, std::abs(painter->deviceTransform().m22()),
                                   painter->device()->devicePixelRatio()});
    const int band = std::max(1, int(64.0 / scale));
    for (int top = rect.top(); top <= rect.bottom(); top += band)
        painter->fillRect(
                QRect(rect.left(), top, rect.width(), std::min(band, rect.bottom() + 1 - top)),
                color);
}

} // namespace

// --- Header ------------------------------------------------------------------------------------

SessionListHeaderView::SessionListHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setFocusPolicy(Qt::NoFocus);
}

void SessionListHeaderView::setPadding(int section, Padding padding)
{
    if (section < 0)
        return;
    if (std::size_t(section) >= m_paddings.size())
        m_paddings.resize(std::size_t(section) + 1);
    m_paddings[std::size_t(section)] = padding;
}

SessionListHeaderView::Padding SessionListHeaderView::padding(int section) const
{
    return section >= 0 && std::size_t(section) < m_paddings.size()
            ? m_paddings[std::size_t(section)]
            : Padding{};
}

void SessionListHeaderView::setTitleAlignment(int section, Qt::Alignment alignment)
{
    if (section < 0)
        return;
    if (std::size_t(section) >= m_alignments.size())
        m_alignments.resize(std::size_t(section) + 1, Qt::AlignLeft);
    m_alignments[std::size_t(section)] = alignment;
}

Qt::Alignment SessionListHeaderView::titleAlignment(int section) const
{
    return section >= 0 && std::size_t(section) < m_alignments.size()
            ? m_alignments[std::size_t(section)]
            : Qt::AlignLeft;
}

QSize SessionListHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(24);
    return size;
}

void SessionListHeaderView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Palette::paletteDark222222());
        painter.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1),
                         QColor(0x2d, 0x2d, 0x2d));
    }
    QHeaderView::paintEvent(event);
}

void SessionListHeaderView::paintSection(QPainter *painter, const QRect &rect,
                                         int logicalIndex) const
{
    if (!model())
        return;
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    const Padding pad = padding(logicalIndex);
    const QFont font = Fonts::systemFont(10.0, QFont::DemiBold);
    const int height = int(font.pixelSize()) + 2 + 4;
    const QRect text(rect.x() + pad.left, rect.y() + (rect.height() - 1 - height) / 2,
                     rect.width() - pad.left - pad.right, height);
    drawText(painter, text, font, Palette::paletteSecondaryLabel(), title,
             int(titleAlignment(logicalIndex) | Qt::AlignVCenter));
}

// --- Delegate ----------------------------------------------------------------------------------

QSize SessionListItemDelegate::sizeHint(const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SessionListModel *>(index.model());
    const bool group = model && model->isGroup(index);
    return QSize(0,
                 group ? SessionOutlineView::sectionRowHeight : SessionOutlineView::partRowHeight);
}

QRect SessionListItemDelegate::addButtonRect(const QRect &rect)
{
    return QRect(rect.right() - durationRight - 22 + 1, rect.top() + 8, 22, 22);
}

QRect SessionListItemDelegate::addNotesRect(const QRect &rect)
{
    const int width = std::min(96, std::max(0, rect.width() - cellInset - 2));
    return QRect(rect.left() + 2, rect.center().y() - 10, width, 20);
}

void SessionListItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SessionListModel *>(index.model());
    if (!model)
        return;
    if (model->isGroup(index)) {
        paintSection(painter, option, index);
        return;
    }
    if (const SessionDayPart *part = model->partAt(index))
        paintCell(painter, option.rect, index.column(), *part, bool(option.state & addNotesShown));
}

void SessionListItemDelegate::paintSection(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SessionListModel *>(index.model());
    const SessionDayGroup *group = model->groupAt(index);
    if (!group)
        return;
    const QRect rect = option.rect;
    painter->fillRect(rect, Palette::paletteDark1D1D1D());
    painter->fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2),
                      Palette::paletteSeparator());
    const std::unique_ptr<SessionSection> section = model->sectionForGroup(*group);

    // The day: "Monday," in semibold and "March 4" in light, 20 px, at the bottom of the row.
    const QRect textRect(rect.left() + fromToLeft, rect.top() + 22, rect.width() / 2, 34);
    QTextDocument day;
    day.setDocumentMargin(0);
    day.setHtml(section->dayString());
    painter->save();
    painter->translate(textRect.left(), textRect.top());
    day.drawContents(painter);
    painter->restore();

    // The totals: the time in the label colour, the money in the tertiary label colour.
    const QFont durationFont = Fonts::timerFont(15.0, QFont::Medium);
    const QRect totals(rect.left() + rect.width() / 2, rect.top() + 26,
                       rect.width() / 2 - durationRight, 24);
    const QString duration = section->totalDurationString();
    const int durationWidth = QFontMetrics(durationFont).horizontalAdvance(duration);
    drawText(painter, totals, durationFont, Palette::paletteLabel(), duration,
             Qt::AlignRight | Qt::AlignVCenter);
    if (section->totalRate() > 0.0) {
        const QRect money = totals.adjusted(0, 0, -durationWidth - 12, 0);
        drawText(painter, money, Fonts::systemFont(13.0), Palette::paletteTertiaryLabel(),
                 section->totalRateString(), Qt::AlignRight | Qt::AlignVCenter);
    }

    if (option.state & addButtonShown) {
        const QRect button = addButtonRect(rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::paletteDark333333());
        painter->drawEllipse(button);
        painter->setPen(QPen(Palette::paletteLabel(), 1.5));
        const QPointF c = QRectF(button).center();
        painter->drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        painter->drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
        painter->restore();
    }
}

void SessionListItemDelegate::paintCell(QPainter *painter, const QRect &rect, int column,
                                        const SessionDayPart &part, bool addNotesShown) const
{
    const QFont regular = Fonts::systemFont(13.0);
    switch (column) {
    case SessionListModel::fromToColumn: {
        const SessionFromToCell cell(&part);
        const QRect text = rect.adjusted(fromToLeft, 0, -2, 0);
        const QString begin = cell.beginText() + QLatin1Char(' ');
        const int beginWidth = QFontMetrics(regular).horizontalAdvance(begin);
        drawText(painter, text, regular, Palette::paletteSecondaryLabel(), begin,
                 Qt::AlignLeft | Qt::AlignVCenter);
        drawText(painter, text.adjusted(beginWidth, 0, 0, 0), regular,
                 Palette::paletteTertiaryLabel(), QStringLiteral("→ ") + cell.endText(),
                 Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case SessionListModel::taskColumn: {
        const SessionMainCell cell(&part);
        // The colour marker: a 4 px bar in the task's colour.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(cell.markerColor());
        painter->drawRoundedRect(QRectF(rect.left() + 8, rect.top() + 16, 4, rect.height() - 32), 2,
                                 2);
        painter->restore();
        const QStringList path = cell.folderPath();
        const bool archived = cell.isArchived();
        const TaskCellLines lines = taskCellLines(rect, part);
        const QColor nameColor
                = archived ? Palette::paletteTertiaryLabel() : Palette::paletteLabel();
        if (!path.isEmpty()) {
            if (archived)
                drawArchiveIcon(painter, QRect(rect.left() + taskLeft, rect.top() + 10, 12, 12),
                                Palette::paletteTertiaryLabel());
            painter->save();
            painter->setOpacity(archived ? 0.5 : 1.0);
            drawSessionName(painter, lines.folders, sessionFolderPathFont(),
                            Palette::paletteTertiaryLabel(), sessionFolderLine(path));
            painter->restore();
        }
        drawSessionName(painter, lines.name, sessionTaskNameFont(), nameColor, cell.taskName());
        break;
    }
    case SessionListModel::notesColumn: {
        const QRect text = rect.adjusted(2, 6, -cellInset, -6);
        // Two lines at most: what goes beyond them is never looked at.
        const QString notes
                = leadingNotesText(SessionNotesCell(&part).notes(),
                                   2 * (std::max(text.width(), 1) / narrowestGlyph + 1));
        if (notes.isEmpty()) {
            // A quiet "+ Add Notes" that opens the editor on the notes.
            if (addNotesShown) {
                const QRect button = addNotesRect(rect);
                drawText(painter, button, Fonts::systemFont(12.0), Palette::paletteTertiaryLabel(),
                         QCoreApplication::translate("SessionNotesCell", "+ Add Notes"),
                         Qt::AlignLeft | Qt::AlignVCenter);
            }
            break;
        }
        painter->setFont(regular);
        painter->setPen(Palette::paletteSecondaryLabel());
        // Two lines at most; the second is cut with an ellipsis.
        const QFontMetrics metrics(regular);
        const int lineHeight = metrics.lineSpacing();
        QString first = notes;
        QString rest;
        if (metrics.horizontalAdvance(notes) > text.width()) {
            const QString elided = metrics.elidedText(notes, Qt::ElideRight, text.width());
            int cut = int(elided.size()) - 1;
            const int space = int(notes.lastIndexOf(QLatin1Char(' '), cut));
            if (space > 0)
                cut = space;
            first = notes.left(std::max(cut, 1));
            rest = notes.mid(first.size()).trimmed();
        }
        const int lines = rest.isEmpty() ? 1 : 2;
        const int top = text.top() + (text.height() - lines * lineHeight) / 2;
        painter->drawText(QRect(text.left(), top, text.width(), lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, first);
        if (!rest.isEmpty())
            painter->drawText(QRect(text.left(), top + lineHeight, text.width(), lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(rest, Qt::ElideRight, text.width()));
        break;
    }
    case SessionListModel::billingColumn: {
        const SessionBillingCell cell(&part);
        if (cell.billableIconIsHidden())
            break;
        const QRect icon(rect.left() + 2, rect.top() + (rect.height() - 14) / 2, 14, 14);
        drawRateIcon(painter, icon, cell.iconTint().value_or(Palette::paletteSecondaryLabel()),
                     cell.iconAlpha());
        drawText(painter, rect.adjusted(22, 0, -cellInset, 0), regular,
                 Palette::paletteSecondaryLabel(), cell.rateStringValue(),
                 Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case SessionListModel::durationColumn:
    default: {
        const SessionDurationCell cell(&part);
        const QString rest = cell.durationAdditionalStringValue();
        const QRect area = rect.adjusted(2, 0, -durationRight, 0);
        const QFont durationFont = Fonts::timerFont(13.0);
        const int mid = rect.top() + rect.height() / 2;
        const QRect main = rest.isEmpty() ? QRect(area.left(), mid - 10, area.width(), 20)
                                          : QRect(area.left(), mid - 16, area.width(), 20);
        drawText(painter, main, durationFont, Palette::paletteLabel(), cell.durationStringValue(),
                 Qt::AlignRight | Qt::AlignVCenter);
        if (!rest.isEmpty())
            drawText(painter, QRect(area.left(), mid + 3, area.width(), 16), Fonts::timerFont(11.0),
                     Palette::paletteTertiaryLabel(), rest, Qt::AlignRight | Qt::AlignVCenter);
        if (!cell.autoTrackingIconIsHidden()) {
            const int textWidth
                    = QFontMetrics(durationFont).horizontalAdvance(cell.durationStringValue());
            const QImage bolt
                    = ImageTint::tinted(TaskListImages::image(QStringLiteral("AutoTrackingRules")),
                                        Palette::paletteTertiaryLabel());
            const QRect boltRect(main.right() - textWidth - 14, main.top() + 4, 8, 11);
            painter->drawImage(boltRect, bolt);
        }
        break;
    }
    }
}

SessionListItemDelegate::TaskCellLines
SessionListItemDelegate::taskCellLines(const QRect &rect, const SessionDayPart &part)
{
    const SessionMainCell cell(&part);
    const int left = rect.left() + taskLeft;
    if (cell.folderPath().isEmpty())
        return {QRect(), QRect(left, rect.top(), rect.right() - left - 2, rect.height())};
    const int pathLeft = left + (cell.isArchived() ? 16 : 0);
    return {QRect(pathLeft, rect.top() + 9, rect.right() - pathLeft - 2, 14),
            QRect(left, rect.top() + 25, rect.right() - left - 2, 20)};
}

QString SessionListItemDelegate::taskCellToolTip(const QRect &rect, const SessionDayPart &part)
{
    const SessionMainCell cell(&part);
    const QStringList path = cell.folderPath();
    const QString folders = sessionFolderLine(path);
    const TaskCellLines lines = taskCellLines(rect, part);
    const bool nameCut = ElidingLabel::isCut(cell.taskName(), QFontMetrics(sessionTaskNameFont()),
                                             lines.name.width());
    const bool pathCut = !path.isEmpty()
            && ElidingLabel::isCut(folders, QFontMetrics(sessionFolderPathFont()),
                                   lines.folders.width());
    if (!nameCut && !pathCut)
        return {};
    return path.isEmpty() ? cell.taskName() : folders + QLatin1Char('\n') + cell.taskName();
}

bool SessionListItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                        const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    const auto *model = qobject_cast<const SessionListModel *>(index.model());
    const SessionDayPart *part = model && !model->isGroup(index) ? model->partAt(index) : nullptr;
    if (!event || event->type() != QEvent::ToolTip || !part
        || index.column() != SessionListModel::taskColumn)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = taskCellToolTip(option.rect, *part);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), ElidingLabel::toolTipText(tip), view->viewport(),
                           option.rect);
    return true;
}

// --- Outline -----------------------------------------------------------------------------------

SessionOutlineView::SessionOutlineView(QWidget *parent) : QTreeView(parent)
{
    m_header = new SessionListHeaderView(this);
    setHeader(m_header);
    setItemDelegate(new SessionListItemDelegate(this));
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::paletteDark1D1D1D());
    colours.setColor(QPalette::Window, Palette::paletteDark1D1D1D());
    setPalette(colours);
    viewport()->setAutoFillBackground(true);
}

void SessionOutlineView::setSessionModel(SessionListModel *model)
{
    m_model = model;
    setModel(model);
}

void SessionOutlineView::keepAddButton(const QModelIndex &dayRow, const QObject *keeper)
{
    m_keptDayRows.emplace_back(keeper, dayRow.siblingAtColumn(0));
    viewport()->update();
}

void SessionOutlineView::releaseAddButton(const QObject *keeper)
{
    if (std::erase_if(m_keptDayRows, [keeper](const auto &kept) { return kept.first == keeper; }))
        viewport()->update();
}

bool SessionOutlineView::isAddButtonKept(const QModelIndex &dayRow) const
{
    const QModelIndex row = dayRow.siblingAtColumn(0);
    return row.isValid()
            && std::any_of(m_keptDayRows.begin(), m_keptDayRows.end(),
                           [&row](const auto &kept) { return QModelIndex(kept.second) == row; });
}

QRect SessionOutlineView::addButtonRect(const QModelIndex &dayRow) const
{
    QRect row = visualRect(dayRow);
    row.setLeft(0);
    row.setRight(viewport()->width() - 1);
    return SessionListItemDelegate::addButtonRect(row);
}

QRect SessionOutlineView::addNotesRect(const QModelIndex &row) const
{
    const SessionDayPart *part = m_model ? m_model->partAt(row) : nullptr;
    if (!part || !leadingNotesText(SessionNotesCell(part).notes(), 1).isEmpty()
        || m_header->isSectionHidden(SessionListModel::notesColumn))
        return {};
    const QRect rowRect = visualRect(row);
    return SessionListItemDelegate::addNotesRect(
            QRect(m_header->sectionViewportPosition(SessionListModel::notesColumn), rowRect.top(),
                  m_header->sectionSize(SessionListModel::notesColumn), rowRect.height()));
}

void SessionOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (!m_model)
        return;
    QStyleOptionViewItem cell = option;
    if (m_model->isGroup(index)) {
        cell.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
        const bool hovered = QModelIndex(m_hoveredDayRow) == index.siblingAtColumn(0)
                || isAddButtonKept(index);
        cell.state &= ~SessionListItemDelegate::addButtonShown;
        if (hovered && addSessionClicked)
            cell.state |= SessionListItemDelegate::addButtonShown;
        itemDelegate()->paint(painter, cell, index.siblingAtColumn(0));
        return;
    }
    const SessionDayPart *part = m_model->partAt(index);
    if (!part)
        return;
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const bool selected = selectionModel() && selectionModel()->isSelected(index);

    // The running session's tint in its task's colour: half the colour set's dimmed alpha, all
    // of it while selected, where the white veil is left out.
    const Session *session = part->session;
    if (session && session->isRunning() && session->task()) {
        const ColorSet &set = ColorSetManager::shared().colorSet(session->task()->colorId());
        const double alpha = set.dimmedColorAlpha * 0.5 * (selected ? 2.0 : 1.0);
        fillTranslucentRow(painter, row, Palette::withAlpha(session->task()->color(), alpha));
    } else if (selected) {
        fillTranslucentRow(painter, row.adjusted(0, 0, 0, -1), veil());
    }

    cell.state &= ~SessionListItemDelegate::addNotesShown;
    if (addNotesClicked)
        cell.state |= SessionListItemDelegate::addNotesShown;
    for (int column = 0; column < m_header->count(); ++column) {
        if (m_header->isSectionHidden(column))
            continue;
        cell.rect = QRect(m_header->sectionViewportPosition(column), option.rect.top(),
                          m_header->sectionSize(column), option.rect.height());
        itemDelegate()->paint(painter, cell, index.siblingAtColumn(column));
    }

    // A dashed line in the row's last line of pixels: 1 px, dash 2, gap 2, from the list's left
    // edge. Filled with a tile of one dash and one gap, not drawn with a dashed pen: Qt cuts a
    // long dashed line into hundreds of spans and shares them out among its painting threads, so
    // every repaint of a row (the running one's, once a second) would wake all of them.
    QImage dash(4, 1, QImage::Format_ARGB32_Premultiplied);
    dash.fill(Qt::transparent);
    for (int x : {0, 1})
        dash.setPixelColor(x, 0, Palette::paletteSeparator());
    painter->save();
    painter->setBrushOrigin(row.left(), row.bottom());
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), QBrush(dash));
    painter->restore();
}

void SessionOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (keyDown && keyDown(event))
        return;
    QTreeView::keyPressEvent(event);
}

void SessionOutlineView::setHoveredRow(const QModelIndex &index)
{
    const QModelIndex dayRow
            = m_model && m_model->isGroup(index) ? index.siblingAtColumn(0) : QModelIndex();
    if (QModelIndex(m_hoveredDayRow) == dayRow)
        return;
    m_hoveredDayRow = dayRow;
    viewport()->update();
}

void SessionOutlineView::mouseMoveEvent(QMouseEvent *event)
{
    setHoveredRow(indexAt(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

void SessionOutlineView::leaveEvent(QEvent *event)
{
    setHoveredRow({});
    QTreeView::leaveEvent(event);
}

void SessionOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (addSessionClicked && m_model && m_model->isGroup(index) && event->button() == Qt::LeftButton
        && addButtonRect(index).contains(event->position().toPoint())) {
        addSessionClicked(index.siblingAtColumn(0), addButtonRect(index));
        return;
    }
    if (addNotesClicked && m_model && index.isValid() && !m_model->isGroup(index)
        && event->button() == Qt::LeftButton
        && addNotesRect(index).contains(event->position().toPoint())) {
        addNotesClicked(index.siblingAtColumn(0));
        return;
    }
    QTreeView::mousePressEvent(event);
}

void SessionOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The row counts as clicked only for the command the double click sends: a later key or
    // menu command acts on the selection the user has then.
    m_clickedIndex = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    m_clickedIndex = QPersistentModelIndex();
}

bool SessionOutlineView::viewportEvent(QEvent *event)
{
    // The viewport's width changes with the window and with the scroll bar, which comes and goes
    // with the rows (each load empties the list and fills it again); with it move the columns
    // right of the stretched ones.
    if (event->type() == QEvent::Resize)
        repaintAfterLayout();
    return QTreeView::viewportEvent(event);
}

void SessionOutlineView::repaintAfterLayout()
{
    // A frame GNOME Shell missed left the list still loading, or without its scroll bar and with
    // the columns where they were, or a mix of both in the titles and cells: the whole window is
    // painted again a moment after the last change of layout, and twice more later on, part by
    // part (see repaintWindowByParts).
    m_repaints.restart();
}

void SessionOutlineView::repaintWindowByParts()
{
    // A part of a new window whose first frame the shell missed (the reports window's sidebar,
    // black on the screen while the window on the X server holds it) stays stale through any
    // number of repaints of the window as a whole; a repaint of that part alone puts it on the
    // screen. So the parts that tile the window (below any widget that fills it) are repainted
    // each on its own.
    QWidget *whole = window();
    for (bool covered = true; covered;) {
        covered = false;
        for (QWidget *child : whole->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->geometry() == whole->rect()) {
                whole = child;
                covered = true;
                break;
            }
    }
    QRegion between(whole->rect()); // margins and gaps no part covers
    for (QWidget *part : whole->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (part->isVisible() && !part->isWindow()) {
            part->update();
            between -= part->geometry();
        }
    if (!between.isEmpty())
        whole->update(between);
}

bool SessionOutlineView::repaintsPending() const
{
    return m_repaints.pending();
}

void SessionOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    m_clickedIndex = indexAt(event->pos());
    QTreeView::contextMenuEvent(event);
    m_clickedIndex = QPersistentModelIndex();
}
