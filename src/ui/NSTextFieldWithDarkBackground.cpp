/*
 * Lets Tab but not a click give the field the focus, and changes its palette in the step the base
 * class runs as editing begins.
 */
#include "ui/NSTextFieldWithDarkBackground.h"

#include <QMouseEvent>

NSTextFieldWithDarkBackground::NSTextFieldWithDarkBackground(QWidget *parent)
    : NSTextFieldRespondable(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void NSTextFieldWithDarkBackground::becomeFirstResponder()
{
    // The delegate is told first, so a text colour it sets gives way to the white below.
    NSTextFieldRespondable::becomeFirstResponder();
    // The caret is drawn in the text colour: white on the black background.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    setPalette(palette);
}

void NSTextFieldWithDarkBackground::mousePressEvent(QMouseEvent *event)
{
    if (isEditing()) {
        selectAll();
        event->accept();
        return;
    }
    // An ignored press goes on to the parent widget.
    event->ignore();
}
