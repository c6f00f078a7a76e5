// The browser sign-in's pure parts: the authorisation address and the code of the redirect.
#include "engine/jira/JiraSignIn.h"
#include "engine/jira/JiraCloudClient.h"
#include "platform/UserDefaults.h"
#include "support/PrivateBus.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using tikora::test::ScopedHook;

namespace {

// The trailing slash of the server address must not double up before authorize, and the audience
// is the host of the API address without its scheme.
TEST(JiraSignIn, AuthorizationAddressCarriesTheSevenItemsInOrder)
{
    const QUrl url = JiraSignIn::authorizationUrl(u"https://auth.example.org/"_s,
                                                  u"https://api.example.org"_s, u"CLIENT"_s,
                                                  u"http://127.0.0.1:47615/callback"_s, u"S&T=1"_s);
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), u"https://auth.example.org/authorize"_s);
    // The fully encoded form is compared because the state S&T=1 contains separators. Unescaped,
    // it would split into a state of S and a stray item T; as S%26T%3D1 it stays one value.
    EXPECT_EQ(url.query(QUrl::FullyEncoded),
              u"audience=api.example.org&client_id=CLIENT"
              "&scope=offline_access%20read:jira-work%20write:jira-work%20read:jira-user%20read:me"
              "&redirect_uri=http://127.0.0.1:47615/callback&state=S%26T%3D1"
              "&response_type=code&prompt=consent"_s);
}

TEST(JiraSignIn, CodeComesOnlyFromTheRedirectPathWithTheState)
{
    const QUrl redirect(u"http://127.0.0.1:47615/callback"_s);
    const QString state = u"STATE-1"_s;
    struct Case
    {
        // The request target as it stands in the request line: path and query, without scheme or
        // host.
        const char *target;
        std::optional<QString> code;
    };
    // The first match counts when an item is repeated, for code and state alike, so a second state
    // of OTHER does no harm. The code is percent-decoded, turning a%2Fb into a/b, and an empty
    // code counts as none. The path must match exactly: /callback/x is refused, and so is a target
    // that spells out the full address.
    const Case cases[] = {
            {"/callback?code=abc&state=STATE-1", u"abc"_s},
            {"/callback?state=STATE-1&code=a%2Fb", u"a/b"_s},
            {"/callback?code=first&code=second&state=STATE-1", u"first"_s},
            {"/callback?code=abc&state=OTHER", std::nullopt},
            {"/callback?code=abc", std::nullopt},
            {"/callback?code=abc&state=STATE-1&state=OTHER", u"abc"_s},
            {"/callback?code=abc&state=", std::nullopt},
            {"/callback?code=&state=STATE-1", std::nullopt},
            {"/callback?code&state=STATE-1", std::nullopt},
            {"/callback?error=access_denied&state=STATE-1", std::nullopt},
            {"/other?code=abc&state=STATE-1", std::nullopt},
            {"/callback/x?code=abc&state=STATE-1", std::nullopt},
            // An address that merely mentions the redirect host is not the redirect.
            {"/login?next=127.0.0.1&code=abc&state=STATE-1", std::nullopt},
            {"http://127.0.0.1:47615/callback?code=abc&state=STATE-1", std::nullopt},
            {"/callback", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(JiraSignIn::codeFromRedirect(c.target, redirect, state), c.code) << c.target;
    }
    // With no state expected, an empty state in the redirect would compare equal; it must still
    // give no code.
    EXPECT_EQ(JiraSignIn::codeFromRedirect("/callback?code=abc&state=", redirect, QString()),
              std::nullopt);
}

TEST(JiraSignIn, StatesAreRandomAndRedirectsMustBeLoopback)
{
    const QString a = JiraSignIn::makeState();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, JiraSignIn::makeState());
    EXPECT_TRUE(JiraSignIn::redirectProblem(u"http://127.0.0.1:47615/callback"_s).isEmpty());
    // Each address breaks one rule: the scheme is not http, the host is not loopback, the port is
    // missing, there is a query, there is a user name, the path is missing, or the text is empty.
    // An empty answer from redirectProblem means the address is usable.
    for (const char *bad : {"https://127.0.0.1:1/callback", "http://example.org:1/callback",
                            "http://127.0.0.1/callback", "http://127.0.0.1:1/callback?x=1",
                            "http://u@127.0.0.1:1/callback", "http://127.0.0.1:1", ""})
        EXPECT_FALSE(JiraSignIn::redirectProblem(QString::fromLatin1(bad)).isEmpty()) << bad;
}

