/*
 * Turns the bytes of Jira's JSON replies into records and records back into JSON. A decode
 * function parses the document, puts a Reader on its root object, reads the fields in turn and
 * looks at ok() once at the end. Nested objects and array entries get Readers of their own that
 * share the root's failure flag and error target, so one bad value at any depth stops the reading
 * everywhere. In the other direction the toJson methods build objects through the put overloads,
 * which skip absent values.
 */
#include "engine/jira/JiraRecords.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

// Reads one JSON object field by field; the first problem sticks and every later read is a
// no-op, so a decoder reads straight through and checks ok() at the end.
class Reader
{
public:
    // The path is the place of this object in the document, empty for the root, and serves only
    // error messages. The error target may be null; otherwise it has to outlive the Reader and its
    // copies.
    Reader(const QJsonObject &object, QString path, JiraDecodingError *error)
        : m_object(object), m_path(std::move(path)), m_error(error)
    { }

    bool ok() const { return !m_failed || !*m_failed; }

    // Gives nothing in three cases: the key is missing or null, the value has another type, or an
    // earlier read failed. Only ok() tells the first from the other two.
    std::optional<QString> optionalString(const char *key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        // The comma records the failure first and then yields the empty result; the other readers
        // use the same form.
        if (!value.isString())
            return fail(key, "is not a string"), std::nullopt;
        return value.toString();
    }

    QString requiredString(const char *key)
    {
        // Checked apart from optionalString, which takes a missing or null value as fine. The
        // empty string returned on failure looks like a real value, so callers have to check ok()
        // before using the record.
        if (!m_object.contains(QLatin1String(key)) || m_object.value(QLatin1String(key)).isNull()) {
            fail(key, "is missing");
            return {};
        }
        return optionalString(key).value_or(QString());
    }

    std::optional<bool> optionalBool(const char *key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool())
            return fail(key, "is not a Boolean"), std::nullopt;
        return value.toBool();
    }

    std::optional<qint64> optionalInteger(const char *key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        const double number = value.toDouble();
        if (!value.isDouble() || std::floor(number) != number || std::abs(number) > 9.0e15)
            return fail(key, "is not an integer"), std::nullopt;
        return qint64(number);
    }

    // The result type is whatever decode returns, and its default value stands for an absent
    // object. With the shared() decoders below that is a null pointer.
    template<typename Decode>
    auto optionalObject(const char *key, Decode decode) -> decltype(decode(Reader(*this)))
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return {};
        if (!value.isObject())
            return fail(key, "is not an object"), decltype(decode(Reader(*this))){};
        Reader nested(value.toObject(), childPath(key), m_error);
        // Replaces the nested Reader's own flag with this one's. Without it a failure inside the
        // nested object would go unnoticed out here.
        nested.m_failed = m_failed;
        auto record = decode(nested);
        // A record whose reading failed halfway is dropped, not handed on partly filled.
        return ok() ? record : decltype(record){};
    }

    // Absent and empty stay distinct: a missing or null key gives nothing, [] gives an empty
    // vector. One bad entry fails the whole array.
    template<typename Decode>
    auto optionalArray(const char *key, Decode decode)
            -> std::optional<std::vector<decltype(decode(Reader(*this)))>>
    {
        using Element = decltype(decode(Reader(*this)));
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray())
            return fail(key, "is not an array"), std::nullopt;
        std::vector<Element> elements;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size() && ok(); ++i) {
            // The index becomes part of the path, so a fault in the third issue's summary is
            // reported as issues[2].fields.summary.
            const QString path = QStringLiteral("%1[%2]").arg(childPath(key)).arg(i);
            // A null entry fails here too; null counts as absent only for the value of a key.
            if (!array.at(i).isObject()) {
                failAt(path, "is not an object");
                break;
            }
            Reader nested(array.at(i).toObject(), path, m_error);
            nested.m_failed = m_failed;
            elements.push_back(decode(nested));
        }
        if (!ok())
            return std::nullopt;
        return elements;
    }

    template<typename Decode>
    auto requiredArray(const char *key, Decode decode)
    {
        // After this failure optionalArray reads nothing, so the empty vector below is returned.
        // An array that is present but empty passes.
        if (!m_object.contains(QLatin1String(key)) || m_object.value(QLatin1String(key)).isNull())
            fail(key, "is missing");
        auto elements = optionalArray(key, decode);
        return elements ? std::move(*elements) : typename decltype(elements)::value_type{};
    }

    // Keeps the first problem only, since later ones may just follow from it. The flag is set even
    // when no error target was given, so ok() works either way.
    void failAt(const QString &path, const char *problem)
    {
        if (!ok())
            return;
        *m_failed = true;
        if (m_error)
            *m_error = {path, QString::fromLatin1(problem)};
    }

