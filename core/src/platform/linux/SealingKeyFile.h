// The device's sealing key on disk: made once, owner-only, and published
// whole, so that processes that make it at the same moment all end up with
// the same key.
#pragma once

#include "qf/String.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qf {

struct SealingKeyFile {
    static constexpr size_t kKeySize = 32;
    using Key = std::array<uint8_t, kKeySize>;

    // The key stored at `path`. A missing file is made (its folder too, one
    // level), a file that does not hold exactly 32 bytes is replaced; nothing
    // when the key can be neither read nor made.
    static std::optional<Key> LoadOrCreate(const CString& path);
};

} // namespace qf
