#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class Folder;
class Node;

// The values of a task or folder that its editor changes: copied from the node when the editor
// opens, written back only when it saves. The name, colour and billable flag can be bound by
// name; the folder the node lives in is parentFolder() (QObject has a parent of its own).
class NodeEditValues : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(int colorId READ colorIdValue WRITE setColorIdValue)
    Q_PROPERTY(bool isBillable READ isBillable WRITE setIsBillable)
public:
    explicit NodeEditValues(const Node &node);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // None: the top level.
    Folder *parentFolder() const { return m_parent; }
    void setParentFolder(Folder *parent) { m_parent = parent; }
    std::int16_t colorId() const { return m_colorId; }
    void setColorId(std::int16_t colorId) { m_colorId = colorId; }
    bool isBillable() const { return m_isBillable; }
    void setIsBillable(bool billable) { m_isBillable = billable; }

private:
    int colorIdValue() const { return m_colorId; }
    void setColorIdValue(int colorId) { m_colorId = std::int16_t(colorId); }

    QString m_name;
    Folder *m_parent = nullptr;
    std::int16_t m_colorId = 0;
    bool m_isBillable = false;
};