private:
    // The gate that the optional reads go through. After a failure it reports each key as
    // undefined, which makes those reads do nothing, and it maps null to undefined so that both
    // mean absent.
    QJsonValue present(const char *key) const
    {
        if (!ok())
            return QJsonValue::Undefined;
        const QJsonValue value = m_object.value(QLatin1String(key));
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }
    QString childPath(const char *key) const
    {
        const QString name = QLatin1String(key);
        // At the root the key stands alone, without a leading dot.
        return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name;
    }
    void fail(const char *key, const char *problem) { failAt(childPath(key), problem); }

    QJsonObject m_object;
    QString m_path;
    JiraDecodingError *m_error;
    // Shared because Readers are passed by value: a decoder works on a copy, and a plain bool set
    // there would be lost to the caller.
    std::shared_ptr<bool> m_failed = std::make_shared<bool>(false);
};

JiraStatus readStatus(Reader r)
{
    return {r.optionalString("name")};
}
ParrentField readParrentField(Reader r)
{
    return {r.optionalString("summary")};
}
// The braces fill the members by position, so the order here has to match the declaration of the
// record. Both members have the same type, and a swap would still compile.
Project readProject(Reader r)
{
    return {r.optionalString("key"), r.optionalString("name")};
}
Assignee readAssignee(Reader r)
{
    return {r.optionalString("key"), r.optionalString("name")};
}

// Declared ahead because issues and fields contain each other: readIssue reads the fields, and
// readField reads the subtasks as issues.
std::shared_ptr<JiraIssue> readIssue(Reader r);

// Adapts a reader of plain records to one that gives a shared pointer. An absent object then
// becomes a null pointer, while {} becomes a record with nothing set.
template<typename T>
auto shared(T (*read)(Reader))
{
    return [read](Reader r) { return std::make_shared<T>(read(std::move(r))); };
}

JiraParrentIssue readParrentIssue(Reader r)
{
    JiraParrentIssue parent;
    parent.id = r.optionalString("id");
    parent.key = r.optionalString("key");
    parent.fields = r.optionalObject("fields", shared(readParrentField));
    return parent;
}

Field readField(Reader r)
{
    Field field;
    field.summary = r.optionalString("summary");
    field.parent = r.optionalObject("parent", shared(readParrentIssue));
    field.project = r.optionalObject("project", shared(readProject));
    field.assignee = r.optionalObject("assignee", shared(readAssignee));
    // readIssue already returns a shared pointer and needs no wrapping.
    field.subtasks = r.optionalArray("subtasks", readIssue);
    field.resolution = r.optionalObject("resolution", shared(readStatus));
    return field;
}

std::shared_ptr<JiraIssue> readIssue(Reader r)
{
    auto issue = std::make_shared<JiraIssue>();
    issue->id = r.optionalString("id");
    issue->key = r.optionalString("key");
    issue->fields = r.optionalObject("fields", shared(readField));
    // The two local flags are read like the other keys, so an issue written by toJson gets them
    // back.
    issue->isSelected = r.optionalBool("isSelected");
    issue->synced = r.optionalBool("synced");
    return issue;
}

