/*
 * Answers reads of settings from two maps in memory and carries changes of the stored one to a
 * property-list file. A change of a stored value passes through replacePersistent(), which updates
 * the map, sets m_unsaved, starts the write its caller asked for and then tells the observers. A
 * write takes the whole map, so one success also covers changes that were deferred or failed
 * before. Writes come from the owner's thread or from BackgroundWriter's, and numbers drawn from
 * m_generation settle which values are newer. The writer thread leaves the maps and m_unsaved
 * alone; it reports failure through a flag that the owner collects.
 */
#include "platform/UserDefaults.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

namespace {

// Holds the shared instance until resetStandard() or the end of the program; either way its
// destructor writes what is still unsaved.
std::unique_ptr<UserDefaults> &standardInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

// Date is the platform's own type, without a QMetaType enumerator to use as a case label, so it is
// recognised by comparing meta types.
bool isDate(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<Date>();
}

// Casting a double that does not fit qint64 is undefined behaviour, so NaN becomes 0 and values
// out of range are clamped before the cast. The cast drops the fraction towards zero: 2.9 gives 2
// and -2.9 gives -2.
qint64 truncatedToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; everything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    // Strictly less, because -2^63 itself is the smallest qint64 and can go through the cast.
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// The number a value reads as: numbers and booleans as they are, strings when they hold a
// decimal number (surrounding white space allowed).
std::optional<double> numberValue(const QVariant &value, qint64 *integer = nullptr)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::LongLong: {
        const qint64 number = value.toLongLong();
        // The integer is handed out separately because a double has only 53 bits of precision:
        // 9007199254740993 is exact here but 9007199254740992 in the return value. When the
        // function returns nothing, *integer keeps what it held.
        if (integer)
            *integer = number;
        return static_cast<double>(number);
    }
    case QMetaType::Double:
        if (integer)
            *integer = truncatedToInteger(value.toDouble());
        return value.toDouble();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole numbers are tried first, to keep all their digits. "3.7" and "1e3" fail here, are
        // read as doubles below and give the integers 3 and 1000.
        const qint64 number = text.toLongLong(&ok);
        if (ok) {
            if (integer)
                *integer = number;
            return static_cast<double>(number);
        }
        const double real = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        if (integer)
            *integer = truncatedToInteger(real);
        return real;
    }
    default:
        return std::nullopt;
    }
}

// Why the system refused to read the file, in the user's words.
QString readFailure(const PropertyListFile::ReadResult &result)
{
    if (result.systemError == EACCES || result.systemError == EPERM)
        return QCoreApplication::translate(
                "UserDefaults",
                "you do not have permission to read it (running the program as another user, "
                "for example with sudo, can leave it owned by that user)");
    return result.error;
}

} // namespace

// The thread that writes the file for synchronizeInBackground(). Every write of the file, its
// own and the owner's, holds `fileMutex` and carries the number the owner gave it: one older
// than the last written is not written at all, so the file never goes back to older values.
struct UserDefaults::BackgroundWriter
{
    explicit BackgroundWriter(const PropertyListFile &target) : file(target)
    {
        // Started in the body, when all members are constructed, because run() uses the mutexes
        // and the condition variable at once.
        thread = std::thread([this] { run(); });
    }
    ~BackgroundWriter() { finish(); }

