#include "platform/store/Store.h"

#include "platform/store/LogWriteGathering.h"
#include "platform/store/ObjectAccess.h"
#include "platform/store/StoreLock.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace platform::store {

using namespace detail;

namespace {

constexpr char metadataTable[] = "store_metadata";
// How many keys of a table the file records ahead of the highest one handed out.
constexpr std::int64_t primaryKeyBlock = 64;
constexpr char entitiesTable[] = "store_entities";

// Turns the log's flush at each commit off for as long as it lives, when asked to: SQLite's
// synchronous=NORMAL, under which a crash of the system can lose the last commits but never
// damages the file. The connection runs with synchronous=FULL otherwise. The log's writes go
// through meanwhile, so that the commit is in the file system when it returns; where they
// cannot (the log not open yet), the commit is flushed as any other.
class LogFlushes
{
public:
    LogFlushes(sqlite3 *db, bool flush)
        : m_db(!flush && LogWriteGathering::setWritesThrough(db, true) ? db : nullptr)
    {
        if (m_db)
            setSynchronous("NORMAL");
    }
    ~LogFlushes()
    {
        if (!m_db)
            return;
        setSynchronous("FULL");
        LogWriteGathering::setWritesThrough(m_db, false);
    }
    LogFlushes(const LogFlushes &) = delete;
    LogFlushes &operator=(const LogFlushes &) = delete;

private:
    void setSynchronous(const char *level)
    {
        // Setting the level touches no file and cannot fail on an open connection.
        const std::string sql = std::string("PRAGMA synchronous=") + level;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qWarning("store: cannot set synchronous=%s: %s", level, sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db;
};

// Gives back the disk space of the write-ahead log: a checkpoint copies what the log holds of
// committed transactions into the file and then truncates the log to nothing. The checkpoint
// changes none of the data; where it cannot run (the disk refuses even that), the log stays as
// it is and is read as before.
void truncateLog(sqlite3 *db)
{
    if (!db)
        return;
    const int result
            = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (result != SQLITE_OK)
        qWarning("store: cannot give back the log's space: %s", sqlite3_errmsg(db));
}

// The size of the connection's write-ahead log; 0 while none is open.
sqlite3_int64 logSize(sqlite3 *db)
{
    sqlite3_file *log = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log
        && log->pMethods && log->pMethods->xFileSize(log, &size) != SQLITE_OK)
        size = 0;
    return size;
}

// A write that was refused and rolled back leaves the pages it added to the log there, which no
// commit will use and which SQLite only overwrites, never shrinks: after a large write refused
// on a full disk, the disk would stay full for every other program. Given back when the log grew
// past `before`, its size when the write began.
void giveBackLogGrowth(sqlite3 *db, sqlite3_int64 before)
{
    if (logSize(db) > before)
        truncateLog(db);
}

std::string sqlName(std::string_view identifier)
{
    std::string result = "\"";
    for (char c : identifier) {
        if (c == '"')
            result += '"';
        result += c;
    }
    return result + '"';
}

const char *sqlType(AttributeType type)
{
    switch (type) {
    case AttributeType::String:
        return "TEXT";
    case AttributeType::Float:
    case AttributeType::Double:
    case AttributeType::Date:
        return "REAL";
    default:
        return "INTEGER";
    }
}

struct Column
{
    std::string name;
    std::string definition; // type and constraints
    // Foreign keys get an SQL index: deleting a row looks up the rows that point at it. Indexed
    // attributes do not: every fetch by them is answered from the context's own sorted index,
    // never by a query, so an SQL index would only add a page to write at every insert and at
    // every change of the value.
    bool indexed = false;
    bool droppedIndex = false; // an indexed attribute, whose SQL index older files may have
};

// The columns of one hierarchy's table: every stored property of every entity in it, once.
std::vector<Column> columnsOf(const Model &model, const EntityDescription &root)
{
    std::vector<Column> columns;
    for (const EntityDescription *e : model.hierarchy(root)) {
        for (const PropertyDescription &p : e->properties()) {
            if (!p.isStored() || std::any_of(columns.begin(), columns.end(), [&](const Column &c) {
                    return c.name == p.name;
                }))
                continue;
            Column c;
            c.name = p.name;
            if (p.isAttribute()) {
                c.definition = sqlType(p.type);
                c.droppedIndex = p.indexed;
            } else {
                c.definition = "INTEGER REFERENCES " + sqlName(p.targetGetter().root().name())
                        + "(pk) DEFERRABLE INITIALLY DEFERRED";
                c.indexed = true;
            }
            columns.push_back(std::move(c));
        }
    }
    return columns;
}

QString text(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The file as the user sees it.
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Thrown inside a save when an UPDATE or DELETE finds no row: the row was deleted, or the file
// replaced, behind the store's back. The save must fail rather than report what it did not do.
class RowChangedUnderneath : public std::runtime_error
{
public:
    RowChangedUnderneath(const std::string &table, std::int64_t key)
        : std::runtime_error("no row " + std::to_string(key) + " in " + table)
    { }
};

// The cause behind an exception of a statement on `db`, in the codes of Error; `otherwise` when
// it is none of the causes a user can act on.
Error::Code causeOf(const std::exception &e, sqlite3 *db, Error::Code otherwise)
{
    if (dynamic_cast<const RowChangedUnderneath *>(&e))
        return Error::Code::Conflict;
    const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&e);
    if (!sqlite)
        return otherwise;
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    switch (sqlite->getErrorCode() & 0xff) {
    case SQLITE_FULL:
        return Error::Code::DiskFull;
    case SQLITE_IOERR:
        return systemError == ENOSPC || systemError == EDQUOT ? Error::Code::DiskFull : otherwise;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Error::Code::ReadOnly;
    case SQLITE_CANTOPEN:
        return isPermissionError(systemError) ? Error::Code::ReadOnly : otherwise;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Error::Code::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Error::Code::InUse;
    default:
        return otherwise;
    }
}

// Why a write failed, as the end of a sentence.
QString causeText(Error::Code code, const QString &detail)
{
    switch (code) {
    case Error::Code::DiskFull:
        return QCoreApplication::translate("Store", "the disk is full");
    case Error::Code::ReadOnly:
        return QCoreApplication::translate(
                "Store", "the store file cannot be written (its permissions, or a read-only disk)");
    case Error::Code::Damaged:
        return QCoreApplication::translate("Store", "the store file is damaged");
    case Error::Code::InUse:
        return QCoreApplication::translate("Store", "another program is using the store file");
    case Error::Code::Conflict:
        return QCoreApplication::translate(
                "Store",
                "a record they change was deleted or changed in the file by another program");
    default:
        return detail;
    }
}

// An error of opening the store at `path` for a cause (not NotAStore, NewerVersion nor
// MigrationFailed, which have texts of their own).
Error openError(Error::Code code, const QString &path, const QString &detail)
{
    QString message;
    switch (code) {
    case Error::Code::Damaged:
        message = QCoreApplication::translate(
                "Store",
                "The data store “%1” is damaged and cannot be read. It was left as it is.");
        break;
    case Error::Code::ReadOnly:
        message = QCoreApplication::translate(
                "Store",
                "The data store “%1” cannot be opened: it cannot be written (its "
                "permissions, or a read-only disk). It was left as it is.");
        break;
    case Error::Code::DiskFull:
        message = QCoreApplication::translate(
                "Store",
                "The data store “%1” cannot be opened: the disk is full. Free some space, "
                "then open it again.");
        break;
    case Error::Code::InUse:
        message = QCoreApplication::translate(
                "Store",
                "The data store “%1” is in use by another program. Quit it, then open the "
                "store again.");
        break;
    default:
        return Error{
                Error::Code::CannotOpen,
                QCoreApplication::translate("Store", "The data store “%1” cannot be opened: %2")
                        .arg(shown(path), detail),
                detail};
    }
    return Error{code, message.arg(shown(path)), detail};
}

// The store is locked by another open: name the holder where the system tells it.
Error inUseError(const QString &path, const std::optional<StoreLock::Holder> &holder)
{
    QString message;
    if (holder && holder->pid == ::getpid())
        message = QCoreApplication::translate(
                          "Store", "The data store “%1” is already open in this program.")
                          .arg(shown(path));
    else if (holder && !holder->name.isEmpty())
        message = QCoreApplication::translate(
                          "Store",
                          "The data store “%1” is in use by another program, “%2” (process %3). "
                          "Quit it, then open the store again.")
                          .arg(shown(path), holder->name)
                          .arg(holder->pid);
    else if (holder)
        message = QCoreApplication::translate(
                          "Store",
                          "The data store “%1” is in use by another program (process %2). Quit it, "
                          "then open the store again.")
                          .arg(shown(path))
                          .arg(holder->pid);
    else
        return openError(Error::Code::InUse, path, QString());
    return Error{Error::Code::InUse, message, QString()};
}

// Typed reads of a result column into a member.
// Plain members read NULL as zero, so only optional ones ask for the column's type.
template<typename T>
void readColumn(sqlite3_stmt *statement, int column, T &member)
{
    if constexpr (std::is_same_v<T, QString>) {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        if (!data) {
            member = QString();
        } else {
            const int size = sqlite3_column_bytes(statement, column);
            // fromUtf8 makes a null string of nothing; an empty text is not nil.
            member = size > 0 ? QString::fromUtf8(data, size) : QStringLiteral("");
        }
    } else if constexpr (std::is_same_v<T, Date>) {
        member = Date(sqlite3_column_double(statement, column));
    } else if constexpr (std::is_same_v<T, OptionalDate>) {
        member = sqlite3_column_type(statement, column) == SQLITE_NULL
                ? OptionalDate()
                : OptionalDate(Date(sqlite3_column_double(statement, column)));
    } else if constexpr (std::is_same_v<T, bool>) {
        member = sqlite3_column_int(statement, column) != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        member = T(sqlite3_column_double(statement, column));
    } else if constexpr (std::is_integral_v<T>) {
        member = T(sqlite3_column_int64(statement, column));
    } else {
        // std::optional<U>
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
            member.reset();
        } else {
            typename T::value_type value{};
            readColumn(statement, column, value);
            member = value;
        }
    }
}

template<typename T>
void bindMember(SQLite::Statement &statement, int index, const T &member)
{
    if constexpr (std::is_same_v<T, QString>) {
        if (member.isNull()) {
            statement.bind(index);
        } else {
            const QByteArray utf8 = member.toUtf8();
            statement.bind(index, std::string(utf8.constData(), std::size_t(utf8.size())));
        }
    } else if constexpr (std::is_same_v<T, Date>) {
        statement.bind(index, member.secondsSince1970());
    } else if constexpr (std::is_same_v<T, OptionalDate>) {
        if (member)
            statement.bind(index, (*member).secondsSince1970());
        else
            statement.bind(index);
    } else if constexpr (std::is_same_v<T, bool>) {
        statement.bind(index, member ? 1 : 0);
    } else if constexpr (std::is_floating_point_v<T>) {
        statement.bind(index, double(member));
    } else if constexpr (std::is_integral_v<T>) {
        statement.bind(index, std::int64_t(member));
    } else {
        if (member)
            bindMember(statement, index, *member);
        else
            statement.bind(index);
    }
}

void bindProperty(SQLite::Statement &statement, int index, const ManagedObject *object,
                  const PropertyDescription &p)
{
    if (p.isAttribute()) {
        withAttribute(object, p, [&](const auto &member) { bindMember(statement, index, member); });
        return;
    }
    if (const ManagedObject *target = toOneMember(object, p).object())
        statement.bind(index, std::int64_t(target->primaryKey()));
    else
        statement.bind(index);
}

// Returns the number of rows changed.
int run(SQLite::Statement &statement)
{
    const int changed = statement.exec();
    statement.reset();
    statement.clearBindings();
    return changed;
}

// Runs an UPDATE or DELETE of the row `key`, which must be there.
void runOnRow(SQLite::Statement &statement, const std::string &table, std::int64_t key)
{
    if (run(statement) == 0)
        throw RowChangedUnderneath(table, key);
}

bool isStoreOwnKey(const QString &key)
{
    return key == u"uuid" || key == u"model";
}

void bindText(SQLite::Statement &statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    statement.bind(index, std::string(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace

struct Store::Database
{
    std::unique_ptr<SQLite::Database> db;
    std::vector<std::vector<Column>> columns; // per table
    std::unordered_map<const EntityDescription *, int> codes;
    std::unordered_map<int, const EntityDescription *> entitiesByCode;
    std::vector<std::unique_ptr<SQLite::Statement>> inserts;
    std::vector<std::unique_ptr<SQLite::Statement>> deletes;
    std::map<std::pair<const EntityDescription *, std::uint64_t>,
             std::unique_ptr<SQLite::Statement>>
            updates;
    // The statements of every commit that carries metadata or new keys, prepared once.
    std::unique_ptr<SQLite::Statement> metadataUpdate;
    std::unique_ptr<SQLite::Statement> metadataInsert;
    std::unique_ptr<SQLite::Statement> metadataClear;
    std::unique_ptr<SQLite::Statement> maxKeyUpdate;

    SQLite::Statement &cached(std::unique_ptr<SQLite::Statement> &slot, const std::string &sql)
    {
        if (!slot)
            slot = std::make_unique<SQLite::Statement>(*db, sql);
        return *slot;
    }

    // Writes metadata keys inside the caller's transaction: an UPDATE where the key is there,
    // which is the common case of a value refreshed again and again.
    void writeMetadataRows(const QHash<QString, QString> &values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.value().isNull()) {
                // The row stays with no value (which reads as no key): a key written and
                // removed often, such as the running session's mark, then changes one page
                // a commit, not also the key's index.
                SQLite::Statement &remove = cached(metadataClear,
                                                   std::string("UPDATE ") + metadataTable
                                                           + " SET value = NULL WHERE key = ?");
                bindText(remove, 1, it.key());
                run(remove);
                continue;
            }
            SQLite::Statement &update = cached(metadataUpdate,
                                               std::string("UPDATE ") + metadataTable
                                                       + " SET value = ? WHERE key = ?");
            bindText(update, 1, it.value());
            bindText(update, 2, it.key());
            if (run(update) > 0)
                continue;
            SQLite::Statement &insert = cached(metadataInsert,
                                               std::string("INSERT INTO ") + metadataTable
                                                       + " (key, value) VALUES (?, ?)");
            bindText(insert, 1, it.key());
            bindText(insert, 2, it.value());
            run(insert);
        }
    }

    const std::string &tableName(int table, const Model &model) const
    {
        return model.tables()[std::size_t(table)]->name();
    }

    // The property of `entity` stored in each column of its table (nullptr where it has none).
    std::vector<const PropertyDescription *>
    propertiesByColumn(const EntityDescription &entity) const
    {
        const auto &cols = columns[std::size_t(entity.tableIndex())];
        std::vector<const PropertyDescription *> result;
        for (const Column &c : cols) {
            const PropertyDescription *p = entity.property(c.name);
            result.push_back(p && p->isStored() ? p : nullptr);
        }
        return result;
    }

    // Deletes the rows of `objects` with one cached statement per table. The rows go table by
    // table in key order, so that each delete finds its row and index entries beside the last
    // one's (references are checked at commit, so the order is free).
    void deleteRows(const std::vector<ManagedObject *> &objects, const Model &model)
    {
        deletes.resize(model.tables().size());
        std::vector<std::pair<int, std::int64_t>> rows;
        rows.reserve(objects.size());
        for (const ManagedObject *o : objects)
            rows.emplace_back(o->entityDescription().tableIndex(), std::int64_t(o->primaryKey()));
        std::sort(rows.begin(), rows.end());
        for (const auto &[table, key] : rows) {
            auto &statement = deletes[std::size_t(table)];
            if (!statement)
                statement = std::make_unique<SQLite::Statement>(
                        *db, "DELETE FROM " + sqlName(tableName(table, model)) + " WHERE pk = ?");
            statement->bind(1, key);
            runOnRow(*statement, tableName(table, model), key);
        }
    }

    // After a failed write. tryReset, not reset: resetting a statement whose step failed
    // reports that failure again, and this runs while the first one is being handled.
    void resetStatements()
    {
        const auto resetOne = [](SQLite::Statement &statement) {
            statement.tryReset();
            statement.clearBindings();
        };
        for (auto &s : inserts)
            if (s)
                resetOne(*s);
        for (auto &s : deletes)
            if (s)
                resetOne(*s);
        for (auto &[key, s] : updates)
            resetOne(*s);
        for (auto *s : {&metadataUpdate, &metadataInsert, &metadataClear, &maxKeyUpdate})
            if (*s)
                resetOne(**s);
    }
};

// --- Opening --------------------------------------------------------------------------------

Store::Store(const QString &path, const Model &model)
    : m_path(path), m_model(model), m_database(std::make_unique<Database>())
{ }

Store::~Store()
{
    m_mainContext.reset();
    m_database.reset();
    m_lock.reset(); // last: the file is closed
}

std::unique_ptr<Store> Store::open(const QString &path, const Model &model, Error *error,
                                   const Options &options)
{
    std::unique_ptr<Store> store(new Store(path, model));
    std::optional<Error> failure = store->openDatabase(options);
    if (!failure) {
        try {
            store->load();
        } catch (const std::exception &e) {
            sqlite3 *db = store->m_database->db ? store->m_database->db->getHandle() : nullptr;
            failure = openError(causeOf(e, db, Error::Code::CannotOpen), path, text(e));
        }
    }
    if (failure) {
        store->removeFilesLeftBeside();
        if (error)
            *error = *failure;
        return nullptr;
    }
    return store;
}

void Store::removeFilesLeftBeside()
{
    // Only while this open holds the lock: then no other open of the store can be using the
    // journal files it finds.
    if (!m_lock || m_lock->failure() != StoreLock::Failure::None)
        return;
    m_mainContext.reset();
    m_database.reset(); // closes SQLite, which may remove them itself
    if (m_journalFilesExisted)
        return;
    const QString wal = m_path + QStringLiteral("-wal");
    const QFileInfo walInfo(wal);
    if (walInfo.exists() && walInfo.size() > 0)
        return; // it holds something: never this open's to drop
    // A refused store is left as it was found: without journal files that opening it made.
    QFile::remove(wal);
    QFile::remove(m_path + QStringLiteral("-shm"));
}

std::optional<Error> Store::openDatabase(const Options &options)
{
    const QFileInfo info(m_path);
    const std::string path = QFile::encodeName(m_path).toStdString();
    const char *vfs = options.vfs.isEmpty() ? nullptr : options.vfs.constData();
    int version = 0;
    const QString modelName = m_model.name();
    const auto notAStore = [&](const QString &why) {
        return Error{
                Error::Code::NotAStore,
                QCoreApplication::translate("Store", "The file “%1” is not a data store of %2: %3")
                        .arg(shown(m_path), modelName, why),
                QString()};
    };
    if (info.exists() && !info.isFile())
        return notAStore(QCoreApplication::translate("Store", "it is not a file."));

    // Held from before the first read: whatever another open is doing, this one waits for
    // nothing and touches nothing.
    m_lock = std::make_unique<StoreLock>(m_path);
    switch (m_lock->failure()) {
    case StoreLock::Failure::None:
        break;
    case StoreLock::Failure::InUse:
        return inUseError(m_path, m_lock->holder());
    case StoreLock::Failure::NotWritable:
        return Error{
                Error::Code::ReadOnly,
                QCoreApplication::translate(
                        "Store",
                        "The data store “%1” cannot be created: its folder cannot be written (its "
                        "permissions, or a read-only disk).")
                        .arg(shown(m_path)),
                systemText(m_lock->systemError())};
    case StoreLock::Failure::FolderMissing:
        return openError(Error::Code::CannotOpen, m_path,
                         QCoreApplication::translate("Store", "its folder does not exist."));
    case StoreLock::Failure::Other:
        return openError(Error::Code::CannotOpen, m_path,
                         isPermissionError(m_lock->systemError())
                                 ? QCoreApplication::translate(
                                         "Store", "you do not have permission to read it.")
                                 : systemText(m_lock->systemError()));
    }
    bool fresh = m_lock->fileWasEmpty();
    m_journalFilesExisted = QFileInfo::exists(m_path + QStringLiteral("-wal"))
            || QFileInfo::exists(m_path + QStringLiteral("-shm"));

    // Refused before SQLite opens the file, so that a store that cannot be written says so
    // rather than failing later as a migration or a save. The folder takes the write-ahead log
    // and its index, without which SQLite cannot even read the store.
    const QString folder = info.absolutePath();
    if (!m_lock->fileWritable())
        return openError(Error::Code::ReadOnly, m_path, QString());
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0)
        return Error{
                Error::Code::ReadOnly,
                QCoreApplication::translate(
                        "Store",
                        "The data store “%1” cannot be opened: its folder “%2”, where it keeps its "
                        "journal, cannot be written (its permissions, or a read-only disk). It was "
                        "left as it is.")
                        .arg(shown(m_path), shown(folder)),
                systemText(errno)};

    if (!fresh) {
        // Look before opening for writing: a foreign, damaged or newer file is left exactly as it
        // is.
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return openError(Error::Code::CannotOpen, m_path, file.errorString());
        if (file.read(16) != QByteArray("SQLite format 3", 16))
            return notAStore(QCoreApplication::translate("Store", "it is not an SQLite database."));
        file.close();
        try {
            SQLite::Database probe(path, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX, 0,
                                   vfs ? vfs : "");
            version = probe.execAndGet("PRAGMA user_version").getInt();
            if (!probe.tableExists(metadataTable)) {
                const int tables = probe.execAndGet("SELECT count(*) FROM sqlite_master").getInt();
                if (tables != 0 || version != 0)
                    return notAStore(QCoreApplication::translate("Store", "it holds other data."));
                // An empty database is taken over, unless it is marked as another program's.
                if (probe.execAndGet("PRAGMA application_id").getInt() != 0)
                    return notAStore(
                            QCoreApplication::translate("Store", "it belongs to another program."));
                fresh = true;
            } else {
                SQLite::Statement query(probe,
                                        std::string("SELECT value FROM ") + metadataTable
                                                + " WHERE key = 'model'");
                const QString storedModel = query.executeStep()
                        ? QString::fromStdString(query.getColumn(0).getString())
                        : QString();
                if (storedModel != modelName)
                    return notAStore(QCoreApplication::translate("Store", "it is a store of “%1”.")
                                             .arg(storedModel));
                if (version > m_model.version())
                    return Error{
                            Error::Code::NewerVersion,
                            QCoreApplication::translate(
                                    "Store",
                                    "The data store “%1” was written by a newer version of the "
                                    "program (data model version %2; this version reads up to "
                                    "%3). It was not opened and has not been changed.")
                                    .arg(shown(m_path))
                                    .arg(version)
                                    .arg(m_model.version()),
                            QString()};
                // A migration rewrites much of the file: never on a damaged one.
                if (version < m_model.version()
                    && probe.execAndGet("PRAGMA quick_check").getString() != "ok")
                    return openError(Error::Code::Damaged, m_path, QString());
            }
        } catch (const std::exception &e) {
            const Error::Code cause = causeOf(e, nullptr, Error::Code::CannotOpen);
            return openError(cause, m_path, text(e));
        }
    }

    try {
        // Each commit reaches the log in one write (LogWriteGathering).
        std::string connectionVfs = LogWriteGathering::over(vfs ? vfs : "");
        if (connectionVfs.empty())
            connectionVfs = vfs ? vfs : "";
        m_database->db = std::make_unique<SQLite::Database>(
                path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, 2000,
                connectionVfs);
        SQLite::Database &db = *m_database->db;
        const std::string mode = db.execAndGet("PRAGMA journal_mode=WAL").getString();
        if (QString::fromStdString(mode).toLower() != QLatin1String("wal"))
            return openError(
                    Error::Code::CannotOpen, m_path,
                    QCoreApplication::translate("Store", "it cannot use write-ahead logging."));
        db.exec("PRAGMA synchronous=FULL");
        db.exec("PRAGMA foreign_keys=ON");
        // A log left by a program that ended without closing the store (killed, say, between a
        // refused write and the checkpoint after it) may hold much unused space: given back now.
        if (m_journalFilesExisted)
            truncateLog(db.getHandle());
    } catch (const std::exception &e) {
        sqlite3 *db = m_database->db ? m_database->db->getHandle() : nullptr;
        const Error::Code cause = causeOf(e, db, Error::Code::CannotOpen);
        m_database->db.reset();
        return openError(cause, m_path, text(e));
    }

    SQLite::Database &db = *m_database->db;
    try {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        if (fresh) {
            db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + metadataTable
                    + " (key TEXT PRIMARY KEY, value TEXT)");
            db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + entitiesTable
                    + " (code INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL,"
                      " max_pk INTEGER NOT NULL DEFAULT 0)");
            SQLite::Statement insert(db,
                                     std::string("INSERT INTO ") + metadataTable
                                             + " (key, value) VALUES (?, ?)");
            insert.bind(1, "uuid");
            insert.bind(2,
                        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
            run(insert);
            insert.bind(1, "model");
            insert.bind(2, modelName.toStdString());
            run(insert);
        }
        // Add what the model has and the store lacks: tables, columns, indexes, entities. This is
        // the automatic, additive part of every migration.
        for (const EntityDescription *root : m_model.tables()) {
            const std::vector<Column> columns = columnsOf(m_model, *root);
            const std::string table = sqlName(root->name());
            if (!db.tableExists(root->name())) {
                std::string sql = "CREATE TABLE " + table
                        + " (pk INTEGER PRIMARY KEY, entity INTEGER NOT NULL";
                for (const Column &c : columns)
                    sql += ", " + sqlName(c.name) + " " + c.definition;
                db.exec(sql + ")");
            } else {
                std::vector<std::string> existing;
                SQLite::Statement tableInfo(db, "PRAGMA table_info(" + table + ")");
                while (tableInfo.executeStep())
                    existing.push_back(tableInfo.getColumn(1).getString());
                for (const Column &c : columns)
                    if (std::find(existing.begin(), existing.end(), c.name) == existing.end())
                        db.exec("ALTER TABLE " + table + " ADD COLUMN " + sqlName(c.name) + " "
                                + c.definition);
            }
            for (const Column &c : columns) {
                const std::string index = sqlName(root->name() + "_" + c.name);
                if (c.indexed)
                    db.exec("CREATE INDEX IF NOT EXISTS " + index + " ON " + table + " ("
                            + sqlName(c.name) + ")");
                else if (c.droppedIndex)
                    db.exec("DROP INDEX IF EXISTS " + index);
            }
            m_database->columns.push_back(columns);
        }
        SQLite::Statement addEntity(
                db, std::string("INSERT OR IGNORE INTO ") + entitiesTable + " (name) VALUES (?)");
        for (const EntityDescription *e : m_model.entities()) {
            addEntity.bind(1, e->name());
            run(addEntity);
        }
        if (!fresh && version < m_model.version()) {
            MigrationDatabase migration(&db, version);
            for (const MigrationStep &step : m_model.migrations())
                if (step.toVersion > version && step.toVersion <= m_model.version())
                    step.run(migration);
        }
        if (fresh || version != m_model.version())
            db.exec("PRAGMA user_version = " + std::to_string(m_model.version()));
        transaction.commit();
    } catch (const std::exception &e) {
        const Error::Code cause = causeOf(e, db.getHandle(), Error::Code::MigrationFailed);
        m_database->db.reset();
        if (cause != Error::Code::MigrationFailed)
            return openError(cause, m_path, text(e));
        if (fresh)
            return Error{Error::Code::CannotOpen,
                         QCoreApplication::translate("Store",
                                                     "The data store “%1” could not be created: %2")
                                 .arg(shown(m_path), text(e)),
                         text(e)};
        return Error{
                Error::Code::MigrationFailed,
                QCoreApplication::translate(
                        "Store",
                        "The data store “%1” could not be updated from version %2 to %3 of the "
                        "data model; it was left at version %2: %4")
                        .arg(shown(m_path))
                        .arg(version)
                        .arg(m_model.version())
                        .arg(text(e)),
                text(e)};
    }

