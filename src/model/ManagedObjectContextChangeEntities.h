/*
 * A small value type that packs kinds of objects into the bits of one integer and gives them the
 * operations of a set. Each named constant owns one bit, so joining sets is an OR and testing them
 * an AND. The combining methods return a new set and leave both operands as they are, while
 * insert, remove and update change the object itself. The class treats the bits as independent: a
 * rule that ties one kind to another is kept by whoever builds the set.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

// Which kinds of objects one part of a save touched: a set of flags over a 64-bit integer.
// Observers of the change notice test it to decide whether to reload.
class ManagedObjectContextChangeEntities
{
public:
    using RawValue = std::int64_t;

    static const ManagedObjectContextChangeEntities session;
    static const ManagedObjectContextChangeEntities task;
    static const ManagedObjectContextChangeEntities folder;
    // A session that has an end; always together with `session`.
    static const ManagedObjectContextChangeEntities finishedSession;
    static const ManagedObjectContextChangeEntities ruleSet;

    constexpr ManagedObjectContextChangeEntities() = default;
    constexpr explicit ManagedObjectContextChangeEntities(RawValue rawValue) : m_rawValue(rawValue)
    { }
    // Joins the members bit by bit, so order and duplicates do not matter: session and
    // finishedSession give 1 | 8 = 9.
    constexpr ManagedObjectContextChangeEntities(
            std::initializer_list<ManagedObjectContextChangeEntities> members)
    {
        for (const ManagedObjectContextChangeEntities &member : members)
            m_rawValue |= member.m_rawValue;
    }

    constexpr RawValue rawValue() const { return m_rawValue; }
    constexpr bool isEmpty() const { return m_rawValue == 0; }
    // Asks for all bits of `member` at once: 9 contains 8, but 8 does not contain 9. The empty set
    // is contained in every set. To ask whether one of several kinds is present, negate
    // isDisjointWith instead.
    constexpr bool contains(ManagedObjectContextChangeEntities member) const
    {
        return (m_rawValue & member.m_rawValue) == member.m_rawValue;
    }
    constexpr bool isSubsetOf(ManagedObjectContextChangeEntities other) const
    {
        return (m_rawValue & ~other.m_rawValue) == 0;
    }
    // The empty set shares no bit with anything, so it is disjoint even with itself.
    constexpr bool isDisjointWith(ManagedObjectContextChangeEntities other) const
    {
        return (m_rawValue & other.m_rawValue) == 0;
    }

    constexpr ManagedObjectContextChangeEntities
    unionWith(ManagedObjectContextChangeEntities other) const
    {
        return ManagedObjectContextChangeEntities(m_rawValue | other.m_rawValue);
    }
    constexpr ManagedObjectContextChangeEntities
    intersection(ManagedObjectContextChangeEntities other) const
    {
        return ManagedObjectContextChangeEntities(m_rawValue & other.m_rawValue);
    }
    // Keeps the kinds found in exactly one of the two sets: 3 and 6 give 5.
    constexpr ManagedObjectContextChangeEntities
    symmetricDifference(ManagedObjectContextChangeEntities other) const
    {
        return ManagedObjectContextChangeEntities(m_rawValue ^ other.m_rawValue);
    }
    constexpr ManagedObjectContextChangeEntities
    subtracting(ManagedObjectContextChangeEntities other) const
    {
        return ManagedObjectContextChangeEntities(m_rawValue & ~other.m_rawValue);
    }

    // Adds the member; true when it was not there yet.
    constexpr bool insert(ManagedObjectContextChangeEntities member)
    {
        // Must be tested before the bits are merged. A member of several bits counts as new when
        // at least one was missing: inserting 3 into 1 gives true.
        const bool isNew = !contains(member);
        m_rawValue |= member.m_rawValue;
        return isNew;
    }
    constexpr void remove(ManagedObjectContextChangeEntities member)
    {
        // Clears just the given bits: taking session from 9 leaves 8, finishedSession alone.
        m_rawValue &= ~member.m_rawValue;
    }
    constexpr void update(ManagedObjectContextChangeEntities other)
    {
        m_rawValue |= other.m_rawValue;
    }

    friend constexpr bool operator==(ManagedObjectContextChangeEntities,
                                     ManagedObjectContextChangeEntities)
            = default;

private:
    RawValue m_rawValue = 0;
};

// Defined after the class because a constexpr object needs a complete type. A new kind needs an
// unused power of two, or it would overlap an existing one.
inline constexpr ManagedObjectContextChangeEntities ManagedObjectContextChangeEntities::session{1};
inline constexpr ManagedObjectContextChangeEntities ManagedObjectContextChangeEntities::task{2};
inline constexpr ManagedObjectContextChangeEntities ManagedObjectContextChangeEntities::folder{4};
inline constexpr ManagedObjectContextChangeEntities
        ManagedObjectContextChangeEntities::finishedSession{8};
inline constexpr ManagedObjectContextChangeEntities ManagedObjectContextChangeEntities::ruleSet{16};
