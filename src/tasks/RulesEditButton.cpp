/*
 * Switches a button between a plain and an outlined look, fading by painting a picture of the old
 * look over the new one. setOff() applies the new look at once; only the picture's opacity is
 * animated. layout() sets the colours again, so they are renewed each time the button is laid out.
 */
#include "tasks/RulesEditButton.h"

#include "ui/ColorManipulation.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QPainter>

RulesEditButton::RulesEditButton(QWidget *parent)
    : LumoDarkButton(parent), m_offColor(ColorManipulation::fromHex(QStringLiteral("#FF7601")))
{ }

void RulesEditButton::awakeFromNib()
{
    LumoDarkButton::awakeFromNib();
    setCornerRadius(3.0);
    layoutBackground();
    setFont(Fonts::systemFont(11.0, QFont::Medium));
}

void RulesEditButton::layout()
{
    LumoDarkButton::layout();
    updateColors();
}

void RulesEditButton::layoutTitle()
{
    LumoDarkButton::layoutTitle();
    // One point up from the base's place: centred in the small button.
    offsetTitleFrame(QPointF(0.0, -1.0));
}

void RulesEditButton::setOff(bool off, bool animated)
{
    if (off == m_isOff)
        return;
    if (animated && isVisible()) {
        // Taken before anything below changes the look. During a running fade the picture includes
        // the half-faded older one, so switching back starts from what is on screen.
        m_fadingLook = grab().toImage();
        m_fade.start(animationDuration, MediaTimingFunction::defaultTiming(), [this] {
            // The picture is released once the fade has ended; until then this only repaints.
            if (!m_fade.isRunning())
                m_fadingLook = QImage();
            update();
        });
    } else {
        // Without this, a fade begun by an earlier call would go on painting its old look over the
        // new one.
        m_fade.stop();
        m_fadingLook = QImage();
    }
    m_isOff = off;
    setBorderWidth(off ? 1.0 : 0.0);
    layoutBackground();
    // The title is not cleared on the way back; the imageOnly position keeps it out of sight.
    if (off)
        setTitle(QCoreApplication::translate("Localizable", "Off"));
    setImagePosition(off ? ImagePosition::imageLeft : ImagePosition::imageOnly);
    updateColors();
}

void RulesEditButton::updateColors()
{
    const QColor secondary = Palette::paletteSecondaryLabel();
    const QColor label = Palette::paletteLabel();
    const QColor clear(Qt::transparent);
    if (m_isOff) {
        setTitleColor(m_offColor);
        setImageColor(m_offColor);
        setBackgroundColor(clear);
        setTitlePressedColor(m_offColor);
        setImagePressedColor(m_offColor);
        setBackgroundPressedColor(Palette::withAlpha(m_offColor, 0.3));
        setBorderColor(m_offColor);
        setBorderPressedColor(m_offColor);
    } else {
        setTitleColor(secondary);
        setImageColor(Palette::withAlpha(secondary, 0.6));
        setBackgroundColor(Palette::withAlpha(label, 0.11));
        setTitlePressedColor(Palette::paletteSelectedText());
        setImagePressedColor(label);
        setBackgroundPressedColor(Palette::withAlpha(label, 0.24));
        setBorderColor(clear);
        setBorderPressedColor(clear);
    }
}

void RulesEditButton::paintEvent(QPaintEvent *event)
{
    LumoDarkButton::paintEvent(event);
    if (m_fadingLook.isNull() || !m_fade.isRunning())
        return;
    QPainter painter(this);
    // At progress 0.25 the old look is drawn at opacity 0.75 over the finished new one.
    painter.setOpacity(1.0 - m_fade.progress());
    painter.drawImage(QPointF(0, 0), m_fadingLook);
}
