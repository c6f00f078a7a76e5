#pragma once

#include "ui/LumoSegmentedControl.h"

// The segmented control in the dark windows' colours: translucent label-coloured segments, the
// selected one nearly opaque with dark text, corner radius 4. The preset is applied again at
// every layout pass, so colours set by an owner last only until the next one.
class LumoDarkSegmentedControl : public LumoSegmentedControl
{
    Q_OBJECT
public:
    using LumoSegmentedControl::LumoSegmentedControl;

protected:
    void layout() override;
};
