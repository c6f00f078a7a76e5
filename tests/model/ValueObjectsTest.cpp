/*
 * Checks the value objects that copy folders, tasks, sessions and rules out of the store, write
 * them as nested dictionaries and read them back. A full tree goes through a dictionary and
 * through the keyed archive and must come out as the same record. The later tests feed the readers
 * damaged input and separate two outcomes: a bad scalar mostly falls back to a default, while a
 * wrong structure, name or date makes the whole read fail with an error that names the path to the
 * key. A last test throws random trees at the readers.
 */
#include "ModelFixture.h"

#include "model/FolderVO.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleCombinationVO.h"
#include "model/RuleSet.h"
#include "model/RuleVO.h"
#include "model/TaskVO.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QSet>

#include <random>

using platform::Date;
using tikora::test::ModelFixture;

namespace {

class ValueObjectsTest : public ModelFixture
{
protected:
    // A tree with every kind of record and every optional key somewhere: folder > (sub-folder >
    // task with notes, two sessions and a rule set with a rule and a combination), and a bare
    // task beside it.
    Folder *makeTree()
    {
        // The values set here are picked to differ from the defaults, so that a field lost on the
        // way shows up as a difference.
        Folder *root = makeFolder("Root");
        root->setArchived(true);
        // 18 is the highest colour the readers accept; 19 reads as 0.
        root->setColorId(18);
        root->setOrder(4);
        root->setIsBillableSet(true);
        root->setIsBillable(true);
        root->setHourlyRateIsSet(true);
        root->setHourlyRate(42.5f);
        Folder *sub = makeFolder("Sub", root);
        sub->setOrder(1);
        Task *task = makeTask("Task", sub);
        task->setNotes(QStringLiteral("task notes"));
        Session *rated = makeSession(task, at(5, 9), at(5, 10, 30));
        // Ten minutes before the end, so that mixing up end and originalEnd would be noticed.
        rated->setOriginalEnd(at(5, 10, 20));
        rated->setNotes(QStringLiteral("session notes"));
        rated->setRoundingTo(900);
        rated->setRoundingMethod(1);
        rated->setAutotracked(true);
        rated->setBillableState(3);
        rated->setBillableHasPaid(true);
        rated->setBilledDate(at(6, 12));
        rated->setBilledSectionDate(at(6, 12, 5));
        rated->setHourlyRate(60.0f);
        // Has no rate and no notes, so those optional keys must be missing from its record. Its
        // billing dates are set explicitly, because the copy of a session without them gets the
        // current time.
        Session *plain = makeSession(task, at(5, 11), at(5, 11, 5));
        plain->setOriginalEnd(at(5, 11, 5));
        plain->setBilledDate(at(5, 11));
        plain->setBilledSectionDate(at(5, 11));
        auto *rules = context().insert<RuleSet>();
        rules->setTask(task);
        rules->setActive(false);
        // The four indexes differ from one another, which exposes swapped keys, and lie within the
        // ranges the readers accept.
        rules->setStartTypeIndex(1);
        rules->setStartDelayIndex(3);
        rules->setPauseTypeIndex(2);
        rules->setPauseDelayIndex(4);
        auto *title = context().insert<Rule>();
        // A rule directly in the set is attached with setSet; the rules inside a combination below
        // use setParent instead.
        title->setSet(rules);
        title->setTypeValue(std::int16_t(RuleType::windowTitle));
        title->setText(QStringLiteral("Report"));
        title->setRelationValue(std::int16_t(RuleRelation::contains));
        title->setOrder(1);
        title->setActive(true);
        auto *both = context().insert<RuleCombination>();
        both->setSet(rules);
        both->setActive(true);
        auto *app = context().insert<Rule>();
        app->setParent(both);
        app->setTypeValue(std::int16_t(RuleType::applicationIsKey));
        app->setApplicationPath(QStringLiteral("/usr/share/applications/org.gnome.gedit.desktop"));
        app->setActive(true);
        auto *site = context().insert<Rule>();
        site->setParent(both);
        site->setTypeValue(std::int16_t(RuleType::website));
        site->setWebsiteUrl(QStringLiteral("example.org"));
        // A website rule with a file path as well: it is there so that the filePath key occurs
        // somewhere in the tree.
        site->setFilePath(QStringLiteral("/home/me/file.txt"));
        site->setOrder(1);
        site->setActive(true);
        // Has nothing but a name and a parent, which shows how a task without rules, notes or
        // sessions travels.
        Task *bare = makeTask("Bare", root);
        (void)bare;
        return root;
    }

