#pragma once

#include "platform/Date.h"
#include "ui/ShakeAnimation.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class InlineDatePickerViewDelegate;
class LumoDatePicker;

// A small rounded box with a date field that lays itself over a time label so the user edits
// the time in place. Every value the field takes is passed on at once (the owner applies it
// live); Return, Enter or a click anywhere else in the window confirms; Escape abandons. A value
// the owner refuses on confirmation makes the box shake, and it stays open with the focus.
//
// Clicks elsewhere are watched with an application event filter while the box is on show; the
// click is never swallowed, so it also reaches the control under it.
class InlineDatePickerView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 2.0;
    // The field's left edge inside the box.
    static constexpr int pickerInset = 3;

    explicit InlineDatePickerView(QWidget *parent = nullptr);
    ~InlineDatePickerView() override;

    InlineDatePickerViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(InlineDatePickerViewDelegate *delegate) { m_delegate = delegate; }

    bool isShown() const { return m_isShown; }
    LumoDatePicker *_datePicker() const { return m_datePicker; }
    const std::optional<platform::Date> &proposedDateValue() const { return m_proposedDateValue; }
    bool isWatchingClicks() const { return m_watchingClicks; }
    const ShakeAnimation &shakeAnimation() const { return m_shake; }

    // Shows the box in `superview` over a label whose top-left corner is `origin` (in the
    // superview's coordinates), with the field's time lined up with the label's text. The caller
    // sets the field's date first.
    virtual void show(QWidget *superview, QPoint origin);
    // Confirms the field's value.
    virtual void commit();
    // Abandons the editing.
    virtual void dismiss();
    // Escape.
    virtual void cancelOperation();

    // Where the field's time text starts inside the box.
    int timeFieldOffset() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void proposed();
    void startWatchingClicks();
    void stopWatchingClicks();
    void hideAndRestoreFocus();

    InlineDatePickerViewDelegate *m_delegate = nullptr;
    bool m_isShown = false;
    LumoDatePicker *m_datePicker = nullptr;
    bool m_watchingClicks = false;
    QPointer<QWidget> m_prevFirstResponder;
    std::optional<platform::Date> m_proposedDateValue;
    ShakeAnimation m_shake;
};
