#pragma once

#include "app/AppDelegate.h"
#include "platform/ErrorPresentation.h"
#include "platform/store/Context.h"
#include "support/PrivateBus.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tikora::test {

// The application launched in this process (its AppDelegate) on a private session bus, with a
// store folder of its own and fresh preferences; the errors it would show are collected in
// `presented` instead. Every window it left is closed at the end, its popovers (and their
// editing contexts) before the store goes.
class InAppFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void launch(QStringList arguments = {});
    static void wipePreferences();
    platform::store::Context &context();

    PrivateBus bus;
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    QTemporaryDir folder;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<platform::ErrorReport> presented;
    // Whether the launched application follows the system bus's login manager (off: the
    // machine's own must stay untouched).
    bool followSleep = false;

private:
    ScopedHook<platform::ErrorPresenter> m_presenter{
            &platform::setErrorPresenter,
            [this](const platform::ErrorReport &error) { presented.push_back(error); }};
};

} // namespace tikora::test
