#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class Popover;
class QWidget;

// Keeps questions answerable while a popup is up. An open popup (a popover, a menu) holds the
// pointer and the keyboard: Qt hands it every click and key, so a modal window shown meanwhile
// (an alert, a prompt, an error) could take none of them, and neither could the popup, which
// the modal window blocks; the whole desktop would seem frozen. So when a modal window shows,
// the open popups step aside (they hide), and each popover that is still open once the modal
// window has gone comes back where it was (and once every modal window shown meanwhile has gone
// too: a popup never comes back over one).
class ModalAbovePopups : public QObject
{
    Q_OBJECT
public:
    // Watches the application's windows from now on; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ModalAbovePopups(QObject *parent);
    void modalShown(QWidget *modal);
    void modalHidden(QWidget *modal);
    // Shows the popovers again, unless a modal window is up by then: then they wait for it.
    void bringBack(const std::vector<QPointer<Popover>> &popovers);

    struct Suspension
    {
        QPointer<QWidget> modal;
        std::vector<QPointer<Popover>> popovers;
    };
    std::vector<Suspension> m_suspensions;
};
