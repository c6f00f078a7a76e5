// The launched Tikora's offer to add itself to the applications menu, in a fresh profile: asked
// at the first launch and answered Not Now with Escape from the X server or with the window
// manager's close button, it is not asked again when Tikora starts anew; left open while Tikora
// quits, it was not answered, and the next launch asks again.
#include "AppSession.h"
#include "TrayHost.h"

#include "app/DesktopEntryOffer.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

using namespace tikora::test;

TEST(DesktopEntryOfferInAppTest, AnAnswerIsKeptAcrossARelaunchAndAnOpenQuestionIsAskedAgain)
{
    enum class Answer { escape, closeButton, noneBeforeTheQuit };
    const struct
    {
        const char *name;
        Answer answer;
    } cases[] = {
            {"Escape", Answer::escape},
            {"the window closed", Answer::closeButton},
            {"open at the quit", Answer::noneBeforeTheQuit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppSession session;
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        TrayHost tray(session);
        {
            // The tray host keeps the offer away from the other tests; here it is what is
            // tested.
            platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"),
                                            session.defaultsFile());
            defaults.removeObject(DesktopEntryOffer::suppressKey);
        }
        const QString entry
                = session.dataHome() + QStringLiteral("/applications/com.tikora.macos.desktop");
        const bool askedAgain = c.answer == Answer::noneBeforeTheQuit;

        for (int launch = 0; launch < 2; ++launch) {
            SCOPED_TRACE(launch == 0 ? "the first launch" : "the relaunch");
            auto app = tray.launch();
            ASSERT_NE(app, nullptr);
            if (launch == 0 || askedAgain) {
                // The question comes while the launch goes on.
                ASSERT_TRUE(waitFor([&] { return tray.alertShown(); }, 30000))
                        << tray.shownWindows();
                EXPECT_TRUE(app->says("asked to add a desktop entry")) << app->log.constData();
            }
            if (launch == 0 && c.answer == Answer::closeButton) {
                const QList<QByteArray> asking = tray.shownIds(TrayHost::untitled());
                ASSERT_FALSE(asking.isEmpty());
                QProcess::execute(QStringLiteral("env"),
                                  {QStringLiteral("DISPLAY=") + session.display(),
                                   QStringLiteral("wmctrl"), QStringLiteral("-i"),
                                   QStringLiteral("-c"), QString::fromLatin1(asking.last())});
                ASSERT_TRUE(waitFor([&] { return !tray.alertShown(); }, 20000))
                        << tray.shownWindows();
            } else if (launch == 0 && c.answer == Answer::escape) {
                // Escape is Not Now's key.
                ASSERT_TRUE(tray.answerQuestion({QStringLiteral("Escape")}))
                        << tray.shownWindows();
            } else if (launch == 1 && !askedAgain) {
                // The offer comes before the launch is done: asked, it would show by now.
                EXPECT_FALSE(waitFor([&] { return tray.alertShown(); }, 5000))
                        << tray.shownWindows();
                EXPECT_FALSE(app->log.contains("asked to add a desktop entry"))
                        << app->log.constData();
            }
            if (launch == 0 && c.answer != Answer::noneBeforeTheQuit) {
                EXPECT_TRUE(app->says("the desktop entry offer was answered: Not Now"))
                        << app->log.constData();
            }
            EXPECT_FALSE(QFile::exists(entry));
            // Quit with the question still up where it was left unanswered.
            ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Quit Tikora")));
            ASSERT_TRUE(app->ends()) << app->log.constData();
            EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
            EXPECT_FALSE(app->log.contains("the desktop entry offer was answered")
                         && c.answer == Answer::noneBeforeTheQuit)
                    << "a quit is no answer\n"
                    << app->log.constData();
        }
    }
}