// The error has an empty path because the fault concerns the whole text, not one key.
std::optional<QJsonDocument> parse(const QByteArray &json, JiraDecodingError *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = {QString(), QStringLiteral("is not JSON (%1)").arg(parseError.errorString())};
        return std::nullopt;
    }
    return document;
}

std::optional<QJsonObject> parseObject(const QByteArray &json, JiraDecodingError *error)
{
    const auto document = parse(json, error);
    if (!document)
        return std::nullopt;
    // Valid JSON with an array at its root ends here, as a Reader needs an object.
    if (!document->isObject()) {
        if (error)
            *error = {QString(), QStringLiteral("is not a JSON object")};
        return std::nullopt;
    }
    return document->object();
}

void put(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}
void put(QJsonObject &object, const char *key, const std::optional<bool> &value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}
void put(QJsonObject &object, const char *key, const std::optional<qint64> &value)
{
    // Written as a double, which is exact for the range that optionalInteger accepts.
    if (value)
        object.insert(QLatin1String(key), double(*value));
}
// Works for any record with a toJson method. A null pointer leaves the key out, while a record
// with nothing set is written as {}.
template<typename T>
void put(QJsonObject &object, const char *key, const std::shared_ptr<T> &value)
{
    if (value)
        object.insert(QLatin1String(key), value->toJson());
}
QJsonArray issuesJson(const std::vector<std::shared_ptr<JiraIssue>> &issues)
{
    QJsonArray array;
    // A null entry is written as {} to keep the positions of the others. Read back, it is an issue
    // with nothing set, not a null pointer.
    for (const auto &issue : issues)
        array.append(issue ? issue->toJson() : QJsonObject());
    return array;
}

} // namespace

// With the path issues[2].key and the problem "is not a string" the text reads: The reply's
// “issues[2].key” is not a string, so it could not be read.
QString JiraDecodingError::localizedDescription() const
{
    const QString what = path.isEmpty()
            ? QCoreApplication::translate("JiraRecords", "The reply")
            : QCoreApplication::translate("JiraRecords", "The reply's “%1”").arg(path);
    // Both values go into one arg call, so a percent marker inside the path is not taken for a
    // placeholder.
    return QCoreApplication::translate("JiraRecords", "%1 %2, so it could not be read.")
            .arg(what, problem);
}

QJsonObject JiraAuthResponse::toJson() const
{
    QJsonObject o;
    put(o, "access_token", access_token);
    put(o, "refresh_token", refresh_token);
    put(o, "key", key);
    put(o, "name", name);
    put(o, "emailAddress", emailAddress);
    return o;
}

// The members are plain strings, so both keys are written even when empty, and requiredString
// accepts them again.
QJsonObject JiraSite::toJson() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

QJsonObject JiraMe::toJson() const
{
    return {{QStringLiteral("nickname"), nickname},
            {QStringLiteral("email"), email},
            {QStringLiteral("account_id"), account_id}};
}

QJsonObject JiraStatus::toJson() const
{
    QJsonObject o;
    put(o, "name", name);
    return o;
}

QJsonObject ParrentField::toJson() const
{
    QJsonObject o;
    put(o, "summary", summary);
    return o;
}

QJsonObject JiraParrentIssue::toJson() const
{
    QJsonObject o;
    put(o, "id", id);
    put(o, "key", key);
    put(o, "fields", fields);
    return o;
}

QJsonObject Project::toJson() const
{
    QJsonObject o;
    put(o, "key", key);
    put(o, "name", name);
    return o;
}

QJsonObject Assignee::toJson() const
{
    QJsonObject o;
    put(o, "key", key);
    put(o, "name", name);
    return o;
}

