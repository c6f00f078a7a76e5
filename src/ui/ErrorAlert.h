#pragma once

#include "platform/ErrorPresentation.h"

// The application's error presentation: a modal alert with the error's sentence, after the error
// has been written to the standard error stream for the logs. Without a GUI application object
// (tools, early failures) only the log line is written.
class ErrorAlert
{
public:
    // Makes it the presenter of platform::presentError and what platform::withdrawErrors closes.
    static void install();
    static void present(const platform::ErrorReport &error);
    // Closes the alerts up now of errors of `domain` and `code`, as OK does.
    static void withdraw(const QString &domain, int code);
    // The log line alone: where no alert can or may be shown (the program is ending).
    static void log(const platform::ErrorReport &error);
};