    // Every key name anywhere in a record tree.
    static QSet<QString> keysIn(const QVariant &value)
    {
        QSet<QString> keys;
        // Goes by the exact stored type, so only real maps and lists are entered and other values
        // end the recursion. A key that occurs in several records is kept once.
        if (value.metaType().id() == QMetaType::QVariantMap) {
            // toMap() returns a new map on each call; begin and end must come from this one copy.
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                keys.insert(it.key());
                keys.unite(keysIn(it.value()));
            }
        } else if (value.metaType().id() == QMetaType::QVariantList) {
            for (const QVariant &element : value.toList())
                keys.unite(keysIn(element));
        }
        return keys;
    }

    // Writes the record to archive bytes and reads it back.
    static QVariantMap throughArchive(const QVariantMap &record)
    {
        QString error;
        const QByteArray data = platform::KeyedArchiver::archivedData(record, &error);
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        // After a failed read the empty map below lets the caller carry on and fail in its own
        // checks.
        EXPECT_FALSE(data.isEmpty()) << error.toStdString();
        const std::optional<QVariant> back = platform::KeyedUnarchiver::unarchive(data, &error);
        EXPECT_TRUE(back.has_value()) << error.toStdString();
        return back ? back->toMap() : QVariantMap();
    }
};

} // namespace

TEST_F(ValueObjectsTest, RecordsRoundTripThroughDictionariesAndTheKeyedArchive)
{
    const FolderVO copied = FolderVO::initFromFolder(*makeTree());
    const QVariantMap record = copied.dictionary();

    // Names shared by several kinds of record, such as order, notes, active and hourlyRate, are
    // listed once.
    const QSet<QString> every{// nodes
                              u"archived"_qs, u"colorId"_qs, u"name"_qs, u"order"_qs,
                              u"isBillableSet"_qs, u"isBillable"_qs, u"hourlyRateIsSet"_qs,
                              u"hourlyRate"_qs, u"type"_qs, u"children"_qs, u"notes"_qs,
                              u"sessions"_qs, u"ruleSet"_qs,
                              // sessions
                              u"begin"_qs, u"end"_qs, u"originalEnd"_qs, u"roundingTo"_qs,
                              u"roundingMethod"_qs, u"autotracked"_qs, u"billedDate"_qs,
                              u"billableState"_qs, u"billableHasPaid"_qs, u"billedSectionDate"_qs,
                              // rule sets and their items
                              u"active"_qs, u"startType"_qs, u"startDelay"_qs, u"pauseType"_qs,
                              u"pauseDelay"_qs, u"rules"_qs, u"typeValue"_qs, u"applicationPath"_qs,
                              u"filePath"_qs, u"websiteUrl"_qs, u"text"_qs, u"relationValue"_qs};
    // Compares whole sets, so it fails for a key that has gone missing as well as for a new one
    // that isn't listed above.
    EXPECT_EQ(keysIn(record), every);

    // The same checks run on the plain dictionary and on its archived copy, which shows whether
    // the archive changes the type of a value.
    for (const auto &[what, source] :
         {std::pair{"dictionary", record}, std::pair{"keyed archive", throughArchive(record)}}) {
        QString error;
        const std::optional<FolderVO> read = FolderVO::initFromDictionary(source, &error);
        ASSERT_TRUE(read) << what << ": " << error.toStdString();
        // Reading and writing again must give the first record exactly, including the order of its
        // lists.
        EXPECT_EQ(read->dictionary(), record) << what;

        // Spot checks on the typed fields, beyond the records being equal.
        EXPECT_TRUE(read->archived);
        EXPECT_EQ(read->colorId, 18);
        EXPECT_EQ(read->hourlyRate, 42.5f);
        ASSERT_EQ(read->children.size(), 2u);
        // Children are held through a common base, so the cast tells folder from task and gives
        // null for the wrong kind.
        const auto *sub = dynamic_cast<const FolderVO *>(read->children[0].get());
        const auto *bare = dynamic_cast<const TaskVO *>(read->children[1].get());
        if (!sub) { // the set's order
            sub = dynamic_cast<const FolderVO *>(read->children[1].get());
            bare = dynamic_cast<const TaskVO *>(read->children[0].get());
        }
        ASSERT_TRUE(sub && bare);
        // What the source lacked must come back as absent, not as an empty rule set or an empty
        // text.
        EXPECT_FALSE(bare->ruleSet.has_value());
        EXPECT_TRUE(bare->sessions.empty());
        EXPECT_FALSE(bare->notes.has_value());
        const auto *task = dynamic_cast<const TaskVO *>(sub->children.at(0).get());
        ASSERT_TRUE(task);
        EXPECT_EQ(task->notes, u"task notes"_qs);
        ASSERT_TRUE(task->ruleSet);
        EXPECT_EQ(task->ruleSet->startDelay, 3);
        // One plain rule and one combination; the two rules inside the combination are not counted
        // here.
        EXPECT_EQ(task->ruleSet->rules.size(), 2u);
        ASSERT_EQ(task->sessions.size(), 2u);
        for (const SessionVO &session : task->sessions) {
            // The order of the sessions isn't fixed either, so the rate is used to tell the two
            // apart.
            if (session.hourlyRate) {
                EXPECT_EQ(session.hourlyRate, 60.0f);
                EXPECT_EQ(session.billableState, 3);
                EXPECT_EQ(session.notes, u"session notes"_qs);
                EXPECT_EQ(session.billedSectionDate, at(6, 12, 5));
            } else {
                EXPECT_FALSE(session.notes.has_value());
            }
        }
    }

    // A lone session record and its value object agree after the archive too.
    SessionVO session = SessionVO::initFromSession(*makeSession(nullptr, at(5, 9), at(5, 9, 1)));
    // 12.25 is exact in binary, so it survives the change between float and double and the objects
    // can be compared with ==.
    session.hourlyRate = 12.25f;
    session.notes = QStringLiteral("notes");
    EXPECT_EQ(SessionVO::initFromDictionary(throughArchive(session.dictionary())), session);
}

