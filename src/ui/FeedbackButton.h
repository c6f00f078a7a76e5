#pragma once

#include "ui/LumoFlatButton.h"

// The yellow button with which the reports window opens the feedback view: only its upper
// corners rounded, dark title. Its look is set by awakeFromNib(), once the window has built it.
class FeedbackButton : public LumoFlatButton
{
    Q_OBJECT
public:
    static QColor yellow() { return QColor(0xff, 0xed, 0x2e); }

    explicit FeedbackButton(QWidget *parent = nullptr);

    void awakeFromNib() override;
};
