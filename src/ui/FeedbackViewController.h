#pragma once

#include <QWidget>

class LumoFlatButton;

// The feedback view that the reports window shows in a popup: a few words and a button that
// starts an e-mail to the developers.
class FeedbackViewController : public QWidget
{
    Q_OBJECT
public:
    explicit FeedbackViewController(QWidget *parent = nullptr);

    // Starts the feedback e-mail: to the feedback address, subject "Hello!", an empty body.
    // Nothing happens where no mail program is set up.
    void _onLeaveFeedback(QObject *sender);

    LumoFlatButton *leaveFeedbackButton() const { return m_button; }

private:
    LumoFlatButton *m_button = nullptr;
};
