/*
 * Makes SQLite itself refuse inserts or updates on the given tables, through one aborting trigger
 * per table, and lifts that by dropping the triggers by name.
 */
#include "StoreRefusal.h"

#include <SQLiteCpp/Database.h>

#include <QFile>

namespace tikora::test {

namespace {

// Table Session with updates gives "refuse_Session_updates"; lifting must therefore name the same
// tables and kind as the refusal.
std::string triggerName(const QString &table, Refused what)
{
    return "refuse_" + table.toStdString() + (what == Refused::inserts ? "_inserts" : "_updates");
}

void execute(const QString &storePath, const std::string &sql)
{
    // Opened without the create flag, so a wrong path throws instead of leaving a new empty store.
    SQLite::Database db(QFile::encodeName(storePath).toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql);
}

} // namespace

void refuseAsAFullDisk(const QString &storePath, const QStringList &tables, Refused what)
{
    std::string sql;
    for (const QString &table : tables)
        sql += "CREATE TRIGGER " + triggerName(table, what)
                + (what == Refused::inserts ? " BEFORE INSERT ON " : " BEFORE UPDATE ON ")
                + table.toStdString()
                + " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;";
    execute(storePath, sql);
}

void liftRefusal(const QString &storePath, const QStringList &tables, Refused what)
{
    std::string sql;
    for (const QString &table : tables)
        sql += "DROP TRIGGER " + triggerName(table, what) + ";";
    execute(storePath, sql);
}

} // namespace tikora::test
