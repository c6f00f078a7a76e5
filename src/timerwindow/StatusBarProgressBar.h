#pragma once

#include "ui/LumoProgressBar.h"

// The status item's countdown bar: a progress bar that fades in and out as a whole.
class StatusBarProgressBar : public LumoProgressBar
{
    Q_OBJECT
public:
    using LumoProgressBar::LumoProgressBar;

    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_alpha = 1.0;
};
