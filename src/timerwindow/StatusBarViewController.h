#pragma once

#include "platform/ObservationToken.h"

#include <QColor>
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <vector>

class QMenu;

namespace platform {
class StatusItem;
}

// The application's item in the tray: what the timer is doing, live, and the way to the timer
// window and the menu.
//
//   label    the running session's duration ("H:MM:SS", or "H:MM" with the seconds preference
//            off), drawn beside the icon by panels that draw labels (GNOME's AppIndicator)
//   tooltip  the task and the same text
//   icon     a square in the task's colour reading "H:MM" while a session runs (panels that
//            draw no label still show the time), a play triangle otherwise
//
// It follows the timer's notices (state, duration, current session) and every data change (a
// renamed or recoloured task). A primary click comes out as `clicked`, a middle click as
// `secondaryClicked`; while the item is disabled (a prompt is up) both are ignored.
class StatusBarViewController : public QObject
{
    Q_OBJECT
public:
    static inline const QString labelGuide = QStringLiteral("00:00:00");

    explicit StatusBarViewController(const QDBusConnection &bus, QObject *parent = nullptr);
    ~StatusBarViewController() override;

    platform::StatusItem *statusItem() const { return m_statusItem; }
    void setMenu(QMenu *menu);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // What the item shows now.
    const QString &labelText() const { return m_label; }
    const QString &toolTipText() const { return m_toolTip; }
    const QString &iconText() const { return m_iconText; }
    const QImage &iconImage() const { return m_icon; }

    // Reads the timer and shows it.
    void refresh();

    // The label's text for a running duration.
    static QString labelFor(double seconds, bool showSeconds);

signals:
    void clicked(const QPoint &position);
    void secondaryClicked(const QPoint &position);

private:
    void setIcon(const QString &text, const QColor &color);

    platform::StatusItem *m_statusItem = nullptr;
    std::vector<platform::ObservationToken> m_observations;
    bool m_enabled = true;
    QString m_label;
    QString m_toolTip;
    QString m_iconText;
    QColor m_iconColor;
    QImage m_icon;
};
