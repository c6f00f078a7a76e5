// Writing a node's editable attributes, with the billing that reaches the nodes below and the
// sessions already tracked.
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <limits>

using platform::Date;

namespace {

// A missing key yields an invalid QVariant, whose type is not QString, so absent and wrongly typed
// values both come back as nullopt. The exact type test also keeps toString() from turning a
// number into text: 12 under "name" is ignored, not stored as "12".
std::optional<QString> stringValue(const QVariantMap &values, const QString &key)
{
    const QVariant value = values.value(key);
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<bool> boolValue(const QVariantMap &values, const QString &key)
{
    const QVariant value = values.value(key);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    return std::nullopt;
}

// Bool is not in the list, so true never passes as the number 1 in int16Value or floatValue.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A colour number: an integer that fits 16 bits.
std::optional<std::int16_t> int16Value(const QVariantMap &values, const QString &key)
{
    const QVariant value = values.value(key);
    // Tested before converting, because toLongLong() would also accept a string such as "12" or
    // round a double.
    if (!isIntegerType(value.metaType().id()))
        return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Without the range test the cast would wrap: 40000 would become -25536. Such a value counts
    // as absent instead.
    if (!ok || number < std::numeric_limits<std::int16_t>::min()
        || number > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(number);
}

std::optional<float> floatValue(const QVariantMap &values, const QString &key)
{
    const QVariant value = values.value(key);
    const int type = value.metaType().id();
    if (type != QMetaType::Float && type != QMetaType::Double && !isIntegerType(type))
        return std::nullopt;
    const double number = value.toDouble();
    // NaN, infinities and doubles beyond float's range, such as 1e39, are dropped here; the
    // narrowing cast below has no defined result for a finite value that large.
    if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(number);
}

// A folder, given as one; anything else (a task, no object, another value) is none.
Folder *folderValue(const QVariant &value)
{
    Node *node = nullptr;
    // Metatypes are compared exactly, so a variant holding a Folder pointer does not match the
    // Node pointer test, and each needs its own branch. A null pointer of either type ends as
    // none.
    if (value.metaType() == QMetaType::fromType<Folder *>())
        node = value.value<Folder *>();
    else if (value.metaType() == QMetaType::fromType<Node *>())
        node = value.value<Node *>();
    return node && node->isFolder() ? static_cast<Folder *>(node) : nullptr;
}

std::optional<HourlyRateChangeOption> optionValue(const QVariantMap &values, const QString &key)
{
    const QVariant value = values.value(key);
    if (value.metaType() == QMetaType::fromType<HourlyRateChangeOption>())
        return value.value<HourlyRateChangeOption>();
    return std::nullopt;
}

} // namespace

// nullopt means "no error", which covers both a finished edit and a node that has no counterpart
// in this context. The steps depend on their order: the move comes before the colour, and the
// billing step comes last so that it sees the node's final parent.
std::optional<platform::ErrorReport> DataProvider::updateNode(Node *node, const QVariantMap &values)
{
    node = here(node);
    if (!node)
        return std::nullopt;

    const QString parentKey = QStringLiteral("parent");
    // A null parent has two meanings here: the key is absent, or it is present and names the root
    // level. That is why the move below asks contains() again instead of testing the pointer.
    Folder *parent
            = values.contains(parentKey) ? here(folderValue(values.value(parentKey))) : nullptr;
    // Checked before anything is written: a node inside its own subtree would make every walk
    // up the tree go round for ever, so the whole edit is refused rather than half applied.
    if (parent && !node->canHaveParent(parent)) {
        return platform::ErrorReport{
                errorDomain,
                parentInsideSubtree,
                QCoreApplication::translate("DataProvider",
                                            "\"%1\" cannot be moved into \"%2\", which lies "
                                            "inside it.")
                        .arg(node->name(), parent->name()),
                {}};
    }

    if (const auto name = stringValue(values, QStringLiteral("name")))
        node->setName(*name);
    if (const auto integrated = boolValue(values, QStringLiteral("hasIntegrated")))
        node->setHasIntegrated(*integrated);
    if (const auto issueId = stringValue(values, QStringLiteral("issueId")))
        node->setIssueId(*issueId);

    if (values.contains(parentKey))
        moveNodeToParent(node, parent);

    // After the move, which gives a task its new folder's colour: an explicit colour wins.
    if (const auto colorId = int16Value(values, QStringLiteral("colorId"))) {
        node->setColorId(*colorId);
        // Only direct child tasks take the colour; subfolders and the tasks inside them keep
        // theirs.
        for (Node *child : node->children()) {
            if (child->isTask())
                child->setColorId(*colorId);
        }
    }

    // Unlike "name", a present value of another type is not ignored: it clears the notes.
    if (node->isTask() && values.contains(QStringLiteral("notes")))
        static_cast<Task *>(node)->setNotes(
                stringValue(values, QStringLiteral("notes")).value_or(QString()));

    // Runs after the "parent" move, so when an archived node is unarchived with moveToRoot, the
    // root level wins over a folder given in the same dictionary. For a node that is not archived,
    // "archived" = false does nothing, and moveToRoot is then not looked at.
    if (const auto archived = boolValue(values, QStringLiteral("archived"))) {
        const bool moveToRoot = boolValue(values, QStringLiteral("moveToRoot")).value_or(false);
        if (*archived) {
            archiveNode(node, moveToRoot);
        } else if (node->archived()) {
            unarchiveSubtree(node);
            if (moveToRoot)
                moveNodeToParent(node, nullptr);
        }
    }

    const bool billing = values.contains(QStringLiteral("isBillableSet"))
            || values.contains(QStringLiteral("isBillable"))
            || values.contains(QStringLiteral("hourlyRateIsSet"))
            || values.contains(QStringLiteral("hourlyRate"));
    // One key is enough to run the whole step; whatever is missing or of the wrong type falls back
    // to the node's current value. With only "hourlyRate" = 50, both flags stay as they are and no
    // session is stamped, since the option defaults to doNotApply.
    if (billing) {
        applyBillingChange(
                node, boolValue(values, QStringLiteral("isBillable")).value_or(node->isBillable()),
                boolValue(values, QStringLiteral("hourlyRateIsSet"))
                        .value_or(node->hourlyRateIsSet()),
                floatValue(values, QStringLiteral("hourlyRate")).value_or(node->hourlyRate()),
                optionValue(values, QStringLiteral("hourlyRateChangeOption"))
                        .value_or(HourlyRateChangeOption::doNotApply()));
    }
    return std::nullopt;
}

void DataProvider::applyBillingChange(Node *node, bool isBillable, bool hourlyRateIsSet,
                                      float hourlyRate, const HourlyRateChangeOption &option)
{
    node = here(node);
    if (!node)
        return;
    node->setIsBillable(isBillable);
    if (node->isFolder()) {
        // Nodes below that still have the folder's rate follow its billable flag; those with a
        // rate of their own keep theirs.
        const float old = node->hourlyRate();
        // The walk goes on below nodes that do not match. With an old folder rate of 50, a
        // subfolder at 80 keeps its flag, yet a task at 50 inside it still follows. Only flags
        // change down there, never rates, and the old rate must be read before setHourlyRate
        // replaces it.
        std::vector<Node *> pending(node->children().begin(), node->children().end());
        while (!pending.empty()) {
            Node *below = pending.back();
            pending.pop_back();
            if (below->hourlyRate() == old)
                below->setIsBillable(isBillable);
            for (Node *child : below->children())
                pending.push_back(child);
        }
    }
    node->setHourlyRateIsSet(hourlyRateIsSet);
    node->setHourlyRate(hourlyRate);

    float rate = hourlyRate;
    // Looks one level up only: a billable task at 0 in a folder at 40 stamps 40 on its sessions,
    // while its own stored rate stays 0. At the root level the stamp is 0.
    if (isBillable && hourlyRate == 0.0f) {
        const Folder *parent = node->parent();
        rate = parent ? parent->hourlyRate() : 0.0f;
    }
    switch (option.kind()) {
    case HourlyRateChangeOption::Kind::applyToSessions:
        applyRateToSessionsSince(rate, node, option.since(), isBillable);
        break;
    case HourlyRateChangeOption::Kind::doNotApply:
        break;
    case HourlyRateChangeOption::Kind::applyToAll:
        applyRateToAllSessions(rate, node, isBillable);
        break;
    }
}

namespace {

// Every task of the subtree, the node itself when it is one; no recursion, however deep.
std::vector<Task *> tasksOfSubtree(Node *node)
{
    std::vector<Task *> tasks;
    // The loop ends only because the tree has no cycles, which the parent check in updateNode
    // protects. Tasks come out in stack order, not display order.
    std::vector<Node *> pending{node};
    while (!pending.empty()) {
        Node *n = pending.back();
        pending.pop_back();
        if (n->isTask())
            tasks.push_back(static_cast<Task *>(n));
        for (Node *child : n->children())
            pending.push_back(child);
    }
    return tasks;
}

} // namespace

void DataProvider::applyRateToAllSessions(float rate, Node *node, bool isBillable)
{
    if (!(node = here(node)))
        return;
    // nullopt tells stampRateOnSessions to make the sessions not billable, and the rate is then
    // disregarded. A billable rate of 0 is still a rate and is stamped as 0.
    const std::optional<float> stamped = isBillable ? std::optional(rate) : std::nullopt;
    for (Task *task : tasksOfSubtree(node)) {
        const std::vector<Session *> sessions(task->sessions().begin(), task->sessions().end());
        stampRateOnSessions(sessions, stamped);
    }
}

void DataProvider::applyRateToSessionsSince(float rate, Node *node, Date since, bool isBillable)
{
    if (!(node = here(node)))
        return;
    const std::optional<float> stamped = isBillable ? std::optional(rate) : std::nullopt;
    // Read once, so that every task is measured against the same end.
    const Date now = Date::now();
    for (Task *task : tasksOfSubtree(node)) {
        const std::array<const Task *, 1> only{task};
        // The range opens at the start of the day: with `since` at 15:00, a session from 09:00
        // that day is stamped too, as is one that began the evening before and ran past midnight.
        stampRateOnSessions(sessionsInDayRange(since, now, only), stamped);
    }
}

void DataProvider::stampRateOnSessions(std::span<Session *const> sessions,
                                       std::optional<float> rate)
{
    for (Session *given : sessions) {
        Session *session = here(given);
        if (!session)
            continue;
        if (!rate) {
            // Billed and paid sessions are reset here as well; their earlier state is not kept.
            session->setHourlyRate(std::nullopt);
            session->setBillableState(Session::notBillable);
            continue;
        }
        session->setHourlyRate(*rate);
        // Only the state of billed and paid sessions is spared; the line above has already
        // replaced their rate.
        if (session->billableState() == Session::notBillable)
            session->setBillableState(Session::billable);
    }
}
