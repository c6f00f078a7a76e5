#pragma once

#include "platform/ObservationToken.h"
#include "ui/LumoSwitchDelegate.h"
#include "ui/PageControl.h"
#include "ui/PrefsPaneViewController.h"

#include <functional>

class LumoDarkButton;
class LumoFlatButton;
class LumoSwitch;
class QLabel;

// What the Auto-tracking pane shows: whether other applications can be watched in this session,
// and whether auto-tracking is on.
enum class ATStatus : int {
    off = 0,                    // other applications cannot be watched here (yet)
    accessibilityActivated = 1, // they can, auto-tracking is off
    on = 2                      // they can, and auto-tracking is on
};

// The Auto-tracking pane of the preferences: the switch that turns auto-tracking on and off,
// or, while this session does not let Tikora watch other applications, the button that opens
// the activation window; and three example pictures of auto-tracking at work, paged by dots.
// The pane only writes the preference: the application starts and stops the monitor on it.
// It follows the preference while shown and checks the session again whenever its window
// becomes active.
class AutoTrackingPrefsViewController : public PrefsPaneViewController,
                                        public LumoSwitchDelegate,
                                        public PageControlDelegate
{
    Q_OBJECT
public:
    static constexpr int numberOfExamples = 3;
    // The example picture's size in the pane (its resource is twice as large, for 2x screens).
    static constexpr int exampleWidth = 440;
    static constexpr int exampleHeight = 250;

    explicit AutoTrackingPrefsViewController(QWidget *parent = nullptr);
    ~AutoTrackingPrefsViewController() override;

    // The resource path of an example picture: page counted from 1, then the language's key.
    static QString examplePicturePath(int page);
    // The language key of the example pictures ("EN" for English).
    static QString localKey();

    // The application's activation window; none in tests that do not need it. Returns the one
    // it replaces.
    static std::function<void()> setShowActivationWindow(std::function<void()> show);

    ATStatus state() const { return m_state; }

    // The activate button's action.
    void startActivation();
    // The next example, wrapping from the last to the first.
    void gotoNextPage() { showNextExample(); }
    void showNextExample();
    void showExample(int page);
    // Asks the session and the preference, and sets the controls only when the status changed.
    void updateActivationStatus(bool animated);
    // Sets the controls to `state`.
    void applyActivationStatus(bool animated);

    void switchDidChange(LumoSwitch *control, bool on) override;
    void pageControlDidSelectPage(PageControl *control, int index) override;

    LumoSwitch *_switch = nullptr;
    LumoDarkButton *_activateButton = nullptr;
    // Beside the switch while documents and web sites cannot be read: opens the activation
    // window, which turns the desktop's accessibility interface on.
    LumoDarkButton *_accessibilityButton = nullptr;
    QLabel *_statusNote = nullptr;
    QLabel *_exampleLabel = nullptr;
    QLabel *_exampleImageView = nullptr;
    LumoFlatButton *_exampleImageButton = nullptr;
    PageControl *_pageControl = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setUpPageControl();
    // The accessibility button and the note under the controls, asked afresh: what the session
    // lets auto-tracking read, and what stood in its way.
    void updateReadableDetails();

    ATStatus m_state = ATStatus::off;
    platform::ObservationToken m_observation;
    platform::ObservationToken m_problemObservation;
};
