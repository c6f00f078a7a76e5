// Decoding of Jira's replies: strict per-field types, unknown keys ignored, one bad nested record
// failing the whole reply.
#include "engine/jira/JiraRecords.h"
#include "engine/jira/JiraIssueGroups.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// One row of the decoding table: a reply's text and whether it must decode. The name serves twice,
// in failure messages and as the suffix of the generated test's name.
struct IssueListCase
{
    const char *name;
    const char *json;
    bool decodes;
    // A path from the top of the reply to the offending value, with zero-based indexes. It stays
    // empty both for rows that decode and for failures of the document as a whole, such as a
    // top-level array or text that is not JSON.
    const char *errorPath = ""; // where the failure is reported
};

class IssueListDecoding : public ::testing::TestWithParam<IssueListCase>
{
};

// Failure shows as a null result. The error is looked at only for rows that must fail, where both
// the exact path and a non-empty description are required.
TEST_P(IssueListDecoding, FollowsTheFieldTypes)
{
    const IssueListCase &c = GetParam();
    JiraDecodingError error;
    const auto list = JiraRecords::decodeIssueList(QByteArray(c.json), &error);
    EXPECT_EQ(list != nullptr, c.decodes) << c.name;
    if (!c.decodes) {
        EXPECT_EQ(error.path, QString::fromUtf8(c.errorPath)) << c.name;
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}

// The rows separate three situations. A required key such as issues fails whether it is missing or
// null, while optional ones such as resolution and summary may be either. A known key of the wrong
// type fails without conversion, so a total of "3" is not read as 3 and a startAt of 1.5 is not
// rounded. An unknown key is skipped whatever its type. In the numeric id row the first issue is
// good and the second is not, hence issues[1].id.
INSTANTIATE_TEST_SUITE_P(
        JiraRecords, IssueListDecoding,
        ::testing::Values(
                IssueListCase{"empty issues", R"({"issues":[],"total":0})", true},
                IssueListCase{"no issues", R"({"startAt":0})", false, "issues"},
                IssueListCase{"null issues", R"({"issues":null})", false, "issues"},
                IssueListCase{"numeric id", R"({"issues":[{"id":"1"},{"id":10001}]})", false,
                              "issues[1].id"},
                IssueListCase{
                        "nulls and missing optionals",
                        R"({"issues":[{"id":"1","fields":{"resolution":null,"summary":null}}]})",
                        true},
                IssueListCase{"unknown keys",
                              R"({"issues":[{"id":"1","expand":"x","self":3}],"x":[]})", true},
                IssueListCase{"string total", R"({"issues":[],"total":"3"})", false, "total"},
                IssueListCase{"fractional startAt", R"({"issues":[],"startAt":1.5})", false,
                              "startAt"},
                IssueListCase{
                        "bad sub-task deep inside",
                        R"({"issues":[{"id":"1","fields":{"subtasks":[{"id":"2","fields":{"project":{"name":7}}}]}}]})",
                        false, "issues[0].fields.subtasks[0].fields.project.name"},
                IssueListCase{"project not an object",
                              R"({"issues":[{"id":"1","fields":{"project":"P"}}]})", false,
                              "issues[0].fields.project"},
                IssueListCase{"issue not an object", R"({"issues":["1"]})", false, "issues[0]"},
                IssueListCase{"an array", R"([])", false},
                IssueListCase{"not JSON", "<html>", false}),
        [](const auto &testInfo) {
            std::string name = testInfo.param.name;
            // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
            // "bad sub-task deep inside" becomes bad_sub_task_deep_inside. Names must still differ
            // from each other after this replacement. The cast is needed because isalnum is
            // undefined for negative char values.
            for (char &ch : name)
                if (!std::isalnum(static_cast<unsigned char>(ch)))
                    ch = '_';
            return name;
        });

TEST(JiraRecords, ReadEveryFieldOfAnIssue)
{
    const auto list = JiraRecords::decodeIssueList(R"({
        "startAt": 0, "maxResults": 1000, "total": 1, "isSelectedList": true,
        "issues": [{
            "id": "10001", "key": "TT-7", "synced": true, "isSelected": false,
            "fields": {
                "summary": "Fix the thing",
                "parent": {"id": "10000", "key": "TT-1", "fields": {"summary": "Epic"}},
                "project": {"key": "TT", "name": "Tikora"},
                "assignee": {"key": "k", "name": "alice"},
                "resolution": {"name": "Done"},
                "subtasks": [{"id": "10002", "key": "TT-8"}]
            }}]})");
    // The assertions that stop the test come before the dereferences they protect: the list here,
    // then the issue count, then fields and subtasks below.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->total, 1);
    EXPECT_EQ(list->isSelectedList, true);
    ASSERT_EQ(list->issues.size(), 1u);
    const auto &issue = *list->issues[0];
    EXPECT_EQ(issue.id, u"10001"_s);
    EXPECT_EQ(issue.synced, true);
    EXPECT_EQ(issue.isSelected, false);
    ASSERT_TRUE(issue.fields);
    // A parent is itself an issue with its own fields, so its summary is reached in the same way
    // as that of the outer issue.
    EXPECT_EQ(issue.fields->parent->fields->summary, u"Epic"_s);
    EXPECT_EQ(issue.fields->project->name, u"Tikora"_s);
    EXPECT_EQ(issue.fields->assignee->name, u"alice"_s);
    EXPECT_EQ(issue.fields->resolution->name, u"Done"_s);
    ASSERT_TRUE(issue.fields->subtasks);
    EXPECT_EQ(issue.fields->subtasks->at(0)->key, u"TT-8"_s);

    // Encoding writes the same keys back, leaving absent ones out.
    const QJsonObject written = list->issues[0]->fields->subtasks->at(0)->toJson();
    // The sub-task had only an id and a key, and the comparison covers the whole object, so an
    // extra key written as null or as an empty object would fail here.
    EXPECT_EQ(written, (QJsonObject{{u"id"_s, u"10002"_s}, {u"key"_s, u"TT-8"_s}}));
    // Encodes the list, decodes that text and encodes it again. Comparing JSON objects rather than
    // text keeps key order and spacing out of the result.
    EXPECT_EQ(JiraRecords::decodeIssueList(QJsonDocument(list->toJson()).toJson())->toJson(),
              list->toJson());
}

