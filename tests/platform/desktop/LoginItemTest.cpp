/*
 * Checks the string rules by which the app and its launcher work out each other's identifier, and
 * the app's display name, without any lookup. The functions are plain conversions, so the order of
 * calls does not matter.
 */
#include "platform/desktop/LoginItem.h"

#include <gtest/gtest.h>

namespace login_item = platform::login_item;

namespace {

TEST(LoginItemTest, EachSideDerivesTheOthersIdentifier)
{
    EXPECT_EQ(login_item::launcherIdentifier(QStringLiteral("com.tikora.macos")),
              QStringLiteral("com.tikora-launcher"));
    EXPECT_EQ(login_item::mainAppIdentifier(QStringLiteral("com.tikora-launcher")),
              QStringLiteral("com.tikora.macos"));
    EXPECT_EQ(login_item::mainAppName(QStringLiteral("com.tikora-launcher")),
              QStringLiteral("Tikora"));

    // In the first row "-launcher" is cut off, the remaining dash becomes a dot and ".macos" is
    // added; the name comes from the last dotted part, "my-time", as capitalized words. The
    // identifier keeps its letter case while the name does not: "tIKORA" gives "Tikora". Without a
    // dash nothing remains before the suffix, so "nodash" gives just ".macos" and an empty name.
    const struct
    {
        const char *launcher;
        const char *appIdentifier;
        const char *appName;
    } cases[] = {
            {"com.my-time-launcher", "com.my.time.macos", "My Time"},
            {"org.ACME.tIKORA-launcher", "org.ACME.tIKORA.macos", "Tikora"},
            {"nodash", ".macos", ""},
            {"", ".macos", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(login_item::mainAppIdentifier(QString::fromUtf8(c.launcher)),
                  QString::fromUtf8(c.appIdentifier))
                << c.launcher;
        EXPECT_EQ(login_item::mainAppName(QString::fromUtf8(c.launcher)),
                  QString::fromUtf8(c.appName))
                << c.launcher;
    }
    // The two derivations undo each other for identifiers of the installed pattern.
    EXPECT_EQ(login_item::mainAppIdentifier(
                      login_item::launcherIdentifier(QStringLiteral("org.example.macos"))),
              QStringLiteral("org.example.macos"));
}

} // namespace