    try {
        m_uuid = QString::fromStdString(db.execAndGet(std::string("SELECT value FROM ")
                                                      + metadataTable + " WHERE key = 'uuid'")
                                                .getString());
        SQLite::Statement entities(db,
                                   std::string("SELECT code, name, max_pk FROM ") + entitiesTable);
        m_lastPrimaryKey.assign(m_model.tables().size(), 0);
        while (entities.executeStep()) {
            const int code = entities.getColumn(0).getInt();
            const EntityDescription *e = m_model.entity(entities.getColumn(1).getString());
            if (!e)
                continue; // an entity the model no longer has
            m_database->codes[e] = code;
            m_database->entitiesByCode[code] = e;
            if (!e->superentity())
                m_lastPrimaryKey[std::size_t(e->tableIndex())] = entities.getColumn(2).getInt64();
        }
        m_savedPrimaryKey = m_lastPrimaryKey;
        loadMetadata();
    } catch (const std::exception &e) {
        return openError(causeOf(e, db.getHandle(), Error::Code::CannotOpen), m_path, text(e));
    }
    return std::nullopt;
}

void Store::loadMetadata()
{
    SQLite::Statement query(*m_database->db,
                            std::string("SELECT key, value FROM ") + metadataTable);
    while (query.executeStep()) {
        const SQLite::Column value = query.getColumn(1);
        if (value.isNull())
            continue;
        m_metadata.insert(QString::fromStdString(query.getColumn(0).getString()),
                          QString::fromStdString(value.getString()));
    }
}

