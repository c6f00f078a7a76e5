// The main of every test executable: a fresh profile, a Qt application object, GoogleTest.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <unistd.h>

#ifdef TIKORA_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// Given a folder for its results (GTEST_OUTPUT=xml:folder/), GoogleTest picks a free file name in
// it when the program starts and writes the file when it ends: processes of one executable that
// start side by side (ctest's entries of one test program, a test's child processes) pick the
// same name, and the last to end overwrites the others' results. Each process names its own file.
// An output given among the arguments still has the last word.
void nameResultsFileAfterThisProcess(const char *program)
{
    const std::string output = GTEST_FLAG_GET(output);
    if (output.rfind("xml:", 0) != 0 || output.back() != '/')
        return;
    std::string name = program;
    name = name.substr(name.find_last_of('/') + 1);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    GTEST_FLAG_SET(
            output,
            output + name + '-' + std::to_string(::getpid()) + '-'
                    + std::to_string(
                            std::chrono::duration_cast<std::chrono::microseconds>(now).count())
                    + ".xml");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 0)
        nameResultsFileAfterThisProcess(argv[0]);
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
