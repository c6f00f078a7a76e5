#pragma once

#include "platform/Clock.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

class QNetworkAccessManager;

// Looks for a newer version in an update feed and says so; it never downloads or runs anything.
// The feed's address is the setting "SUFeedURL" (http, https or file), empty by default: with no
// address there is no check. The feed is an appcast (RSS whose items carry sparkle:version or
// sparkle:shortVersionString, on the item or its enclosure).
//
// A background check (at launch and when the application becomes active, at most once an hour)
// reports a newer version once per run, through `report`; a check the user asked for also
// reports that there is none, or why the check failed.
class SoftwareUpdater : public QObject
{
    Q_OBJECT
public:
    static inline const QString feedURLKey = QStringLiteral("SUFeedURL");
    static constexpr double backgroundInterval = 3600.0;
    static constexpr qint64 maxFeedBytes = 1024 * 1024;
    static constexpr int timeoutMs = 30000;

    struct Release
    {
        QVersionNumber version;
        QString versionText;
        QString title;
        QString link; // where the release can be found, as the feed says
    };

    enum class Outcome { newerVersion, upToDate, noFeed, failed };
    struct Result
    {
        Outcome outcome = Outcome::noFeed;
        std::optional<Release> release; // newerVersion
        QString error;                  // failed
        bool userInitiated = false;
    };

    explicit SoftwareUpdater(QString currentVersion, QObject *parent = nullptr);
    ~SoftwareUpdater() override;

    static SoftwareUpdater &shared();

    const QString &currentVersion() const { return m_currentVersion; }
    // The feed address from the settings; empty when none or not one the updater reads.
    static QUrl feedURL();

    void checkForUpdatesInBackground();
    void checkForUpdates();
    bool isChecking() const { return m_reply != nullptr; }

    // The newest release that `feed` lists; nothing, with `error` set, when it is not an appcast
    // or lists no version.
    static std::optional<Release> newestRelease(const QByteArray &feed, QString *error = nullptr);

signals:
    // Every finished check; the application shows what is worth showing.
    void checked(const SoftwareUpdater::Result &result);

private:
    void start(bool userInitiated);
    void finish(QNetworkReply *reply);
    void deliver(Result result);

    QString m_currentVersion;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_userInitiated = false;
    std::optional<platform::Date> m_lastBackgroundCheck;
    QVersionNumber m_lastReported;
};
