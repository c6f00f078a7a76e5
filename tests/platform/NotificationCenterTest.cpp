/*
 * Exercises posting, filtering and the lifetime of observations. addObserver returns a token that
 * owns the registration, and post calls the matching callbacks before it returns. Later tests
 * change the set of observers, or destroy the centre, from inside a running callback. Most of them
 * compare an ordered call log, so both the order and the number of calls count.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;
using platform::ObservationToken;
using namespace Qt::StringLiterals;

namespace {

// Records which observer saw which notification, in order.
struct Log
{
    std::vector<QString> calls;
    // The callback keeps a pointer to this Log, so the Log must stay in place for as long as the
    // callback can be called. The observer's name is copied into it.
    NotificationCenter::Callback record(const QString &observer)
    {
        return [this, observer](const Notification &n) {
            calls.push_back(observer + u':' + n.name);
        };
    }
};

} // namespace

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder)
{
    NotificationCenter center;
    Log log;
    // Only the addresses matter. Two separate variables give two distinct senders even though
    // their values are equal.
    const int senderA = 0, senderB = 0;
    // Keeps the registrations alive; a discarded token would end its observation at once.
    std::vector<ObservationToken> tokens;
    // The four registrations cover each mix of the two filters. An empty name accepts any name and
    // a null sender accepts any sender, while a filter that is set must match.
    tokens.push_back(center.addObserver(u"Started"_s, &senderA, log.record(u"startedByA"_s)));
    tokens.push_back(center.addObserver(QString(), nullptr, log.record(u"all"_s)));
    tokens.push_back(center.addObserver(u"Started"_s, nullptr, log.record(u"started"_s)));
    tokens.push_back(center.addObserver(QString(), &senderB, log.record(u"allByB"_s)));

    // A post without a sender reaches just the observers that did not ask for one, so "Started"
    // from null skips both startedByA and allByB.
    const struct
    {
        const char *name;
        const void *sender;
        std::vector<QString> expected;
    } cases[] = {
            {"Started",
             &senderA,
             {u"startedByA:Started"_s, u"all:Started"_s, u"started:Started"_s}},
            {"Started", &senderB, {u"all:Started"_s, u"started:Started"_s, u"allByB:Started"_s}},
            {"Started", nullptr, {u"all:Started"_s, u"started:Started"_s}},
            {"Stopped", &senderB, {u"all:Stopped"_s, u"allByB:Stopped"_s}},
            {"Stopped", nullptr, {u"all:Stopped"_s}},
    };
    for (const auto &c : cases) {
        log.calls.clear();
        center.post(QString::fromLatin1(c.name), c.sender);
        EXPECT_EQ(log.calls, c.expected) << c.name << " from " << c.sender;
    }
}

TEST(NotificationCenter, PassesSenderAndUserInfoThrough)
{
    NotificationCenter center;
    const int sender = 0;
    Notification received;
    const ObservationToken token = center.addObserver(u"DidSetCurrentSession"_s, nullptr,
                                                      [&](const Notification &n) { received = n; });
    center.post(u"DidSetCurrentSession"_s, &sender, {{u"session"_s, 7}});
    EXPECT_EQ(received.name, u"DidSetCurrentSession"_s);
    EXPECT_EQ(received.sender, &sender);
    EXPECT_EQ(received.userInfo.value(u"session"_s).toInt(), 7);
}

TEST(NotificationCenter, TokenEndsTheObservationWhenDestroyedResetOrReplaced)
{
    NotificationCenter center;
    int calls = 0;
    const auto count = [&](const Notification &) { ++calls; };
    const QString name = u"Tick"_s;

    ObservationToken kept = center.addObserver(name, nullptr, count);
    {
        // Ends with the closing brace, before anything is posted.
        const ObservationToken scoped = center.addObserver(name, nullptr, count);
    }
    ObservationToken reset = center.addObserver(name, nullptr, count);
    reset.reset();
    ObservationToken replaced = center.addObserver(name, nullptr, count);
    replaced = ObservationToken();
    ObservationToken moved = center.addObserver(name, nullptr, count);
    ObservationToken target(std::move(moved)); // moving hands the observation over, ends nothing
    EXPECT_TRUE(moved.isEmpty());

    center.post(name);
    // Of the five registrations only kept and target are still alive, since target took over the
    // one from moved.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(center.observerCount(), 2u);
}

TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalledAfterwards)
{
    NotificationCenter center;
    Log log;
    const QString name = u"Changed"_s;
    // Declared before the callbacks because these capture the tokens by reference and reset them
    // while a post is running.
    ObservationToken first, second, third;
    // The first observer ends the third one, the second ends itself.
    first = center.addObserver(name, nullptr, [&](const Notification &n) {
        log.record(u"first"_s)(n);
        third.reset();
    });
    second = center.addObserver(name, nullptr, [&](const Notification &n) {
        second.reset(); // destroys this very callback's registration while it runs
        // Still uses the captured log after the reset, so the centre has to keep a running
        // callback alive until it returns.
        log.record(u"second"_s)(n);
    });
    third = center.addObserver(name, nullptr, log.record(u"third"_s));

    center.post(name);
    center.post(name);
    const std::vector<QString> expected
            = {u"first:Changed"_s, u"second:Changed"_s, u"first:Changed"_s};
    // The third observer never appears, although it was registered when the first post began. The
    // second is called once, and the second post finds the first observer alone.
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, ObserverAddedDuringAPostWaitsForTheNextPost)
{
    NotificationCenter center;
    Log log;
    const QString name = u"Changed"_s;
    std::vector<ObservationToken> added;
    const ObservationToken adder = center.addObserver(name, nullptr, [&](const Notification &) {
        // The name takes the size before the push, so the first post adds "added0" and the second
        // "added1". Calling new observers within the same post would show up in the log as an
        // extra entry.
        added.push_back(center.addObserver(name, nullptr,
                                           log.record(u"added"_s + QString::number(added.size()))));
    });
    center.post(name);
    EXPECT_TRUE(log.calls.empty());
    center.post(name);
    const std::vector<QString> expected = {u"added0:Changed"_s};
    EXPECT_EQ(log.calls, expected);
}

TEST(NotificationCenter, NestedPostsReachEveryObserverOnce)
{
    NotificationCenter center;
    Log log;
    ObservationToken late;
    const ObservationToken outer
            = center.addObserver(u"Outer"_s, nullptr, [&](const Notification &n) {
                  log.record(u"outer"_s)(n);
                  // Runs to its end before the outer post moves on, which is why all:Inner comes
                  // before all:Outer in the expected log.
                  center.post(u"Inner"_s);
              });
    const ObservationToken all = center.addObserver(QString(), nullptr, [&](const Notification &n) {
        log.record(u"all"_s)(n);
        if (n.name == u"Inner"_s)
            late.reset(); // removed inside the inner post: the outer post must skip it too
    });
    // Registered last, so its turn in either post comes after the callback that removes it.
    late = center.addObserver(QString(), nullptr, log.record(u"late"_s));

    center.post(u"Outer"_s);
    const std::vector<QString> expected = {u"outer:Outer"_s, u"all:Inner"_s, u"all:Outer"_s};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(center.observerCount(), 2u);
}

TEST(NotificationCenter, CentreAndTokensMayDieInAnyOrder)
{
    ObservationToken outlives;
    {
        NotificationCenter center;
        outlives = center.addObserver(u"x"_s, nullptr, [](const Notification &) {});
    }
    // Requires that a token can tell its centre is gone, instead of reaching into a destroyed
    // object.
    outlives.reset(); // the centre is gone: ending the observation is a no-op

    // A callback destroying the centre in the middle of its post.
    auto center = std::make_unique<NotificationCenter>();
    int calls = 0;
    ObservationToken destroyer = center->addObserver(u"x"_s, nullptr, [&](const Notification &) {
        ++calls;
        center.reset();
    });
    ObservationToken other
            = center->addObserver(u"x"_s, nullptr, [&](const Notification &) { ++calls; });
    // The first callback destroys the centre while this call is still running, so post must not
    // depend on the centre's own members afterwards.
    center->post(u"x"_s);
    EXPECT_FALSE(center);
    EXPECT_EQ(calls, 2); // the post that was under way finishes
    // Both tokens now outlive the centre, and resetting them must do no harm, just as above.
    destroyer.reset();
    other.reset();
}
