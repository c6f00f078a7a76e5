#pragma once

#include "ui/BaseWindowController.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QPushButton;

// A window for developers, opened from the Help menu only where the developer tools are enabled
// (DeveloperTools): the language to start in next time, a switch to the light appearance, to
// look at the windows in it, and the activity monitor.
class DebugWindowController : public BaseWindowController
{
    Q_OBJECT
public:
    // The user-defaults key of the chosen language: the title of its pop-up item.
    static QString languageKey() { return QStringLiteral("app_lang"); }

    explicit DebugWindowController(QObject *parent = nullptr);

    // The languages offered: the source language and every translation the application has.
    static QStringList languages();

    // Stores the language chosen in the pop-up, for the next start.
    void changeLang(QObject *sender);
    // The light appearance while the sender (a check box) is checked, the dark one otherwise.
    void changeAppearanceMode(QObject *sender);

    // The controls, the window built first when need be.
    QComboBox *changeLangPopUp();
    QCheckBox *lightAppearanceCheckBox();
    QPushButton *activityMonitorButton();

signals:
    // The user asked for the activity monitor.
    void activityMonitorRequested();

protected:
    std::unique_ptr<QWidget> loadWindow() override;

private:
    QPointer<QComboBox> m_changeLangPopUp;
    QPointer<QCheckBox> m_lightAppearance;
    QPointer<QPushButton> m_activityMonitor;
};
