#pragma once

#include <QString>

// Makes the activity service reachable from wherever this Tikora runs: its program lies beside
// the running executable, and a service file in the user's own service folder names it, so that
// the session bus starts it on the first call. The file is written when it is missing or names
// another program (a Tikora run from elsewhere before).
class ActivityServiceRegistration
{
public:
    static constexpr char programName[] = "TikoraActivityService";

    struct Result
    {
        // The service's program as it should be, beside the executable.
        QString program;
        bool programFound = false;
        // Whether the service file names the program now (it did, or was written).
        bool registered = false;
        // What went wrong, for the log; empty when nothing did.
        QString problem;
    };

    // `applicationDirectory`: the folder of the running executable unless given.
    static Result ensure(const QString &applicationDirectory = QString());
};
