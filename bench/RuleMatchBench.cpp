// Rule matching runs on every state change the activity service reports: 200 rule sets of five
// rules each (an application, a window title, a web site, a file with focus and a folder) against
// the state of one application in front, a browser with a few windows. The rules name 20
// installed applications; their desktop entries are read again once the kept answers are old,
// which the second benchmark does on every pass.
//   build/release/bench/TikoraBench --benchmark_filter=BM_RuleMatch
#include "engine/autotracking/ApplicationIdentifierCache.h"
#include "engine/autotracking/RuleMatcher.h"
#include "model/CoreDataManager.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "platform/Clock.h"
#include "platform/store/Context.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int ruleSetCount = 200;
constexpr int installedApplications = 20;

// A store with the rule sets, and a desktop whose installed applications the rules name.
class RuleSample
{
public:
    // Order matters: the desktop entries come first because the rules store their paths, and the
    // store opens in the same temporary folder. The constructor makes no save, so the rules are
    // matched as live objects of the context.
    RuleSample()
    {
        const QString applications = m_dir.filePath(QStringLiteral("applications"));
        QDir().mkpath(applications);
        QStringList entries;
        for (int i = 0; i < installedApplications; ++i) {
            const QString path = applications + QStringLiteral("/org.example.App%1.desktop").arg(i);
            QFile file(path);
            // The path is listed whether or not the file opened, so entries ends up with 20 items
            // and the remainder used as an index below stays in range.
            if (file.open(QIODevice::WriteOnly))
                file.write("[Desktop Entry]\nType=Application\nName=App\nExec=app\n");
            entries.append(path);
        }
        m_manager = std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_dir.path(),
                                                      QStringLiteral("rules.storedata"));
        platform::store::Context &context = m_manager->mainManagedObjectContext();
        for (int i = 0; i < ruleSetCount; ++i) {
            auto *set = context.insert<RuleSet>();
            set->setActive(true);
            const QString n = QString::number(i);
            // Ties a new active rule to the current set and returns it, so that the calls below
            // only fill in the field their rule type carries.
            auto add = [&](RuleType type, std::int16_t relation, bool focus) {
                auto *rule = context.insert<Rule>();
                rule->setActive(true);
                rule->setTypeValue(static_cast<std::int16_t>(type));
                rule->setRelationValue(relation);
                rule->setWindowInFocus(focus);
                rule->setSet(set);
                return rule;
            };
            // The remainder shares 20 entries among 200 sets, ten sets to an application: sets 3,
            // 23 and so on up to 183 name App3.
            add(RuleType::applicationLaunched, 0, false)
                    ->setApplicationPath(entries.at(i % installedApplications));
            add(RuleType::windowTitle, 1, false)->setText(QStringLiteral("Quarterly Report ") + n);
            // The host has a capital E here but is lower case in the browser's state, so the two
            // differ in case as well as in the last path segment.
            add(RuleType::website, 2, false)
                    ->setWebsiteUrl(QStringLiteral("https://www.Example.com/projects/") + n);
            add(RuleType::fileOpened, 0, true)
                    ->setFilePath(QStringLiteral("/home/user/Documents/notes-") + n
                                  + QStringLiteral(".txt"));
            add(RuleType::folderOpened, 0, false)
                    ->setFilePath(QStringLiteral("/home/user/Projects/Project ") + n);
            m_ruleSets.push_back(set);
        }

        AppState browser(QStringLiteral("firefox-esr"));
        browser.type = AppType::browser;
        browser.frontUrl = QUrl(QStringLiteral("https://www.example.com/projects/overview"));
        // Later fields are copied out of earlier optionals, so frontUrl has to be set before
        // frontDoc, and frontDoc before docs.
        browser.frontDoc = browser.frontUrl->toString();
        browser.docs = {*browser.frontDoc, QStringLiteral("https://mail.example.org/inbox")};
        browser.frontWindowTitle = QStringLiteral("Projects overview — Mozilla Firefox");
        browser.windowTitles
                = {*browser.frontWindowTitle, QStringLiteral("Inbox (3) — Mozilla Firefox")};
        m_apps.insert(browser.bundleId, browser);
        m_front = browser.bundleId;
    }

    const RuleMatcher::Apps &apps() const { return m_apps; }
    const std::optional<QString> &front() const { return m_front; }
    const std::vector<RuleSet *> &ruleSets() const { return m_ruleSets; }

private:
    // Declared before the manager and so destroyed after it: the store is let go before the
    // temporary folder is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<CoreDataManager> m_manager;
    std::vector<RuleSet *> m_ruleSets;
    RuleMatcher::Apps m_apps;
    std::optional<QString> m_front;
};

void BM_RuleMatch(benchmark::State &state)
{
    RuleSample sample;
    std::size_t matched = 0;
    for (auto _ : state) {
        // Built anew in each pass, so the time covers constructing the matcher as well as
        // matching.
        const RuleMatcher matcher(sample.apps(), sample.front());
        matched = matcher.matchedRules(sample.ruleSets()).size();
        benchmark::DoNotOptimize(matched);
    }
    // Each pass overwrites the count instead of adding to it, so the counter reports the last pass
    // alone.
    state.counters["matched"] = double(matched);
}
BENCHMARK(BM_RuleMatch)->Unit(benchmark::kMicrosecond);

void BM_RuleMatchReadingApplications(benchmark::State &state)
{
    RuleSample sample;
    platform::ManualClock clock;
    for (auto _ : state) {
        // A step of the full lifetime ages whatever the previous pass left in the cache, so this
        // pass pays for reading the desktop entries again. A smaller step would let some passes
        // reuse kept answers.
        clock.advance(ApplicationIdentifierCache::lifetime);
        const RuleMatcher matcher(sample.apps(), sample.front());
        benchmark::DoNotOptimize(matcher.matchedRules(sample.ruleSets()).size());
    }
}
BENCHMARK(BM_RuleMatchReadingApplications)->Unit(benchmark::kMicrosecond);

} // namespace
