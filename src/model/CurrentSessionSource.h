#pragma once

#include <functional>

class Session;

// Where the model finds the timer's current session, which the live durations of tasks and
// folders add to their confirmed time. The timer lives above the model, so the model only
// declares what it reads: the application installs the timer here at launch, and a test installs
// whatever it needs in a line.
class CurrentSessionSource
{
public:
    using Reader = std::function<Session *()>;

    // The installed reader's session; none while nothing is installed.
    static Session *currentSession();
    // Installs `reader` (an empty one uninstalls); returns the previous one.
    static Reader install(Reader reader);
};
