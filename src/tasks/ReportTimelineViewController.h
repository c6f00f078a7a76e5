#pragma once

#include "tasks/ReportRepresentationViewController.h"

// The timeline representation: an empty view that no scope type offers.
class ReportTimelineViewController : public ReportRepresentationViewController
{
    Q_OBJECT
public:
    using ReportRepresentationViewController::ReportRepresentationViewController;
};
