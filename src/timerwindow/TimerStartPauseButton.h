#pragma once

#include "tasks/StartPauseButtonNew.h"

// The large start/pause button of the timer panel: glyphs about 26 × 32 px, the play triangle
// 5 px right of the centre and scaled by 13 when the task colour fills the button, the bolt
// swelling by 3.5 and staying faintly visible under the pointer, and an abort glyph.
class TimerStartPauseButton : public StartPauseButtonNew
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
