#pragma once

#include "ui/LumoFlatButton.h"

// A clear flat button: secondary-label title and image, a faint label-coloured background while
// pressed (0.1) or on (0.475, 0.595 pressed), corner radius 4. Its colours are set again at every
// layout pass.
class LumoTransparentButton : public LumoFlatButton
{
    Q_OBJECT
public:
    explicit LumoTransparentButton(QWidget *parent = nullptr);

    // The image in the palette's secondary label colour (true, the default) or in the system
    // label colour, both at 0.85.
    bool preMojaveDarkMode() const { return m_preMojaveDarkMode; }
    void setPreMojaveDarkMode(bool on) { m_preMojaveDarkMode = on; }

    void awakeFromNib() override;

protected:
    void layout() override;

private:
    bool m_preMojaveDarkMode = true;
};