    // Writes what waits and ends the thread; `failed` then says how the last write went.
    void finish()
    {
        // A second call does nothing, so the destructor may follow an explicit finish().
        if (!thread.joinable())
            return;
        {
            // Set under the mutex, so that the thread cannot check its wait condition, miss the
            // change and then sleep through the notification.
            const std::lock_guard lock(stateMutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    // Replaces what waits: only the newest values need to reach the file.
    void post(QByteArray bytes, quint64 generation)
    {
        {
            // If write 3 is under way when 4 and 5 are posted, 5 takes the place of 4 and the
            // thread writes only 5 next. This lock is not held during a file write, so posting
            // does not wait for the disk.
            const std::lock_guard lock(stateMutex);
            pending = std::move(bytes);
            pendingGeneration = generation;
        }
        wake.notify_one();
    }

    // The owner's own write, number `generation`: what waits is older, and is dropped.
    template<typename Write>
    bool writeNow(quint64 generation, Write write)
    {
        {
            const std::lock_guard lock(stateMutex);
            if (pending && pendingGeneration < generation)
                pending.reset();
        }
        // Taken after stateMutex is released; no code here holds both mutexes, so they need no
        // locking order. Waiting here also lets a background write that is already running finish
        // first.
        const std::lock_guard lock(fileMutex);
        const bool written = write();
        if (written)
            writtenGeneration = std::max(writtenGeneration, generation);
        return written;
    }

    // True when the file does not hold write `generation` yet.
    bool behind(quint64 generation)
    {
        // Blocks while a write is running, so the answer includes that write's outcome.
        const std::lock_guard lock(fileMutex);
        return writtenGeneration < generation;
    }

    void run()
    {
        for (;;) {
            QByteArray bytes;
            quint64 generation = 0;
            {
                std::unique_lock lock(stateMutex);
                wake.wait(lock, [this] { return stopping || pending.has_value(); });
                // Tests `pending` and not `stopping`, so that a stop request still lets the last
                // posted values be written. The next round then finds nothing waiting and ends the
                // thread.
                if (!pending)
                    return;
                bytes = std::move(*pending);
                pending.reset();
                generation = pendingGeneration;
            }
            const std::lock_guard lock(fileMutex);
            // The owner may have written between the two locks. If this thread took number 5 and
            // the owner has since written number 6, writing 5 now would bring back older values.
            if (generation <= writtenGeneration)
                continue;
            QString error;
            if (file.writeBytes(bytes, &error, false)) {
                writtenGeneration = generation;
            } else {
                // writtenGeneration stays where it was, so behind() keeps answering true for this
                // write, and the flag makes the owner mark its values unsaved again.
                failed.store(true);
                qWarning("User defaults: cannot write %s (%s); the changes are kept in memory",
                         qUtf8Printable(file.path()), qUtf8Printable(error));
            }
        }
    }

    // A copy of its own, so that the thread does not use the owner's m_file.
    const PropertyListFile file;
    std::mutex stateMutex; // guards pending, pendingGeneration and stopping
    std::condition_variable wake;
    std::optional<QByteArray> pending;
    quint64 pendingGeneration = 0;
    bool stopping = false;
    std::mutex fileMutex;            // held while the file is written, and guards:
    quint64 writtenGeneration = 0;   // the newest values the file holds
    std::atomic<bool> failed{false}; // a background write failed since the owner last looked
    std::thread thread;
};

UserDefaults::UserDefaults(const QString &identifier, const QString &filePath)
    : m_identifier(identifier), m_file(filePath.isEmpty() ? defaultFilePath(identifier) : filePath)
{
    load();
}

UserDefaults::~UserDefaults()
{
    // The thread is ended before the last save(), so its outcome is known: a failed background
    // write sets m_unsaved and gets one more try here. With the writer gone, save() writes
    // directly.
    if (m_background) {
        m_background->finish(); // writes what waits
        takeBackgroundFailure();
        m_background.reset();
    }
    if (m_unsaved)
        save();
}

UserDefaults &UserDefaults::standard()
{
    std::unique_ptr<UserDefaults> &instance = standardInstance();
    if (!instance)
        instance = std::make_unique<UserDefaults>(QString::fromUtf16(paths::applicationIdentifier));
    return *instance;
}

void UserDefaults::resetStandard()
{
    standardInstance().reset();
}

QString UserDefaults::defaultFilePath(const QString &identifier)
{
    return paths::configHome() + u'/' + identifier + u'/' + identifier + QStringLiteral(".plist");
}

void UserDefaults::load()
{
    PropertyListFile::ReadResult result = m_file.read();
    const QString path = QDir::toNativeSeparators(m_file.path());
    switch (result.status) {
    case PropertyListFile::ReadStatus::Missing:
        // A missing file is not a load problem: both maps start empty and saving stays allowed.
        return;
    case PropertyListFile::ReadStatus::Loaded:
        m_persistent = std::move(result.values);
        return;
    case PropertyListFile::ReadStatus::Unreadable:
        // Its contents are unknown, so they may well be sound: keep the file exactly as it is.
        m_fileKeptUnread = true;
        m_loadProblem
                = ErrorReport{QString::fromUtf16(errorDomain),
                              FileUnreadable,
                              QCoreApplication::translate("UserDefaults",
                                                          "Your settings could not be read from "
                                                          "“%1”: %2. The program uses its default "
                                                          "settings for now and leaves the file as "
                                                          "it is; changes to the settings are "
                                                          "not saved until the file can be read.")
                                      .arg(path, readFailure(result)),
                              {{QStringLiteral("path"), m_file.path()},
                               {QStringLiteral("reason"), result.error}}};
        qWarning("User defaults: cannot read %s (%s); left it in place and will not write it",
                 qUtf8Printable(m_file.path()), qUtf8Printable(result.error));
        return;
    case PropertyListFile::ReadStatus::Corrupt:
        // Only damaged contents reach the code after the switch; the other cases have returned.
        break;
    }
    // Keep the broken file for inspection, out of the way of the next write; until then the
    // registered defaults answer.
    QString error;
    const QString movedTo = m_file.moveAside(&error);
    if (movedTo.isEmpty()) {
        m_fileKeptUnread = true;
        m_loadProblem = ErrorReport{
                QString::fromUtf16(errorDomain),
                FileDamagedAndKept,
                QCoreApplication::translate("UserDefaults",
                                            "Your settings file “%1” is damaged (%2) and could not "
                                            "be renamed out of the "
                                            "way (%3). The program uses its default settings for "
                                            "now and leaves the file "
                                            "as it is; changes to the settings are not saved.")
                        .arg(path, result.error, error),
                {{QStringLiteral("path"), m_file.path()},
                 {QStringLiteral("reason"), result.error}}};
        qWarning("User defaults: cannot read %s (%s) and cannot move it aside (%s)",
                 qUtf8Printable(m_file.path()), qUtf8Printable(result.error),
                 qUtf8Printable(error));
        return;
    }
    // m_fileKeptUnread stays false on this path, so the next change may write a new file under the
    // old name.
    m_loadProblem = ErrorReport{
            QString::fromUtf16(errorDomain),
            FileMovedAside,
            QCoreApplication::translate("UserDefaults",
                                        "Your settings file “%1” was damaged and could not be read "
                                        "(%2). It was renamed to "
                                        "“%3”, and the program starts with its default settings.")
                    .arg(path, result.error, QDir::toNativeSeparators(movedTo)),
            {{QStringLiteral("path"), m_file.path()},
             {QStringLiteral("movedTo"), movedTo},
             {QStringLiteral("reason"), result.error}}};
    qWarning("User defaults: cannot read %s (%s); moved it to %s and started afresh",
             qUtf8Printable(m_file.path()), qUtf8Printable(result.error), qUtf8Printable(movedTo));
}

bool UserDefaults::presentLoadProblem()
{
    if (!m_loadProblem || m_loadProblemPresented)
        return false;
    // Set before the error is shown, so that a call arriving during the presentation does not show
    // it a second time.
    m_loadProblemPresented = true;
    presentError(*m_loadProblem);
    return true;
}

// Writes the whole persistent map on the calling thread and leaves in m_unsaved whether that is
// still owed. `durable` is passed on to the file's write().
bool UserDefaults::save(bool durable)
{
    if (m_fileKeptUnread) {
        // The user was told at launch; the changes live until the program quits.
        m_unsaved = true;
        return false;
    }
    QString error;
    ++m_writeCount;
    const quint64 generation = ++m_generation;
    const auto write = [&] { return m_file.write(m_persistent, &error, durable); };
    // Once a writer thread exists, the owner's writes must go through writeNow(), which drops
    // older waiting values and records the new number. `write` runs before the call returns, so
    // its references to locals stay valid.
    m_unsaved = !(m_background ? m_background->writeNow(generation, write) : write());
    if (m_unsaved)
        qWarning("User defaults: cannot write %s (%s); the changes are kept in memory",
                 qUtf8Printable(m_file.path()), qUtf8Printable(error));
    return !m_unsaved;
}

// m_outermost is decided before the count goes up. The batch keeps a reference, so the settings
// must outlive it.
UserDefaults::Batch::Batch(UserDefaults &defaults, Write atEnd)
    : m_defaults(defaults), m_outermost(defaults.m_batches == 0)
{
    // The outermost batch overwrites what an earlier one left behind; nested ones can only raise
    // the urgency. std::max relies on the enumerators being declared from least to most urgent:
    // `later` outside and `inBackground` inside end in a background write.
    if (m_outermost)
        m_defaults.m_batchWrite = atEnd;
    else
        m_defaults.m_batchWrite = std::max(m_defaults.m_batchWrite, atEnd);
    ++m_defaults.m_batches;
}

UserDefaults::Batch::~Batch()
{
    // Only the last batch to end writes, and it includes changes deferred before the batch began.
    if (--m_defaults.m_batches != 0)
        return;
    switch (m_defaults.m_batchWrite) {
    case Write::now:
        m_defaults.synchronize();
        break;
    case Write::inBackground:
        m_defaults.synchronizeInBackground();
        break;
    case Write::later:
        break;
    }
}

bool UserDefaults::synchronize()
{
    // Must come first, since it can set m_unsaved for a background write that failed or has not
    // reached the file.
    takeBackgroundWrite();
    return !m_unsaved || save();
}

void UserDefaults::synchronizeInBackground()
{
    takeBackgroundFailure();
    if (!m_unsaved)
        return;
    // Encoded on the caller's thread, so the writer gets finished bytes and does not read
    // m_persistent while it changes. Empty bytes mean there is nothing to hand over, and save()
    // deals with that case.
    QByteArray bytes = m_fileKeptUnread ? QByteArray() : PropertyListFile::serialize(m_persistent);
    if (bytes.isEmpty()) {
        save(false); // which says why
        return;
    }
    if (!m_background)
        m_background = std::make_unique<BackgroundWriter>(m_file);
    ++m_writeCount;
    m_background->post(std::move(bytes), ++m_generation);
    // Cleared at the handover, before the outcome is known; takeBackgroundFailure() sets it again
    // if the write fails.
    m_unsaved = false;
}

void UserDefaults::takeBackgroundFailure()
{
    // exchange() reads and clears the flag in one step, so a failure reported at the same moment
    // is not lost.
    if (m_background && m_background->failed.exchange(false))
        m_unsaved = true;
}

// If the last number handed out is 7 and the file holds 6, the values count as unsaved. The save()
// that follows takes number 8, and write 7 is dropped or skipped.
void UserDefaults::takeBackgroundWrite()
{
    takeBackgroundFailure();
    // Written here and now rather than waited for.
    if (m_background && m_background->behind(m_generation))
        m_unsaved = true;
}

// A stored value hides the registered one even when its type does not suit the read: with "abc"
// stored over a registered 5, integerForKey() gives 0, not 5.
QVariant UserDefaults::effectiveValue(const QString &key) const
{
    const auto stored = m_persistent.constFind(key);
    if (stored != m_persistent.cend())
        return stored.value();
    return m_registered.value(key);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    return effectiveValue(key);
}

// Strings other than the two words fall through to the number rule: "1" is true, while "0.0" and
// "no" are false.
bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = effectiveValue(key);
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"yes", Qt::CaseInsensitive) == 0
            || text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
    }
    const std::optional<double> number = numberValue(value);
    return number && *number != 0.0;
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    qint64 integer = 0;
    return numberValue(effectiveValue(key), &integer) ? integer : 0;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return numberValue(effectiveValue(key)).value_or(0.0);
}

