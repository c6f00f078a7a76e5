/*
 * Lays out the General pane from top to bottom and ties each control to a PrefsManager setting.
 * The constructor does all the work: it creates a control, adds its row and then hands
 * PrefsBinding a getter and a setter, so the pane keeps no copy of a setting itself. The order of
 * the calls is the order of the rows.
 */
#include "app/GeneralPrefsViewController.h"

#include "engine/PrefsManager.h"
#include "ui/PrefsBinding.h"

#include <QCheckBox>
#include <QComboBox>

GeneralPrefsViewController::GeneralPrefsViewController(QWidget *parent)
    : PrefsPaneViewController(tr("General"), QStringLiteral("gearshape"), parent)
{
    m_launchAtLogin = new QCheckBox(tr("Start Tikora when you log in"), this);
    addRow(tr("Login:"), m_launchAtLogin);
    // The lambdas capture nothing and fetch the shared manager at each call, so they don't depend
    // on the pane's lifetime.
    PrefsBinding::checkBox(
            m_launchAtLogin, "launchAtLogin", [] { return PrefsManager::shared().launchAtLogin(); },
            [](bool on) { PrefsManager::shared().setLaunchAtLogin(on); });

    m_hideDockIcon = new QCheckBox(tr("Hide Tikora from the taskbar"), this);
    addRow(tr("Taskbar:"), m_hideDockIcon);
    addNote(tr("Tikora then lives in the tray: its windows stay out of the taskbar and the "
               "window switcher."));
    PrefsBinding::checkBox(
            m_hideDockIcon, "hideDockIcon", [] { return PrefsManager::shared().hideDockIcon(); },
            [](bool on) { PrefsManager::shared().setHideDockIcon(on); });
    addSeparator();

    // The tray item's label modes, in the order of their stored values.
    m_labelMode = new QComboBox(this);
    const QString modes[] = {
            tr("Current session"),
            tr("Total today"),
            tr("Current session and total today"),
            tr("Current session and task today"),
            tr("Task today"),
            tr("Task today and total today"),
            tr("Folder today"),
    };
    // Each item carries its index as its data: "Task today" is at index 4 and carries 4. Inserting
    // or reordering titles would therefore change what an already stored number means; a new mode
    // belongs at the end.
    for (int mode = 0; mode < int(std::size(modes)); ++mode)
        m_labelMode->addItem(modes[mode], mode);
    addRow(tr("Tray shows:"), m_labelMode);
    // The setter receives a QVariant; one that holds no number converts to 0, which is "Current
    // session".
    PrefsBinding::popUp(
            m_labelMode, "statusBarLabelMode", [] { return PrefsManager::shared().statusBarLabelMode(); },
            [](const QVariant &mode) { PrefsManager::shared().setStatusBarLabelMode(mode.toInt()); });

    m_showSeconds = new QCheckBox(tr("Show seconds"), this);
    // The empty caption leaves the check box without a label of its own, as a further option under
    // "Tray shows:".
    addRow(QString(), m_showSeconds);
    PrefsBinding::checkBox(
            m_showSeconds, "statusBarLabelShowSeconds",
            [] { return PrefsManager::shared().statusBarLabelShowSeconds(); },
            [](bool on) { PrefsManager::shared().setStatusBarLabelShowSeconds(on); });

    m_iconShowsDuration = new QCheckBox(tr("Show hours and minutes in the tray icon"), this);
    addRow(QString(), m_iconShowsDuration);
    addNote(tr("For panels that show no text beside tray icons, such as KDE Plasma's."));
    PrefsBinding::checkBox(
            m_iconShowsDuration, "statusBarIconShowsDuration",
            [] { return PrefsManager::shared().statusBarIconShowsDuration(); },
            [](bool on) { PrefsManager::shared().setStatusBarIconShowsDuration(on); });

    finishLayout();
}
