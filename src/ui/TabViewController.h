#pragma once

#include "ui/ClockAnimation.h"
#include "ui/TabViewItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QActionGroup;
class QToolBar;
class QToolButton;

// Panes shown as tabs under a toolbar, as a settings window shows them: one toolbar button per
// tab (image above label), and under the toolbar the selected tab's pane at its own size. Going
// to a pane of another size resizes the window over 0.25 s: the old pane goes first, the window
// grows or shrinks to the right and downwards while its top-left corner stays in place, then the
// new pane appears.
class TabViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr double transitionDuration = 0.25;

    explicit TabViewController(QWidget *parent = nullptr);
    ~TabViewController() override;

    // Takes the items' view controllers into this view and selects the first tab.
    void setTabViewItems(std::vector<TabViewItem> items);
    const std::vector<TabViewItem> &tabViewItems() const { return m_items; }

    int selectedTabViewItemIndex() const { return m_selected; }
    // Selects a tab as a click on its button does; an index out of range selects nothing.
    void setSelectedTabViewItemIndex(int index);

    // Called with the label of the tab about to be selected.
    std::function<void(const QString &label)> didTap;

    // Asked before a tab is selected: tells didTap and answers true.
    virtual bool tabViewShouldSelectTabViewItem(const TabViewItem *item);
    // Replaces `from` by `to`, resizing the window (see the class comment); `completion` runs
    // once `to` shows. Outside a shown window the panes swap and the window takes its new size
    // at once.
    virtual void transitionFromViewController(QWidget *from, QWidget *to,
                                              std::function<void()> completion);

    QToolBar *toolbar() const { return m_toolbar; }
    QToolButton *tabButton(int index) const;
    // The pane on show (nothing during a transition, between the two panes).
    QWidget *visiblePane() const;
    bool isTransitioning() const { return m_animation.isRunning(); }
    // An empty view, kept with the controller.
    QWidget *blankView() const { return m_blankView; }

    // The window's size with `pane` under the toolbar.
    QSize windowSizeFor(const QWidget *pane) const;

private:
    void select(int index);
    void setWindowSize(QSize size);

    std::vector<TabViewItem> m_items;
    int m_selected = -1;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_actions = nullptr;
    QWidget *m_container = nullptr;
    QWidget *m_blankView = nullptr;
    QPointer<QWidget> m_current;
    ClockAnimation m_animation;
};
