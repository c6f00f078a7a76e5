/*
 * Checks what one call of updateNode does to a node, to its subtree and to the sessions below. A
 * test builds a small tree, passes a map of edited keys, and reads the same objects back; an empty
 * result means the edit was accepted, an ErrorReport that it was refused. Billing edits also carry
 * an hourlyRateChangeOption, which decides which existing sessions follow the new rate. The cases
 * also pin the order in which keys of one map take effect and how values of a wrong type are
 * treated.
 */
#include "DataProviderFixture.h"

#include "model/HourlyRateChangeOption.h"

using platform::Date;
using tikora::test::DataProviderFixture;

namespace {

class NodeUpdateTest : public DataProviderFixture
{
protected:
    // Takes a plain end date, so these sessions are finished ones. A rate of nullopt means that
    // nothing was stamped, which is not the same as a stamped 0.
    Session *sessionOf(Task *task, Date begin, Date end, std::int16_t state,
                       std::optional<float> rate)
    {
        Session *session = makeSession(task, begin, end);
        session->setBillableState(state);
        session->setHourlyRate(rate);
        return session;
    }

    // The edit maps hold QVariants, so folder pointers and options have to be wrapped under their
    // own type first.
    static QVariant folder(Folder *f) { return QVariant::fromValue(f); }
    static QVariant option(HourlyRateChangeOption o) { return QVariant::fromValue(o); }
};

} // namespace

TEST_F(NodeUpdateTest, ABillableNodeWithoutARateStampsItsParentsStoredRate)
{
    struct Case
    {
        const char *what;
        bool inFolder;
        float expected;
    };
    // The edit sends a rate of 0 in both rows. Under the folder the session takes the folder's 30
    // instead; at the root there is no parent to take a rate from, so it is stamped with 0.
    const Case cases[] = {{"under a folder of rate 30", true, 30.0f}, {"at the root", false, 0.0f}};
    for (const Case &c : cases) {
        Folder *f = makeFolder("Client");
        f->setHourlyRateIsSet(true);
        f->setHourlyRate(30.0f);
        Task *task = makeTask("Task", c.inFolder ? f : nullptr);
        Session *session = sessionOf(task, at(5, 9), at(5, 10), Session::notBillable, std::nullopt);
        EXPECT_FALSE(provider()
                             .updateNode(task,
                                         {{u"isBillable"_qs, true},
                                          {u"hourlyRate"_qs, 0.0f},
                                          {u"hourlyRateChangeOption"_qs,
                                           option(HourlyRateChangeOption::applyToAll())}})
                             .has_value());
        // The session began without a rate, so the 0 of the root row is a real stamp: an empty
        // optional would not compare equal to 0.0f.
        EXPECT_EQ(session->hourlyRate(), c.expected) << c.what;
        EXPECT_EQ(session->billableState(), Session::billable) << c.what;
        EXPECT_TRUE(task->isBillable());
    }
}