TEST_F(ValueObjectsTest, CopiesFromTheStore)
{
    // Moves the clock off the fixture's starting time, so the dates below must come from the
    // current time and not from a stored value.
    clock.advanceTo(at(5, 14, 0, 30));
    Task *task = makeTask("Task");
    Session *running = makeSession(task, at(5, 13), std::nullopt);
    const SessionVO copy = SessionVO::initFromSession(*running);
    // A running session has no end; its copy gets the moment of copying instead. The two dates
    // below were not set either and are filled in the same way.
    EXPECT_EQ(copy.end, Date::now());
    EXPECT_EQ(copy.originalEnd, Date::now());
    EXPECT_EQ(copy.billedDate, Date::now());
    EXPECT_FALSE(copy.hourlyRate.has_value());

    // A stamped rate of 0 travels as 0 and reads back as no rate.
    running->setHourlyRate(0.0f);
    const QVariantMap record = SessionVO::initFromSession(*running).dictionary();
    EXPECT_EQ(record.value(u"hourlyRate"_qs).toFloat(), 0.0f);
    EXPECT_FALSE(record.contains(u"notes"_qs));
    // The reader treats 0 as no rate, so a stamped 0 is not told apart from a missing one after a
    // round trip.
    EXPECT_FALSE(SessionVO::initFromDictionary(record).hourlyRate.has_value());

    // A task without a rule set has no "ruleSet", but always "sessions"; a rule keeps no focus
    // flag.
    const QVariantMap bare = TaskVO::initFromTask(*makeTask("Bare")).dictionary();
    EXPECT_FALSE(bare.contains(u"ruleSet"_qs));
    // value() gives an invalid QVariant for a missing key, and that too converts to an empty list.
    EXPECT_EQ(bare.value(u"sessions"_qs).toList().size(), 0);
    EXPECT_EQ(bare.value(u"type"_qs).toString(), u"task"_qs);
    auto *rule = context().insert<Rule>();
    // Set on purpose, because the record must not contain it.
    rule->setWindowInFocus(true);
    rule->setText(QStringLiteral("title"));
    const QVariantMap ruleRecord = RuleVO::initFromRule(*rule).dictionary();
    // QVariantMap returns its keys sorted, so the list can be compared directly. typeValue and
    // relationValue are written although they were not set here, whereas the unset paths and the
    // web address leave no key.
    EXPECT_EQ(ruleRecord.keys(),
              (QStringList{u"active"_qs, u"order"_qs, u"relationValue"_qs, u"text"_qs,
                           u"typeValue"_qs}));
}