// The loopback listener while a sign-in waits: a few connections at a time, idle ones dropped,
// and the authorisation page only at an https address.
TEST(JiraSignIn, ListensForAFewConnectionsAtATimeAndOnlyForAnHttpsPage)
{
    auto &defaults = platform::UserDefaults::standard();
    quint16 port = 0;
    {
        // Binding to port 0 lets the system choose a free port. The probe closes at the end of
        // this block, so that the sign-in can listen on the same number.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    defaults.setValue(JiraCloudClient::clientIdKey, u"client"_s);
    defaults.setValue(JiraCloudClient::redirectUriKey, u"http://127.0.0.1:%1/callback"_s.arg(port));
    defaults.setValue(JiraCloudClient::authorizationServerKey, u"https://auth.example.org"_s);
    // Reports success without opening anything, so start() goes on to wait for a redirect.
    const ScopedHook browser(&JiraSignIn::setBrowserOpener, [](const QUrl &) { return true; });
    // The hook hands over a single value while setTimeouts takes two, so they travel as a pair.
    // The unary plus turns the lambda into a plain function pointer.
    const ScopedHook timeouts(
            +[](std::pair<int, int> t) { return JiraSignIn::setTimeouts(t.first, t.second); },
            {60 * 1000, 500});

    JiraSignIn signIn;
    ASSERT_TRUE(signIn.start()) << signIn.error().toStdString();
    // 300 connections that send nothing, in waves (the system's queue of connections not yet
    // taken is short): never more than a few held, the rest closed at once, the held ones
    // dropped when idle.
    int most = 0;
    for (int wave = 0; wave < 12; ++wave) {
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < 25; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, port);
        }
        // Does two jobs each time it is called: it records the highest number of connections held
        // so far, and it tells whether every client of the wave has been disconnected.
        const auto closed = [&] {
            most = std::max(most, signIn.connectionCount());
            return std::all_of(clients.begin(), clients.end(), [](const auto &client) {
                return client->state() == QAbstractSocket::UnconnectedState;
            });
        };
        ASSERT_TRUE(tikora::test::waitFor(closed)) << "wave " << wave;
        // Every wave must end with nothing held, so the next one starts from zero and the peak
        // belongs to a single wave.
        EXPECT_EQ(signIn.connectionCount(), 0);
    }
    // Without this lower bound the limit below would also pass if the listener had never taken a
    // connection.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, JiraSignIn::maxConnections);
    EXPECT_TRUE(signIn.isRunning()) << "the sign-in itself goes on";
    // Ends the running sign-in before the server address changes, so the start() below is judged
    // on the new setting alone.
    signIn.cancel();

    // The page where the user types the Atlassian password is never plain http elsewhere.
    defaults.setValue(JiraCloudClient::authorizationServerKey, u"http://auth.example.org"_s);
    EXPECT_FALSE(signIn.start());
    EXPECT_TRUE(signIn.error().contains(u"https"_s)) << signIn.error().toStdString();
    EXPECT_FALSE(signIn.isRunning());

    // These are the process-wide defaults, so the keys are removed to keep later tests from seeing
    // them.
    for (const QString &key : {JiraCloudClient::clientIdKey, JiraCloudClient::redirectUriKey,
                               JiraCloudClient::authorizationServerKey})
        defaults.removeObject(key);
}

} // namespace