TEST_F(NodeUpdateTest, EachChangeOptionReachesItsSessions)
{
    // Yesterday is 4 March; "since" is yesterday 15:00, which counts from 00:00 of that day.
    Folder *f = makeFolder("Client");
    Task *task = makeTask("Task", f);
    task->setIsBillable(true);
    task->setHourlyRateIsSet(true);
    task->setHourlyRate(20.0f);
    struct Row
    {
        const char *what;
        Date begin, end;
        std::int16_t state;
    };
    const Row rows[] = {
            {"two days ago", at(3, 9), at(3, 10), Session::billable},
            {"across yesterday's midnight", at(3, 23), at(4, 1), Session::billable},
            {"yesterday morning, not billable", at(4, 9), at(4, 10), Session::notBillable},
            {"yesterday, billed", at(4, 11), at(4, 12), Session::billed},
            {"today, paid", at(5, 9), at(5, 10), Session::paid},
    };
    // Entry i belongs to rows[i] and to expected[i] of a case, so the three lists must keep the
    // same order and length.
    std::vector<Session *> sessions;
    for (const Row &row : rows)
        sessions.push_back(sessionOf(task, row.begin, row.end, row.state, 20.0f));

    struct Expected
    {
        std::optional<float> rate;
        std::int16_t state;
    };
    struct Case
    {
        const char *what;
        HourlyRateChangeOption option;
        std::vector<Expected> expected;
    };
    // States are 0 not billable, 1 billable, 2 billed and 3 paid. The cut-off becomes 4 March
    // 00:00, and the session from 3 March 23:00 to 4 March 01:00 still gets the 50 because it ends
    // after it, while the one that ended on 3 March at 10:00 keeps its 20. A session that is
    // reached goes from state 0 to 1, but 2 and 3 stay as they are.
    const Case cases[] = {
            {"do not apply",
             HourlyRateChangeOption::doNotApply(),
             {{20.0f, 1}, {20.0f, 1}, {20.0f, 0}, {20.0f, 2}, {20.0f, 3}}},
            {"since yesterday 15:00",
             HourlyRateChangeOption::applyToSessions(at(4, 15)),
             {{20.0f, 1}, {50.0f, 1}, {50.0f, 1}, {50.0f, 2}, {50.0f, 3}}},
            {"all",
             HourlyRateChangeOption::applyToAll(),
             {{50, 1}, {50, 1}, {50, 1}, {50, 2}, {50, 3}}},
    };
    for (const Case &c : cases) {
        // The cases share the same sessions, so rate and state are put back first; otherwise "all"
        // would start from the 50 that the case before it left behind.
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            sessions[i]->setHourlyRate(20.0f);
            sessions[i]->setBillableState(rows[i].state);
        }
        task->setHourlyRate(20.0f);
        provider().updateNode(
                task,
                {{u"hourlyRate"_qs, 50.0f}, {u"hourlyRateChangeOption"_qs, option(c.option)}});
        // The task's own rate changes even with "do not apply"; the option governs the sessions
        // alone.
        EXPECT_EQ(task->hourlyRate(), 50.0f) << c.what;
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            EXPECT_EQ(sessions[i]->hourlyRate(), c.expected[i].rate)
                    << c.what << ": " << rows[i].what;
            EXPECT_EQ(sessions[i]->billableState(), c.expected[i].state)
                    << c.what << ": " << rows[i].what;
        }
    }

    // Without any billing key the option alone changes nothing.
    provider().updateNode(
            task, {{u"hourlyRateChangeOption"_qs, option(HourlyRateChangeOption::applyToAll())}});
    EXPECT_EQ(sessions[0]->hourlyRate(), 50.0f);
}

TEST_F(NodeUpdateTest, AFolderHandsItsBillableFlagToNodesWithItsOldRate)
{
    Folder *f = makeFolder("Client");
    f->setIsBillable(true);
    f->setHourlyRateIsSet(true);
    f->setHourlyRate(40.0f);
    Task *same = makeTask("Same rate", f);
    same->setIsBillable(true);
    same->setHourlyRate(40.0f);
    // Its 25 differs from the folder's 40, which marks it as having a rate of its own, so its flag
    // is left alone.
    Task *own = makeTask("Own rate", f);
    own->setIsBillable(true);
    own->setHourlyRate(25.0f);
    Folder *sub = makeFolder("Sub", f);
    sub->setIsBillable(true);
    sub->setHourlyRate(40.0f);
    // Two levels down: the flag has to pass through the sub-folder, which has the old rate as
    // well.
    Task *deep = makeTask("Deep", sub);
    deep->setIsBillable(true);
    deep->setHourlyRate(40.0f);
    // Belongs to the task that stays billable, to show that the sessions are cleared by the option
    // and not by their task's flag.
    Session *billed = sessionOf(own, at(5, 9), at(5, 10), Session::billed, 25.0f);
    Session *paid = sessionOf(deep, at(5, 11), at(5, 12), Session::paid, 40.0f);

    provider().updateNode(
            f,
            {{u"isBillable"_qs, false},
             {u"hourlyRateChangeOption"_qs, option(HourlyRateChangeOption::applyToAll())}});
    EXPECT_FALSE(f->isBillable());
    EXPECT_FALSE(same->isBillable());
    EXPECT_TRUE(own->isBillable());
    EXPECT_FALSE(sub->isBillable());
    EXPECT_FALSE(deep->isBillable());
    EXPECT_EQ(f->hourlyRate(), 40.0f); // rates stay
    // Every session below loses its billing, billed and paid ones too.
    for (const Session *s : {billed, paid}) {
        EXPECT_EQ(s->hourlyRate(), std::nullopt);
        EXPECT_EQ(s->billableState(), Session::notBillable);
    }
}

