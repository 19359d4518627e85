// The game layer host's pointer queue.
#include "app/PointerQueue.h"

namespace qf::app {

PointerQueue::PointerQueue()
{
    m_Buffers[0].reserve(kBufferEvents);
    m_Buffers[1].reserve(kBufferEvents);
}

void PointerQueue::Add(int32_t type, int32_t x, int32_t y, int32_t id)
{
    std::vector<QueuedPointerEvent>& buffer = m_Buffers[m_WriteIndex];
    if (buffer.size() >= kBufferEvents && type == kMove) {
        for (auto it = buffer.rbegin(); it != buffer.rend(); ++it) {
            if (it->m_Id != id)
                continue;
            // Only the pointer's latest event may take the newer position:
            // a move before its release or press must keep its place.
            if (it->m_Type == kMove) {
                it->m_X = x;
                it->m_Y = y;
                return;
            }
            break;
        }
    }
    buffer.push_back(QueuedPointerEvent { type, x, y, id });
}

void PointerQueue::Drain(const std::function<void(const QueuedPointerEvent&)>& handler)
{
    const int readIndex = m_WriteIndex;
    m_WriteIndex = 1 - m_WriteIndex;
    std::vector<QueuedPointerEvent>& buffer = m_Buffers[readIndex];
    for (size_t i = 0; i < buffer.size(); ++i)
        handler(buffer[i]);
    buffer.clear();
}

void PointerQueue::Clear()
{
    m_Buffers[0].clear();
    m_Buffers[1].clear();
}

} // namespace qf::app
