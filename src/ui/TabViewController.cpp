/*
 * Builds a toolbar with one checkable action per tab and keeps the panes in a container without a
 * layout, so each keeps its own size. A click or a call enters setSelectedTabViewItemIndex(),
 * which asks tabViewShouldSelectTabViewItem(); select() then records the tab and hands the old and
 * new panes to transitionFromViewController(). One index serves m_items, the actions of m_actions
 * and m_selected alike, so their order must match. m_current names the new pane from the start of
 * a transition, though that pane is shown only at its end.
 */
#include "ui/TabViewController.h"

#include "ui/Palette.h"
#include "ui/VibrantSeparatorView.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int toolbarIconSize = 24;

} // namespace

TabViewController::TabViewController(QWidget *parent) : QWidget(parent)
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(toolbarIconSize, toolbarIconSize));
    m_toolbar->setContentsMargins(8, 4, 8, 4);
    m_actions = new QActionGroup(this);
    m_actions->setExclusive(true);

    auto *separator = new VibrantSeparatorView(this);
    separator->setFixedHeight(1);

    m_container = new QWidget(this);
    m_blankView = new QWidget(this);
    m_blankView->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(separator);
    layout->addWidget(m_container, 1);
}

TabViewController::~TabViewController()
{
    // The animation's callback uses the window and this object's members, so it is stopped before
    // they go.
    m_animation.stop();
}

void TabViewController::setTabViewItems(std::vector<TabViewItem> items)
{
    // actions() returns a list by value, so the group can be changed inside the loop.
    for (QAction *action : m_actions->actions()) {
        m_actions->removeAction(action);
        m_toolbar->removeAction(action);
        delete action;
    }
    m_items = std::move(items);
    // With -1, choosing tab 0 below is not mistaken for a repeated selection, which select()
    // skips; the null m_current makes the first pane appear without animation.
    m_selected = -1;
    m_current = nullptr;

    // Spacers either side keep the tabs centred.
    auto spacer = [this] {
        auto *space = new QWidget(m_toolbar);
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return space;
    };
    m_toolbar->clear();
    m_toolbar->addWidget(spacer());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        TabViewItem &item = m_items[i];
        auto *action = new QAction(item.image, item.label, m_actions);
        action->setCheckable(true);
        m_toolbar->addAction(action);
        // triggered is not emitted by setChecked(), so select() can check an action without coming
        // back here. The index is captured by value, as `i` moves on.
        connect(action, &QAction::triggered, this,
                [this, index = int(i)] { setSelectedTabViewItemIndex(index); });
        if (item.viewController) {
            item.viewController->setParent(m_container);
            item.viewController->move(0, 0);
            item.viewController->hide();
        }
    }
    m_toolbar->addWidget(spacer());
    if (!m_items.empty())
        setSelectedTabViewItemIndex(0);
}

QToolButton *TabViewController::tabButton(int index) const
{
    // Looked up in the group, which holds the tabs only; the toolbar also holds the two spacers.
    const QList<QAction *> actions = m_actions->actions();
    if (index < 0 || index >= actions.size())
        return nullptr;
    return qobject_cast<QToolButton *>(m_toolbar->widgetForAction(actions[index]));
}

QWidget *TabViewController::visiblePane() const
{
    QWidget *current = m_current;
    // isHidden() rather than !isVisible(): a pane already shown counts even while its window is
    // not on screen yet.
    return current && !current->isHidden() ? current : nullptr;
}

void TabViewController::setSelectedTabViewItemIndex(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    if (!tabViewShouldSelectTabViewItem(&m_items[std::size_t(index)])) {
        // Keep the button of the tab that stays selected checked.
        if (m_selected >= 0)
            m_actions->actions()[m_selected]->setChecked(true);
        return;
    }
    select(index);
}

bool TabViewController::tabViewShouldSelectTabViewItem(const TabViewItem *item)
{
    if (didTap)
        didTap(item ? item->label : QString());
    return true;
}

void TabViewController::select(int index)
{
    // Done before the early return so that the button is checked even when the tab is already
    // selected; the exclusive group unchecks the previous one.
    m_actions->actions()[index]->setChecked(true);
    if (index == m_selected)
        return;
    m_selected = index;
    QWidget *from = m_current;
    QWidget *to = m_items[std::size_t(index)].viewController;
    m_current = to;
    transitionFromViewController(from, to, {});
}

QSize TabViewController::windowSizeFor(const QWidget *pane) const
{
    const int toolbarHeight = m_toolbar->sizeHint().height() + 1; // and the separator
    const QSize paneSize = pane ? pane->size() : QSize(0, 0);
    // With a toolbar hint of 300×50, a 400×250 pane gives 400×301, and a 200×250 pane gives
    // 300×301.
    return QSize(std::max(paneSize.width(), m_toolbar->sizeHint().width()),
                 toolbarHeight + paneSize.height());
}

void TabViewController::setWindowSize(QSize size)
{
    // Settings windows are not resized by hand: the pane decides.
    window()->setFixedSize(size);
}

void TabViewController::transitionFromViewController(QWidget *from, QWidget *to,
                                                     std::function<void()> completion)
{
    m_animation.stop();
    // A pane left over from a transition that did not finish.
    for (const TabViewItem &item : m_items) {
        // `from` is left alone here because the branches below decide when it goes; hiding it is
        // skipped altogether when it is also `to`.
        if (item.viewController && item.viewController != from)
            item.viewController->hide();
    }

    // A toolbar wider than the pane leaves room either side: the pane goes in the middle.
    if (to)
        to->move((windowSizeFor(to).width() - to->width()) / 2, 0);
    if (!window()->isVisible() || !from || from == to) {
        // Nothing on screen to animate: swap at once.
        if (from && from != to)
            from->hide();
        if (to)
            to->show();
        setWindowSize(windowSizeFor(to));
        if (completion)
            completion();
        return;
    }

    // The window grows or shrinks by the difference between the panes; measured from where it
    // stands, so that a transition cut short by another ends at the right size too.
    const QSize start = window()->size();
    const QSize end = windowSizeFor(to);
    from->hide();
    // The callback runs at each step and outlives this call, so sizes and completion are captured
    // by value.
    m_animation.start(
            transitionDuration, MediaTimingFunction::easeInEaseOut(),
            [this, start, end, to, completion = std::move(completion)] {
                const double t = m_animation.progress();
                // From 400×301 to 500×201, a progress of 0.5 gives 450×251.
                setWindowSize(QSize(
                        int(std::lround(start.width() + (end.width() - start.width()) * t)),
                        int(std::lround(start.height() + (end.height() - start.height()) * t))));
                // The steps before the last only resize; what follows relies on isRunning() being
                // false in the final callback.
                if (m_animation.isRunning())
                    return;
                // m_current is a QPointer and turns null if the pane is destroyed, so this
                // comparison keeps the raw `to` from being used after that.
                if (to && to == m_current)
                    to->show();
                if (completion)
                    completion();
            });
}