TEST_F(ValueObjectsTest, ReadingTakesDefaultsForMissingWrongOrOutOfRangeValues)
{
    // A day and hour that occur nowhere in the records, so a date filled in by the reader can be
    // recognised.
    clock.advanceTo(at(7, 8));
    struct Case
    {
        const char *what;
        QVariantMap record;
        // Runs on the object that was read. Being void, it may use ASSERT, which then leaves only
        // the check itself.
        std::function<void(const TaskVO &)> check;
    };
    const QVariantMap noKeys;
    const Case cases[] = {
            {"no keys at all", noKeys,
             [&](const TaskVO &t) {
                 EXPECT_FALSE(t.archived);
                 EXPECT_EQ(t.colorId, 0);
                 EXPECT_EQ(t.order, 0);
                 EXPECT_TRUE(t.name.isEmpty());
                 EXPECT_TRUE(t.sessions.empty());
                 EXPECT_FALSE(t.ruleSet.has_value());
             }},
            {"archived 2 and true",
             {{u"archived"_qs, 2}, {u"isBillable"_qs, 2}, {u"isBillableSet"_qs, 1}},
             [](const TaskVO &t) {
                 // A number counts as a boolean only if it is 0 or 1; 2 falls back to false, where
                 // an ordinary C++ conversion would give true.
                 EXPECT_FALSE(t.archived);
                 EXPECT_FALSE(t.isBillable) << "2 is no boolean";
                 EXPECT_TRUE(t.isBillableSet) << "1 is true";
             }},
            {"stored true archives",
             {{u"archived"_qs, true}},
             [](const TaskVO &t) { EXPECT_TRUE(t.archived); }},
            {"indexes outside their tables",
             {{u"colorId"_qs, 19}, {u"order"_qs, -1}},
             [](const TaskVO &t) {
                 // Values outside the range fall back to the default 0 and are not clamped: 19
                 // does not become 18.
                 EXPECT_EQ(t.colorId, 0);
                 EXPECT_EQ(t.order, 0);
             }},
            {"edges of the tables",
             {{u"colorId"_qs, 18}, {u"order"_qs, 32767}},
             [](const TaskVO &t) {
                 EXPECT_EQ(t.colorId, 18);
                 // 32767 is the largest value of a 16-bit signed integer.
                 EXPECT_EQ(t.order, 32767);
             }},
            {"values of other kinds",
             {{u"colorId"_qs, u"3"_qs},
              {u"hourlyRate"_qs, u"high"_qs},
              {u"notes"_qs, QVariantList{}},
              {u"ruleSet"_qs, u"none"_qs},
              {u"order"_qs, 2.5}},
             [](const TaskVO &t) {
                 // QVariant could convert the text "3" to a number, but the reader goes by the
                 // kind of the stored value.
                 EXPECT_EQ(t.colorId, 0);
                 EXPECT_EQ(t.hourlyRate, 0.0f);
                 EXPECT_FALSE(t.notes.has_value());
                 EXPECT_FALSE(t.ruleSet.has_value());
                 // 2.5 is not a whole number, so it is dropped and not cut down to 2.
                 EXPECT_EQ(t.order, 0);
             }},
            {"non-finite and huge numbers",
             {{u"hourlyRate"_qs, std::numeric_limits<double>::quiet_NaN()}, {u"colorId"_qs, 1e300}},
             [](const TaskVO &t) {
                 EXPECT_EQ(t.hourlyRate, 0.0f);
                 // 1e300 fits no integer type, and converting it would be undefined behaviour in
                 // C++; the range has to be checked on the double, before the cast.
                 EXPECT_EQ(t.colorId, 0);
             }},
            {"whole reals count as integers",
             {{u"colorId"_qs, 7.0}, {u"order"_qs, true}},
             [](const TaskVO &t) {
                 EXPECT_EQ(t.colorId, 7);
                 // A boolean is accepted where an integer is expected, so true reads as 1.
                 EXPECT_EQ(t.order, 1);
             }},
            {"hostile sessions",
             {{u"sessions"_qs,
               QVariantList{QVariantMap{{u"billableState"_qs, 4},
                                        {u"end"_qs, QVariant()},
                                        {u"hourlyRate"_qs, -5},
                                        {u"notes"_qs, 3}},
                            QVariantMap{{u"billableState"_qs, -1}, {u"hourlyRate"_qs, 1e39}},
                            QVariantMap{}}}},
             [&](const TaskVO &t) {
                 // Bad fields don't cost the record: all three sessions remain, the empty one
                 // included.
                 ASSERT_EQ(t.sessions.size(), 3u);
                 for (const SessionVO &s : t.sessions) {
                     // 4 and -1 lie just outside the states 0 to 3, and both read as 0.
                     EXPECT_EQ(s.billableState, 0);
                     // A negative rate is dropped. So is 1e39, which is above the largest float,
                     // about 3.4e38, and would not fit the field.
                     EXPECT_FALSE(s.hourlyRate.has_value());
                     EXPECT_FALSE(s.notes.has_value());
                     EXPECT_EQ(s.begin, at(7, 8)) << "missing dates read as the time of reading";
                     // The first session has an "end" holding an invalid QVariant, which reads
                     // like a missing key. An end of the wrong kind is refused instead, as the
                     // test on record shapes shows.
                     EXPECT_EQ(s.end, at(7, 8));
                 }
             }},
            {"hostile rule set",
             {{u"ruleSet"_qs,
               QVariantMap{{u"startType"_qs, 2},
                           {u"startDelay"_qs, 5},
                           {u"pauseType"_qs, 3},
                           {u"pauseDelay"_qs, 7},
                           {u"active"_qs, u"yes"_qs},
                           {u"rules"_qs,
                            QVariantList{QVariantMap{{u"typeValue"_qs, 6},
                                                     {u"relationValue"_qs, 4},
                                                     {u"order"_qs, -3},
                                                     {u"text"_qs, 12}},
                                         QVariantMap{{u"typeValue"_qs, u"x"_qs}},
                                         QVariantMap{{u"rules"_qs, u"not a list"_qs}},
                                         QVariantMap{{u"rules"_qs,
                                                      QVariantList{QVariantMap{
                                                              {u"typeValue"_qs, 5},
                                                              {u"relationValue"_qs, 3}}}}}}}}}},
             [](const TaskVO &t) {
                 ASSERT_TRUE(t.ruleSet);
                 const RuleSetVO &r = *t.ruleSet;
                 // "yes" is no boolean, so the default applies, and for a rule set that is active.
                 EXPECT_TRUE(r.active);
                 // The four indexes sit outside their ranges: 2, 5, 3 and 7 turn into 0 one by
                 // one, without affecting the rest of the set.
                 EXPECT_EQ(r.startType, 0);
                 EXPECT_EQ(r.startDelay, 0);
                 EXPECT_EQ(r.pauseType, 0);
                 EXPECT_EQ(r.pauseDelay, 0);
                 ASSERT_EQ(r.rules.size(), 4u);
                 const auto *outOfRange = dynamic_cast<const RuleVO *>(r.rules[0].get());
                 ASSERT_TRUE(outOfRange) << "a record with \"typeValue\" is a rule";
                 // The key alone decides the kind. Its value 6 is out of range, so the record
                 // stays a rule but has no type.
                 EXPECT_FALSE(outOfRange->typeValue.has_value());
                 EXPECT_FALSE(outOfRange->relationValue.has_value());
                 EXPECT_FALSE(outOfRange->text.has_value());
                 EXPECT_EQ(outOfRange->order, 0);
                 EXPECT_TRUE(dynamic_cast<const RuleVO *>(r.rules[1].get()));
                 // Without "typeValue" the record is a combination, and a "rules" value that is
                 // not a list leaves it empty.
                 const auto *empty = dynamic_cast<const RuleCombinationVO *>(r.rules[2].get());
                 ASSERT_TRUE(empty);
                 EXPECT_TRUE(empty->rules.empty());
                 const auto *combination
                         = dynamic_cast<const RuleCombinationVO *>(r.rules[3].get());
                 ASSERT_TRUE(combination && combination->rules.size() == 1u);
                 const auto *site = dynamic_cast<const RuleVO *>(combination->rules[0].get());
                 ASSERT_TRUE(site);
                 // 5 and 3 are accepted where 6 and 4 were dropped above, which pins the upper
                 // ends of both ranges.
                 EXPECT_EQ(site->typeValue, 5);
                 EXPECT_EQ(site->relationValue, 3);
             }},
    };
    for (const Case &c : cases) {
        // The checks inside the lambdas don't mention their case, so the trace adds its name to
        // their failure messages.
        SCOPED_TRACE(c.what);
        QString error;
        // The records carry no "type"; the task reader doesn't need it when it is called directly.
        const std::optional<TaskVO> task = TaskVO::initFromDictionary(c.record, &error);
        ASSERT_TRUE(task) << error.toStdString();
        c.check(*task);
    }
}