void Store::load()
{
    m_mainContext.reset(new Context(*this));
    Context &context = *m_mainContext;
    SQLite::Database &db = *m_database->db;

    // What to do with a row of each entity: which columns go to which properties, and which
    // sorted indexes take the object.
    struct Reader
    {
        const EntityDescription *entity = nullptr;
        std::vector<std::pair<const PropertyDescription *, int>> columns;
        std::vector<std::size_t> indexes;
    };
    std::unordered_map<int, Reader> readers;
    for (const auto &[code, e] : m_database->entitiesByCode) {
        Reader &reader = readers[code];
        reader.entity = e;
        const auto byColumn = m_database->propertiesByColumn(*e);
        for (std::size_t c = 0; c < byColumn.size(); ++c)
            if (byColumn[c])
                reader.columns.emplace_back(byColumn[c], int(c) + 2);
        for (std::size_t i = 0; i < context.m_indexes.size(); ++i)
            if (e->isKindOf(*context.m_indexes[i].entity))
                reader.indexes.push_back(i);
    }
    std::vector<std::vector<std::pair<double, ManagedObject *>>> keyed(context.m_indexes.size());

    // Objects by primary key for the tables loaded so far: a plain array when the keys are dense.
    std::vector<std::vector<ManagedObject *>> dense(m_model.tables().size());
    std::vector<std::int64_t> denseBase(m_model.tables().size(), 0);
    const auto find = [&](int table, std::int64_t key) -> ManagedObject * {
        const auto &array = dense[std::size_t(table)];
        const std::int64_t at = key - denseBase[std::size_t(table)];
        if (!array.empty())
            return at >= 0 && at < std::int64_t(array.size()) ? array[std::size_t(at)] : nullptr;
        return context.lookup(table, key);
    };
    const auto link = [&](ManagedObject *object, const PropertyDescription &p,
                          ManagedObject *target) {
        if (!target || !target->isKindOf(*p.target)) {
            qWarning("store: %s.%s refers to a missing object; read as none",
                     object->entityDescription().name().c_str(), p.name.c_str());
            return;
        }
        toOneMember(object, p).m_object = target;
        const PropertyDescription &inverse = target->entityDescription().property(p.inverseIndex);
        if (inverse.isToMany())
            toManyMember(target, inverse).m_objects.push_back(object);
        else
            toOneMember(target, inverse).m_object = object;
    };
    struct PendingKey
    {
        ManagedObject *object;
        const PropertyDescription *property;
        std::int64_t target;
    };
    std::vector<PendingKey> pending; // keys into tables not loaded yet

    for (const EntityDescription *root : m_model.tables()) {
        const int table = root->tableIndex();
        std::string sql = "SELECT pk, entity";
        for (const Column &c : m_database->columns[std::size_t(table)])
            sql += ", " + sqlName(c.name);
        sql += " FROM " + sqlName(root->name()) + " ORDER BY pk";
        // The raw interface here: SQLiteCpp's columns copy a shared pointer per value read, and
        // opening reads millions of values.
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db.getHandle(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw SQLite::Exception(db.getHandle(), sqlite3_errcode(db.getHandle()));
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, &sqlite3_finalize);
        // The highest key handed out bounds the number of rows: reserve for it rather than
        // grow (and fault in) the arrays step by step.
        const auto expected = std::size_t(std::clamp<std::int64_t>(
                m_lastPrimaryKey[std::size_t(table)], 0, std::int64_t(1) << 26));
        std::vector<ManagedObject *> objects;
        objects.reserve(expected);
        for (std::size_t i = 0; i < keyed.size(); ++i)
            if (context.m_indexes[i].entity->tableIndex() == table)
                keyed[i].reserve(expected);
        int lastCode = -1;
        const Reader *reader = nullptr;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            const int code = sqlite3_column_int(raw, 1);
            if (code != lastCode) {
                const auto found = readers.find(code);
                reader = found == readers.end() || found->second.entity->isAbstract()
                        ? nullptr
                        : &found->second;
                lastCode = code;
            }
            if (!reader) {
                qWarning("store: a row of %s has an unknown entity; skipped", root->name().c_str());
                continue;
            }
            ManagedObject *o = context.create(*reader->entity, sqlite3_column_int64(raw, 0));
            for (const auto &[p, column] : reader->columns) {
                if (p->isAttribute()) {
                    withAttribute(o, *p, [&](auto &member) { readColumn(raw, column, member); });
                } else if (sqlite3_column_type(raw, column) != SQLITE_NULL) {
                    const std::int64_t key = sqlite3_column_int64(raw, column);
                    const int target = p->target->tableIndex();
                    if (target < table)
                        link(o, *p, find(target, key));
                    else
                        pending.push_back({o, p, key});
                }
            }
            for (const std::size_t i : reader->indexes)
                keyed[i].emplace_back(numericKey(o, *context.m_indexes[i].property), o);
            objects.push_back(o);
        }
        if (rc != SQLITE_DONE)
            throw SQLite::Exception(db.getHandle(), rc);
        objects.shrink_to_fit();
        if (!objects.empty()) {
            const std::int64_t first = objects.front()->primaryKey();
            const std::int64_t last = objects.back()->primaryKey();
            m_lastPrimaryKey[std::size_t(table)]
                    = std::max(m_lastPrimaryKey[std::size_t(table)], last);
            if (last - first < 4 * std::int64_t(objects.size()) + 1024) {
                auto &array = dense[std::size_t(table)];
                array.assign(std::size_t(last - first + 1), nullptr);
                denseBase[std::size_t(table)] = first;
                for (ManagedObject *o : objects)
                    array[std::size_t(o->primaryKey() - first)] = o;
            }
        }
        context.adoptLoaded(table, std::move(objects));
    }

    for (const PendingKey &key : pending)
        link(key.object, *key.property, find(key.property->target->tableIndex(), key.target));
    pending = {};
    dense = {};
    for (const EntityDescription *root : m_model.tables())
        for (ManagedObject *o : context.tableObjects(root->tableIndex()))
            for (const PropertyDescription &p : o->entityDescription().properties())
                if (p.isToMany())
                    toManyMember(o, p).m_objects.shrink_to_fit();
    context.buildIndexes(std::move(keyed));
    m_savedPrimaryKey = m_lastPrimaryKey;
}

