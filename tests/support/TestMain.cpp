// The main of every test executable: a fresh profile, a Qt application object, GoogleTest.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef TIKORA_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Every test process gets its own HOME and XDG folders, so no test touches a real profile
    // and tests running side by side never share files.
    tikora::test::FreshProfile profile;
#ifdef TIKORA_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
