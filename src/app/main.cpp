// Tikora: the tray application.
#include "app/ApplicationMain.h"

int main(int argc, char **argv)
{
    return ApplicationMain::run(argc, argv);
}
