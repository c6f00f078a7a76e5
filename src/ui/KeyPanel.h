#pragma once

#include <QWidget>

// A window that can always take the keyboard focus, also without a title bar. While
// closesOnKeyResign is true, the controller that owns it closes it when it stops being the
// active window (resignedKey); a controller that puts a popup or an alert over it sets the flag
// to false for that time.
class KeyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KeyPanel(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    bool closesOnKeyResign() const { return m_closesOnKeyResign; }
    void setClosesOnKeyResign(bool closes) { m_closesOnKeyResign = closes; }

    bool canBecomeKeyWindow() const { return true; }
    virtual bool isMovable() const { return m_movable; }
    virtual void setMovable(bool movable) { m_movable = movable; }

signals:
    // The window stopped being the active window.
    void resignedKey();

protected:
    bool event(QEvent *event) override;

private:
    bool m_closesOnKeyResign = true;
    bool m_movable = true;
};
