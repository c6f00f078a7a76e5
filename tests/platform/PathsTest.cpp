/*
 * Overrides HOME and the XDG variables for a scope and checks the directories that platform::paths
 * derives from them.
 */
#include "platform/Paths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using tikora::test::ScopedEnvironment;

TEST(Paths, FollowTheXdgVariablesAndTheirFallbacks)
{
    // Set for the whole test, since the fallbacks at the end are built on it.
    ScopedEnvironment home("HOME", "/home/ann");
    {
        // The slash at the end must not be doubled when the application's folder name is appended.
        ScopedEnvironment data("XDG_DATA_HOME", "/x/data/");
        ScopedEnvironment config("XDG_CONFIG_HOME", "/x/config");
        EXPECT_EQ(paths::applicationSupportDirectory(), QStringLiteral("/x/data/com.tikora.macos"));
        EXPECT_EQ(paths::applicationConfigDirectory(),
                  QStringLiteral("/x/config/com.tikora.macos"));
    }
    // Empty and relative values are ignored, as the XDG rules say.
    ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
    ScopedEnvironment config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(paths::dataHome(), QStringLiteral("/home/ann/.local/share"));
    EXPECT_EQ(paths::configHome(), QStringLiteral("/home/ann/.config"));
    EXPECT_EQ(paths::applicationSupportDirectory(),
              QStringLiteral("/home/ann/.local/share/com.tikora.macos"));
}
