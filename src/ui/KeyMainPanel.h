#pragma once

#include "ui/KeyPanel.h"

// A KeyPanel that can also be the application's main window and that the user cannot move: it
// has no title bar to drag and stays not movable whatever code asks. The application places it
// itself.
class KeyMainPanel : public KeyPanel
{
    Q_OBJECT
public:
    explicit KeyMainPanel(QWidget *parent = nullptr);

    bool canBecomeMainWindow() const { return true; }
    bool isMovable() const override { return false; }
    void setMovable(bool) override { }
};
