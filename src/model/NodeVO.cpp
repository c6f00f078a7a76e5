/*
 * Carries a node's attributes between three forms: the live object, this plain copy and a
 * dictionary. Colour and order are held to the same limits whether they come from a node or from a
 * record. Reading is lenient and falls back to defaults; checkRecord is the separate, strict step
 * for a caller that wants to report a bad name.
 */
#include "model/NodeVO.h"

#include "model/Node.h"
#include "model/RecordReader.h"

namespace {

// A stored value outside its table (a store restored from a damaged file) travels as the
// default, as it would be read back anyway.
qint64 nodeChecked(qint64 value, qint64 first, qint64 last)
{
    // Out of range means 0, not the nearest limit: with a last colour of 18, 18 stays and 19
    // becomes 0.
    return value < first || value > last ? 0 : value;
}

} // namespace

NodeVO NodeVO::initFromNode(const Node &node)
{
    NodeVO vo;
    vo.copyNode(node);
    return vo;
}

void NodeVO::copyNode(const Node &node)
{
    archived = node.archived();
    colorId = nodeChecked(node.colorId(), 0, colorIdCount - 1);
    name = node.name();
    order = nodeChecked(node.order(), 0, maximumOrder);
    isBillableSet = node.isBillableSet();
    isBillable = node.isBillable();
    hourlyRateIsSet = node.hourlyRateIsSet();
    hourlyRate = node.hourlyRate();
}

NodeVO NodeVO::initFromDictionary(const QVariantMap &dictionary)
{
    NodeVO vo;
    vo.readNode(RecordReader(dictionary));
    return vo;
}

bool NodeVO::checkRecord(const RecordReader &reader, QString *error)
{
    // A missing or null name passes.
    if (const std::optional<QString> problem = reader.badString(QStringLiteral("name"))) {
        if (error)
            *error = *problem;
        return false;
    }
    return true;
}

// A key that cannot be read leaves the member's present value. "archived" is the exception: when
// missing it becomes false, because an empty optional does not equal 1.
void NodeVO::readNode(const RecordReader &reader)
{
    // Archived only as the number 1 (a stored true is that number); 2 is not archived.
    archived = reader.integer(QStringLiteral("archived")) == 1;
    colorId = reader.index(QStringLiteral("colorId"), 0, colorIdCount - 1).value_or(colorId);
    name = reader.string(QStringLiteral("name")).value_or(name);
    order = reader.index(QStringLiteral("order"), 0, maximumOrder).value_or(order);
    isBillableSet = reader.boolean(QStringLiteral("isBillableSet")).value_or(isBillableSet);
    isBillable = reader.boolean(QStringLiteral("isBillable")).value_or(isBillable);
    hourlyRateIsSet = reader.boolean(QStringLiteral("hourlyRateIsSet")).value_or(hourlyRateIsSet);
    hourlyRate = reader.real(QStringLiteral("hourlyRate")).value_or(hourlyRate);
}

QVariantMap NodeVO::dictionary() const
{
    // The keys and kinds match what readNode expects, so a record written here reads back to the
    // same values while colour and order are within their limits.
    return {
            {QStringLiteral("archived"), archived ? 1 : 0},
            {QStringLiteral("colorId"), colorId},
            {QStringLiteral("name"), name},
            {QStringLiteral("order"), order},
            {QStringLiteral("isBillableSet"), isBillableSet},
            {QStringLiteral("isBillable"), isBillable},
            {QStringLiteral("hourlyRateIsSet"), hourlyRateIsSet},
            {QStringLiteral("hourlyRate"), hourlyRate},
    };
}
