// For fuzz targets that take bytes as a database: the same bytes with every
// complete section's checksum recomputed, so that mutations reach the checks
// of the structure behind the checksums instead of stopping at them.
#pragma once

#include "qf/serialization/Checksum.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qf::serialization {

inline std::vector<uint8_t> WithMatchingChecksums(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (size < 8 || std::memcmp(data, "SBIN", 4) != 0)
        return bytes;
    for (size_t at = 8; at + 12 <= size;) {
        uint32_t length = 0;
        std::memcpy(&length, &bytes[at + 4], 4);
        if (length > size - at - 12)
            break;
        const uint32_t checksum = binary::Checksum::Of(&bytes[at + 12], ptrdiff_t(length));
        std::memcpy(&bytes[at + 8], &checksum, 4);
        at += 12 + (size_t(length) + 3) / 4 * 4;
    }
    return bytes;
}

} // namespace qf::serialization
