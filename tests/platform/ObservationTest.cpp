/*
 * Checks key-value observation through a small Person class whose setters announce changes to
 * registered callbacks. Each test calls observe(), holds the returned ObservationToken, changes
 * keys and then compares the recorded calls. Because a token's life bounds the observation, the
 * order in which tokens, objects and recorders are declared is part of what is tested. Key paths,
 * computed keys, changes made during an announcement, early destruction and copying have a test
 * each.
 */
#include "platform/Observation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A small observable class: two stored keys, a computed key that depends on them and on the
// friend's name, and a to-one hop.
class Person : public Observable
{
public:
    explicit Person(std::string name) : m_name(std::move(name)) { }

    const std::string &name() const { return m_name; }
    void setName(std::string name)
    {
        // The assignment runs inside changeValueForKey(), which lets an announcement go out before
        // it as well as after it. The lambda moves the argument away, so it can deliver the name
        // once.
        changeValueForKey("name", [&] { m_name = std::move(name); });
    }
    Person *buddy() const { return m_buddy; }
    void setBuddy(Person *buddy)
    {
        changeValueForKey("buddy", [&] { m_buddy = buddy; });
    }
    // Takes the buddy's name and not its greeting, so two persons who are each other's buddy do
    // not recurse.
    std::string greeting() const { return m_name + (m_buddy ? " & " + m_buddy->name() : ""); }

    // Resolves the hop of a key path: for "buddy.name" it yields the object on which "name" is
    // watched. Null means there is no further object, either because no buddy is set or because
    // the key is not a hop.
    Observable *observableValueForKey(std::string_view key) const override
    {
        return key == "buddy" ? m_buddy : nullptr;
    }
    std::vector<std::string>
    keyPathsForValuesAffectingValueForKey(std::string_view key) const override
    {
        if (key == "greeting")
            return {"name", "buddy.name"};
        // The two loop keys name each other, to give the dependency search a cycle.
        if (key == "loopA")
            return {"loopB"};
        if (key == "loopB")
            return {"loopA"};
        return {};
    }

private:
    std::string m_name;
    Person *m_buddy = nullptr;
};

struct Recorder
{
    std::vector<std::string> events;
    // The callback keeps a pointer to this recorder but its own copy of the label. The recorder
    // has to outlive the observation, which is why the tests declare it before the token.
    ObservationCallback callback(std::string label)
    {
        return [this, label](const ObservedChange &change) {
            events.push_back(label + (change.isPrior ? ":will" : ":did"));
        };
    }
};

} // namespace

TEST(Observation, ReportsChangesUntilTheTokenGoes)
{
    Person ann("Ann");
    Recorder recorder;
    {
        ObservationToken token = observe(ann, "name", recorder.callback("name"),
                                         ObservationOption::Prior | ObservationOption::Initial);
        EXPECT_TRUE(ann.hasObservers());
        ann.setName("Anna");
        ann.setBuddy(nullptr); // another key: not reported
    }
    ann.setName("Annie");
    // The first entry comes from Initial, at registration; the pair after it is the change to
    // "Anna". The change to "Annie" falls after the token's scope.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"name:did", "name:will", "name:did"}));
    // The last observer gone, the object holds nothing any more.
    EXPECT_FALSE(ann.hasObservers());
}

TEST(Observation, KeyPathFollowsItsHopWhenTheHopChanges)
{
    Person ann("Ann"), bob("Bob"), cy("Cy");
    Recorder recorder;
    ObservationToken token = observe(ann, "buddy.name", recorder.callback("path"));
    bob.setName("Bobby"); // no buddy yet: nothing
    ann.setBuddy(&bob);
    bob.setName("Robert");
    ann.setBuddy(&cy);
    bob.setName("Rob"); // the old hop is no longer watched
    cy.setName("Cyrus");
    // Four reports: bob becomes the buddy, bob turns into Robert, cy becomes the buddy, cy turns
    // into Cyrus.
    EXPECT_EQ(recorder.events, (std::vector<std::string>(4, "path:did")));
    EXPECT_FALSE(bob.hasObservers());
}

