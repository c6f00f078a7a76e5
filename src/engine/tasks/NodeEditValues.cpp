/*
 * Takes the node's values once; the setters then change this copy, not the node.
 */
#include "engine/tasks/NodeEditValues.h"

#include "model/Folder.h"
#include "model/Node.h"

NodeEditValues::NodeEditValues(const Node &node)
    : m_name(node.name()), m_parent(node.parent()), m_colorId(node.colorId()),
      m_isBillable(node.isBillable())
{ }
