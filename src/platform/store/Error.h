#pragma once

#include <QString>

namespace platform::store {

// What went wrong in an open, a migration, a save or a batch delete, with a message fit for a
// log or an alert.
struct Error
{
    enum class Code {
        NotAStore,       // the file is not SQLite, or not a store of this model family
        NewerVersion,    // written by a newer model version; left untouched
        CannotOpen,      // the file or its folder cannot be opened or created
        MigrationFailed, // a migration step failed; the store keeps its old version
        SaveFailed,      // the transaction was rolled back; the changes stay in the context
    };

    Code code = Code::SaveFailed;
    QString message;
};

} // namespace platform::store
