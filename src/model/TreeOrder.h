#pragma once

#include "model/Folder.h"
#include "model/Node.h"

#include <QString>

#include <cstdint>

// A key whose plain text order is the order of the task list: siblings by their `order` and then
// by their primary keys (the order the list takes them in), each folder's subtree together right
// after the folder. (The hierarchy key keeps a subtree together too, but orders siblings by their
// identifiers' text, so "p10" would come before "p9" whatever their order.)
//
// Each node's part is its order (offset to be positive, five digits) and its primary key (made
// unsigned with the same order, twenty digits). Parts of one width are never the start of one
// another, so the ":" after a folder's part never decides a comparison. Made anew on each call:
// an order or a parent may change in any context.
inline QString treeOrderKey(const Node &node)
{
    const auto key = std::uint64_t(node.primaryKey()) ^ (std::uint64_t(1) << 63);
    const QString part = QStringLiteral("%1%2")
                                 .arg(int(node.order()) + 32768, 5, 10, QChar(u'0'))
                                 .arg(qulonglong(key), 20, 10, QChar(u'0'));
    const Folder *folder = node.parent();
    return (folder ? treeOrderKey(*folder) : QString()) + u':' + part;
}
