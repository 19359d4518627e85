// Turns what a scene's projection and storeys are read from (or what the
// town map's alphas are worked out from) into a stamp: the stamp changes
// whenever that signature differs bit for bit from the one seen last.
// Reading the sources each time, instead of counting on every writer to
// report a change, keeps the stamp from going stale.
#pragma once

#include "worldview/ui/IWorldspaceScene.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qf::app {

// Whether two values of a plain type are the same bit for bit. Word by word
// in line: the library's memcmp call costs more than the comparison itself
// for the few words of a signature.
template <class T>
bool SameBits(const T& a, const T& b)
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(uint32_t) == 0);
    const auto* left = reinterpret_cast<const unsigned char*>(&a);
    const auto* right = reinterpret_cast<const unsigned char*>(&b);
    uint64_t difference = 0;
    size_t offset = 0;
    for (; offset + sizeof(uint64_t) <= sizeof(T); offset += sizeof(uint64_t)) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, left + offset, sizeof(uint64_t));
        std::memcpy(&y, right + offset, sizeof(uint64_t));
        difference |= x ^ y;
    }
    if (offset < sizeof(T)) {
        uint32_t x = 0;
        uint32_t y = 0;
        std::memcpy(&x, left + offset, sizeof(uint32_t));
        std::memcpy(&y, right + offset, sizeof(uint32_t));
        difference |= x ^ y;
    }
    return difference == 0;
}

// TSignature: plain fields without padding (padding would only cost a fresh
// stamp now and then, never a stale one).
template <class TSignature>
class ViewStampTracker {
    static_assert(std::is_trivially_copyable_v<TSignature>);

public:
    uint64_t Check(const TSignature& signature)
    {
        if (m_Stamp == 0 || !SameBits(signature, m_Signature)) {
            std::memcpy(&m_Signature, &signature, sizeof(TSignature));
            m_Stamp = IWorldspaceScene::NewViewStamp();
        }
        return m_Stamp;
    }

private:
    TSignature m_Signature{};
    uint64_t m_Stamp = 0;
};

} // namespace qf::app
