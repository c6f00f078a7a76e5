/*
 * Looks up an entity's properties by linear search over m_properties, by name or by member offset,
 * and answers a miss with nullptr or -1.
 */
#include "platform/store/EntityDescription.h"

namespace platform::store {

const PropertyDescription *EntityDescription::property(std::string_view name) const
{
    for (const PropertyDescription &p : m_properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

int EntityDescription::propertyIndexAtOffset(std::size_t offset) const
{
    for (const PropertyDescription &p : m_properties)
        if (p.offset == offset)
            return p.index;
    return -1;
}

} // namespace platform::store
