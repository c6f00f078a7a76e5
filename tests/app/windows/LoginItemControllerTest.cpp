/*
 * Clicks the launch-at-login box of the General pane and checks what follows in the autostart
 * entry on disk, the stored preference and the error presenter. The pane and the controller are
 * never handed to each other: the controller is built first, on a temporary folder, and stays
 * alive while the box is clicked. One test puts a launcher in that folder, the other leaves it
 * empty to make the change fail.
 */
#include "PrefsTestSupport.h"

#include "app/GeneralPrefsViewController.h"
#include "engine/desktop/LoginItemController.h"
#include "platform/ErrorPresentation.h"
#include "platform/desktop/AutostartEntry.h"
#include "support/ScopedHook.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using tikora::test::PrefsFixture;
using tikora::test::ScopedHook;

namespace {

class LoginItemControllerTest : public PrefsFixture
{
protected:
    // The entry's path depends on the identifier alone, not on applicationDir, so deleting the
    // temporary folder would leave it behind and the next test would find launch at login enabled.
    void TearDown() override
    {
        platform::AutostartEntry::remove(LoginItemController::launcherIdentifier());
        PrefsFixture::TearDown();
    }

    // A launcher program in a folder of its own, as the build puts it next to the application.
    QString makeLauncher()
    {
        const QString path = applicationDir.filePath(QStringLiteral("TikoraLauncher"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    static QString entryText()
    {
        // A missing entry reads as an empty string, so a check for text in it simply fails.
        QFile file(platform::AutostartEntry::path(LoginItemController::launcherIdentifier()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir applicationDir;
    std::vector<platform::ErrorReport> errors;
    // Declared after errors: members are destroyed in reverse order, so the vector outlives the
    // hook that appends to it.
    const ScopedHook<platform::ErrorPresenter> presenter{
            &platform::setErrorPresenter,
            [this](const platform::ErrorReport &error) { errors.push_back(error); }};
};

TEST_F(LoginItemControllerTest, TheGeneralPaneDrivesTheLaunchersAutostartEntry)
{
    const QString launcher = makeLauncher();
    LoginItemController controller(applicationDir.path());
    EXPECT_EQ(LoginItemController::launcherIdentifier(), QStringLiteral("com.tikora-launcher"));
    EXPECT_EQ(controller.launcherPath(), launcher);
    EXPECT_FALSE(LoginItemController::isEnabled()) << "nothing is written at creation";

    GeneralPrefsViewController pane;
    pane.launchAtLoginCheckBox()->click();
    EXPECT_TRUE(LoginItemController::isEnabled());
    EXPECT_TRUE(entryText().contains(QStringLiteral("Exec=")
                                     + platform::AutostartEntry::execValue(launcher)));

    pane.launchAtLoginCheckBox()->click();
    EXPECT_FALSE(LoginItemController::isEnabled());
    EXPECT_FALSE(prefs().launchAtLogin());
    EXPECT_TRUE(errors.empty());
}

TEST_F(LoginItemControllerTest, AMissingLauncherIsReportedAndTheSettingGoesBack)
{
    LoginItemController controller(applicationDir.path()); // no launcher in it
    GeneralPrefsViewController pane;
    pane.launchAtLoginCheckBox()->click();

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].domain, QStringLiteral("WDLoginItemErrorDomain"));
    // The message names the path that was looked for, as there is no file to show for it.
    EXPECT_TRUE(errors[0].localizedDescription.contains(controller.launcherPath()));
    EXPECT_FALSE(LoginItemController::isEnabled());
    EXPECT_FALSE(prefs().launchAtLogin());
    EXPECT_FALSE(pane.launchAtLoginCheckBox()->isChecked()) << "the box shows what is in place";
}

} // namespace
