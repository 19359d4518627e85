// The game layer host's pointer queue.
#include "app/PointerQueue.h"

namespace qf::app {

PointerQueue::PointerQueue()
{
    m_Buffers[0].reserve(kBufferEvents);
    m_Buffers[1].reserve(kBufferEvents);
}

bool PointerQueue::MergeMove(std::vector<QueuedPointerEvent>& buffer, int32_t x, int32_t y, int32_t id)
{
    for (auto it = buffer.rbegin(); it != buffer.rend(); ++it) {
        if (it->m_Id != id)
            continue;
        // Only the pointer's latest event may take the newer position: a
        // move before its release or press must keep its place.
        if (it->m_Type != kMove)
            return false;
        it->m_X = x;
        it->m_Y = y;
        return true;
    }
    return false;
}

void PointerQueue::Clear()
{
    m_Buffers[0].clear();
    m_Buffers[1].clear();
}

} // namespace qf::app
