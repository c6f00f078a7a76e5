#include "autotracking/ATRulesViewController.h"

#include "model/Task.h"
#include "ui/ElidingLabel.h"

void ATRulesViewController::viewDidLoad()
{
    DraggableRulesViewController::viewDidLoad();
    m_title = tr("Auto-tracking Rules for “%1”").arg(task() ? task()->name() : QString());
    setWindowTitle(m_title);
    _titleLabel->setText(m_title);
}
