#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

// One tab of a TabViewController: the pane's view controller with the label and the image the
// tab shows. The tab controller that receives the item takes the view controller into its
// window, which then owns it.
struct TabViewItem
{
    QString label;
    QIcon image;
    QPointer<QWidget> viewController;
};