QJsonObject Field::toJson() const
{
    QJsonObject o;
    put(o, "summary", summary);
    put(o, "parent", parent);
    put(o, "project", project);
    put(o, "assignee", assignee);
    // Tested for presence, not for content: an empty list is written as [] and an absent one is
    // left out.
    if (subtasks)
        o.insert(QLatin1String("subtasks"), issuesJson(*subtasks));
    put(o, "resolution", resolution);
    return o;
}

QJsonObject JiraIssue::toJson() const
{
    QJsonObject o;
    put(o, "id", id);
    put(o, "key", key);
    put(o, "fields", fields);
    put(o, "isSelected", isSelected);
    put(o, "synced", synced);
    return o;
}

QJsonObject JiraIssueList::toJson() const
{
    QJsonObject o;
    put(o, "startAt", startAt);
    put(o, "maxResults", maxResults);
    put(o, "total", total);
    // Written even when empty, since decodeIssueList fails without this key.
    o.insert(QLatin1String("issues"), issuesJson(issues));
    put(o, "isSelectedList", isSelectedList);
    return o;
}

namespace JiraRecords {

// Every field is optional, so {} decodes to a response without tokens. Callers have to test the
// tokens they need.
std::optional<JiraAuthResponse> decodeAuthResponse(const QByteArray &json, JiraDecodingError *error)
{
    const auto object = parseObject(json, error);
    if (!object)
        return std::nullopt;
    Reader r(*object, QString(), error);
    JiraAuthResponse response;
    response.access_token = r.optionalString("access_token");
    response.refresh_token = r.optionalString("refresh_token");
    response.key = r.optionalString("key");
    response.name = r.optionalString("name");
    response.emailAddress = r.optionalString("emailAddress");
    if (!r.ok())
        return std::nullopt;
    return response;
}

std::optional<std::vector<JiraSite>> decodeSites(const QByteArray &json, JiraDecodingError *error)
{
    const auto document = parse(json, error);
    if (!document)
        return std::nullopt;
    if (!document->isArray()) {
        if (error)
            *error = {QString(), QStringLiteral("is not a JSON array")};
        return std::nullopt;
    }
    // The array as the one member of an object, so that the entries read like nested records.
    Reader r(QJsonObject{{QStringLiteral("sites"), document->array()}}, QString(), error);
    // Because of the wrapping, a fault in the first entry is reported under a path such as
    // sites[0].id, although the reply has no such key.
    auto sites = r.optionalArray("sites", [](Reader site) {
        JiraSite value;
        value.id = site.requiredString("id");
        value.name = site.requiredString("name");
        return value;
    });
    if (!r.ok() || !sites)
        return std::nullopt;
    return sites;
}

// All three keys have to be present as strings, though each may be empty.
std::optional<JiraMe> decodeMe(const QByteArray &json, JiraDecodingError *error)
{
    const auto object = parseObject(json, error);
    if (!object)
        return std::nullopt;
    Reader r(*object, QString(), error);
    JiraMe me;
    me.nickname = r.requiredString("nickname");
    me.email = r.requiredString("email");
    me.account_id = r.requiredString("account_id");
    if (!r.ok())
        return std::nullopt;
    return me;
}

std::shared_ptr<JiraIssueList> decodeIssueList(const QByteArray &json, JiraDecodingError *error)
{
    const auto object = parseObject(json, error);
    if (!object)
        return nullptr;
    Reader r(*object, QString(), error);
    auto list = std::make_shared<JiraIssueList>();
    list->startAt = r.optionalInteger("startAt");
    list->maxResults = r.optionalInteger("maxResults");
    list->total = r.optionalInteger("total");
    // The only required key here. Without the paging numbers a list still decodes, so readers of
    // it have to allow for their absence.
    list->issues = r.requiredArray("issues", readIssue);
    list->isSelectedList = r.optionalBool("isSelectedList");
    // The partly filled list is dropped on failure, so a non-null result has been read in full.
    if (!r.ok())
        return nullptr;
    return list;
}

} // namespace JiraRecords
