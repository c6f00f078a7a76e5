#pragma once

#include "tasks/StartPauseButtonNew.h"

// The small start/pause button at the left edge of the status item: glyphs of about 6 × 8 px,
// the task colour fitted to the bar, the play triangle scaled by 6 when the colour fills the
// button and the bolt swelling by 3.5; rounded on its left side only, where it closes the pill.
class StatusBarStartPauseButton : public StartPauseButtonNew
{
    Q_OBJECT
public:
    using StartPauseButtonNew::StartPauseButtonNew;

    void awakeFromNib() override;

    static BezierPath startGlyph();
    static BezierPath pauseGlyph();
    static BezierPath autoTrackingGlyph();
    static BezierPath abortGlyph();

protected:
    virtual void installStartIcon();
    virtual void installPauseIcon();
    virtual void installAutoTrackingIcon();
    virtual void installAbortIcon();
};
