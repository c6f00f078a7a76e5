#pragma once

#include "autotracking/DraggableRulesViewController.h"

// The rule editor of the rules window: titled with its task's name.
class ATRulesViewController : public DraggableRulesViewController
{
    Q_OBJECT
public:
    using DraggableRulesViewController::DraggableRulesViewController;

    // "Auto-tracking Rules for “name”".
    QString title() const { return m_title; }

protected:
    void viewDidLoad() override;

private:
    QString m_title;
};
