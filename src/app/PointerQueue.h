// The game layer host's double-buffered queue of raw pointer events: the
// layer stack writes one buffer while the scene drains the other, once a
// frame. Positions are whole units already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf::app {

struct QueuedPointerEvent {
    int32_t m_Type = 0; // 0 press, 1 move, 2 release, 3 cancel
    int32_t m_X = 0;
    int32_t m_Y = 0;
    int32_t m_Id = 0;
};

class PointerQueue {
public:
    static constexpr int32_t kPress = 0;
    static constexpr int32_t kMove = 1;
    static constexpr int32_t kRelease = 2;
    static constexpr int32_t kCancel = 3;
    // Events a buffer holds before moves start to merge.
    static constexpr size_t kBufferEvents = 50;

    PointerQueue();

    // Queues into the write buffer. Once it holds kBufferEvents events a move
    // overwrites its pointer's queued move when that is the pointer's latest
    // event, so a burst of moves cannot crowd out the release that ends a
    // gesture; presses, releases and cancels are always queued.
    void Add(int32_t type, int32_t x, int32_t y, int32_t id)
    {
        std::vector<QueuedPointerEvent>& buffer = m_Buffers[m_WriteIndex];
        if (buffer.size() >= kBufferEvents && type == kMove) {
            // A burst of one pointer's moves merges into the buffer's last
            // event here, without the search of the other pointers' events.
            QueuedPointerEvent& last = buffer.back();
            if (last.m_Id != id) {
                if (MergeMove(buffer, x, y, id))
                    return;
            } else if (last.m_Type == kMove) {
                last.m_X = x;
                last.m_Y = y;
                return;
            }
        }
        buffer.push_back(QueuedPointerEvent { type, x, y, id });
    }
    // Flips the write buffer first, so events queued by the handler wait for
    // the next drain, then hands every event of the old buffer in arrival
    // order and empties it.
    template <typename Handler>
    void Drain(Handler&& handler)
    {
        const int readIndex = m_WriteIndex;
        m_WriteIndex = 1 - m_WriteIndex;
        std::vector<QueuedPointerEvent>& buffer = m_Buffers[readIndex];
        // By index: the handler may clear the queue.
        for (size_t i = 0; i < buffer.size(); ++i)
            handler(buffer[i]);
        buffer.clear();
    }
    // Drops the events of both buffers.
    void Clear();

    size_t GetCount(int buffer) const { return m_Buffers[buffer].size(); }
    int GetWriteIndex() const { return m_WriteIndex; }

private:
    // Overwrites the pointer's queued move when that is its latest event.
    static bool MergeMove(std::vector<QueuedPointerEvent>& buffer, int32_t x, int32_t y, int32_t id);

    std::vector<QueuedPointerEvent> m_Buffers[2];
    int m_WriteIndex = 0;
};

} // namespace qf::app
