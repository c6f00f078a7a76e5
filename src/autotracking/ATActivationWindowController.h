#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class LumoDarkButton;
class QLabel;
class QStackedWidget;

// Leads the user to a session in which auto-tracking can watch other applications, in two
// steps. The first says what auto-tracking reads and what this session lets it read: under X11
// with a window manager, the front application and its window titles, and documents and web
// addresses once the desktop's accessibility interface is on (its button turns that on, only
// when clicked); under Wayland, that other applications' windows cannot be seen there and that
// an X11 session is needed. Each time the window becomes active it checks again: once other
// applications can be watched and auto-tracking is off, it switches auto-tracking on and shows
// the second step, whose button closes the window.
class ATActivationWindowController : public QObject
{
    Q_OBJECT
public:
    // What this session lets auto-tracking see.
    enum class Session { readable, wayland, noWindowManager };
    struct Environment
    {
        std::function<Session()> session;
        std::function<bool()> accessibilityEnabled;
        // Switches the session's accessibility interface on; false when it could not.
        std::function<bool()> enableAccessibility;
    };
    // The desktop's answers; tests put in their own.
    static Environment desktopEnvironment();

    explicit ATActivationWindowController(QObject *parent = nullptr);
    ATActivationWindowController(Environment environment, QObject *parent = nullptr);
    ~ATActivationWindowController() override;

    QWidget *window();
    // Shows the window at the first step, active.
    void showWindow();
    void close();

    QStackedWidget *_tabView = nullptr;
    LumoDarkButton *_openPrefsButton = nullptr;
    LumoDarkButton *_doneButton = nullptr;
    QLabel *_step1Text = nullptr;
    QLabel *_step1Title = nullptr;

    int currentStep() const;
    // The button that Return presses now.
    LumoDarkButton *defaultButton() const;

    void showStep1();
    void showStep2();
    void checkAccessibilityTrust();
    // The first step's button: the accessibility interface goes on where it is off, then the
    // check runs again; under Wayland it closes the window.
    void onOpenPrefsButtonClicked();
    void onDoneButtonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void windowDidLoad();
    void updateStep1();

    Environment m_environment;
    QPointer<QWidget> m_window;
    LumoDarkButton *m_defaultButton = nullptr;
    // The last click could not turn the accessibility interface on.
    bool m_enableFailed = false;
};
