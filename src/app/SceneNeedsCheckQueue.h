// The scene-wide queue that spreads the people's autonomous needs checks over
// time: the person that has asked most often since its last granted check
// (or one tied with it) goes next, and nobody is granted while the cooldown
// of a granted check runs.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qf::app {

class SceneNeedsCheckQueue {
public:
    struct Entry {
        Symbol m_ID;
        int32_t m_WaitCount = 0;
    };

    static constexpr int32_t kCooldownMs = 200;

    // Whether the person `id` may check its needs now. Entries of people
    // for whom `isActive` is false are dropped once they hold the largest
    // count.
    bool CanCheckNeedsNow(const Symbol& id, const std::function<bool(const Symbol&)>& isActive);

    // The game tick lowers the cooldown by its length while it is above 0.
    void LowerCooldown(int32_t ms)
    {
        if (m_CooldownMs > 0)
            m_CooldownMs -= ms;
    }
    int32_t GetCooldown() const { return m_CooldownMs; }
    void Clear() { m_Entries.clear(); }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    // The entry with the largest count, the earliest on a tie; -1 when empty.
    int32_t IndexOfLargest() const;

    std::vector<Entry> m_Entries;
    int32_t m_CooldownMs = 0;
};

} // namespace qf::app
