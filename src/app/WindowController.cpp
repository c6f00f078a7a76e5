/*
 * Builds the preferences window around a tab view that may be created before or after the window
 * itself. Items set early are kept and handed over when the tab view is made; windowDidLoad() then
 * moves it into the window, fixes the window's size to the visible pane and places it on the
 * primary screen.
 */
#include "app/WindowController.h"

#include "ui/TabViewController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

WindowController::WindowController(QObject *parent) : BaseWindowController(parent) { }

WindowController::~WindowController()
{
    // Tabs and panes that never went into the window belong to no one else.
    if (TabViewController *tabs = m_tabViewController; tabs && !tabs->parent())
        delete tabs;
    for (const TabViewItem &item : m_items) {
        if (QObject *pane = item.viewController; pane && !pane->parent())
            delete pane;
    }
}

void WindowController::setItems(std::vector<TabViewItem> items)
{
    m_items = std::move(items);
    if (m_tabViewController)
        m_tabViewController->setTabViewItems(m_items);
}

TabViewController *WindowController::tabViewController()
{
    if (!m_tabViewController) {
        // Before the window is loaded the tab view has no parent; windowDidLoad() gives it one,
        // and otherwise the destructor deletes it.
        auto *tabs = new TabViewController(isWindowLoaded() ? window() : nullptr);
        m_tabViewController = tabs;
        // The guarded pointer turns the callback into a no-op once this controller is gone.
        QPointer<WindowController> self(this);
        tabs->didTap = [self](const QString &label) {
            if (WindowController *controller = self; controller && controller->isWindowLoaded())
                controller->window()->setWindowTitle(label);
        };
        tabs->setTabViewItems(m_items);
    }
    return m_tabViewController;
}

QPoint WindowController::placement(QSize size, const QRect &screen)
{
    // On a 1920 by 1080 area at the origin, a 600 by 400 window opens at x 960 - 300 = 660 and y
    // 540 - 400 = 140. At a height of 700, y would be -160 and is raised to 0.
    const int x = screen.left() + screen.width() / 2 - size.width() / 2;
    const int y = screen.top() + screen.height() / 2 - size.height();
    return QPoint(std::max(x, screen.left()), std::max(y, screen.top()));
}

std::unique_ptr<QWidget> WindowController::loadWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(tr("Preferences"));
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window's size follows the panes (TabViewController), not the layout's hints.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    return window;
}

void WindowController::windowDidLoad()
{
    QWidget *shown = window();
    TabViewController *tabs = tabViewController();
    tabs->setParent(shown);
    // Lifts any size limits the tab view had, so that it can fill the size fixed for the window
    // below.
    tabs->setMinimumSize(0, 0);
    tabs->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    shown->layout()->addWidget(tabs);
    // The window takes the selected pane's size once its content is in place.
    tabs->setSelectedTabViewItemIndex(std::max(0, tabs->selectedTabViewItemIndex()));
    shown->setFixedSize(tabs->windowSizeFor(tabs->visiblePane()));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        shown->move(placement(shown->size(), screen->availableGeometry()));
}
