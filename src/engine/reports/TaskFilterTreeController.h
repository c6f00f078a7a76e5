#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Node;

// The rows of the task filter as an item model: at the top the sections of the root nodes
// ("false": the current ones, "true": the archived ones), below a node the children that the list
// lets through. The whole tree is taken at each rebuild (a node list, not a store query), so the
// model never holds a node that the list did not give it.
class TaskFilterTreeController : public QAbstractItemModel
{
    Q_OBJECT
public:
    struct Section
    {
        QString name;
        std::vector<Node *> roots;
    };
    using Children = std::function<std::vector<Node *>(Node *)>;

    explicit TaskFilterTreeController(QObject *parent = nullptr);
    ~TaskFilterTreeController() override;

    // Whether rebuilding with these sections and children would give the rows already shown.
    bool sameShape(const std::vector<Section> &sections, const Children &children) const;
    // Resets the model to these sections; `children` gives a node's rows.
    void rebuild(const std::vector<Section> &sections, const Children &children);

    Node *nodeAt(const QModelIndex &index) const;
    // The section's name ("false", "true") for a section row; a null string otherwise.
    QString sectionAt(const QModelIndex &index) const;
    bool isSection(const QModelIndex &index) const;
    // The node's row (its first one in the outline's order); without a walk of the tree, for the
    // rows the timer's tick redraws.
    QModelIndex indexOf(const Node *node) const;
    QModelIndex sectionIndex(int section) const { return index(section, 0); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Item;
    static void fill(Item &item, const Children &children, int depth);
    static std::vector<const void *> shapeOf(const std::vector<Section> &sections,
                                             const Children &children);

    std::unique_ptr<Item> m_root;
    std::vector<const void *> m_shape;
    std::unordered_map<const Node *, const Item *> m_items;
};
