#include "timerwindow/StatusBarViewController.h"

#include "app/PrefsManager.h"
#include "app/WDTimer.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/Paths.h"
#include "platform/desktop/StatusItem.h"
#include "timerwindow/StatusItemIcon.h"

#include <QCoreApplication>

namespace { } // namespace

StatusBarViewController::StatusBarViewController(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
{
    m_statusItem = new platform::StatusItem(
            QString::fromUtf16(platform::paths::applicationIdentifier), bus, this);
    m_statusItem->setTitle(QStringLiteral("Tikora"));
    connect(m_statusItem, &platform::StatusItem::activated, this, [this](const QPoint &position) {
        if (m_enabled)
            emit clicked(position);
    });
    connect(m_statusItem, &platform::StatusItem::secondaryActivated, this,
            [this](const QPoint &position) {
                if (m_enabled)
                    emit secondaryClicked(position);
            });

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    for (const QString &name :
         {WDTimer::NotificationName::stateChanged, WDTimer::NotificationName::durationChanged,
          WDTimer::NotificationName::didSetCurrentSession,
          ManagedObjectContextChanges::didChangeNotification}) {
        m_observations.push_back(center.addObserver(
                name, nullptr, [this](const platform::Notification &) { refresh(); }));
    }
    m_observations.push_back(
            platform::observe(PrefsManager::shared(), "statusBarLabelShowSeconds",
                              [this](const platform::ObservedChange &) { refresh(); }));
    refresh();
}

StatusBarViewController::~StatusBarViewController() = default;

void StatusBarViewController::setMenu(QMenu *menu)
{
    m_statusItem->setMenu(menu);
}

QString StatusBarViewController::labelFor(double seconds, bool showSeconds)
{
    const QString hoursAndMinutes = StatusItemIcon::iconText(seconds);
    if (!showSeconds)
        return hoursAndMinutes;
    return hoursAndMinutes + u':' + TimeInterval::secondsString(seconds);
}

void StatusBarViewController::refresh()
{
    WDTimer &timer = WDTimer::shared();
    Session *session = timer.currentSession();
    Task *task = timer.currentTask();
    const QColor color = task ? task->color() : StatusItemIcon::neutralColor();
    const QString taskName = task ? task->name() : QString();

    if (session && timer.isRunning()) {
        const double duration = session->effectiveDuration();
        m_label = labelFor(duration, PrefsManager::shared().statusBarLabelShowSeconds());
        m_toolTip = taskName.isEmpty() ? m_label : taskName + QStringLiteral(" — ") + m_label;
        setIcon(StatusItemIcon::iconText(duration), color);
    } else {
        m_label.clear();
        if (session && task)
            m_toolTip = tr("Paused: %1 (%2)")
                                .arg(taskName, labelFor(session->effectiveDuration(), true));
        else if (task)
            m_toolTip = tr("Ready to start %1").arg(taskName);
        else
            m_toolTip = tr("Tikora");
        setIcon(QString(), color);
    }
    m_statusItem->setLabel(m_label, m_label.isEmpty() ? QString() : labelGuide);
    m_statusItem->setToolTip(m_toolTip);
}

void StatusBarViewController::setIcon(const QString &text, const QColor &color)
{
    // The icon changes once a minute at most; a new image each second would make every panel
    // fetch it again.
    if (!m_icon.isNull() && text == m_iconText && color == m_iconColor)
        return;
    m_iconText = text;
    m_iconColor = color;
    m_icon = StatusItemIcon::render(text, color);
    m_statusItem->setIcon(m_icon);
}
