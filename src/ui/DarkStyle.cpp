/*
 * Draws the application's controls on top of Fusion: an element handled here is painted and
 * returned, and the rest falls through to the base style. Geometry comes from subControlRect,
 * subElementRect and pixelMetric, and the drawing code asks these same methods, so what is painted
 * matches what Qt lays out. Panels, check marks and scroll bars are painted by small helpers with
 * palette colours. Item views share a per-thread counter that widens the text inset while a cell
 * is painted or measured. Text that runs against its view's direction is drawn separately from the
 * rest of its cell.
 */
#include "ui/DarkStyle.h"

#include "ui/ElidingLabel.h"
#include "ui/Palette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace {

// Used for both the arrow's rectangle and the end of the text field, so the text stops where the
// arrow begins.
constexpr int comboArrowWidth = 20;
// Set while a list's, table's or tree's cell is painted: its text then keeps the inset, while the
// same text rectangle asked for elsewhere (an editor's or a row widget's place) stays as it is.
thread_local int darkStylePaintingViewItem = 0;
// Used by subControlRect and also reported through pixelMetric; the two must agree.
constexpr int scrollBarSliderMinimum = 24;

// Makes a new style object on each call. The proxy style it is passed to takes ownership of it.
QStyle *fusion()
{
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

bool isEnabled(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_Enabled);
}

// A line edit inside a combo box or a spin box: its panel is the outer control's.
bool isInnerEdit(const QWidget *widget)
{
    const QWidget *parent = widget ? widget->parentWidget() : nullptr;
    return qobject_cast<const QComboBox *>(parent)
            || qobject_cast<const QAbstractSpinBox *>(parent);
}

// A stroke is centred on its path, so the path moves in by half the pen's width. A 100 by 24
// rectangle with a pen of 1 runs from 0.5 to 99.5 and from 0.5 to 23.5, and the border stays
// inside the rectangle.
QRectF insetForPen(const QRect &rect, double width = 1.0)
{
    return QRectF(rect).adjusted(width / 2, width / 2, -width / 2, -width / 2);
}

// An alert's icon, painted at whatever size and scale it is asked for.
class AlertIconEngine : public QIconEngine
{
public:
    enum class Kind { information, warning, critical, question };

