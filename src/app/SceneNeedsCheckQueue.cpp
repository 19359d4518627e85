// The needs-check fairness queue of the game scene.
#include "app/SceneNeedsCheckQueue.h"

namespace qf::app {

int32_t SceneNeedsCheckQueue::IndexOfLargest() const
{
    int32_t best = -1;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (best < 0 || m_Entries[i].m_WaitCount > m_Entries[static_cast<size_t>(best)].m_WaitCount)
            best = static_cast<int32_t>(i);
    }
    return best;
}

bool SceneNeedsCheckQueue::CanCheckNeedsNow(const Symbol& id, const std::function<bool(const Symbol&)>& isActive)
{
    // Only the leading entry is pruned: a departed person's entry stops
    // holding the bar once it would be the one to beat.
    while (!m_Entries.empty()) {
        const auto largest = static_cast<size_t>(IndexOfLargest());
        if (isActive(m_Entries[largest].m_ID))
            break;
        m_Entries[largest] = m_Entries.back();
        m_Entries.pop_back();
    }

    size_t mine = m_Entries.size();
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].m_ID == id) {
            mine = i;
            break;
        }
    }
    if (mine == m_Entries.size())
        m_Entries.push_back(Entry { id, 0 });

    Entry& entry = m_Entries[mine];
    ++entry.m_WaitCount;
    const int32_t largest = m_Entries[static_cast<size_t>(IndexOfLargest())].m_WaitCount;
    if (entry.m_WaitCount != largest || m_CooldownMs > 0)
        return false;
    m_CooldownMs = kCooldownMs;
    entry.m_WaitCount = 0;
    return true;
}

} // namespace qf::app