std::int64_t Store::allocatePrimaryKey(const EntityDescription &entity)
{
    return ++m_lastPrimaryKey[std::size_t(entity.tableIndex())];
}

// --- Writing --------------------------------------------------------------------------------

Store::WritePlan Store::planWrite(const std::vector<ManagedObject *> &inserted,
                                  const std::vector<ManagedObject *> &updated,
                                  const std::vector<ManagedObject *> &deleted) const
{
    WritePlan plan;
    plan.inserted = &inserted;
    plan.deleted = &deleted;
    plan.updated.reserve(updated.size());
    for (ManagedObject *o : updated) {
        std::uint64_t mask = 0;
        for (const PropertyDescription &p : o->entityDescription().properties())
            if (p.isStored() && (o->m_changed & (std::uint64_t(1) << p.index)))
                mask |= std::uint64_t(1) << p.index;
        if (mask)
            plan.updated.emplace_back(o, mask); // else only to-many or key-less sides changed
    }
    plan.savedPrimaryKey = m_savedPrimaryKey;
    plan.recordedPrimaryKey = m_savedPrimaryKey;
    for (std::size_t t = 0; t < m_lastPrimaryKey.size(); ++t)
        if (m_lastPrimaryKey[t] > m_savedPrimaryKey[t])
            plan.recordedPrimaryKey[t]
                    = (m_lastPrimaryKey[t] / primaryKeyBlock + 1) * primaryKeyBlock;
    plan.metadata = m_pendingMetadata;
    plan.flush = !m_unflushedSaves || !m_unflushedSaves->admits(plan);
    return plan;
}

