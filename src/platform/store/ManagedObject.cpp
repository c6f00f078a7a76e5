/*
 * Changes an object's stored members so that observers, the context's change record, the indexes
 * and the inverse relationships stay in step. An attribute change runs as willSet, the assignment,
 * then didSet, whether it comes from the typed set() or from setValueForKey. Both to-one setters
 * end in setRelationship, which also updates the other objects involved. Property indexes tie the
 * parts together: a member's address or a key leads to a description, and its index is what the
 * context is told. An object without a context skips the context's part and still announces its
 * changes.
 */
#include "platform/store/ManagedObject.h"

#include "platform/store/Context.h"
#include "platform/store/ObjectAccess.h"
#include "platform/store/Store.h"

#include <QtGlobal>

namespace platform::store {

using namespace detail;

ManagedObject::~ManagedObject() = default;

ObjectID ManagedObject::objectID() const
{
    // Without a context the ID carries a null store, but still the entity and key.
    return ObjectID{m_context ? &m_context->store() : nullptr, m_entity, m_primaryKey};
}

std::vector<std::string> ManagedObject::changedKeys() const
{
    std::vector<std::string> keys;
    // Bit n of m_changed stands for property index n: a mask of 5 (binary 101) yields the
    // properties with indexes 0 and 2. Indexes must stay below 64 for the shift to be valid. The
    // keys come in the entity's order, not in the order of the changes.
    for (const PropertyDescription &p : m_entity->properties())
        if (m_changed & (std::uint64_t(1) << p.index))
            keys.push_back(p.name);
    return keys;
}

// Finds the property by the member's byte distance from this object, so `member` must be a member
// of this very object and not a copy. set() gets here only once the value differs, so a member
// that is not described stops the program at its first real change.
int ManagedObject::propertyIndexOf(const void *member) const
{
    const auto offset
            = std::size_t(static_cast<const char *>(member) - reinterpret_cast<const char *>(this));
    const int index = m_entity->propertyIndexAtOffset(offset);
    if (index < 0)
        qFatal("store: %s changes a member that its entity description does not name",
               m_entity->name().c_str());
    return index;
}

// Must run before the member is assigned: indexWillChange gets the object while it still holds the
// old value.
void ManagedObject::willSet(int index)
{
    const PropertyDescription &p = m_entity->property(index);
    if (m_context)
        m_context->willModify(this);
    willChangeValueForKey(p.name);
    if ((p.indexed || p.endsInterval) && m_context)
        m_context->indexWillChange(this, index);
}

void ManagedObject::didSet(int index)
{
    const PropertyDescription &p = m_entity->property(index);
    if (m_context) {
        // The same condition as in willSet, so that each indexWillChange is paired with an
        // indexDidChange.
        if (p.indexed || p.endsInterval)
            m_context->indexDidChange(this, index);
        m_context->noteChanged(this, index);
    }
    // Announced last, when the index and the change record already reflect the new value.
    didChangeValueForKey(p.name);
}

// Example for a one-to-one: A holds X, B holds Y, and A is set to Y. B is displaced and its slot
// becomes null, A's slot becomes Y, then X loses A as its inverse and Y gains it.
void ManagedObject::setRelationship(int index, ManagedObject *target)
{
    const PropertyDescription &p = m_entity->property(index);
    ToOneBase &slot = toOneMember(this, p);
    ManagedObject *old = slot.m_object;
    if (old == target)
        return;
    if (isDeleted()) {
        qWarning("store: %s.%s set on a deleted object; ignored", m_entity->name().c_str(),
                 p.name.c_str());
        return;
    }
    // A wrong context or entity is fatal, while a deleted target is only ignored with a warning.
    // These checks come before the first change, so an ignored call leaves both sides as they
    // were.
    if (target) {
        if (target->m_context != m_context)
            qFatal("store: %s.%s set to an object of another context", m_entity->name().c_str(),
                   p.name.c_str());
        if (!target->isKindOf(*p.target))
            qFatal("store: %s.%s set to a %s", m_entity->name().c_str(), p.name.c_str(),
                   target->m_entity->name().c_str());
        if (target->isDeleted()) {
            qWarning("store: %s.%s set to a deleted object; ignored", m_entity->name().c_str(),
                     p.name.c_str());
            return;
        }
    }
    // Needed for a null target too, since the old value's inverse has to be cleared.
    // Model::resolve fills in p.target and p.inverseIndex.
    const PropertyDescription &inverse = p.target->property(p.inverseIndex);
    // In a one-to-one pair the target lets go of its current partner.
    ManagedObject *displaced = nullptr;
    if (target && inverse.isToOne()) {
        displaced = toOneMember(target, inverse).m_object;
        // Were this object kept as its own displaced partner, the step that clears the partner's
        // slot would wipe the target just stored.
        if (displaced == this)
            displaced = nullptr;
    }
    // The context hears of both objects before either one's slot changes.
    if (m_context) {
        m_context->willModify(this);
        if (displaced)
            m_context->willModify(displaced);
    }
    willChangeValueForKey(p.name);
    slot.m_object = target;
    if (m_context)
        m_context->noteChanged(this, index);
    if (displaced) {
        displaced->willChangeValueForKey(p.name);
        toOneMember(displaced, p).m_object = nullptr;
        if (m_context)
            m_context->noteChanged(displaced, index);
        displaced->didChangeValueForKey(p.name);
    }
    // Runs before did-change is announced for this key, so the inverse sides have been handled by
    // then.
    if (m_context) {
        if (old)
            m_context->removeFromInverse(old, inverse, this);
        if (target)
            m_context->addToInverse(target, inverse, this);
    }
    didChangeValueForKey(p.name);
}

// Returns a reference to the member's own vector, so a caller that changes the relationship while
// looping should work on a copy, as toManyForKey returns.
const std::vector<ManagedObject *> &ManagedObject::objectsOf(const ToManyBase &member) const
{
    if (member.m_fault && m_context)
        m_context->fill(this, m_entity->property(propertyIndexOf(&member)));
    return member.m_objects;
}

Value ManagedObject::valueForKey(std::string_view key) const
{
    // An unknown key or a relationship gives the same empty Value as a nil attribute, without a
    // warning.
    const PropertyDescription *p = m_entity->property(key);
    if (!p || !p->isAttribute())
        return Value();
    return readValue(this, *p);
}

void ManagedObject::setValueForKey(std::string_view key, const Value &value)
{
    const PropertyDescription *p = m_entity->property(key);
    if (!p || !p->isAttribute()) {
        qWarning("store: %s has no attribute \"%.*s\"", m_entity->name().c_str(), int(key.size()),
                 key.data());
        return;
    }
    // Compare through a scratch copy of the member so that an unchanged value changes nothing.
    const Value current = readValue(this, *p);
    // The held type has to match as well as the value. An int64 5 written over a double 5.0 counts
    // as a change, although the member ends up as 5.0 again.
    if (current.index() == value.index() && compareValues(current, value) == 0)
        return;
    willSet(p->index);
    writeValue(this, *p, value);
    didSet(p->index);
}

ManagedObject *ManagedObject::toOneForKey(std::string_view key) const
{
    const PropertyDescription *p = m_entity->property(key);
    return p && p->isToOne() ? toOneMember(this, *p).m_object : nullptr;
}

std::vector<ManagedObject *> ManagedObject::toManyForKey(std::string_view key) const
{
    const PropertyDescription *p = m_entity->property(key);
    if (!p || !p->isToMany())
        return {};
    return objectsOf(toManyMember(this, *p));
}

bool ManagedObject::acceptsToOne(std::string_view, const ManagedObject *) const
{
    return true;
}

// True means that the key and target were accepted. setRelationship may still ignore the call when
// this object or the target is deleted.
bool ManagedObject::setToOneForKey(std::string_view key, ManagedObject *target)
{
    const PropertyDescription *p = m_entity->property(key);
    if (!p || !p->isToOne()) {
        qWarning("store: %s has no to-one \"%.*s\"", m_entity->name().c_str(), int(key.size()),
                 key.data());
        return false;
    }
    if (!acceptsToOne(key, target)) {
        qWarning("store: %s.%.*s refuses a %s", m_entity->name().c_str(), int(key.size()),
                 key.data(), target ? target->m_entity->name().c_str() : "null value");
        return false;
    }
    setRelationship(p->index, target);
    return true;
}

Observable *ManagedObject::observableValueForKey(std::string_view key) const
{
    // Attributes and to-many keys give null here, so an observed path cannot hop through them.
    return toOneForKey(key);
}

} // namespace platform::store