TEST_F(ValueObjectsTest, RecordsOfTheWrongShapeAreRefusedNamingTheKey)
{
    // The smallest valid nodes. The cases below add one defect to them, so the error can have no
    // other cause.
    const QVariantMap task{{u"type"_qs, u"task"_qs}, {u"name"_qs, u"T"_qs}};
    const QVariantMap folder{{u"type"_qs, u"folder"_qs}, {u"name"_qs, u"F"_qs}};
    // Takes the record by value, so the two templates above stay unchanged and calls can be
    // nested.
    const auto with = [](QVariantMap record, const char *key, const QVariant &value) {
        record.insert(QString::fromUtf8(key), value);
        return record;
    };
    struct Case
    {
        const char *what;
        QVariantMap record; // read as a folder
        // Holds the full path with its quotation marks, so an error that named just “children”
        // would not match “children[0].children”.
        const char *key;    // expected in the error
    };
    // Indexes in a path count from 0 over the list as given. The session with an infinite end
    // stands behind an empty one, which is valid, so the path says sessions[1]. A begin or end of
    // the wrong kind refuses the whole tree, as does a name that is no text, although a missing
    // date is simply filled in.
    const Case cases[] = {
            {"children not a list", with(folder, "children", u"none"_qs), "“children”"},
            {"a child that is not a record", with(folder, "children", QVariantList{task, 7}),
             "“children[1]”"},
            {"a task that holds nodes",
             with(folder, "children", QVariantList{with(task, "children", QVariantList{folder})}),
             "“children[0].children”"},
            {"a task with children of another kind",
             with(folder, "children", QVariantList{with(task, "children", 1)}),
             "“children[0].children”"},
            {"a name that is not a text", with(folder, "name", 5), "“name”"},
            {"a session's begin that is a text",
             with(folder, "children",
                  QVariantList{with(task, "sessions",
                                    QVariantList{QVariantMap{{u"begin"_qs, u"yesterday"_qs}}})}),
             "“children[0].sessions[0].begin”"},
            {"a session's end at infinity",
             with(folder, "children",
                  QVariantList{with(
                          task, "sessions",
                          QVariantList{QVariantMap{},
                                       QVariantMap{{u"end"_qs,
                                                    QVariant::fromValue(Date(
                                                            std::numeric_limits<double>::infinity()))}}})}),
             "“children[0].sessions[1].end”"},
            {"sessions not a list of records, deep down",
             with(folder, "children",
                  QVariantList{folder,
                               with(folder, "children",
                                    QVariantList{with(task, "sessions", QVariantList{1})})}),
             "“children[1].children[0].sessions[0]”"},
    };
    for (const Case &c : cases) {
        QString error;
        // One bad value deep down makes the whole read fail; no partly filled folder is returned.
        EXPECT_FALSE(FolderVO::initFromDictionary(c.record, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.key)))
                << c.what << ": " << error.toStdString();
    }

    // What is skipped rather than refused: records that are no node, a task's empty list of
    // children, and nil lists (as a keyed archive's null reads).
    const std::optional<FolderVO> skipped = FolderVO::initFromDictionary(
            with(folder, "children",
                 QVariantList{QVariantMap{}, QVariantMap{{u"name"_qs, u"untyped"_qs}},
                              with(task, "type", u"note"_qs), with(task, "type", 1),
                              with(with(task, "children", QVariantList{}), "sessions", QVariant()),
                              with(folder, "children", QVariant())}));
    ASSERT_TRUE(skipped);
    // Six records go in. The empty map, the one without a type and those typed "note" and 1 are
    // skipped; the task and the folder remain.
    ASSERT_EQ(skipped->children.size(), 2u);
    // The survivors keep the order they had in the list.
    EXPECT_TRUE(dynamic_cast<const TaskVO *>(skipped->children[0].get()));
    EXPECT_TRUE(dynamic_cast<const FolderVO *>(skipped->children[1].get()));
}