Store::UnflushedSaves::UnflushedSaves(Store &store, CommitContents contents)
    : m_store(store), m_outer(store.m_unflushedSaves), m_contents(std::move(contents))
{
    m_store.m_unflushedSaves = this;
}

bool Store::UnflushedSaves::admits(const WritePlan &plan) const
{
    if (!plan.deleted->empty())
        return false;
    for (const ManagedObject *o : *plan.inserted)
        if (std::find(m_contents.inserted.begin(), m_contents.inserted.end(), o)
            == m_contents.inserted.end())
            return false;
    for (const auto &[o, changed] : plan.updated) {
        const auto allowed = std::find_if(m_contents.updated.begin(), m_contents.updated.end(),
                                          [o = o](const auto &entry) { return entry.first == o; });
        if (allowed == m_contents.updated.end() || (changed & ~allowed->second))
            return false;
    }
    for (auto it = plan.metadata.cbegin(); it != plan.metadata.cend(); ++it)
        if (!m_contents.metadataKeys.contains(it.key()))
            return false;
    return true;
}

std::optional<Error> Store::write(const std::vector<ManagedObject *> &inserted,
                                  const std::vector<ManagedObject *> &updated,
                                  const std::vector<ManagedObject *> &deleted)
{
    const WritePlan plan = planWrite(inserted, updated, deleted);
    if (std::optional<Error> error = runWrite(plan))
        return error;
    finishWrite(plan);
    return std::nullopt;
}

