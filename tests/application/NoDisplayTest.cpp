// Tikora started where there is no graphical session: one line that says so, and status 1.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <string>

namespace {

// One way of having no usable display. `name` ends the test's name, so it must be unique and hold
// only letters, digits or underscores; `says` is the text the error line must contain.
struct NoDisplayCase
{
    const char *name;
    const char *display; // nullptr: not set
    const char *says;
};

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase>
{
};

TEST_P(NoDisplayTest, SaysSoInOneLineAndExitsWithOne)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Whatever the test run inherited goes first: a real display, or a platform such as offscreen,
    // would let the program start and stay up.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (GetParam().display)
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(GetParam().display));
    QProcess tikora;
    tikora.setProcessEnvironment(environment);
    tikora.start(QStringLiteral(TIKORA_APP_PATH), {});
    // False too when the program cannot be started or still runs after 30 seconds, so the checks
    // below read a finished process.
    ASSERT_TRUE(tikora.waitForFinished(30000));

    EXPECT_EQ(tikora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tikora.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(tikora.readAllStandardError());
    EXPECT_TRUE(error.startsWith(u"Tikora needs a graphical session")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(GetParam().says))) << error.toStdString();
    // Exactly one newline: a further line, such as a Qt warning, fails here.
    EXPECT_EQ(error.count(u'\n'), 1) << error.toStdString();
    EXPECT_TRUE(tikora.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
        Sessions, NoDisplayTest,
        ::testing::Values(NoDisplayCase{"NothingSet", nullptr, "no display is set"},
                          // A display that names no server (none listens on number 4999).
                          NoDisplayCase{"DisplayUnreachable", ":4999",
                                        "\":4999\" cannot be opened"}),
        [](const auto &test) { return std::string(test.param.name); });

} // namespace
