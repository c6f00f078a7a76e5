/*
 * Checks which change events a FetchedResultsController sends to its delegate when a context is
 * saved, and how its sections look afterwards. The delegate callbacks turn each event into a line
 * of text, and the test compares those lines after each of four saves: a mixed one, a deletion, an
 * edit in place and a change outside the results. Each step builds on the layout the previous one
 * left.
 */
#include "StoreTestSupport.h"

#include "platform/store/FetchedResultsController.h"

using namespace storetest;

namespace {

using Controller = FetchedResultsController<Node>;

std::string describe(Controller::ChangeType type)
{
    switch (type) {
    case Controller::ChangeType::Insert:
        return "insert";
    case Controller::ChangeType::Delete:
        return "delete";
    case Controller::ChangeType::Move:
        return "move";
    case Controller::ChangeType::Update:
        return "update";
    }
    return {};
}

// Section and item, as in "0.2" for the third object of the first section. A dash stands for a
// missing path: an insert has no old place and a delete no new one.
std::string pathText(const std::optional<Controller::IndexPath> &p)
{
    return p ? std::to_string(p->section) + "." + std::to_string(p->item) : "-";
}

class FetchedResultsControllerTest : public StoreFixture
{
protected:
    void SetUp() override { open(); }
};

} // namespace

TEST_F(FetchedResultsControllerTest, ReportsSectionAndObjectChangesAfterEachSave)
{
    Context &c = context();
    Task *a = task(c, QStringLiteral("a"));
    Task *b = task(c, QStringLiteral("b"));
    Task *z = task(c, QStringLiteral("z"));
    Task *hidden = task(c, QStringLiteral("hidden"));
    hidden->setColorId(9);
    ASSERT_FALSE(c.save());

    FetchRequest<Node> request;
    request.predicate = [](const Node &n) { return n.colorId() != 9; };
    // Archived comes first so that the objects of a section lie together, since the section name
    // is made from the same property; false sorts before true.
    request.sortDescriptors
            = {SortDescriptor<Node>::by(&Node::archived), SortDescriptor<Node>::by(&Node::name)};
    Controller controller(c, request,
                          [](const Node &n) { return n.archived() ? u"true"_qs : u"false"_qs; });
    controller.performFetch();
    ASSERT_EQ(controller.sections().size(), 1u);
    EXPECT_EQ(controller.sections()[0].objects, (std::vector<Node *>{a, b, z}));

    std::vector<std::string> events;
    // Set after the first fetch, so only what the saves cause is recorded.
    controller.delegate.willChangeContent = [&] { events.push_back("will"); };
    controller.delegate.didChangeContent = [&] { events.push_back("did"); };
    controller.delegate.didChangeSection
            = [&](const QString &name, int index, Controller::ChangeType type) {
                  events.push_back("section " + describe(type) + " " + name.toStdString() + " "
                                   + std::to_string(index));
              };
    controller.delegate.didChangeObject = [&](Node *n, auto from, auto to, auto type) {
        // The name is read when the event arrives, so a renamed object shows up under its new
        // name.
        events.push_back(n->name().toStdString() + " " + describe(type) + " " + pathText(from) + " "
                         + pathText(to));
    };

    // Before the save the only section holds a, b, z at 0.0, 0.1, 0.2. Afterwards it holds b, a
    // (now named "c") and d, while z is alone at 1.0.
    z->setArchived(true);            // moves into a new section
    a->setName(QStringLiteral("c")); // moves within the section
    b->setHourlyRate(3);             // changed, and moved up by the move of a
    Task *d = task(c, QStringLiteral("d"));
    c.deleteObject(hidden); // never in the results: no event
    ASSERT_FALSE(c.save());
    // Only the events between "will" and "did" are sorted: their order is left open here, but the
    // two must enclose them.
    std::sort(events.begin() + 1, events.end() - 1);
    EXPECT_EQ(
            events,
            (std::vector<std::string>{"will", "b move 0.1 0.0", "c move 0.0 0.1", "d insert - 0.2",
                                      "section insert true 1", "z move 0.2 1.0", "did"}));
    ASSERT_EQ(controller.sections().size(), 2u);
    EXPECT_EQ(controller.sections()[0].objects, (std::vector<Node *>{b, a, d}));
    EXPECT_EQ(controller.sections()[1].name, u"true"_qs);

    events.clear();
    // z was the only object of its section, so the section goes with it. This time the events are
    // not sorted, so the section has to be reported before the object.
    c.deleteObject(z);
    ASSERT_FALSE(c.save());
    EXPECT_EQ(events,
              (std::vector<std::string>{"will", "section delete true 1", "z delete 1.0 -", "did"}));

    events.clear();
    // The hourly rate is no sort key, so d keeps its place and both paths are 0.2.
    d->setHourlyRate(4); // changed in place: an update
    ASSERT_FALSE(c.save());
    EXPECT_EQ(events, (std::vector<std::string>{"will", "d update 0.2 0.2", "did"}));

    events.clear();
    Task *unrelated = task(c, QStringLiteral("x"));
    // Color 9 fails the predicate, so not even "will" and "did" may be sent.
    unrelated->setColorId(9);
    ASSERT_FALSE(c.save());
    EXPECT_TRUE(events.empty()); // nothing of the results changed
}