// Random trees of every kind of value under the record's keys: reading never crashes (the
// sanitizers watch) and either succeeds or names a key.
TEST_F(ValueObjectsTest, RandomRecordsNeverCrashTheReaders)
{
    // The fixed seed makes a failure repeatable with the same build. The order in which the
    // arguments of the inserts below are evaluated is left to the compiler, so another one may
    // produce different trees.
    std::mt19937 random(20240305);
    // Keys that decide structure are mixed with scalar ones, so lists, dates and numbers often
    // land where another kind belongs.
    const QStringList keys{u"type"_qs,     u"children"_qs,   u"sessions"_qs, u"ruleSet"_qs,
                           u"rules"_qs,    u"typeValue"_qs,  u"colorId"_qs,  u"order"_qs,
                           u"archived"_qs, u"hourlyRate"_qs, u"begin"_qs,    u"billableState"_qs,
                           u"notes"_qs,    u"pauseDelay"_qs, u"name"_qs};
    // A std::function, because a lambda held in an auto variable can't call itself by name.
    std::function<QVariant(int)> value = [&](int depth) -> QVariant {
        // Below depth 5 lists and maps are possible as well; from there on only cases 0 to 8 can
        // come up, which ends the recursion.
        switch (random() % (depth > 4 ? 9 : 11)) {
        case 0:
            return QVariant();
        case 1:
            return bool(random() % 2);
        case 2:
            // The generator yields 0 to 2^32 - 1, so the result covers the signed 32-bit range,
            // negative numbers included.
            return qlonglong(random()) - (1LL << 31);
        case 3:
            // Scales by powers of two from -1000 to 999, giving numbers from tiny to beyond the
            // range of a double, where ldexp returns infinity.
            return std::ldexp(double(random()) - 2e9, int(random() % 2000) - 1000);
        case 4:
            return u"folder"_qs;
        case 5:
            return u"task"_qs;
        case 6:
            return QVariant::fromValue(Date(double(random())));
        case 7:
            // The length is passed because the data contains a zero byte, at which the constructor
            // would otherwise stop.
            return QByteArray("\x00\x01", 2);
        case 8:
            return std::numeric_limits<double>::quiet_NaN();
        case 9: {
            // Zero to three elements, so empty lists are tried too.
            QVariantList list;
            for (int i = int(random() % 4); i > 0; --i)
                list.push_back(value(depth + 1));
            return list;
        }
        default: {
            // Up to five inserts; a key drawn twice replaces its earlier value, so the map may be
            // smaller.
            QVariantMap map;
            for (int i = int(random() % 6); i > 0; --i)
                map.insert(keys[qsizetype(random() % std::size_t(keys.size()))], value(depth + 1));
            return map;
        }
        }
    };
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QVariantMap record;
        for (int i = int(random() % 8); i > 0; --i)
            record.insert(keys[qsizetype(random() % std::size_t(keys.size()))], value(0));
        QString error;
        // A random record may well be valid, so success is accepted. Only a refusal is checked
        // further: its message must quote a key. The readers after it run for their side effects
        // alone, and their results are ignored.
        if (!FolderVO::initFromDictionary(record, &error)) {
            ++refused;
            EXPECT_TRUE(error.contains(u'“')) << error.toStdString();
        }
        (void)TaskVO::initFromDictionary(record);
        (void)SessionVO::initFromDictionary(record);
        (void)RuleSetVO::initFromDictionary(record);
    }
    // Guards the test itself: if no record had been refused, the check on the error text would not
    // have run once.
    EXPECT_GT(refused, 0);
}