std::optional<Error> Store::runWrite(const WritePlan &plan)
{
    Database &d = *m_database;
    SQLite::Database &db = *d.db;
    // An unflushed commit: the connection leaves out the log's flush for this one transaction
    // (the file stays as safe from damage as ever), and flushes again from the next one on.
    const LogFlushes unflushed(db.getHandle(), plan.flush);
    const sqlite3_int64 logBefore = logSize(db.getHandle());
    try {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        d.inserts.resize(m_model.tables().size());
        d.deleteRows(*plan.deleted, m_model);
        // The property in each column, looked up once per entity rather than once per row.
        std::unordered_map<const EntityDescription *, std::vector<const PropertyDescription *>>
                columnProperties;
        for (const ManagedObject *o : *plan.inserted) {
            const EntityDescription &entity = o->entityDescription();
            const int table = entity.tableIndex();
            auto &statement = d.inserts[std::size_t(table)];
            const auto &columns = d.columns[std::size_t(table)];
            auto properties = columnProperties.find(&entity);
            if (properties == columnProperties.end())
                properties = columnProperties.emplace(&entity, d.propertiesByColumn(entity)).first;
            if (!statement) {
                std::string sql
                        = "INSERT INTO " + sqlName(d.tableName(table, m_model)) + " (pk, entity";
                std::string values = "?, ?";
                for (const Column &c : columns) {
                    sql += ", " + sqlName(c.name);
                    values += ", ?";
                }
                statement = std::make_unique<SQLite::Statement>(db,
                                                                sql + ") VALUES (" + values + ")");
            }
            statement->bind(1, std::int64_t(o->primaryKey()));
            statement->bind(2, d.codes.at(&entity));
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (const PropertyDescription *p = properties->second[c])
                    bindProperty(*statement, int(c) + 3, o, *p);
            run(*statement);
        }
        for (const auto &[o, mask] : plan.updated) {
            const EntityDescription &entity = o->entityDescription();
            auto &statement = d.updates[{&entity, mask}];
            if (!statement) {
                std::string sql
                        = "UPDATE " + sqlName(d.tableName(entity.tableIndex(), m_model)) + " SET ";
                bool first = true;
                for (const PropertyDescription &p : entity.properties())
                    if (mask & (std::uint64_t(1) << p.index)) {
                        sql += (first ? "" : ", ") + sqlName(p.name) + " = ?";
                        first = false;
                    }
                statement = std::make_unique<SQLite::Statement>(db, sql + " WHERE pk = ?");
            }
            int index = 1;
            for (const PropertyDescription &p : entity.properties())
                if (mask & (std::uint64_t(1) << p.index))
                    bindProperty(*statement, index++, o, p);
            statement->bind(index, std::int64_t(o->primaryKey()));
            runOnRow(*statement, d.tableName(entity.tableIndex(), m_model),
                     std::int64_t(o->primaryKey()));
        }
        // Keys handed out are never handed out again, even for objects deleted since. The file
        // records a block of keys ahead, so that a commit that adds one object (a timer's start)
        // rarely has to change the row of the highest key as well; the keys a launch skips
        // are never used.
        for (const EntityDescription *root : m_model.tables()) {
            const auto t = std::size_t(root->tableIndex());
            if (plan.recordedPrimaryKey[t] == plan.savedPrimaryKey[t])
                continue;
            SQLite::Statement &statement = d.cached(d.maxKeyUpdate,
                                                    std::string("UPDATE ") + entitiesTable
                                                            + " SET max_pk = ? WHERE name = ?");
            statement.bind(1, std::int64_t(plan.recordedPrimaryKey[t]));
            statement.bind(2, root->name());
            run(statement);
        }
        d.writeMetadataRows(plan.metadata);
        transaction.commit();
    } catch (const std::exception &e) {
        const Error::Code cause = causeOf(e, db.getHandle(), Error::Code::SaveFailed);
        d.resetStatements();
        giveBackLogGrowth(db.getHandle(), logBefore);
        return Error{
                cause,
                QCoreApplication::translate("Store", "The changes could not be saved to “%1”: %2")
                        .arg(shown(m_path), causeText(cause, text(e))),
                text(e)};
    }
    return std::nullopt;
}

