#pragma once

#include <QtGlobal>

#include <cstddef>

namespace platform {

// The unsigned number held big-endian in `size` bytes (at most 8), as binary property lists hold
// their integers, offsets and references.
inline quint64 readBigEndian(const uchar *bytes, std::size_t size)
{
    quint64 value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace platform
