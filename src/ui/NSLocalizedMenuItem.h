#pragma once

#include <QAction>

// A menu item whose title is translated once its menu has been set up: the menu's builder gives
// it the source-language title and calls awakeFromNib(), which looks the title up in the
// application's translations (context "Localizable"). An item made in code keeps its title.
class NSLocalizedMenuItem : public QAction
{
    Q_OBJECT
public:
    using QAction::QAction;

    void awakeFromNib();
};
