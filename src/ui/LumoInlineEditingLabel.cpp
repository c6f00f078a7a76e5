#include "ui/LumoInlineEditingLabel.h"

#include "ui/ElidingLabel.h"

#include "ui/Palette.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

LumoInlineEditingLabel::LumoInlineEditingLabel(QWidget *parent) : NSTextFieldRespondable(parent)
{
    setFrame(false);
    setTextMargins(horizontalPadding, 0, horizontalPadding, 0);
    // Focus comes from the owner, never from a click or Tab inside a list.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QLineEdit::textChanged, this, [this] {
        sizeToFit();
        updateToolTip();
    });
    // The editing box is painted by the label itself; the field's own panel stays clear.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

void LumoInlineEditingLabel::setTextColor(const QColor &color)
{
    // The label keeps its text's palette itself (light while editing, its colour at rest): the
    // same colour again, as every layout pass of its row gives it, changes nothing.
    if (color == textColor())
        return;
    NSTextFieldRespondable::setTextColor(color);
    applyEditingColors();
}

void LumoInlineEditingLabel::applyEditingColors()
{
    // Light text (and caret) on the dark box while editing; the label's own colour at rest. The
    // selection is the accent with white text: the lists around the label clear their own
    // highlight, which would leave the selected text without a mark.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, m_isFocused ? Palette::paletteLabel() : textColor());
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Palette::paletteAccent());
        palette.setColor(group, QPalette::HighlightedText, Palette::paletteSelectedText());
    }
    setPalette(palette);
}

void LumoInlineEditingLabel::setMaxWidth(double width)
{
    m_maxWidth = width;
    clampWidth();
}

void LumoInlineEditingLabel::awakeFromNib()
{
    NSTextFieldRespondable::awakeFromNib();
    m_maxWidth = width();
    sizeToFit();
}

int LumoInlineEditingLabel::fittingWidth() const
{
    const QFontMetrics metrics(font());
    // The caret needs a pixel after the last character while typing.
    return metrics.horizontalAdvance(text()) + 2 * horizontalPadding + 2;
}

int LumoInlineEditingLabel::fittingHeight() const
{
    return QFontMetrics(font()).height() + 2 * verticalPadding;
}

void LumoInlineEditingLabel::sizeToFit()
{
    resize(fittingWidth(), height());
    clampWidth();
}

void LumoInlineEditingLabel::clampWidth()
{
    if (width() > m_maxWidth)
        resize(std::max(0, static_cast<int>(std::floor(m_maxWidth))), height());
}

void LumoInlineEditingLabel::becomeFirstResponder()
{
    NSTextFieldRespondable::becomeFirstResponder();
    m_isFocused = true;
    applyEditingColors();
    sizeToFit();
    selectAll();
    update();
}

void LumoInlineEditingLabel::textDidEndEditing()
{
    NSTextFieldRespondable::textDidEndEditing();
    m_isFocused = false;
    applyEditingColors();
    sizeToFit();
    // No selection left behind, and the start of the text in view again.
    setSelectedRange(-1, -1);
    update();
}

void LumoInlineEditingLabel::mousePressEvent(QMouseEvent *event)
{
    if (m_isFocused) {
        // While editing, clicks place the caret and select as in any field.
        NSTextFieldRespondable::mousePressEvent(event);
        return;
    }
    event->ignore();
}

void LumoInlineEditingLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_isFocused) {
        NSTextFieldRespondable::contextMenuEvent(event);
        return;
    }
    event->ignore();
}

void LumoInlineEditingLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_isFocused) {
        NSTextFieldRespondable::mouseDoubleClickEvent(event);
        return;
    }
    event->ignore();
}

void LumoInlineEditingLabel::enterEvent(QEnterEvent *event)
{
    NSTextFieldRespondable::enterEvent(event);
    m_isMouseOver = true;
    update();
}

void LumoInlineEditingLabel::leaveEvent(QEvent *event)
{
    NSTextFieldRespondable::leaveEvent(event);
    m_isMouseOver = false;
    update();
}

QRect LumoInlineEditingLabel::restingTextArea() const
{
    return rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
}

bool LumoInlineEditingLabel::isElided() const
{
    return ElidingLabel::isCut(text(), QFontMetrics(font()), restingTextArea().width());
}

void LumoInlineEditingLabel::updateToolTip()
{
    setToolTip(isElided() ? ElidingLabel::toolTipText(text()) : QString());
}

void LumoInlineEditingLabel::resizeEvent(QResizeEvent *event)
{
    NSTextFieldRespondable::resizeEvent(event);
    updateToolTip();
}

void LumoInlineEditingLabel::changeEvent(QEvent *event)
{
    NSTextFieldRespondable::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateToolTip();
}

void LumoInlineEditingLabel::paintEvent(QPaintEvent *event)
{
    if (!m_isFocused) {
        // At rest: the text alone, in its colour, cut short where it does not fit.
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(textColor());
        ElidingLabel::draw(painter, restingTextArea(), Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    {
        QPainter painter(this);
        // A dark box in the dark look: a light one would glare out of the list.
        painter.fillRect(rect(), editingBackgroundColor());
        painter.setPen(editingOutlineColor());
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    NSTextFieldRespondable::paintEvent(event);
}
