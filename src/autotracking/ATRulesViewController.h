#pragma once

#include "autotracking/DraggableRulesViewController.h"
#include "platform/ObservationToken.h"

// The rule editor of the rules window: titled with its task's name, which it follows.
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
    void showTitle(const QString &taskName);

    QString m_title;
    platform::ObservationToken m_nameObservation;
};
