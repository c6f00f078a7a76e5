#pragma once

#include "ui/NSLocalizedLabel.h"

// The labels of the timer window and the rows: self-translating labels whose text colours come
// from the interface code. In the dark look the system label colours and the palette's are the
// same, so no colour is mapped; a custom colour stays as given.
class WDTextField : public NSLocalizedLabel
{
    Q_OBJECT
public:
    using NSLocalizedLabel::NSLocalizedLabel;
};