// A boolean comes out as "1" or "0", not as a word. A double gets the fewest digits that read back
// as the same value, so 0.1 gives "0.1".
std::optional<QString> UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = effectiveValue(key);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

// Nothing is converted, so an empty result can mean a missing key, another type or stored empty
// data; contains() tells whether there is a value.
QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = effectiveValue(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

std::optional<Date> UserDefaults::dateForKey(const QString &key) const
{
    const QVariant value = effectiveValue(key);
    if (!isDate(value))
        return std::nullopt;
    return value.value<Date>();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = effectiveValue(key);
    return value.metaType().id() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = effectiveValue(key);
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// True means that the value was accepted in memory; a failed file write does not change the result
// and shows in m_unsaved instead.
bool UserDefaults::setValue(const QString &key, const QVariant &value, Write write)
{
    if (!value.isValid()) {
        removeObject(key);
        return true;
    }
    std::optional<QVariant> canonical = PropertyListFile::canonicalValue(value);
    // A key containing a null character is refused in the same way as a value of an unsupported
    // type.
    if (!canonical || key.contains(QChar(0))) {
        qWarning("User defaults: not storing a value of type %s under \"%s\": a property list "
                 "cannot hold it",
                 value.typeName(), qUtf8Printable(key));
        return false;
    }
    replacePersistent(key, canonical, write);
    return true;
}

bool UserDefaults::setValue(const QString &key, Date value)
{
    return setValue(key, QVariant::fromValue(value));
}

void UserDefaults::removeObject(const QString &key)
{
    replacePersistent(key, std::nullopt);
}

// Sets the key, or removes it when `value` is empty. Values must already be in canonical form, as
// setValue() makes them.
void UserDefaults::replacePersistent(const QString &key, const std::optional<QVariant> &value,
                                     Write write)
{
    const auto stored = m_persistent.constFind(key);
    const bool isStored = stored != m_persistent.cend();
    // Storing an equal value or removing an absent key ends here, without a write or a
    // notification. The comparison is with the stored value only, so setting a key to its
    // registered default still stores it.
    if (value ? isStored && PropertyListFile::sameValue(stored.value(), *value) : !isStored)
        return;
    // Read before the map changes, for the comparison at the end.
    const QVariant before = effectiveValue(key);
    if (value)
        m_persistent.insert(key, *value);
    else
        m_persistent.remove(key);
    m_unsaved = true;
    // Inside a batch neither branch runs; m_unsaved alone carries the change to the batch's end.
    if (m_batches == 0 && write == Write::inBackground)
        synchronizeInBackground();
    else if (m_batches == 0 && write == Write::now)
        save();
    // Compares what readers see, not what is stored. Removing 5 over a registered 3 notifies;
    // removing 5 over a registered 5 does not. Observers run after the write was started or tried,
    // and read the new value.
    if (!PropertyListFile::sameValue(before, effectiveValue(key)))
        m_observers.post(key);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QStringList changed;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        std::optional<QVariant> canonical = PropertyListFile::canonicalValue(it.value());
        if (!canonical) {
            qWarning("User defaults: not registering a value of type %s under \"%s\": a "
                     "property list cannot hold it",
                     it.value().typeName(), qUtf8Printable(it.key()));
            continue;
        }
        // A registration under a key that has a stored value changes no read, so it is not
        // announced. Keys registered earlier and absent from `defaults` keep their values.
        const QVariant before = effectiveValue(it.key());
        m_registered.insert(it.key(), *canonical);
        if (!PropertyListFile::sameValue(before, effectiveValue(it.key())))
            changed.append(it.key());
    }
    // Observers run once everything is registered, so that they read a consistent state.
    for (const QString &key : std::as_const(changed))
        m_observers.post(key);
}

ObservationToken UserDefaults::observe(const QString &key, Callback callback)
{
    // The callback gets no value; an observer reads the setting again to learn it.
    return m_observers.addObserver(
            key, nullptr, [callback = std::move(callback)](const Notification &) { callback(); });
}

} // namespace platform
