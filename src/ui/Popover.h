#pragma once

#include <QFrame>
#include <QPointer>

#include <optional>

class PopoverDelegate;

// A small transient window beside a rectangle of a view, holding one content widget (a form):
// a popup frame that closes on Escape (reason cancelled) or a click outside it (reason
// dismissedOutside), or when its owner calls performClose(). Before it closes it asks its
// delegate, which may keep it open (a form whose values cannot be saved).
class Popover : public QFrame
{
    Q_OBJECT
public:
    explicit Popover(QWidget *parent = nullptr);
    ~Popover() override;

    PopoverDelegate *delegate() const { return m_delegate; }
    void setDelegate(PopoverDelegate *delegate) { m_delegate = delegate; }

    // The form shown; the popover takes it into its frame (and owns it from then on).
    QWidget *contentViewController() const { return m_content; }
    void setContentViewController(QWidget *content);

    // Shows the popover next to `rect` (in `view`'s coordinates) on the side `preferredEdge`,
    // or on the other side where the screen has no room; the delegate hears will- and did-show.
    void show(const QRect &rect, QWidget *view, Qt::Edge preferredEdge);
    // Takes the size its form asks for, up to the screen (a window's usual fitting stops at two
    // thirds of the screen, which cut tall forms off), keeping its top-left corner.
    void fitToContent();
    // Shows again, where it was, a popover that is still open but was hidden for a while (a
    // question asked above it); nothing otherwise.
    void showAgain();
    // The view it was shown for.
    QWidget *positioningView() const { return m_positioningView; }
    bool isShown() const { return m_shown; }

    // Closes unless the delegate refuses; true when the popover closed.
    bool performClose(std::optional<int> closeReason = std::nullopt);

    // Where the popover's top-left corner goes for `rect` (global coordinates) on `edge`, kept
    // on `screen`.
    static QPoint placement(const QRect &rect, const QSize &size, Qt::Edge edge,
                            const QRect &screen);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool closeFor(std::optional<int> closeReason);

    PopoverDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_positioningView;
    bool m_shown = false;
    bool m_closing = false;
};
