#pragma once

#include <QString>

namespace platform::store {

// What went wrong in an open, a migration, a save or a batch delete: the cause, a message in the
// user's words fit for an alert (it names the store file), and the technical detail for a log.
struct Error
{
    enum class Code {
        NotAStore,       // not SQLite, or another program's database; left untouched
        NewerVersion,    // written by a newer model version; left untouched
        Damaged,         // the store file is damaged; left untouched
        ReadOnly,        // the file or its folder cannot be written (permissions, read-only disk)
        DiskFull,        // the disk is full
        InUse,           // another open, in this process or another, holds the store
        CannotOpen,      // any other reason the file or its folder cannot be opened or created
        MigrationFailed, // a migration step failed; the store keeps its old version
        Conflict,        // a row the save changes or deletes is gone or changed underneath it
        SaveFailed,      // any other failure of a save; rolled back, the changes stay pending
    };

    Code code = Code::SaveFailed;
    QString message;
    QString detail; // what the system or SQLite said, when anything
};

} // namespace platform::store
