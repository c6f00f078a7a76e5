#pragma once

#include "ui/BaseWindowController.h"
#include "ui/TabViewItem.h"

#include <QPointer>
#include <QRect>

#include <vector>

class TabViewController;

// The preferences window: the panes' tabs in a toolbar, the selected pane under it, and the
// window's title following the selected tab. The application builds a new controller each time
// the window opens:
//
//   auto controller = std::make_unique<WindowController>();
//   controller->setItems(PrefsPanes::tabViewItems()); // or any list of tabs
//   controller->showWindow();
class WindowController : public BaseWindowController
{
    Q_OBJECT
public:
    explicit WindowController(QObject *parent = nullptr);
    ~WindowController() override;

    // The panes' tabs in display order; the window takes their view controllers.
    const std::vector<TabViewItem> &items() const { return m_items; }
    void setItems(std::vector<TabViewItem> items);

    // Created on first use, with the items.
    TabViewController *tabViewController();

    // Where a window of `size` opens on a screen whose available area is `screen`: centred
    // horizontally, its bottom edge at the middle of the screen (kept on the screen).
    static QPoint placement(QSize size, const QRect &screen);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    std::vector<TabViewItem> m_items;
    QPointer<TabViewController> m_tabViewController;
};
