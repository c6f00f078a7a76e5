#pragma once

#include "tasks/StartPauseButtonNew.h"

// The small round start/pause button of the task rows: corner radius 14 (a 28 px circle),
// glyphs about 10 × 12 px, the play triangle 1 px right and up of the centre and scaled by 6
// when the task colour fills the button, the bolt swelling by 2.5 and vanishing under the
// pointer. It has no abort glyph.
class CircledStartPauseButton : public StartPauseButtonNew
{
    Q_OBJECT
public:
    using StartPauseButtonNew::StartPauseButtonNew;

    void awakeFromNib() override;

    static BezierPath startGlyph();
    static BezierPath pauseGlyph();
    static BezierPath autoTrackingGlyph();

protected:
    virtual void installStartIcon();
    virtual void installPauseIcon();
    virtual void installAutoTrackingIcon();
};
