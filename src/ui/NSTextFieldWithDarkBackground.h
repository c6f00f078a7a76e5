#pragma once

#include "ui/NSTextFieldRespondable.h"

// A text field that edits white on black: once it has the focus its background turns black
// and its caret white. A click while editing selects all its text; a click on a field that is
// not being edited does nothing by itself (the focus comes from its owner or by Tab).
class NSTextFieldWithDarkBackground : public NSTextFieldRespondable
{
    Q_OBJECT
public:
    explicit NSTextFieldWithDarkBackground(QWidget *parent = nullptr);

    // The background as drawn now: black once editing has begun.
    QColor backgroundColor() const { return palette().color(QPalette::Base); }

protected:
    void becomeFirstResponder() override;

    void mousePressEvent(QMouseEvent *event) override;
};