void Store::emptyLog()
{
    truncateLog(m_database->db->getHandle());
}

void Store::finishWrite(const WritePlan &plan)
{
    // Keys handed out while a write ran on a worker are recorded by the next one.
    m_savedPrimaryKey = plan.recordedPrimaryKey;
    for (auto it = plan.metadata.cbegin(); it != plan.metadata.cend(); ++it) {
        if (it.value().isNull())
            m_metadata.remove(it.key());
        else
            m_metadata.insert(it.key(), it.value());
        // A value set again meanwhile still waits for the next save.
        const auto pending = m_pendingMetadata.constFind(it.key());
        if (pending != m_pendingMetadata.cend() && pending.value() == it.value()
            && pending.value().isNull() == it.value().isNull())
            m_pendingMetadata.remove(it.key());
    }
}

std::optional<Error>
Store::writeBatchDelete(const std::vector<ManagedObject *> &deleted,
                        const std::vector<std::pair<ManagedObject *, int>> &nullified)
{
    m_mainContext->settleBackgroundWrite(); // one writer on the connection at a time
    // A deletion of many objects writes many pages; one of a few (the launch's repairs) need
    // not pay for a checkpoint.
    constexpr std::size_t manyObjects = 1000;
    if (deleted.size() + nullified.size() >= manyObjects)
        emptyLog();
    Database &d = *m_database;
    SQLite::Database &db = *d.db;
    const sqlite3_int64 logBefore = logSize(db.getHandle());
    try {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        std::map<std::pair<int, std::string>, std::unique_ptr<SQLite::Statement>> clear;
        for (const auto &[o, index] : nullified) {
            const int table = o->entityDescription().tableIndex();
            const std::string &column = o->entityDescription().property(index).name;
            auto &statement = clear[{table, column}];
            if (!statement)
                statement = std::make_unique<SQLite::Statement>(
                        db,
                        "UPDATE " + sqlName(d.tableName(table, m_model)) + " SET " + sqlName(column)
                                + " = NULL WHERE pk = ?");
            statement->bind(1, std::int64_t(o->primaryKey()));
            runOnRow(*statement, d.tableName(table, m_model), std::int64_t(o->primaryKey()));
        }
        d.deleteRows(deleted, m_model);
        transaction.commit();
    } catch (const std::exception &e) {
        const Error::Code cause = causeOf(e, db.getHandle(), Error::Code::SaveFailed);
        d.resetStatements();
        giveBackLogGrowth(db.getHandle(), logBefore);
        return Error{cause,
                     QCoreApplication::translate("Store",
                                                 "The objects could not be deleted from “%1”: %2")
                             .arg(shown(m_path), causeText(cause, text(e))),
                     text(e)};
    }
    return std::nullopt;
}

