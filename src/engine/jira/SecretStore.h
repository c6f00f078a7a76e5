#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

class QTimer;

// The secrets of one service (tokens, passwords) in the desktop's Secret Service, through
// QtKeychain. Values are read once, then answered from memory; changes reach the Secret Service
// in the order they were made.
//
// Where no Secret Service answers, the values live in memory for this session only: the store
// says so once (a warning and persistenceLost()) and never falls back to a file in the clear.
//
// A deletion that the Secret Service refuses (a locked keyring, one that went away) is not
// forgotten: the key is listed in the settings (its name only) until the deletion succeeds, is
// tried again while Tikora runs and at the next launch, and a value read back for it meanwhile is
// never used. Main thread only.
class SecretStore : public QObject
{
    Q_OBJECT
public:
    // `service` names the entries in the Secret Service; `keys` are the secrets read at load.
    SecretStore(const QString &service, const QStringList &keys, QObject *parent = nullptr);
    ~SecretStore() override;

    const QString &service() const { return m_service; }

    // Calls `ready` once the stored values have been read: at once when they have been, else
    // after the load that the first call begins.
    void whenLoaded(std::function<void()> ready);
    bool isLoaded() const { return m_loaded; }

    std::optional<QString> value(const QString &key) const;
    // Stores the value (none deletes it); memory answers at once, the Secret Service follows.
    void setValue(const QString &key, const std::optional<QString> &value);
    void remove(const QString &key) { setValue(key, std::nullopt); }

    // False once the Secret Service has failed to answer: values are then kept for the session.
    bool isPersistent() const { return m_persistent; }
    // Whether every change has reached the Secret Service (or been given up).
    bool isIdle() const { return !m_jobRunning && m_jobs.empty(); }
    // Keys whose deletion has not reached the Secret Service yet.
    QStringList pendingDeletions() const;
    // Tries the pending deletions again now (they are also tried on a timer).
    void retryDeletions();

    // The settings key of the deletions still to be made ("service/key" entries).
    static inline const QString pendingDeletionsKey = QStringLiteral("SecretStorePendingDeletions");
    // How long a refused deletion waits before it is tried again, in milliseconds.
    static int setRetryInterval(int milliseconds);

signals:
    // The Secret Service did not answer; the secrets live in memory for this session only.
    void persistenceLost(const QString &reason);
    void becameIdle();
    // A deletion was refused, or the last refused one has now been made.
    void pendingDeletionsChanged();

private:
    struct Job
    {
        enum Kind { Read, Write, Delete } kind;
        QString key;
        QString value;
    };

    void enqueue(Job job);
    void runNext();
    void jobFinished(const Job &job, int error, const QString &errorText, const QString &text);
    void losePersistence(const QString &reason);
    void setPending(const QString &key, bool pending);
    QString pendingEntry(const QString &key) const { return m_service + QLatin1Char('/') + key; }

    QString m_service;
    QStringList m_keys;
    std::map<QString, QString> m_values;
    std::set<QString> m_changedBeforeLoad; // until the load is done
    std::deque<Job> m_jobs;
    std::vector<std::function<void()>> m_waitingForLoad;
    int m_readsLeft = 0;
    bool m_loadStarted = false;
    bool m_loaded = false;
    bool m_jobRunning = false;
    bool m_persistent = true;
    // The Secret Service answered at least once in this session: there may be entries to delete.
    bool m_answered = false;
    QTimer *m_retry = nullptr;
};