TEST(JiraRecords, TokenMyselfSitesAndMe)
{
    // The token reply and the user reply go through the same decoder. Each fills its own members,
    // and a key the reply lacks, such as refresh_token here, leaves its member unset instead of
    // failing.
    const auto token = JiraRecords::decodeAuthResponse(R"({"access_token":"A","expires_in":3600})");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->access_token, u"A"_s);
    EXPECT_FALSE(token->refresh_token);
    const auto myself = JiraRecords::decodeAuthResponse(
            R"({"key":"JIRAUSER1","name":"alice","emailAddress":"a@example.org","active":true})");
    ASSERT_TRUE(myself);
    EXPECT_EQ(myself->name, u"alice"_s);
    EXPECT_FALSE(JiraRecords::decodeAuthResponse(R"({"access_token":5})"));
    EXPECT_FALSE(JiraRecords::decodeAuthResponse(R"(["x"])"));

    const auto sites = JiraRecords::decodeSites(
            R"([{"id":"c1","name":"One","scopes":[]},{"id":"c2","name":"Two"}])");
    ASSERT_TRUE(sites);
    ASSERT_EQ(sites->size(), 2u);
    EXPECT_EQ(sites->front().id, u"c1"_s);
    // An empty array is a successful reply with no sites, which differs from the null result of a
    // failed decode.
    EXPECT_TRUE(JiraRecords::decodeSites("[]")->empty());
    JiraDecodingError error;
    EXPECT_FALSE(JiraRecords::decodeSites(R"([{"id":"c1"}])", &error));
    // The top-level array has no key of its own, so the path calls it sites. The second site above
    // shows that scopes may be missing; name may not.
    EXPECT_EQ(error.path, u"sites[0].name"_s);
    EXPECT_FALSE(JiraRecords::decodeSites(R"({"id":"c1","name":"One"})"));

    // All three keys are present here. The next two lines show that account_id is required, and
    // that null counts as missing.
    EXPECT_TRUE(JiraRecords::decodeMe(R"({"nickname":"a","email":"e","account_id":"557058:x"})"));
    EXPECT_FALSE(JiraRecords::decodeMe(R"({"nickname":"a","email":"e"})"));
    EXPECT_FALSE(JiraRecords::decodeMe(R"({"nickname":"a","email":"e","account_id":null})"));
}

// The pane groups the issues a client loaded and ticks them there: the ticks are on the loaded
// issues themselves, so grouping them again (the pane shown anew) keeps them.
TEST(JiraRecords, TicksInThePanesGroupsStayOnTheLoadedIssues)
{
    // The two literals join into one reply with two issues of the same project. Neither carries
    // isSelected, so value_or(false) below reads an untouched issue as not ticked.
    const auto list = JiraRecords::decodeIssueList(
            R"({"issues":[{"id":"1","key":"P-1","fields":{"project":{"name":"P"}}},)"
            R"({"id":"2","key":"P-2","fields":{"project":{"name":"P"}}}]})");
    ASSERT_TRUE(list);
    JiraIssueGroups groups = JiraIssueGroups::grouped(list->issues, nullptr);
    // The issue is picked by its key, and the tick is then read back through the list, not through
    // the groups. P-2 is the control: it must stay unticked although it sits in the same group.
    groups.setIssueSelected(u"P-1"_s, true);
    EXPECT_TRUE(list->issues[0]->isSelected.value_or(false));
    EXPECT_FALSE(list->issues[1]->isSelected.value_or(false));

    // Built from the list alone, without the first groups, so the tick on P-1 can only have come
    // from the loaded issue.
    const JiraIssueGroups again = JiraIssueGroups::grouped(list->issues, nullptr);
    ASSERT_NE(again.group(u"P"_s), nullptr);
    ASSERT_EQ(again.group(u"P"_s)->issues.size(), 2u);
    EXPECT_TRUE(again.group(u"P"_s)->issues[0]->isSelected.value_or(false));
    EXPECT_FALSE(again.group(u"P"_s)->issues[1]->isSelected.value_or(false));
}

} // namespace
