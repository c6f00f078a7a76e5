#pragma once

#include <QWidget>

#include <functional>

class LumoFlatButton;
class QMenu;

// The bottom bar of the timer window: the add button with its menu (new task, new folder, …) on
// the left, and on the right the reports button and the settings button with its menu. The
// window controller fills both menus; the reports button opens the reports through
// openReports and is disabled while the application has none to open.
class TimerWindowToolbarViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 36;
    static constexpr int buttonSize = 28;

    explicit TimerWindowToolbarViewController(QWidget *parent = nullptr);
    ~TimerWindowToolbarViewController() override;

    QMenu *_addMenu = nullptr;
    QMenu *_settingsMenu = nullptr;
    LumoFlatButton *_addButton = nullptr;
    LumoFlatButton *_reportsButton = nullptr;
    LumoFlatButton *_settingsButton = nullptr;

    void setOpenReports(std::function<void()> open);

    // The settings menu opens with its first item at the sender's top left corner; senders
    // that are not buttons are ignored.
    virtual void showSettingsMenu(QObject *sender);
    void _onAddButtonClicked();
    void _onSettingsButtonClicked(QObject *sender);
    void _onShowReportsButtonClicked();

    QSize sizeHint() const override;
    // Room for the three buttons, the add button apart from the other two.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();

    std::function<void()> m_openReports;
};
