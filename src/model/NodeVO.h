#pragma once

#include <QString>
#include <QVariantMap>

#include <QtGlobal>

class Node;
class RecordReader;

// A plain copy of a folder's or a task's own attributes, detached from the store: the common
// part of the records of backups and imports. FolderVO and TaskVO add what their kind holds.
class NodeVO
{
public:
    // Colour numbers index the nineteen task colour sets; orders number siblings in 16 bits.
    static constexpr qint64 colorIdCount = 19;
    static constexpr qint64 maximumOrder = 32767;

    NodeVO() = default;
    virtual ~NodeVO() = default;
    NodeVO(NodeVO &&) = default;
    NodeVO &operator=(NodeVO &&) = default;

    bool archived = false;
    qint64 colorId = 0;
    QString name;
    qint64 order = 0;
    bool isBillableSet = false;
    bool isBillable = false;
    bool hourlyRateIsSet = false;
    float hourlyRate = 0.0f;

    static NodeVO initFromNode(const Node &node);
    // Every key is optional: a missing one, or one of another kind, keeps the default; a colour
    // number or an order outside its table reads as the default too. Never fails.
    static NodeVO initFromDictionary(const QVariantMap &dictionary);

    // False, with `error` naming the key, when the record holds a value that would be lost in
    // reading: a name that is not a text.
    static bool checkRecord(const RecordReader &reader, QString *error);

    // The record: "archived" (1 or 0), "colorId", "name", "order", "isBillableSet",
    // "isBillable", "hourlyRateIsSet", "hourlyRate"; folders and tasks add their own keys.
    virtual QVariantMap dictionary() const;

protected:
    NodeVO(const NodeVO &) = default;
    NodeVO &operator=(const NodeVO &) = default;

    void copyNode(const Node &node);
    void readNode(const RecordReader &reader);
};
