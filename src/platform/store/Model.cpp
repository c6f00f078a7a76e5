/*
 * Builds a model from entity descriptions and migration steps, and links the descriptions to one
 * another. The constructor sorts the steps, then resolve() numbers the tables, collects
 * subentities and checks the relationships. The results are written into the descriptions
 * themselves, which the model points to but does not own, so they must outlive it.
 * ManagedObject::setRelationship relies on the targets and inverse indexes set here.
 */
#include "platform/store/Model.h"

#include <algorithm>

namespace platform::store {

Model::Model(QString name, int version, std::vector<const EntityDescription *> entities,
             std::vector<MigrationStep> migrations)
    : m_name(std::move(name)), m_version(version), m_entities(std::move(entities)),
      m_migrations(std::move(migrations))
{
    // Steps may be listed in any order: 3, 2, 4 becomes 2, 3, 4. The sort is not stable, so two
    // steps to the same version have no defined order.
    std::sort(m_migrations.begin(), m_migrations.end(),
              [](const MigrationStep &a, const MigrationStep &b) {
                  return a.toVersion < b.toVersion;
              });
    resolve();
}

const EntityDescription *Model::entity(std::string_view name) const
{
    for (const EntityDescription *e : m_entities)
        if (e->name() == name)
            return e;
    return nullptr;
}

std::vector<const EntityDescription *> Model::hierarchy(const EntityDescription &root) const
{
    std::vector<const EntityDescription *> result;
    for (const EntityDescription *e : m_entities)
        if (e->isKindOf(root))
            result.push_back(e);
    return result;
}

void Model::resolve()
{
    // qFatal ends the program, which is why the checks below go on without returning, even after
    // finding a null inverse.
    const auto fail
            = [](const EntityDescription &e, const PropertyDescription &p, const char *what) {
                  qFatal("store: %s.%s: %s", e.name().c_str(), p.name.c_str(), what);
              };
    for (const EntityDescription *e : m_entities) {
        if (e->superentity() && !entity(e->superentity()->name()))
            qFatal("store: the parent of %s is not in the model", e->name().c_str());
        // Cleared for all entities before the next loop fills the lists, so an entity listed ahead
        // of its parent is not lost.
        e->m_subentities.clear();
        if (!e->superentity()) {
            e->m_tableIndex = int(m_tables.size());
            m_tables.push_back(e);
        }
    }
    // Adds each entity to all its ancestors, not just its parent: with C under B under A, A gets B
    // and C, and B gets C.
    for (const EntityDescription *e : m_entities)
        for (const EntityDescription *s = e->superentity(); s; s = s->superentity())
            s->m_subentities.push_back(e);

    for (const EntityDescription *e : m_entities) {
        for (const PropertyDescription &p : e->properties()) {
            if (p.isAttribute())
                continue;
            const EntityDescription &target = p.targetGetter();
            // Compares addresses, so a different description with the same name is refused too.
            if (entity(target.name()) != &target)
                fail(*e, p, "the target entity is not in the model");
            const PropertyDescription *inverse = target.property(p.inverseName);
            if (!inverse || inverse->isAttribute())
                fail(*e, p, "the inverse relationship is missing");
            // The inverse may point to this entity or to one of its ancestors.
            if (!inverse->targetGetter || !e->isKindOf(inverse->targetGetter()))
                fail(*e, p, "the inverse does not point back to this entity");
            if (p.isToMany() && !inverse->isToOne())
                fail(*e, p, "a to-many needs a to-one inverse");
            if (p.isToMany() && !inverse->hasColumn)
                fail(*e, p, "the to-one inverse of a to-many must hold the key (toOne)");
            if (p.isToOne() && inverse->isToOne() && p.hasColumn == inverse->hasColumn)
                fail(*e, p, "exactly one side of a one-to-one holds the key (toOne/toOneInverse)");
            // Stored only once every check on this relationship has passed.
            p.target = &target;
            p.inverseIndex = inverse->index;
        }
    }
    // Attributes of one hierarchy share its table: a name must mean one column.
    for (const EntityDescription *root : m_tables) {
        const auto members = hierarchy(*root);
        // Siblings are compared as well as parents and children: a name that is a Double in one
        // and a String in the other is refused. Storage is not compared, so optional and plain
        // members may share a name.
        for (const EntityDescription *a : members)
            for (const EntityDescription *b : members)
                for (const PropertyDescription &p : a->properties())
                    if (const PropertyDescription *q = b->property(p.name))
                        if (p.kind != q->kind || p.type != q->type || p.hasColumn != q->hasColumn)
                            fail(*a, p, "declared with another type in the same hierarchy");
    }
}

} // namespace platform::store
