#pragma once

#include "platform/store/Attributes.h"

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace platform::store {

class EntityDescription;
class Model;

enum class PropertyKind : std::uint8_t { Attribute, ToOne, ToMany };

// What happens to the objects a relationship refers to when its owner is deleted.
enum class DeleteRule : std::uint8_t {
    Nullify, // they stay; their inverse no longer refers to the deleted object
    Cascade, // they are deleted too
};

using EntityGetter = const EntityDescription &(*)();

// One stored attribute or relationship of an entity. Its index is its bit in an object's
// change mask and the same in every subentity.
struct PropertyDescription
{
    std::string name;
    PropertyKind kind = PropertyKind::Attribute;
    int index = 0;
    std::size_t offset = 0; // of the member, from the ManagedObject base
    // Attributes
    AttributeType type = AttributeType::String;
    Storage storage = Storage::Plain;
    bool indexed = false; // kept in a sorted index for range fetches (dates and doubles)
    // An indexed attribute that begins an interval: the index of the attribute that ends it
    // (-1: none). Its index then answers overlap fetches (KeyRange::overlapping).
    int intervalEnd = -1;
    bool endsInterval = false; // ends the interval of an indexed attribute
    // Relationships
    EntityGetter targetGetter = nullptr;
    std::string inverseName;
    DeleteRule deleteRule = DeleteRule::Nullify;
    bool hasColumn = false; // a to-one that holds the foreign key of the pair
    // Resolved when a Model is built
    mutable const EntityDescription *target = nullptr;
    mutable int inverseIndex = -1;

    bool isAttribute() const { return kind == PropertyKind::Attribute; }
    bool isToOne() const { return kind == PropertyKind::ToOne; }
    bool isToMany() const { return kind == PropertyKind::ToMany; }
    // Stored in a column of the entity's table: attributes and foreign-key to-ones.
    bool isStored() const { return isAttribute() || hasColumn; }
};

// The description of one entity: its name, parent entity, properties, and how to create an
// object of its class. Built once per entity class with EntityBuilder.
class EntityDescription
{
public:
    EntityDescription() = default;
    EntityDescription(EntityDescription &&) noexcept = default;
    EntityDescription &operator=(EntityDescription &&) noexcept = default;
    EntityDescription(const EntityDescription &) = delete;
    EntityDescription &operator=(const EntityDescription &) = delete;

    const std::string &name() const { return m_name; }
    bool isAbstract() const { return m_abstract; }
    const EntityDescription *superentity() const { return m_super; }
    // The top of the hierarchy; the whole hierarchy shares one table.
    const EntityDescription &root() const { return m_super ? m_super->root() : *this; }
    bool isKindOf(const EntityDescription &other) const
    {
        for (const EntityDescription *e = this; e; e = e->m_super)
            if (e == &other)
                return true;
        return false;
    }
    const std::vector<PropertyDescription> &properties() const { return m_properties; }
    const PropertyDescription &property(int index) const
    {
        return m_properties[std::size_t(index)];
    }
    const PropertyDescription *property(std::string_view name) const;
    int propertyIndexAtOffset(std::size_t offset) const;
    // Set by the Model: the entity's number among the model's roots (tables), and its subentities.
    int tableIndex() const { return root().m_tableIndex; }
    const std::vector<const EntityDescription *> &subentities() const { return m_subentities; }

    ManagedObject *construct(void *memory) const { return m_construct(memory); }
    std::size_t objectSize() const { return m_size; }
    std::size_t objectAlignment() const { return m_alignment; }

private:
    template<typename C>
    friend class EntityBuilder;
    friend class Model;

    std::string m_name;
    bool m_abstract = false;
    const EntityDescription *m_super = nullptr;
    std::vector<PropertyDescription> m_properties;
    ManagedObject *(*m_construct)(void *) = nullptr;
    std::size_t m_size = 0;
    std::size_t m_alignment = 0;
    // Filled by the Model
    mutable int m_tableIndex = -1;
    mutable std::vector<const EntityDescription *> m_subentities;
};

// Builds the description of entity class C from its members:
//
//   const EntityDescription &Session::entity()
//   {
//       static const EntityDescription description = EntityBuilder<Session>("Session")
//               .attribute("begin", &Session::m_begin).indexed()
//               .attribute("notes", &Session::m_notes)
//               .toOne("task", &Session::m_task, "sessions")
//               .build();
//       return description;
//   }
//
// A subentity starts with .parent(Node::entity()) and inherits its properties. C must be
// default-constructible by the builder (public, or befriend EntityBuilder<C>), derive from
// ManagedObject only through single inheritance, and not refer to other entities' descriptions
// while its own is built (targets are found lazily by their entity() functions).
template<typename C>
class EntityBuilder
{
public:
    explicit EntityBuilder(std::string name)
    {
        m_entity.m_name = std::move(name);
        m_entity.m_construct = [](void *memory) -> ManagedObject * { return new (memory) C(); };
        m_entity.m_size = sizeof(C);
        m_entity.m_alignment = alignof(C);
        m_prototype = std::make_unique<C>();
    }

    EntityBuilder &parent(const EntityDescription &super)
    {
        Q_ASSERT(m_entity.m_properties.empty());
        m_entity.m_super = &super;
        m_entity.m_properties.clear();
        m_entity.m_properties = super.properties();
        return *this;
    }

    // Never inserted itself; fetches of it return its subentities' objects.
    EntityBuilder &abstract()
    {
        m_entity.m_abstract = true;
        return *this;
    }

    template<typename T, typename B>
    EntityBuilder &attribute(std::string name, T B::*member)
    {
        static_assert(std::is_base_of_v<B, C>);
        PropertyDescription &p = add(std::move(name), PropertyKind::Attribute, offsetOf(member));
        p.type = AttributeTraits<T>::type;
        p.storage = AttributeTraits<T>::storage;
        return *this;
    }

    // Keeps the last attribute in a sorted index: fetches with a range on it cost
    // O(log n + k). Dates and doubles only.
    EntityBuilder &indexed()
    {
        PropertyDescription &p = m_entity.m_properties.back();
        Q_ASSERT(p.isAttribute()
                 && (p.type == AttributeType::Date || p.type == AttributeType::Double));
        p.indexed = true;
        return *this;
    }

    // Makes the last attribute the end of an interval that the indexed attribute `begin` starts,
    // so that fetches of the objects whose interval meets a range cost O(log n + k) too.
    EntityBuilder &endsIntervalOf(std::string_view begin)
    {
        PropertyDescription &end = m_entity.m_properties.back();
        const PropertyDescription *start = m_entity.property(begin);
        Q_ASSERT(start && start->indexed && start->type == end.type && end.isAttribute());
        m_entity.m_properties[std::size_t(start->index)].intervalEnd = end.index;
        end.endsInterval = true;
        return *this;
    }

    // A to-one that holds the foreign key. Its inverse is a to-many, or a to-one declared with
    // toOneInverse.
    template<typename T, typename B>
    EntityBuilder &toOne(std::string name, ToOne<T> B::*member, std::string inverse,
                         DeleteRule rule = DeleteRule::Nullify)
    {
        PropertyDescription &p = relationship<T>(std::move(name), PropertyKind::ToOne,
                                                 offsetOf(member), std::move(inverse), rule);
        p.hasColumn = true;
        return *this;
    }

    // The side of a one-to-one relationship without the foreign key (the inverse holds it).
    template<typename T, typename B>
    EntityBuilder &toOneInverse(std::string name, ToOne<T> B::*member, std::string inverse,
                                DeleteRule rule = DeleteRule::Nullify)
    {
        relationship<T>(std::move(name), PropertyKind::ToOne, offsetOf(member), std::move(inverse),
                        rule);
        return *this;
    }

    template<typename T, typename B>
    EntityBuilder &toMany(std::string name, ToMany<T> B::*member, std::string inverse,
                          DeleteRule rule = DeleteRule::Nullify)
    {
        relationship<T>(std::move(name), PropertyKind::ToMany, offsetOf(member), std::move(inverse),
                        rule);
        return *this;
    }

    EntityDescription build()
    {
        m_prototype.reset();
        return std::move(m_entity);
    }

private:
    template<typename M, typename B>
    std::size_t offsetOf(M B::*member) const
    {
        static_assert(std::is_base_of_v<B, C>);
        const C &object = *m_prototype;
        const auto *base
                = reinterpret_cast<const char *>(static_cast<const ManagedObject *>(&object));
        // Single inheritance keeps the ManagedObject base at the object's address, so offsets
        // taken here hold for every subclass too.
        Q_ASSERT(static_cast<const void *>(base) == static_cast<const void *>(&object));
        return std::size_t(reinterpret_cast<const char *>(&(object.*member)) - base);
    }

    PropertyDescription &add(std::string name, PropertyKind kind, std::size_t offset)
    {
        if (m_entity.property(name))
            qFatal("store: entity %s declares \"%s\" twice", m_entity.m_name.c_str(), name.c_str());
        if (m_entity.m_properties.size() >= 64)
            qFatal("store: entity %s has more than 64 properties", m_entity.m_name.c_str());
        PropertyDescription p;
        p.name = std::move(name);
        p.kind = kind;
        p.offset = offset;
        p.index = int(m_entity.m_properties.size());
        m_entity.m_properties.push_back(std::move(p));
        return m_entity.m_properties.back();
    }

    template<typename T>
    PropertyDescription &relationship(std::string name, PropertyKind kind, std::size_t offset,
                                      std::string inverse, DeleteRule rule)
    {
        PropertyDescription &p = add(std::move(name), kind, offset);
        p.targetGetter = &T::entity;
        p.inverseName = std::move(inverse);
        p.deleteRule = rule;
        return p;
    }

    EntityDescription m_entity;
    std::unique_ptr<C> m_prototype;
};

} // namespace platform::store