// --- Metadata -------------------------------------------------------------------------------

QString Store::metadata(const QString &key) const
{
    const auto pending = m_pendingMetadata.constFind(key);
    if (pending != m_pendingMetadata.cend())
        return pending.value();
    return m_metadata.value(key);
}

void Store::setMetadata(const QString &key, const QString &value)
{
    if (isStoreOwnKey(key) || key.isEmpty()) {
        qWarning("store: the metadata key \"%s\" cannot be set", qUtf8Printable(key));
        return;
    }
    // What the file holds is known once a save being written on a worker is done.
    if (m_mainContext)
        m_mainContext->settleBackgroundWrite();
    if (value.isNull() && !m_metadata.contains(key))
        m_pendingMetadata.remove(key); // nothing in the file to remove
    else if (!value.isNull() && m_metadata.value(key) == value)
        m_pendingMetadata.remove(key); // the file holds it already
    else
        m_pendingMetadata.insert(key, value);
}

std::optional<Error> Store::writeMetadata(const QString &key, const QString &value)
{
    if (isStoreOwnKey(key) || key.isEmpty()) {
        qWarning("store: the metadata key \"%s\" cannot be written", qUtf8Printable(key));
        return std::nullopt;
    }
    // One writer on the connection at a time: a save being written on a worker comes first.
    if (m_mainContext)
        m_mainContext->settleBackgroundWrite();
    Database &d = *m_database;
    SQLite::Database &db = *d.db;
    const sqlite3_int64 logBefore = logSize(db.getHandle());
    try {
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        d.writeMetadataRows({{key, value}});
        transaction.commit();
    } catch (const std::exception &e) {
        const Error::Code cause = causeOf(e, db.getHandle(), Error::Code::SaveFailed);
        d.resetStatements();
        giveBackLogGrowth(db.getHandle(), logBefore);
        return Error{cause,
                     QCoreApplication::translate("Store", "The store “%1” could not be written: %2")
                             .arg(shown(m_path), causeText(cause, text(e))),
                     text(e)};
    }
    m_pendingMetadata.remove(key);
    if (value.isNull())
        m_metadata.remove(key);
    else
        m_metadata.insert(key, value);
    return std::nullopt;
}

// --- Identifiers ----------------------------------------------------------------------------

QString ObjectID::uriRepresentation() const
{
    if (!store || !entity)
        return QString();
    return QStringLiteral("x-coredata://%1/%2/p%3")
            .arg(store->uuid(), QString::fromStdString(entity->name()))
            .arg(primaryKey);
}

ObjectID Store::objectIDForURI(const QString &uri) const
{
    const QString prefix = QStringLiteral("x-coredata://") + m_uuid + u'/';
    if (!uri.startsWith(prefix))
        return {};
    const QStringList parts = uri.mid(prefix.size()).split(u'/');
    if (parts.size() != 2 || !parts[1].startsWith(u'p'))
        return {};
    const EntityDescription *entity = m_model.entity(parts[0].toStdString());
    bool ok = false;
    const qint64 key = parts[1].mid(1).toLongLong(&ok);
    if (!entity || !ok || key <= 0)
        return {};
    return ObjectID{this, entity, key};
}

// --- Migrations -----------------------------------------------------------------------------

void MigrationDatabase::exec(const QString &sql)
{
    static_cast<SQLite::Database *>(m_database)->exec(sql.toStdString());
}

Value MigrationDatabase::queryValue(const QString &sql)
{
    SQLite::Statement query(*static_cast<SQLite::Database *>(m_database), sql.toStdString());
    if (!query.executeStep())
        return Value();
    const SQLite::Column column = query.getColumn(0);
    if (column.isNull())
        return Value();
    if (column.isInteger())
        return Value(std::int64_t(column.getInt64()));
    if (column.isFloat())
        return Value(column.getDouble());
    return Value(QString::fromStdString(column.getString()));
}

} // namespace platform::store
