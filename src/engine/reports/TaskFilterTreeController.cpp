/*
 * Shows sections of node trees as a one-column Qt item model: the section headers are the top
 * rows, the nodes lie below them. rebuild() asks the children callback for the whole tree at once
 * and copies it into linked items, so index(), parent() and rowCount() answer from that copy
 * without calling it again. Each model index carries a raw pointer to its item, which the model
 * owns; an index is therefore good only until the next rebuild().
 */
#include "engine/reports/TaskFilterTreeController.h"

#include "model/Node.h"

#include <unordered_map>

// One row of the tree. A section header has no node and a node row has no section name; the
// invisible root has neither. Parents own their children, while `parent` is a plain pointer back
// up, and `row` must equal the item's position in the parent's `children`, since parent() and
// indexOf() build indexes from it.
struct TaskFilterTreeController::Item
{
    Node *node = nullptr;
    QString section;
    bool isSection = false;
    Item *parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Item>> children;
};

namespace {

// Deeper than any tree a user makes; stops a damaged store's cycle.
constexpr int maxDepth = 64;

} // namespace

TaskFilterTreeController::TaskFilterTreeController(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Item>())
{ }

// Defaulted here, where Item is a complete type, because deleting m_root needs its definition.
TaskFilterTreeController::~TaskFilterTreeController() = default;

void TaskFilterTreeController::fill(Item &item, const Children &children, int depth)
{
    // A root is filled at depth 0, so a node at depth 64 still gets its children, and those at
    // depth 65 are listed without any.
    if (!item.node || depth > maxDepth)
        return;
    for (Node *child : children(item.node)) {
        auto entry = std::make_unique<Item>();
        entry->node = child;
        entry->parent = &item;
        // Read before the push below: the first child gets row 0, the second row 1.
        entry->row = int(item.children.size());
        fill(*entry, children, depth + 1);
        // Moving the pointer leaves the item at its heap address, so the parent links its children
        // already hold stay right.
        item.children.push_back(std::move(entry));
    }
}

std::vector<const void *> TaskFilterTreeController::shapeOf(const std::vector<Section> &sections,
                                                            const Children &children)
{
    // The rows in pre-order, each level closed by a null: equal lists, equal trees.
    std::vector<const void *> shape;
    std::function<void(Node *, int)> walk = [&](Node *node, int depth) {
        shape.push_back(node);
        // The same bound as in fill(), so the list covers the very rows that the model holds.
        if (depth <= maxDepth)
            for (Node *child : children(node))
                walk(child, depth + 1);
        // Tells nesting from sequence: A with child B gives A, B, null, null, while A followed by
        // its sibling B gives A, null, B, null.
        shape.push_back(nullptr);
    };
    for (const Section &section : sections) {
        shape.push_back(section.name == QLatin1String("true") ? &shape : nullptr);
        for (Node *root : section.roots)
            walk(root, 0);
        shape.push_back(nullptr);
    }
    return shape;
}

bool TaskFilterTreeController::sameShape(const std::vector<Section> &sections,
                                         const Children &children) const
{
    return shapeOf(sections, children) == m_shape;
}

void TaskFilterTreeController::rebuild(const std::vector<Section> &sections,
                                       const Children &children)
{
    // Views must let go of their indexes before the next line frees the items those point to.
    beginResetModel();
    m_root = std::make_unique<Item>();
    for (const Section &section : sections) {
        auto head = std::make_unique<Item>();
        head->isSection = true;
        head->section = section.name;
        head->parent = m_root.get();
        head->row = int(m_root->children.size());
        for (Node *root : section.roots) {
            auto entry = std::make_unique<Item>();
            entry->node = root;
            entry->parent = head.get();
            entry->row = int(head->children.size());
            fill(*entry, children, 0);
            head->children.push_back(std::move(entry));
        }
        m_root->children.push_back(std::move(head));
    }
    m_shape = shapeOf(sections, children);
    // Each node by its first row in the outline's order.
    m_items.clear();
    // emplace() keeps an existing entry, so a node listed under two sections maps to its row in
    // the first one.
    std::function<void(const Item &)> index = [&](const Item &item) {
        for (const auto &child : item.children) {
            if (child->node)
                m_items.emplace(child->node, child.get());
            index(*child);
        }
    };
    index(*m_root);
    endResetModel();
}

Node *TaskFilterTreeController::nodeAt(const QModelIndex &index) const
{
    const auto *item = static_cast<const Item *>(index.internalPointer());
    return index.isValid() && item ? item->node : nullptr;
}

QString TaskFilterTreeController::sectionAt(const QModelIndex &index) const
{
    const auto *item = static_cast<const Item *>(index.internalPointer());
    return index.isValid() && item && item->isSection ? item->section : QString();
}

bool TaskFilterTreeController::isSection(const QModelIndex &index) const
{
    const auto *item = static_cast<const Item *>(index.internalPointer());
    return index.isValid() && item && item->isSection;
}

QModelIndex TaskFilterTreeController::indexOf(const Node *node) const
{
    const auto found = node ? m_items.find(node) : m_items.end();
    if (found == m_items.end())
        return {};
    return createIndex(found->second->row, 0, const_cast<Item *>(found->second));
}

QModelIndex TaskFilterTreeController::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Item *owner
            = parent.isValid() ? static_cast<const Item *>(parent.internalPointer()) : m_root.get();
    if (!owner || std::size_t(row) >= owner->children.size())
        return {};
    return createIndex(row, 0, owner->children[std::size_t(row)].get());
}

QModelIndex TaskFilterTreeController::parent(const QModelIndex &child) const
{
    const auto *item = static_cast<const Item *>(child.internalPointer());
    // A section header's parent is the hidden root, which Qt represents by an invalid index.
    if (!child.isValid() || !item || !item->parent || item->parent == m_root.get())
        return {};
    return createIndex(item->parent->row, 0, item->parent);
}

int TaskFilterTreeController::rowCount(const QModelIndex &parent) const
{
    const Item *owner
            = parent.isValid() ? static_cast<const Item *>(parent.internalPointer()) : m_root.get();
    return owner ? int(owner->children.size()) : 0;
}

int TaskFilterTreeController::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TaskFilterTreeController::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The name is read from the node at each call, so the items hold no copy that could go stale.
    if (const Node *node = nodeAt(index))
        return node->name();
    return sectionAt(index);
}

Qt::ItemFlags TaskFilterTreeController::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only nodes can be selected; the section headers are labels.
    return isSection(index) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
