#pragma once

// The program: the application object, the single instance, the termination signals and the
// error presentation around the application delegate, then the event loop until the program
// ends. Its result is the program's exit status.
class ApplicationMain
{
public:
    static int run(int argc, char **argv);
};
