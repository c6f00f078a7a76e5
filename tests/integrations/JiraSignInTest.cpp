// The browser sign-in's pure parts: the authorisation address and the code of the redirect.
#include "integrations/JiraSignIn.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

TEST(JiraSignIn, AuthorizationAddressCarriesTheSevenItemsInOrder)
{
    const QUrl url = JiraSignIn::authorizationUrl(u"https://auth.example.org/"_s,
                                                  u"https://api.example.org"_s, u"CLIENT"_s,
                                                  u"http://127.0.0.1:47615/callback"_s, u"S&T=1"_s);
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), u"https://auth.example.org/authorize"_s);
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
        const char *target;
        std::optional<QString> code;
    };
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
    EXPECT_EQ(JiraSignIn::codeFromRedirect("/callback?code=abc&state=", redirect, QString()),
              std::nullopt);
}

TEST(JiraSignIn, StatesAreRandomAndRedirectsMustBeLoopback)
{
    const QString a = JiraSignIn::makeState();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, JiraSignIn::makeState());
    EXPECT_TRUE(JiraSignIn::redirectProblem(u"http://127.0.0.1:47615/callback"_s).isEmpty());
    for (const char *bad : {"https://127.0.0.1:1/callback", "http://example.org:1/callback",
                            "http://127.0.0.1/callback", "http://127.0.0.1:1/callback?x=1",
                            "http://u@127.0.0.1:1/callback", "http://127.0.0.1:1", ""})
        EXPECT_FALSE(JiraSignIn::redirectProblem(QString::fromLatin1(bad)).isEmpty()) << bad;
}

} // namespace
