#pragma once

#include "model/Folder.h"
#include "model/Node.h"

#include <QString>

// A key whose plain text order is the order of the task list: siblings by their `order`, each
// folder's subtree together right after the folder. (The hierarchy key keeps a subtree together
// too, but orders siblings by their identifiers, so "p10" would come before "p9".)
//
// Each node's part is its order (offset to be positive, five digits), its identifier's length
// (four digits) and its identifier, which tells siblings of equal order apart. The fixed-width
// head keeps any part from being the start of another, so the ":" after a folder's part never
// decides a comparison. Made anew on each call: an order or a parent may change in any context.
inline QString treeOrderKey(const Node &node)
{
    const QString uri = node.uriRepresentation();
    const QString part = QStringLiteral("%1%2")
                                 .arg(int(node.order()) + 32768, 5, 10, QChar(u'0'))
                                 .arg(uri.size(), 4, 10, QChar(u'0'))
            + uri;
    const Folder *folder = node.parent();
    return (folder ? treeOrderKey(*folder) : QString()) + u':' + part;
}