TEST_F(NodeUpdateTest, TheMoveComesBeforeTheColour)
{
    Folder *f = makeFolder("F");
    f->setColorId(3);
    Folder *other = makeFolder("Other");
    Task *task = makeTask("Task");
    // Both keys come in one edit. Were the colour set first, the move would then replace the 5
    // with the folder's 3.
    provider().updateNode(task, {{u"parent"_qs, folder(f)}, {u"colorId"_qs, 5}});
    EXPECT_EQ(task->parent(), f);
    EXPECT_EQ(task->colorId(), 5);

    // Alone, the move gives the task its folder's colour.
    provider().updateNode(task, {{u"parent"_qs, folder(other)}});
    EXPECT_EQ(task->colorId(), other->colorId());

    // A folder's colour reaches its direct tasks, not a sub-folder or the tasks inside it.
    Folder *sub = makeFolder("Sub", f);
    sub->setColorId(2);
    Task *inner = makeTask("Inner", sub);
    inner->setColorId(2);
    Task *direct = makeTask("Direct", f);
    // The sub-folder and its task were given 2 beforehand, so a 7 that went too deep would show.
    provider().updateNode(f, {{u"colorId"_qs, 7}});
    EXPECT_EQ(direct->colorId(), 7);
    EXPECT_EQ(sub->colorId(), 2);
    EXPECT_EQ(inner->colorId(), 2);

    // Anything but a folder under "parent" moves the node to the end of the root level.
    provider().updateNode(task, {{u"parent"_qs, QVariant()}});
    // The key is present with an invalid QVariant, which counts as a move to the root; leaving the
    // key out would leave the parent alone.
    EXPECT_EQ(task->parent(), nullptr);
    // childNodes(nullptr) lists the root level in order, so back() is its last node, after the
    // folders made earlier.
    EXPECT_EQ(provider().childNodes(nullptr).back(), task);
}

TEST_F(NodeUpdateTest, AParentInsideTheNodesSubtreeIsRefused)
{
    Folder *top = makeFolder("Top");
    Folder *below = makeFolder("Below", top);
    // Covers a descendant and the node itself as the new parent; either would close a loop in the
    // tree.
    for (Folder *target : {below, top}) {
        const std::optional<platform::ErrorReport> error = provider().updateNode(
                top, {{u"name"_qs, u"Renamed"_qs}, {u"parent"_qs, folder(target)}});
        // Has to be an ASSERT, because the lines below dereference the optional.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, DataProvider::errorDomain);
        EXPECT_EQ(error->code, DataProvider::parentInsideSubtree);
        EXPECT_FALSE(error->localizedDescription.isEmpty());
        // Nothing of the edit is applied.
        EXPECT_EQ(top->name(), u"Top"_qs);
        EXPECT_EQ(top->parent(), nullptr);
        EXPECT_EQ(below->parent(), top);
    }
}

TEST_F(NodeUpdateTest, WrongTypesCountAsAbsent)
{
    Task *task = makeTask("Task");
    task->setNotes(QStringLiteral("Notes"));
    task->setColorId(4);
    // No conversion is tried: the text "5" is not read as colour 5, nor "yes" as true. Notes
    // differ from the other keys in that a value of the wrong type empties them.
    provider().updateNode(task,
                          {{u"name"_qs, 12},
                           {u"colorId"_qs, u"5"_qs},
                           {u"archived"_qs, u"yes"_qs},
                           {u"notes"_qs, 3}});
    EXPECT_EQ(task->name(), u"Task"_qs);
    EXPECT_EQ(task->colorId(), 4);
    EXPECT_FALSE(task->archived());
    EXPECT_TRUE(task->notes().isEmpty()); // present but not a string: cleared

    // Unarchiving what is not archived does nothing, "moveToRoot" included.
    Folder *f = makeFolder("F");
    task->setParent(f);
    provider().updateNode(task, {{u"archived"_qs, false}, {u"moveToRoot"_qs, true}});
    EXPECT_EQ(task->parent(), f);
    // Here the archived flag really changes from false to true, so "moveToRoot" takes effect.
    provider().updateNode(task, {{u"archived"_qs, true}, {u"moveToRoot"_qs, true}});
    EXPECT_TRUE(task->archived());
    EXPECT_EQ(task->parent(), nullptr);
}
