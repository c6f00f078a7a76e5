#pragma once

#include "ui/ClockAnimation.h"
#include "ui/LumoDarkButton.h"

#include <QImage>

// The rules button of a task row, through which the user reaches the task's auto-tracking
// rules. Normally it shows only its image, in the dark buttons' colours. While auto-tracking
// holds back for the task (one of its matches is blacklisted) it is "Off": an orange outlined
// button with its image left of the title "Off", on a clear background.
//
// The row drives the look with setOff(), from the task's blacklisted-match flag; the click goes
// to the row like any button's action.
class RulesEditButton : public LumoDarkButton
{
    Q_OBJECT
public:
    static constexpr double animationDuration = 0.3;

    explicit RulesEditButton(QWidget *parent = nullptr);

    QColor offColor() const { return m_offColor; }
    bool isOff() const { return m_isOff; }
    // Switches between the two looks (nothing when the value stays): border, title, image
    // position and colours. Animated, the old look fades out over 0.3 s (paced by
    // platform::Clock) while the new one shows.
    virtual void setOff(bool off, bool animated);
    // The colours of the current look.
    virtual void updateColors();

    void awakeFromNib() override;
    void layoutTitle() override;

    // Whether the old look is still fading out.
    bool isFading() const { return m_fade.isRunning(); }

protected:
    void layout() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_offColor;
    bool m_isOff = false;
    ClockAnimation m_fade;
    QImage m_fadingLook;
};
