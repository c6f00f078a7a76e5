// Secrets in a real Secret Service (gnome-keyring on the test's private bus), and in memory only
// where none answers.
#include "JiraFixture.h"

#include "app/IntegrationsViewController.h"
#include "engine/jira/JiraEncoding.h"
#include "integrations/JiraCloudController.h"
#include "integrations/JiraController.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace tikora::test {
namespace {

// The stores built in these tests share this service name and one keyring, so an entry left behind
// by one test would be there for the next; the tests delete what they wrote.
const QString service = QStringLiteral("com.tikora.test.secrets");

// Waits for the store's whenLoaded callback. An ASSERT leaves only the function it stands in, so
// after a timeout the calling test goes on with the failure recorded.
void waitLoaded(SecretStore &store)
{
    bool loaded = false;
    store.whenLoaded([&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
}

TEST(SecretStore, KeepsSecretsInTheSecretService)
{
    auto &session = SecretServiceSession::instance();
    ASSERT_TRUE(session.isRunning());
    {
        SecretStore store(service, {u"token"_s, u"other"_s});
        waitLoaded(store);
        EXPECT_FALSE(store.value(u"token"_s));
        store.setValue(u"token"_s, u"tök-1 ✓"_s);
        store.setValue(u"other"_s, u"x"_s);
        // Removed right after being set, with no wait between: whatever order the writes reach the
        // service in, the entry must be gone in the end.
        store.remove(u"other"_s);
        // Read before the wait for idle, so the store has to answer from its own copy and not only
        // once the service has confirmed the write.
        EXPECT_EQ(store.value(u"token"_s), u"tök-1 ✓"_s);
        // The writes are still under way until the store is idle; a lookup made sooner could miss
        // the token or still find the other entry.
        ASSERT_TRUE(waitFor([&] { return store.isIdle(); }));
        EXPECT_TRUE(store.isPersistent());
    }
    // The lookup goes around the store, which is destroyed by now, so a value held only in its
    // memory would not pass. The non-ASCII characters show that the text survives the trip
    // unchanged.
    EXPECT_EQ(session.lookup(service, u"token"_s), u"tök-1 ✓"_s);
    EXPECT_FALSE(session.lookup(service, u"other"_s));

    // A later run reads it back, and deletes it.
    SecretStore again(service, {u"token"_s});
    waitLoaded(again);
    EXPECT_EQ(again.value(u"token"_s), u"tök-1 ✓"_s);
    again.remove(u"token"_s);
    ASSERT_TRUE(waitFor([&] { return again.isIdle(); }));
    EXPECT_FALSE(session.lookup(service, u"token"_s));

    // A change made while the stored values are still being read is the one that counts.
    {
        SecretStore writer(service, {u"token"_s});
        writer.setValue(u"token"_s, u"old"_s);
        ASSERT_TRUE(waitFor([&] { return writer.isIdle(); }));
    }
    SecretStore early(service, {u"token"_s});
    bool loaded = false;
    early.whenLoaded([&] { loaded = true; });
    // There is no waitLoaded before this call on purpose. If the value being read won over the
    // removal, "old" would come back in value() and stay in the service.
    early.remove(u"token"_s);
    // Both conditions are needed: the loaded callback alone does not say that the deletion has
    // reached the service.
    ASSERT_TRUE(waitFor([&] { return loaded && early.isIdle(); }));
    EXPECT_FALSE(early.value(u"token"_s));
    EXPECT_FALSE(session.lookup(service, u"token"_s));
}

// A deletion that an earlier run could not make (a locked keyring) is made at the next start,
// and the value read back for it meanwhile is never used.
TEST(SecretStore, AValueWhoseDeletionIsPendingIsNotUsedAndDeletedAtTheNextStart)
{
    auto &session = SecretServiceSession::instance();
    {
        SecretStore writer(service, {u"pw"_s});
        waitLoaded(writer);
        writer.setValue(u"pw"_s, u"old-pw"_s);
        ASSERT_TRUE(waitFor([&] { return writer.isIdle(); }));
    }
    auto &defaults = platform::UserDefaults::standard();
    // An entry is the service, a slash and the key, here "com.tikora.test.secrets/pw". It is
    // written before the next store is constructed, because a store is expected to take up the
    // list when it starts.
    defaults.setValue(SecretStore::pendingDeletionsKey, QVariantList{QVariant(service + u"/pw"_s)});
    SecretStore next(service, {u"pw"_s});
    waitLoaded(next);
    EXPECT_FALSE(next.value(u"pw"_s));
    ASSERT_TRUE(waitFor([&] { return next.isIdle() && next.pendingDeletions().isEmpty(); }));
    EXPECT_FALSE(session.lookup(service, u"pw"_s));
    // The settings key itself has to go, not just become an empty list.
    EXPECT_FALSE(defaults.contains(SecretStore::pendingDeletionsKey));
}

// Tests that run in a child process whose session bus has no Secret Service (below); registered
// only there, so that the parent neither runs nor skips them.
class KeepsSecretsInMemory : public JiraFixture
{
public:
    void TestBody() override;
};

class PanesSayTheSignInIsNotKept : public JiraFixture
{
public:
    void TestBody() override;
};

// Registers T at run time under the suite name that the parent's filter selects. The factory
// returns JiraFixture and not T, because googletest takes the fixture class from that return type
// and wants the same one throughout a suite.
template<typename T>
bool registerWithoutSecretService(const char *name, int line)
{
    return testing::RegisterTest("SecretStoreWithoutService", name, nullptr, nullptr, __FILE__,
                                 line, []() -> JiraFixture * { return new T; })
            != nullptr;
}

// Evaluated during static initialisation, before the tests run. In the parent the first operand is
// false, so the chain stops there and nothing is registered; only this side effect matters, not
// the value.
[[maybe_unused]] const bool secretStoreWithoutServiceRegistered
        = SecretServiceSession::withoutSecretService()
        && registerWithoutSecretService<KeepsSecretsInMemory>(
                  "KeepsSecretsInMemoryForTheSessionAndSaysSoOnce", __LINE__)
        && registerWithoutSecretService<PanesSayTheSignInIsNotKept>(
                  "ThePanesSayTheSignInIsNotKeptAfterTikoraQuits", __LINE__);

// Two stores meet the missing service here, this one and the one inside the Jira client. Each must
// report itself as not persistent, while the notice, counted for the whole process, stays at one.
void KeepsSecretsInMemory::TestBody()
{
    SecretStore first(service, {u"token"_s});
    // The spy sees only what is emitted from here on, so a loss signalled inside the store's
    // constructor would leave the count at 0.
    QSignalSpy lost(&first, &SecretStore::persistenceLost);
    waitLoaded(first);
    first.setValue(u"token"_s, u"in-memory-token"_s);
    ASSERT_TRUE(waitFor([&] { return first.isIdle(); }));
    EXPECT_FALSE(first.isPersistent());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(first.value(u"token"_s), u"in-memory-token"_s);

    // The server client connects and works for the session, with nothing in the clear.
    JiraClient::allowUnencrypted(server.baseUrl());
    server.route("GET", "/rest/api/2/myself",
                 {StandInReply::json(200, R"({"name":"alice","emailAddress":"a@example.org"})")});
    server.route("GET", "/rest/api/2/search", {StandInReply::json(200, R"({"issues":[]})")});
    ASSERT_TRUE(await([&](auto done) {
                    jira->authorize(server.baseUrl(), u"alice"_s, u"pw-in-memory"_s, done);
                }).success);
    EXPECT_TRUE(jira->hasStoredAuthorization());
    EXPECT_FALSE(jira->secrets().isPersistent());
    EXPECT_TRUE(await([&](auto done) { jira->loadIssues(1000, 0, done); }).success);
    const QByteArray settings = settingsFile();
    EXPECT_FALSE(settings.contains("in-memory-token"));
    EXPECT_FALSE(settings.contains("pw-in-memory"));
    // Basic authorization is the word "Basic", a space and the base64 of user and password.
    // Dropping those six characters also catches a settings file that holds the encoded part
    // alone.
    EXPECT_FALSE(settings.contains(
            JiraEncoding::basicAuthorization(u"alice"_s, u"pw-in-memory"_s).mid(6)));
    EXPECT_EQ(SecretServiceSession::instance().inMemoryNotices(), 1)
            << "said once, however many stores find no Secret Service";
}

// The panes do not claim a keyring that is not there.
void PanesSayTheSignInIsNotKept::TestBody()
{
    IntegrationsViewController view(nullptr, cloud.get(), jira.get());
    view.show();
    settle();
    QCoreApplication::processEvents();
    // The casts are unchecked, so they rely on the view's order: service 0 is the cloud pane and 1
    // the server pane.
    auto &cloudPane = *static_cast<JiraCloudController *>(view.service(0));
    auto &serverPane = *static_cast<JiraController *>(view.service(1));
    for (JiraPane *pane :
         {static_cast<JiraPane *>(&cloudPane), static_cast<JiraPane *>(&serverPane)}) {
        // isHidden() tells whether the notice itself was hidden; isVisible() would also be false
        // for a notice on a pane that is not the one showing.
        EXPECT_FALSE(pane->keyringNotice()->isHidden());
        EXPECT_TRUE(pane->keyringNotice()->text().contains(u"not kept after Tikora quits"_s))
                << pane->keyringNotice()->text().toStdString();
    }
    EXPECT_EQ(cloudPane.clientSecretField()->placeholderText(), u"Kept until Tikora quits"_s);
    EXPECT_FALSE(serverPane.secureConnectionLabel()->text().contains(u"keyring"_s));
}

// Runs this same test program again as a child with the variable set, filtered to the suite
// registered above, and judges it by its exit code and output.
TEST(SecretStore, WithoutASecretServiceKeepsSecretsInMemoryOnly)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SecretServiceSession::noSecretServiceVariable),
                       QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SecretStoreWithoutService.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough, since by default a filter that matches no test also ends with
    // 0. The number has to follow the tests registered for the child.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 2 tests"))) << output.toStdString();
}

} // namespace
} // namespace tikora::test