    explicit AlertIconEngine(Kind kind) : m_kind(kind) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The icon is the largest square that fits, centred: in a 40 by 24 rectangle the side is
        // 24 and the left edge moves in by 8. The measures below are shares of this side, so the
        // icon keeps its proportions at any size.
        const double side = std::min(rect.width(), rect.height());
        const QRectF box(QPointF(rect.x() + (rect.width() - side) / 2,
                                 rect.y() + (rect.height() - side) / 2),
                         QSizeF(side, side));
        // Paired with the restore at the end, so the cases below must leave by break and not by
        // return.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.5);
        painter->setPen(Qt::NoPen);
        QColor fill;
        switch (m_kind) {
        case Kind::information:
        case Kind::question:
            fill = Palette::paletteAccent();
            break;
        case Kind::warning:
            fill = Palette::paletteOrangeFF7601();
            break;
        case Kind::critical:
            fill = QColor(0xe5, 0x48, 0x3f);
            break;
        }
        painter->setBrush(fill);
        if (m_kind == Kind::warning) {
            // A rounded triangle.
            QPainterPath triangle;
            const double inset = side * 0.06;
            triangle.moveTo(box.center().x(), box.top() + inset);
            triangle.lineTo(box.right() - inset, box.bottom() - inset * 1.5);
            triangle.lineTo(box.left() + inset, box.bottom() - inset * 1.5);
            triangle.closeSubpath();
            // The round joins of this pen are what round the triangle's corners. The stroke
            // reaches 0.04 of the side beyond the path, less than the inset of 0.06, so it stays
            // inside the box.
            painter->setPen(QPen(fill, side * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(triangle);
            // Back to no pen, or the mark drawn next would get an outline in the fill colour.
            painter->setPen(Qt::NoPen);
        } else {
            painter->drawEllipse(
                    box.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
        }

        painter->setBrush(Palette::paletteSelectedText());
        const double stroke = side * 0.11;
        const double x = box.center().x();
        switch (m_kind) {
        case Kind::information:
            painter->drawEllipse(QPointF(x, box.top() + side * 0.28), stroke * 0.65, stroke * 0.65);
            painter->drawRoundedRect(
                    QRectF(x - stroke / 2, box.top() + side * 0.42, stroke, side * 0.34),
                    stroke / 2, stroke / 2);
            break;
        case Kind::warning:
        case Kind::critical: {
            // The warning's bar starts lower because the triangle is narrow at the top. With a
            // side of 100 it runs from 34 to 62, and the critical one from 22 to 58. The dot hangs
            // 1.3 strokes below the bar: for the warning its centre is at 76.3 and its top at
            // 69.7, which leaves a gap.
            const double top = box.top() + side * (m_kind == Kind::warning ? 0.34 : 0.22);
            const double bottom = box.top() + side * (m_kind == Kind::warning ? 0.62 : 0.58);
            painter->drawRoundedRect(QRectF(x - stroke / 2, top, stroke, bottom - top), stroke / 2,
                                     stroke / 2);
            painter->drawEllipse(QPointF(x, bottom + stroke * 1.3), stroke * 0.6, stroke * 0.6);
            break;
        }
        case Kind::question: {
            QPainterPath hook;
            const double r = side * 0.14;
            const QPointF centre(x, box.top() + side * 0.36);
            // Qt measures angles counter-clockwise from three o'clock. The arc starts at 160, near
            // the left, and sweeps 250 degrees clockwise over the top and the right to the bottom
            // of the circle, right above the stem. With a side of 100 the arc ends at 50, the stem
            // at 62, and the dot is centred at 76.
            hook.arcMoveTo(QRectF(centre - QPointF(r, r), QSizeF(2 * r, 2 * r)), 160);
            hook.arcTo(QRectF(centre - QPointF(r, r), QSizeF(2 * r, 2 * r)), 160, -250);
            hook.lineTo(x, box.top() + side * 0.62);
            // The hook is a stroked line; a brush would fill its bowl. Pen and brush are swapped
            // back afterwards for the solid dot.
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(Palette::paletteSelectedText(), stroke, Qt::SolidLine,
                                 Qt::RoundCap, Qt::RoundJoin));
            painter->drawPath(hook);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Palette::paletteSelectedText());
            painter->drawEllipse(QPointF(x, box.top() + side * 0.76), stroke * 0.6, stroke * 0.6);
            break;
        }
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, so the area around the icon must be cleared first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // Icons share an engine and copy it when they must change separately; the kind is the whole
    // state to carry over.
    QIconEngine *clone() const override { return new AlertIconEngine(m_kind); }

private:
    Kind m_kind;
};

} // namespace

DarkStyle::DarkStyle() : QProxyStyle(fusion())
{
    setObjectName(QStringLiteral("DarkStyle"));
}

// --- Primitives ---------------------------------------------------------------------------------

void DarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
    // A case that returns has finished the element, even if it painted nothing. A case that breaks
    // hands it to Fusion below.
    switch (element) {
    case PE_FrameFocusRect:
        // The kit shows the focus its own way; a dotted or blue frame around a control is not
        // part of it.
        return;
    case PE_PanelLineEdit: {
        // Without this, a second field would be painted inside the combo box's or spin box's own
        // panel.
        if (isInnerEdit(widget))
            return;
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // A line width of 0 means an edit without a frame, which gets no field panel from this
        // style.
        if (frame && frame->lineWidth > 0) {
            drawFieldPanel(option, painter);
            return;
        }
        break;
    }
    case PE_FrameLineEdit:
        return; // drawn with the panel
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        const bool flat = button && button->features.testFlag(QStyleOptionButton::Flat);
        // A flat button shows its panel while it is pressed or checked; hovering alone does not
        // bring it up.
        if (flat && !option->state.testAnyFlags(State_Sunken | State_On))
            return;
        drawButtonPanel(option, painter);
        return;
    }
    case PE_FrameDefaultButton:
        return;
    case PE_IndicatorCheckBox:
        drawCheckIndicator(option, painter, false);
        return;
    case PE_IndicatorRadioButton:
        drawCheckIndicator(option, painter, true);
        return;
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
    case PE_IndicatorSpinUp:
    case PE_IndicatorSpinDown:
    case PE_IndicatorSpinPlus:
    case PE_IndicatorSpinMinus:
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DarkStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    switch (element) {
    // The bar shows nothing but its handle, which drawScrollBar paints directly, so the remaining
    // parts stay empty.
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
    case CE_ScrollBarFirst:
    case CE_ScrollBarLast:
        return;
    case CE_ItemViewItem: {
        // Raised while the base style asks subElementRect for the text's place. It is a count
        // because paintedItemTextRect raises it again within this call. Both branches must reach
        // the decrement: a return in between would leave the wider inset on for later layout
        // questions too.
        ++darkStylePaintingViewItem;
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (item && itemTextRunsAgainstView(*item)) {
            // The base style draws the rest of the cell from a copy without text, then the text is
            // added on top. With the text left in, it would be drawn twice.
            QStyleOptionViewItem bare = *item;
            bare.text.clear();
            QProxyStyle::drawControl(element, &bare, painter, widget);
            drawItemTextInItsDirection(*item, painter, widget);
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
        --darkStylePaintingViewItem;
        return;
    }
    case CE_ComboBoxLabel:
        // An editable combo box shows its text in a line edit of its own, so no label is painted
        // here for it.
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            combo && !combo->editable) {
            drawComboBoxLabel(*combo, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// --- Complex controls ---------------------------------------------------------------------------

void DarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                   QPainter *painter, const QWidget *widget) const
{
    switch (control) {
    case CC_ScrollBar:
        drawScrollBar(option, painter);
        return;
    case CC_ComboBox:
        drawComboBox(option, painter, widget);
        return;
    case CC_SpinBox:
        // The number itself is shown by the spin box's line edit. Without a frame there is nothing
        // to paint, and the base style is not asked, so no arrow buttons appear.
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
            spin && spin->frame) {
            drawFieldPanel(option, painter);
        }
        return;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Gives the parts of scroll bars, combo boxes and spin boxes their places. The widgets use these
// rectangles for mouse hits as well as for painting, so a change here moves both.
QRect DarkStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                SubControl subControl, const QWidget *widget) const
{
    const QRect rect = option->rect;
    switch (control) {
    case CC_ScrollBar: {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (!bar)
            break;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? rect.width() : rect.height();
        // Widened before subtracting: a range from a large negative minimum to a large positive
        // maximum does not fit an int.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // With nothing to scroll, the slider fills the bar.
        int sliderLength = length;
        if (range > 0) {
            const qint64 page = std::max(bar->pageStep, 1);
            // The slider takes the page's share of the whole. A bar of 200 with a range of 300 and
            // a page of 100 gives 200 * 100 / 400 = 50. With a range of 9900 it would be 2, and is
            // raised to 24. A page step of 0 counts as 1.
            sliderLength = int(qint64(length) * page / (range + page));
            // The lower bound must not exceed the upper one, which std::clamp requires. On a bar
            // 10 long both become 10.
            sliderLength
                    = std::clamp(sliderLength, std::min(scrollBarSliderMinimum, length), length);
        }
        // The slider travels over the length it does not cover. In the example of 200 and 50 that
        // is 150, so position 150 of a range starting at 0 and ending at 300 puts it at 75.
        const int sliderStart = range > 0
                ? sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                          length - sliderLength, bar->upsideDown)
                : 0;
        // Turns an offset and a size along the bar into a rectangle across its full thickness, so
        // the cases below need not care about the orientation.
        auto along = [&](int start, int size) {
            return horizontal ? QRect(rect.x() + start, rect.y(), size, rect.height())
                              : QRect(rect.x(), rect.y() + start, rect.width(), size);
        };
        switch (subControl) {
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast:
            // These parts do not exist here; with empty rectangles no click can land on them.
            return QRect();
        case SC_ScrollBarGroove:
            return rect;
        case SC_ScrollBarSlider:
            return along(sliderStart, sliderLength);
        case SC_ScrollBarSubPage:
            // The two page areas and the slider cover the bar without gap or overlap: in the
            // example 0 to 75, 75 to 125 and 125 to 200.
            return along(0, sliderStart);
        case SC_ScrollBarAddPage:
            return along(sliderStart + sliderLength, length - sliderStart - sliderLength);
        default:
            break;
        }
        break;
    }
    case CC_ComboBox:
        switch (subControl) {
        case SC_ComboBoxFrame:
            return rect;
        case SC_ComboBoxArrow:
            // QRect::right() is the last column inside, hence the 1: for x 0 and width 100 the
            // arrow starts at 80 and covers columns 80 to 99.
            return QRect(rect.right() + 1 - comboArrowWidth, rect.y(), comboArrowWidth,
                         rect.height());
        case SC_ComboBoxEditField:
            return rect.adjusted(fieldTextInset + 2, 1, -comboArrowWidth, -1);
        default:
            break;
        }
        break;
    case CC_SpinBox:
        switch (subControl) {
        case SC_SpinBoxUp:
        case SC_SpinBoxDown:
            // No arrow buttons: the keys and the wheel step the value.
            return QRect();
        case SC_SpinBoxFrame:
            return rect;
        case SC_SpinBoxEditField:
            // The same inset on both sides, since there are no arrow buttons to make room for.
            return rect.adjusted(fieldTextInset + 2, 1, -(fieldTextInset + 2), -1);
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QRect DarkStyle::subElementRect(SubElement element, const QStyleOption *option,
                                const QWidget *widget) const
{
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_LineEditContents && !isInnerEdit(widget)) {
        // The text keeps its inset from the field's border.
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (frame && frame->lineWidth > 0)
            rect.adjust(fieldTextInset - 2, 0, -(fieldTextInset - 2), 0);
    } else if (element == SE_ItemViewItemText && darkStylePaintingViewItem > 0) {
        // Fusion leaves 3 pixels, so a right-aligned text of a tree's last column touches the
        // view's edge and a list's text sits flush against its selection.
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        // The inset still missing after the margin the base style leaves. If the wanted inset were
        // 8 and the margin 3, each side would move in by 5, and only where the rectangle is wider
        // than 10, so that it cannot turn inside out. An empty text is left alone.
        const int extra = itemTextInset - itemTextBaseMargin(option, widget);
        if (item && !item->text.isEmpty() && extra > 0 && rect.width() > 2 * extra)
            rect.adjust(extra, 0, -extra, 0);
    }
    return rect;
}

int DarkStyle::itemTextBaseMargin(const QStyleOption *option, const QWidget *widget) const
{
    // What the common style leaves between a cell's edge and its text.
    return QProxyStyle::pixelMetric(PM_FocusFrameHMargin, option, widget) + 1;
}

int DarkStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                           const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return scrollBarSliderMinimum;
    case PM_ScrollView_ScrollBarSpacing:
        // Scroll bars sit directly against the contents, with no gap between.
        return 0;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // Check boxes and radio buttons share one square size; drawCheckIndicator scales its marks
        // to the rectangle that results.
        return 14;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int DarkStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ScrollView_FrameOnlyAroundContents:
        // Frames go around the contents alone and leave the scroll bars outside.
        return 1;
    case SH_ScrollBar_ContextMenu:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize DarkStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Raises low controls to a common height of 24 so that they line up in a row; taller ones keep
    // theirs.
    if (type == CT_ComboBox || type == CT_SpinBox || type == CT_LineEdit)
        result.setHeight(std::max(result.height(), 24));
    if (type == CT_ItemViewItem) {
        // Room for the inset the text keeps when the cell is painted (subElementRect), so that a
        // column sized to its contents shows them whole.
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        const int extra = itemTextInset - itemTextBaseMargin(option, widget);
        // Both sides count: a missing inset of 5 adds 10 to the width. The painting counter is not
        // consulted, because views ask for sizes outside painting.
        if (item && !item->text.isEmpty() && extra > 0)
            result.rwidth() += 2 * extra;
    }
    return result;
}

QIcon DarkStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                              const QWidget *widget) const
{
    using Kind = AlertIconEngine::Kind;
    switch (standardIcon) {
    case SP_MessageBoxInformation:
        // The icon takes ownership of the engine.
        return QIcon(new AlertIconEngine(Kind::information));
    case SP_MessageBoxWarning:
        return QIcon(new AlertIconEngine(Kind::warning));
    case SP_MessageBoxCritical:
        return QIcon(new AlertIconEngine(Kind::critical));
    case SP_MessageBoxQuestion:
        return QIcon(new AlertIconEngine(Kind::question));
    default:
        break;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void DarkStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // With this attribute Qt repaints the widget when the pointer enters or leaves. Without it the
    // hover shades of the handle and the button panel could linger until some other repaint.
    if (qobject_cast<QScrollBar *>(widget) || qobject_cast<QComboBox *>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void DarkStyle::unpolish(QWidget *widget)
{
    QProxyStyle::unpolish(widget);
}

// --- Drawing ------------------------------------------------------------------------------------

void DarkStyle::drawScrollBar(const QStyleOptionComplex *option, QPainter *painter) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // A bar with nothing to scroll stays blank, although subControlRect would give it a slider of
    // full length.
    if (!bar || bar->maximum <= bar->minimum)
        return;
    const QRect slider = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // A thin handle along the middle of the bar, rounded at both ends.
    QRectF handle(slider);
    // Splits the spare thickness evenly, which centres the handle across the bar. Along the bar it
    // stays 1 pixel short at both ends.
    const double inset = (scrollBarExtent - scrollBarHandleWidth) / 2.0;
    handle = horizontal ? handle.adjusted(1, inset, -1, -inset)
                        : handle.adjusted(inset, 1, -inset, -1);
    // Strongest match wins: a handle being dragged, then a hovered bar, then the resting shade. A
    // press on the page area does not count as a drag. Disabled is tested last and overrides them.
    double alpha = 0.28;
    if (bar->state.testFlag(State_Sunken) && bar->activeSubControls.testFlag(SC_ScrollBarSlider))
        alpha = 0.5;
    else if (bar->state.testFlag(State_MouseOver))
        alpha = 0.4;
    if (!isEnabled(option))
        alpha = 0.14;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::withAlpha(Palette::paletteLabel(), alpha));
    const double radius = scrollBarHandleWidth / 2.0;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

void DarkStyle::drawComboBox(const QStyleOptionComplex *option, QPainter *painter,
                             const QWidget *widget) const
{
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (!combo)
        return;
    if (combo->frame) {
        // An editable box looks like a text field, any other like a button. Without a frame there
        // is no panel, but the arrow below is still drawn.
        if (combo->editable)
            drawFieldPanel(option, painter);
        else
            drawButtonPanel(option, painter);
    }
    if (option->subControls.testFlag(SC_ComboBoxArrow)) {
        const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        const QColor color = isEnabled(option) ? Palette::paletteSecondaryLabel()
                                               : Palette::paletteTertiaryLabel();
        // Set 2 pixels left of the arrow area's middle. For an area 20 by 24 at x 80 the centre is
        // (88, 12), and the chevron spans 84 to 92 across and 10 to 14.5 down.
        const QPointF centre = QRectF(arrow).center() - QPointF(2, 0);
        drawChevron(QRectF(centre - QPointF(4, 2), QSizeF(8, 4.5)), color, painter);
    }
}

// Works out where a combo box's text goes from the style and option passed in, so the answer does
// not depend on painting. drawComboBoxLabel uses it, and both must reserve the same room for the
// icon.
QRect DarkStyle::comboBoxTextRect(const QStyle *style, const QStyleOptionComboBox &option,
                                  const QWidget *widget)
{
    QRect field = style->subControlRect(CC_ComboBox, &option, SC_ComboBoxEditField, widget);
    if (!option.currentIcon.isNull()) {
        // A 16 pixel icon takes 20, with 4 for spacing, on the side where reading starts. In a
        // left-to-right box the text then begins 21 pixels into the field.
        const int icon = option.iconSize.width() + 4;
        field = option.direction == Qt::RightToLeft ? field.adjusted(0, 0, -icon, 0)
                                                    : field.adjusted(icon, 0, 0, 0);
    }
    // A pixel in from the field's start, up to the arrow: what the common style showed of it.
    return option.direction == Qt::RightToLeft ? field.adjusted(0, 0, -1, 0)
                                               : field.adjusted(1, 0, 0, 0);
}

void DarkStyle::drawComboBoxLabel(const QStyleOptionComboBox &combo, QPainter *painter,
                                  const QWidget *widget) const
{
    const QRect field = subControlRect(CC_ComboBox, &combo, SC_ComboBoxEditField, widget);
    painter->save();
    // Keeps an icon larger than the field from painting over the border or the arrow.
    painter->setClipRect(field);
    if (!combo.currentIcon.isNull()) {
        const QIcon::Mode mode = isEnabled(&combo) ? QIcon::Normal : QIcon::Disabled;
        // Asked for at the device's pixel ratio, so the icon stays sharp on a scaled display.
        const QPixmap pixmap = combo.currentIcon.pixmap(
                combo.iconSize, painter->device()->devicePixelRatio(), mode);
        // The slot has the same width plus 4 that comboBoxTextRect sets aside; change them
        // together. alignedRect moves it to the right edge in a right-to-left box.
        const QRect icon = alignedRect(combo.direction, Qt::AlignLeft | Qt::AlignVCenter,
                                       QSize(combo.iconSize.width() + 4, field.height()), field);
        drawItemPixmap(painter, icon, Qt::AlignCenter, pixmap);
    }
    if (!combo.currentText.isEmpty()) {
        painter->setPen(QPen(combo.palette.brush(QPalette::ButtonText), painter->pen().widthF()));
        ElidingLabel::draw(*painter, comboBoxTextRect(this, combo, widget),
                           visualAlignment(combo.direction, combo.textAlignment),
                           combo.currentText);
    }
    painter->restore();
}

namespace {

// The area a cell's text is drawn in, as the common style lays it out: the style's text
// rectangle (with the inset it keeps while painting) less the margin it leaves either side.
QRect paintedItemTextRect(const QStyle *style, const QStyleOptionViewItem &item,
                          const QWidget *widget)
{
    // Raised so that subElementRect answers as it does during painting. Otherwise itemTextIsCut,
    // when called outside painting, would measure a wider area than the text really gets.
    ++darkStylePaintingViewItem;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    --darkStylePaintingViewItem;
    // The same sum as in itemTextBaseMargin, taken off both sides because the text rectangle still
    // includes that margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return text.adjusted(margin, 0, -margin, 0);
}

} // namespace

bool DarkStyle::itemTextIsCut(const QStyleOptionViewItem &option, const QWidget *widget)
{
    // A view that does not elide never shows a shortened text here, and an empty text has nothing
    // to lose.
    if (option.text.isEmpty() || option.textElideMode == Qt::ElideNone)
        return false;
    // The widget may have a style of its own; the application's serves when there is no widget.
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return ElidingLabel::isCut(option.text, QFontMetrics(option.font),
                               paintedItemTextRect(style, option, widget).width());
}

// True for a single-line text, cut at the right, whose direction differs from its view's, unless
// the cell is being edited. A Hebrew name in a left-to-right view qualifies and an English one
// there does not. In a right-to-left view it is the other way round. Wrapped text and other elide
// modes stay with the base style.
bool DarkStyle::itemTextRunsAgainstView(const QStyleOptionViewItem &item)
{
    return !item.text.isEmpty() && !item.features.testFlag(QStyleOptionViewItem::WrapText)
            && item.textElideMode == Qt::ElideRight && !item.state.testFlag(State_Editing)
            && item.text.isRightToLeft() != (item.direction == Qt::RightToLeft);
}

void DarkStyle::drawItemTextInItsDirection(const QStyleOptionViewItem &item, QPainter *painter,
                                           const QWidget *widget) const
{
    // The colours the common style gives a cell's text.
    QPalette::ColorGroup group = isEnabled(&item) ? QPalette::Normal : QPalette::Disabled;
    // Disabled takes precedence; an enabled cell in a window that is not active uses the inactive
    // colours.
    if (group == QPalette::Normal && !item.state.testFlag(State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(
            group,
            item.state.testFlag(State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    // The alignment follows the view's direction, not the text's, so the text stays in line with
    // the other rows of its column.
    ElidingLabel::draw(*painter, paintedItemTextRect(this, item, widget),
                       visualAlignment(item.direction, item.displayAlignment), item.text);
    painter->restore();
}

// Paints the background and border shared by line edits, spin boxes and editable combo boxes.
void DarkStyle::drawFieldPanel(const QStyleOption *option, QPainter *painter) const
{
    const bool focused = option->state.testFlag(State_HasFocus);
    const bool readOnly = option->state.testFlag(State_ReadOnly);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(option->palette.brush(QPalette::Base));
    QColor border = Palette::withAlpha(Palette::paletteLabel(), 0.14);
    // The accent border marks a field that can be typed into. A read-only field may hold the
    // focus, to copy from it for example, and keeps the plain border.
    if (focused && !readOnly && isEnabled(option))
        border = Palette::paletteAccent();
    painter->setPen(QPen(border, 1.0));
    painter->drawRoundedRect(insetForPen(option->rect), cornerRadius, cornerRadius);
    painter->restore();
}

void DarkStyle::drawButtonPanel(const QStyleOption *option, QPainter *painter) const
{
    // Pressed or checked is tested before hovering, so a checked button does not grow paler under
    // the pointer. Disabled comes last and overrides both.
    double alpha = 0.11;
    if (option->state.testAnyFlags(State_Sunken | State_On))
        alpha = 0.24;
    else if (option->state.testFlag(State_MouseOver) && isEnabled(option))
        alpha = 0.16;
    if (!isEnabled(option))
        alpha = 0.06;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::withAlpha(Palette::paletteLabel(), alpha));
    // There is no outline, so the fill can use the full rectangle without the inset that
    // drawFieldPanel needs.
    painter->drawRoundedRect(QRectF(option->rect), cornerRadius, cornerRadius);
    painter->restore();
}

void DarkStyle::drawCheckIndicator(const QStyleOption *option, QPainter *painter, bool radio) const
{
    const bool on = option->state.testFlag(State_On);
    // The third state of a check box, neither on nor off. It shares the accent fill with the on
    // state and differs in its mark.
    const bool mixed = option->state.testFlag(State_NoChange);
    const bool pressed = option->state.testFlag(State_Sunken);
    const bool enabled = isEnabled(option);
    const QColor label = Palette::paletteLabel();
    // Half a pixel on each side leaves room for the outline of width 1: an indicator 14 wide gives
    // a box of 13. The square below keeps it undistorted in an oblong rectangle.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter->setOpacity(0.5);
    QColor fill = on || mixed ? Palette::paletteAccent() : Palette::withAlpha(label, 0.1);
    // While pressed, a filled box becomes a fifth brighter and an empty one doubles its faint
    // tint.
    if (pressed)
        fill = on || mixed ? fill.lighter(120) : Palette::withAlpha(label, 0.2);
    painter->setBrush(fill);
    // Only the empty box needs an outline to be visible; the accent fill stands out by itself.
    painter->setPen(on || mixed ? QPen(Qt::NoPen) : QPen(Palette::withAlpha(label, 0.3), 1.0));
    if (radio)
        painter->drawEllipse(square);
    else
        painter->drawRoundedRect(square, 3, 3);

    const QColor mark = Palette::paletteSelectedText();
    if (radio && on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(mark);
        // For a box of 13 the dot is 5.2 across, placed by its centre.
        const double dot = side * 0.4;
        painter->drawEllipse(QRectF(square.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
    } else if (!radio && mixed) {
        // Mixed is tested before on, so a check box with both states shows the dash. In a box of
        // 13 it runs from 3.64 to 9.36 at half height.
        painter->setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(square.left() + side * 0.28, square.center().y()),
                          QPointF(square.right() - side * 0.28, square.center().y()));
    } else if (!radio && on) {
        QPainterPath check;
        // Three points, as shares of the side: the short arm's start, the lowest point and the
        // long arm's tip. In a box of 13 they lie near (3.1, 6.8), (5.5, 9.1) and (9.9, 3.9).
        check.moveTo(square.left() + side * 0.24, square.top() + side * 0.52);
        check.lineTo(square.left() + side * 0.42, square.top() + side * 0.70);
        check.lineTo(square.left() + side * 0.76, square.top() + side * 0.30);
        painter->setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(check);
    }
    painter->restore();
}

// Draws a downward arrow as an open path, so no line closes it across the top. The pen reaches
// 0.75 beyond the rectangle, so callers must leave that much room around it.
void DarkStyle::drawChevron(const QRectF &rect, const QColor &color, QPainter *painter) const
{
    QPainterPath chevron;
    chevron.moveTo(rect.left(), rect.top());
    chevron.lineTo(rect.center().x(), rect.bottom());
    chevron.lineTo(rect.right(), rect.top());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(chevron);
    painter->restore();
}
