#pragma once

#include "JiraStandIn.h"
#include "SecretServiceSession.h"

#include "engine/jira/JiraClient.h"
#include "engine/jira/JiraCloudClient.h"
#include "engine/jira/OperationQueue.h"
#include "engine/jira/SecretStore.h"
#include "model/ModelFixture.h"
#include "platform/UserDefaults.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>
#include <optional>
#include <vector>

namespace tikora::test {

// A store, the loopback Jira stand-in, both clients pointed at it, and the session's Secret
// Service. Each test starts signed out with fresh settings.
class JiraFixture : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        auto &defaults = platform::UserDefaults::standard();
        defaults.setValue(JiraCloudClient::authorizationServerKey, server.baseUrl());
        defaults.setValue(JiraCloudClient::apiGatewayKey, server.baseUrl());
        defaults.setValue(JiraCloudClient::clientIdKey, QStringLiteral("test-client-id"));
        defaults.setValue(JiraCloudClient::redirectUriKey,
                          QStringLiteral("http://127.0.0.1:8123/callback"));
        cloud = std::make_unique<JiraCloudClient>();
        cloud->setClientSecret(QStringLiteral("test-client-secret"));
        jira = std::make_unique<JiraClient>();
        settle();
    }

    void TearDown() override
    {
        // Nothing of one test is left in the Secret Service for the next.
        cloud->forgetSignIn();
        cloud->setClientSecret(QString());
        jira->forgetSignIn();
        settle();
        cloud.reset();
        jira.reset();
        const QString file = platform::UserDefaults::standard().filePath();
        platform::UserDefaults::resetStandard();
        QFile::remove(file);
        ModelFixture::TearDown();
    }

    // Waits until both clients' queues and secrets have nothing left to do.
    void settle()
    {
        ASSERT_TRUE(waitFor([this] {
            return cloud->queue().isIdle() && cloud->secrets().isLoaded()
                    && cloud->secrets().isIdle() && jira->queue().isIdle()
                    && jira->secrets().isIdle();
        }));
    }

    // Calls `call` with a completion and waits for its result.
    JiraResult await(const std::function<void(JiraCloudClient::Completion)> &call)
    {
        std::optional<JiraResult> result;
        call([&](const JiraResult &r) { result = r; });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
        settle();
        return result.value_or(JiraResult::failed(QStringLiteral("no answer"), -1));
    }

    using Outcome = std::pair<bool, std::optional<QString>>;
    // Runs a work-log submission and collects what it reports until the queues are idle.
    template<typename Client>
    std::vector<Outcome> submit(Client &client, Folder *folder)
    {
        std::vector<Outcome> outcomes;
        client.submitWorklogs(folder, [&](bool ok, const std::optional<QString> &message) {
            outcomes.emplace_back(ok, message);
        });
        EXPECT_TRUE(waitFor([&] { return !outcomes.empty(); }));
        settle();
        QCoreApplication::processEvents();
        return outcomes;
    }

    // Signed in to Jira Cloud without going through the sign-in requests.
    void signInToCloud()
    {
        auto &defaults = platform::UserDefaults::standard();
        defaults.setValue(JiraCloudClient::cloudIdKey, QStringLiteral("cloud-1"));
        defaults.setValue(JiraCloudClient::accountIdKey, QStringLiteral("557058:abc"));
        defaults.setValue(JiraCloudClient::authorizedKey, true);
        cloud->secrets().setValue(JiraCloudClient::accessTokenSecret, QStringLiteral("AT-1"));
        cloud->secrets().setValue(JiraCloudClient::refreshTokenSecret, QStringLiteral("RT-1"));
        settle();
    }

    QByteArray settingsFile()
    {
        platform::UserDefaults::standard().synchronize();
        QFile file(platform::UserDefaults::standard().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A finished session of `seconds` on `task`.
    Session *worked(Task *task, platform::Date begin, double seconds)
    {
        Session *session = makeSession(task, begin, begin.addingTimeInterval(seconds));
        session->setConfirmedDuration(seconds);
        return session;
    }

    Task *jiraTask(const char *name, const char *issueId, Folder *parent)
    {
        Task *task = makeTask(name, parent);
        task->setIssueId(QString::fromLatin1(issueId));
        task->setHasIntegrated(true);
        return task;
    }

    Folder *jiraFolder(const char *marker)
    {
        Folder *folder = makeFolder("Jira Cloud");
        folder->setIssueId(QString::fromLatin1(marker));
        folder->setHasIntegrated(true);
        return folder;
    }

    std::optional<QString> stored(const QString &service, const QString &key) const
    {
        return SecretServiceSession::instance().lookup(service, key);
    }

    JiraStandIn server;
    std::unique_ptr<JiraCloudClient> cloud;
    std::unique_ptr<JiraClient> jira;
};

} // namespace tikora::test
