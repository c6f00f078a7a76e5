/*
 * Passes the frameless hint to KeyPanel, which adds the window flag.
 */
#include "ui/KeyMainPanel.h"

KeyMainPanel::KeyMainPanel(QWidget *parent) : KeyPanel(parent, Qt::FramelessWindowHint) { }