TEST(Observation, DependentKeysReportTheComputedKey)
{
    Person ann("Ann"), bob("Bob");
    ann.setBuddy(&bob);
    std::vector<std::string> greetings;
    ObservationToken token = observe(ann, "greeting", [&](const ObservedChange &change) {
        // The cast holds because the reported object is the one observed, ann, even when it was
        // bob's name that changed.
        greetings.push_back(static_cast<Person *>(change.object)->greeting());
    });
    ann.setName("Anna");
    bob.setName("Robert");
    ann.setBuddy(nullptr);
    EXPECT_EQ(greetings, (std::vector<std::string>{"Anna & Bob", "Anna & Robert", "Anna"}));

    // Mutually dependent declarations do not recurse forever.
    ObservationToken loop = observe(ann, "loopA", [](const ObservedChange &) {});
    EXPECT_FALSE(loop.isEmpty());
}

TEST(Observation, ObserverRemovedDuringAnAnnouncementIsNotCalledAfterwards)
{
    Person ann("Ann");
    int secondCalls = 0;
    ObservationToken second;
    // Registered before `second`, so it is called first and can end the other observation while
    // the same announcement is still going on.
    ObservationToken first = observe(ann, "name", [&](const ObservedChange &) { second.reset(); });
    second = observe(ann, "name", [&](const ObservedChange &) { ++secondCalls; });
    ann.setName("Anna");
    EXPECT_EQ(secondCalls, 0);

    // An observer added during an announcement waits for the next one.
    int lateCalls = 0;
    ObservationToken late;
    ObservationToken adder = observe(ann, "name", [&](const ObservedChange &) {
        // Registers once: on the next announcement `late` already holds a token, so it is not
        // replaced.
        if (late.isEmpty())
            late = observe(ann, "name", [&](const ObservedChange &) { ++lateCalls; });
    });
    ann.setName("Annie");
    EXPECT_EQ(lateCalls, 0);
    ann.setName("Annika");
    EXPECT_EQ(lateCalls, 1);
}

TEST(Observation, CallbackMayEndItsOwnObservationOrDestroyTheObject)
{
    auto ann = std::make_unique<Person>("Ann");
    // Declared ahead of the assignment because the callback refers to it.
    ObservationToken self;
    int calls = 0;
    self = observe(*ann, "name", [&](const ObservedChange &) {
        ++calls;
        self.reset();
    });
    ann->setName("A");
    ann->setName("B");
    EXPECT_EQ(calls, 1);

    ObservationToken killer = observe(*ann, "name", [&](const ObservedChange &) { ann.reset(); });
    ObservationToken after = observe(*ann, "name", [&](const ObservedChange &) { ++calls; });
    // `killer` runs before `after`, so the count staying at 1 shows that the announcement stops
    // once the object is gone.
    ann->setName("C"); // destroys the object mid-announcement
    EXPECT_EQ(ann, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(Observation, ObjectsDestroyedBeforeTokensAndHopsDestroyedOnTheWay)
{
    Recorder recorder;
    ObservationToken token;
    auto bob = std::make_unique<Person>("Bob");
    {
        Person ann("Ann");
        ann.setBuddy(bob.get());
        token = observe(ann, "buddy.name", recorder.callback("path"));
    }
    bob->setName("Rob"); // its observer's root is gone: nothing happens
    EXPECT_FALSE(bob->hasObservers());
    // Both observed objects are gone before the token is reset, which must then have nothing left
    // to touch.
    bob.reset();
    token.reset();
    EXPECT_TRUE(recorder.events.empty());
}

TEST(Observation, CopiesDoNotInheritObservers)
{
    Person ann("Ann");
    int calls = 0;
    ObservationToken token = observe(ann, "name", [&](const ObservedChange &) { ++calls; });
    Person copy = ann;
    copy.setName("Copy");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(copy.hasObservers());
    EXPECT_EQ(sizeof(Observable), 2 * sizeof(void *)); // the vtable and the one pointer
}
