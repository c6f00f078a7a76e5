#pragma once

#include "platform/Date.h"
#include "platform/ErrorPresentation.h"
#include "platform/NotificationCenter.h"
#include "platform/ObservationToken.h"
#include "platform/PropertyListFile.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The user's settings of one application (or of another domain such as a global one), kept in
// a property-list file under $XDG_CONFIG_HOME/<identifier>/<identifier>.plist.
//
// Values have the property-list types (see PropertyListFile): bool, integer (qint64), double,
// string, data, date (platform::Date), list and map, nested freely. A value of another type is
// refused with a warning and changes nothing. Reads look in the persistent values first and then
// in the registered defaults, which are never written to the file.
//
// A change is written as its setValue() asks (Write): by default through at once, durably and
// atomically (a write costs well under a millisecond on a local disk), so it survives a crash
// from the moment the call returns. A change made in the background, or kept for later (the
// colour rotation, the timer's keys, which a Batch holds for a moment), reaches the file a
// little later, and a crash or a power cut before then takes it back; the destructor, and so a
// normal quit, writes whatever still waits. When a write fails the values stay in memory, the
// failure is reported with a warning, and the next change, synchronize() or the destructor
// tries again. Changes that other processes make to the file are not picked up. Main thread
// only (synchronizeInBackground() writes on a thread of its own).
//
// A file that cannot be used at load is a launch problem (loadProblem()), which the application
// shows the user once (presentLoadProblem()). A file whose contents are damaged is renamed out of
// the way and the defaults start afresh. A file the system refuses to read (its permissions, an
// I/O error) may hold good settings: it stays as it is, the registered defaults answer, and
// changes stay in memory without ever replacing it.
class UserDefaults
{
public:
    using Callback = std::function<void()>;

    // `filePath` overrides the file's usual place (defaultFilePath(identifier)).
    explicit UserDefaults(const QString &identifier, const QString &filePath = QString());
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The application's defaults, created (and read from its file) on first use.
    static UserDefaults &standard();
    // Drops the application's defaults, so that the next standard() reads the file again as a
    // restarted application would. For tests; references to the old instance die with it.
    static void resetStandard();
    static QString defaultFilePath(const QString &identifier);

    const QString &identifier() const { return m_identifier; }
    const QString &filePath() const { return m_file.path(); }

    // The value as stored (invalid when there is none).
    QVariant objectForKey(const QString &key) const;
    bool contains(const QString &key) const { return objectForKey(key).isValid(); }

    // Typed reads. Numbers and booleans read as each other, numeric strings as numbers, "YES"
    // and "true" (any case) as true; anything else, or no value, reads as false, 0 or 0.0.
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    // A string, or a number written out; nothing for other values.
    std::optional<QString> stringForKey(const QString &key) const;
    // Only values of the type asked for; otherwise empty or nothing.
    QByteArray dataForKey(const QString &key) const;
    std::optional<Date> dateForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;

    // When a change reaches the file (while a Batch lives, when it ends).
    enum class Write {
        later,        // kept in memory until the next write of any kind, or the destructor
        inBackground, // by the settings' writer thread, not flushed (synchronizeInBackground)
        now,          // written through and flushed before the call returns
    };

    // While one lives, every change stays in memory, whatever its setValue() asked, and the end
    // of the outermost one writes them all at once, in the most urgent way that any of the
    // nested batches asked for (`now` before `inBackground` before `later`): for a block of
    // changes that should reach the file in one write. synchronize() still writes at once.
    class Batch
    {
    public:
        explicit Batch(UserDefaults &defaults, Write atEnd = Write::now);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

        // Whether no other batch of these settings holds this one: its end writes.
        bool isOutermost() const { return m_outermost; }

    private:
        UserDefaults &m_defaults;
        bool m_outermost;
    };

    // Stores the value; an invalid QVariant removes the key. Returns false (with a warning) when
    // the value cannot be stored; the stored value is then unchanged.
    bool setValue(const QString &key, const QVariant &value, Write write = Write::now);
    bool setValue(const QString &key, Date value);
    void removeObject(const QString &key);

    // Adds to the registered defaults, the values read when nothing is stored under a key.
    void registerDefaults(const QVariantMap &defaults);
    QVariantMap persistentDomain() const { return m_persistent; }

    // Calls `callback` after each change of what a read of `key` returns (a set of a different
    // value, a removal, a registration that shows through), until the token ends. An empty key
    // observes every key.
    [[nodiscard]] ObservationToken observe(const QString &key, Callback callback);

    // Writes what is not written yet (deferred changes, or a write that failed). True when the
    // file is up to date.
    bool synchronize();
    // The same, with the file written by a thread of the settings' own: the caller only encodes
    // the values, and returns without waiting for the file system. Writes keep their order (a
    // write, in the background or not, is never overtaken by an earlier one); the destructor
    // writes whatever still waits. A background write that fails is reported with a warning and
    // counts as not written: the next change or synchronize() writes the values again. The
    // file is not flushed to disk: for values that a power cut may take back because another
    // record (the store) carries what they are needed for.
    void synchronizeInBackground();
    // Whether a Batch lives.
    bool inBatch() const { return m_batches > 0; }
    // How many times the file was written, for diagnostics.
    quint64 writeCount() const { return m_writeCount; }

    // Why the file could not be used when it was loaded, as an error to show the user: its text
    // names the file and the cause, and the name a damaged file was renamed to. Nothing when the
    // file was read (or there was none).
    const std::optional<ErrorReport> &loadProblem() const { return m_loadProblem; }
    // Shows the load problem through the application's error presentation, the first time only.
    // True when it showed one.
    bool presentLoadProblem();
    // The domain and codes of load problems.
    static constexpr char16_t errorDomain[] = u"UserDefaultsError";
    enum LoadProblemCode {
        FileUnreadable = 1,     // left in place; changes are not written to it
        FileMovedAside = 2,     // userInfo "movedTo" names the file's new name
        FileDamagedAndKept = 3, // could not be renamed either; left in place, not written to
    };

private:
    struct BackgroundWriter;

    void load();
    bool save(bool durable = true);
    void takeBackgroundFailure();
    void takeBackgroundWrite(); // a background write still to come is done by the caller
    QVariant effectiveValue(const QString &key) const;
    void replacePersistent(const QString &key, const std::optional<QVariant> &value,
                           Write write = Write::now);

    QString m_identifier;
    PropertyListFile m_file;
    QVariantMap m_persistent;
    QVariantMap m_registered;
    bool m_unsaved = false;
    int m_batches = 0;                  // Batches alive
    Write m_batchWrite = Write::later; // the most urgent write they asked for
    bool m_fileKeptUnread = false; // the file is left as found: never written over
    bool m_loadProblemPresented = false;
    std::optional<ErrorReport> m_loadProblem;
    quint64 m_writeCount = 0;
    quint64 m_generation = 0; // of the last write handed out, in the background or not
    std::unique_ptr<BackgroundWriter> m_background; // started by the first background write
    NotificationCenter m_observers;                 // notification name = the changed key
};

} // namespace platform
