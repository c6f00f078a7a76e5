#pragma once

#include "ui/LumoSwitchDelegate.h"

#include <QWidget>

#include <functional>

class LumoDarkButton;
class LumoSwitch;
class QLabel;

// What the rules window shows while auto-tracking is off: an explanation with a switch that
// turns auto-tracking on, or, while other applications cannot be watched in this session, a
// button that leads to the activation window instead.
class RuleSetBlockingViewController : public QWidget, public LumoSwitchDelegate
{
    Q_OBJECT
public:
    explicit RuleSetBlockingViewController(QWidget *parent = nullptr);

    QString title() const;
    LumoDarkButton *_activateButton = nullptr;
    // Beside the switch while documents and web sites cannot be read: the activation window.
    LumoDarkButton *_accessibilityButton = nullptr;
    LumoSwitch *_switch = nullptr;
    QLabel *_textLabel = nullptr;

    // Asks (without changing anything) whether other applications can be watched: the switch
    // when they can, the activate button when they cannot.
    void updateActivationControls();
    void activateAction();
    void switchDidChange(LumoSwitch *control, bool on) override;

    // The application's activation window; none in tests that do not need it. Returns the one
    // it replaces.
    static std::function<void()> setShowActivationWindow(std::function<void()> show);

protected:
    void showEvent(QShowEvent *event) override;
};
