/*
 * Keeps secrets in a memory map and passes reads, writes and deletions to the keyring as jobs, run
 * one at a time. enqueue() adds a job, runNext() starts the front one, and jobFinished() records
 * its outcome and starts the next. The first whenLoaded() queues one read per key; the waiting
 * callbacks run once the last read has ended, whether it succeeded or not. Deletions are also
 * listed in the user defaults, in one list shared by the stores of every service, so a refused one
 * can be repeated.
 */
#include "engine/jira/SecretStore.h"

#include "platform/UserDefaults.h"

#include <QTimer>

#include <algorithm>
#include <utility>

#include <qt6keychain/keychain.h>

namespace {

// Said once per run, whichever store finds the Secret Service missing first.
bool g_inMemoryNoticeGiven = false;

int g_retryIntervalMs = 30 * 1000;

QStringList storedPendingDeletions()
{
    QStringList entries;
    for (const QVariant &entry :
         platform::UserDefaults::standard().arrayForKey(SecretStore::pendingDeletionsKey))
        entries << entry.toString();
    return entries;
}

// The listed errors still prove that the keyring answered. Any other one, a denied access
// included, makes the store go on in memory.
bool isServiceMissing(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
    case QKeychain::CouldNotDeleteEntry:
        return false;
    default:
        return true;
    }
}

} // namespace

SecretStore::SecretStore(const QString &service, const QStringList &keys, QObject *parent)
    : QObject(parent), m_service(service), m_keys(keys), m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &SecretStore::retryDeletions);
}

int SecretStore::setRetryInterval(int milliseconds)
{
    // Takes effect when the timer is next started; a wait already under way keeps its length.
    return std::exchange(g_retryIntervalMs, milliseconds);
}

QStringList SecretStore::pendingDeletions() const
{
    QStringList keys;
    // The slash is part of the match: for service "a", "a/token" gives "token", while "ab/token"
    // belongs to another store.
    const QString prefix = m_service + QLatin1Char('/');
    for (const QString &entry : storedPendingDeletions()) {
        if (entry.startsWith(prefix))
            keys << entry.mid(prefix.size());
    }
    return keys;
}

void SecretStore::setPending(const QString &key, bool pending)
{
    QStringList entries = storedPendingDeletions();
    const QString entry = pendingEntry(key);
    // Already in the wanted state: no duplicate entry, no write to the settings and no signal.
    if (entries.contains(entry) == pending)
        return;
    if (pending)
        entries << entry;
    else
        entries.removeAll(entry);
    auto &defaults = platform::UserDefaults::standard();
    if (entries.isEmpty())
        defaults.removeObject(pendingDeletionsKey);
    else
        defaults.setValue(pendingDeletionsKey, QVariant(entries).toList());
    defaults.synchronize();
    emit pendingDeletionsChanged();
}

void SecretStore::retryDeletions()
{
    // Where no Secret Service has answered in this session there is nothing to reach.
    if (!m_persistent && !m_answered)
        return;
    for (const QString &key : pendingDeletions()) {
        // A deletion still waiting in the queue is not queued twice.
        const bool queued = std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Job &job) {
            return job.kind == Job::Delete && job.key == key;
        });
        if (!queued)
            enqueue({Job::Delete, key, {}});
    }
}

SecretStore::~SecretStore() = default;

void SecretStore::whenLoaded(std::function<void()> ready)
{
    if (m_loaded) {
        ready();
        return;
    }
    m_waitingForLoad.push_back(std::move(ready));
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    m_readsLeft = int(m_keys.size());
    if (m_readsLeft == 0) {
        // With no keys there is no read to wait for, so a made-up one with an empty key ends the
        // load from the event loop. jobFinished() stores no value for an empty key, and the count
        // of 1 set below drops to 0 there.
        QTimer::singleShot(0, this, [this] { jobFinished({Job::Read, {}, {}}, 0, {}, {}); });
        m_readsLeft = 1;
        return;
    }
    for (const QString &key : m_keys)
        enqueue({Job::Read, key, {}});
}

std::optional<QString> SecretStore::value(const QString &key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

void SecretStore::setValue(const QString &key, const std::optional<QString> &value)
{
    if (value)
        m_values[key] = *value;
    else
        m_values.erase(key);
    // Reads queued by the load may still bring the older value; jobFinished() skips the keys noted
    // here.
    if (!m_loaded)
        m_changedBeforeLoad.insert(key);
    if (value) {
        // A new value takes the place of a deletion still to be made.
        setPending(key, false);
        if (m_persistent)
            enqueue(Job{Job::Write, key, *value});
        return;
    }
    // Whatever reached the Secret Service must leave it, also after it stopped answering for a
    // while: listed until the deletion succeeds.
    if (m_persistent || m_answered) {
        // Listed before the job is queued, so the entry already stands if the deletion fails or
        // never gets its turn.
        setPending(key, true);
        enqueue(Job{Job::Delete, key, {}});
    }
}

void SecretStore::enqueue(Job job)
{
    m_jobs.push_back(std::move(job));
    runNext();
}

void SecretStore::runNext()
{
    if (m_jobRunning || m_jobs.empty())
        return;
    Job job = m_jobs.front();
    m_jobs.pop_front();
    // Writes queued before persistence was lost are dropped here. Reads still run, because the
    // load waits for each of them to end, and so do deletions, because the keyring may answer
    // again.
    if (!m_persistent && job.kind == Job::Write) {
        runNext();
        return;
    }
    m_jobRunning = true;
    QKeychain::Job *keychainJob = nullptr;
    switch (job.kind) {
    case Job::Read:
        keychainJob = new QKeychain::ReadPasswordJob(m_service, this);
        break;
    case Job::Write: {
        auto *write = new QKeychain::WritePasswordJob(m_service, this);
        write->setTextData(job.value);
        keychainJob = write;
        break;
    }
    case Job::Delete:
        keychainJob = new QKeychain::DeletePasswordJob(m_service, this);
        break;
    }
    // Never a file in the clear where no Secret Service answers.
    keychainJob->setInsecureFallback(false);
    keychainJob->setAutoDelete(true);
    keychainJob->setKey(job.key);
    // The job is captured by value, since it has already left the queue. Only a read yields text;
    // for the other kinds it stays empty.
    connect(keychainJob, &QKeychain::Job::finished, this, [this, job](QKeychain::Job *done) {
        QString text;
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            text = read->textData();
        jobFinished(job, done->error(), done->errorString(), text);
    });
    keychainJob->start();
}

void SecretStore::jobFinished(const Job &job, int error, const QString &errorText,
                              const QString &text)
{
    m_jobRunning = false;
    const auto keychainError = QKeychain::Error(error);
    // m_persistent never turns true again, whereas m_answered, once set, stays set and lets later
    // deletions be tried even in a memory-only session.
    if (isServiceMissing(keychainError))
        losePersistence(errorText);
    else
        m_answered = true;
    if (job.kind == Job::Delete) {
        // An entry that was not there needs no deletion, so it counts as done.
        if (keychainError == QKeychain::NoError || keychainError == QKeychain::EntryNotFound) {
            // After any other error the key stays listed. One timer serves all refused keys, as
            // retryDeletions() goes through the whole list.
            setPending(job.key, false);
        } else if (!m_retry->isActive()) {
            qWarning("The keyring did not delete a Jira secret (%s); trying again later",
                     qPrintable(errorText));
            m_retry->start(g_retryIntervalMs);
        }
    }
    if (job.kind == Job::Read) {
        // A value set or removed while the read was under way is newer than the stored one; one
        // whose deletion is still to be made is no longer good.
        if (keychainError == QKeychain::NoError && !job.key.isEmpty()
            && !m_changedBeforeLoad.contains(job.key) && !pendingDeletions().contains(job.key))
            m_values[job.key] = text;
        // Failed reads count too, so callers are not left waiting when no keyring answers.
        if (--m_readsLeft <= 0 && !m_loaded) {
            m_loaded = true;
            m_changedBeforeLoad.clear();
            retryDeletions();
            // m_loaded is already true, so a callback that calls whenLoaded() again is served at
            // once and does not touch the list being walked.
            auto waiting = std::move(m_waitingForLoad);
            m_waitingForLoad.clear();
            for (auto &ready : waiting)
                ready();
        }
    }
    // This may start another job, so idleness is tested only afterwards.
    runNext();
    if (isIdle())
        emit becameIdle();
}

void SecretStore::losePersistence(const QString &reason)
{
    // Later failures stop here, so each store emits the signal at most once.
    if (!m_persistent)
        return;
    m_persistent = false;
    if (!g_inMemoryNoticeGiven) {
        g_inMemoryNoticeGiven = true;
        qWarning("No Secret Service answered (%s): Jira sign-ins are kept for this session only",
                 qPrintable(reason));
    }
    emit persistenceLost(reason);
}
