// The render command queue's records, growth and execution.
#include "qf/prism/RenderCommandQueue.h"

#include "qf/Format.h"

#include <algorithm>
#include <cstring>

namespace qf::prism {

void RenderCommandQueue::FunctionAnchor(void*) {}

// A capacity of 0 or less gives an empty block, and the first Reserve grows it.
RenderCommandQueue::RenderCommandQueue(int32_t capacity)
    : m_Count(0)
    , m_Start(new uint8_t[static_cast<size_t>(std::max(capacity, 0))])
    , m_Capacity(std::max(capacity, 0))
{
    m_Write = m_Start;
}

RenderCommandQueue::~RenderCommandQueue()
{
    delete[] m_Start;
}

int32_t RenderCommandQueue::Execute()
{
    int32_t ran = 0;
    // A command must not record into the queue that is running it: growth would free the block
    // `record` points into, and Clear would follow.
    for (uint8_t* record = m_Start; record < m_Write;) {
        uint32_t size = 0;
        int32_t code = 0;
        std::memcpy(&size, record, sizeof(size));
        std::memcpy(&code, record + 4, sizeof(code));
        DecodeFunction(code)(record + kHeaderSize);
        // The stored size is already rounded up, so a 10-byte payload counts as 12 and the next
        // record starts 20 bytes on.
        record += kHeaderSize + size;
        ++ran;
    }
    Clear();
    return ran;
}

// No destructor runs for the payloads, so they must not own anything.
void RenderCommandQueue::Clear()
{
    m_Write = m_Start;
    m_Count = 0;
}

void RenderCommandQueue::GrowBuffer(int32_t needed)
{
    // At capacity 1000 a need of 20 gives 1300; at capacity 100 the added 200 wins over 130 and
    // gives 300.
    const int32_t grown = static_cast<int32_t>(static_cast<float>(m_Capacity) * 1.3f);
    const int32_t capacity = std::max(grown, m_Capacity + 10 * needed);
    // Built for a debugger's eyes only, as the queue has no log of its own.
    const CString message =
        Format("Increasing size of RenderCommandQueue from {0} -> {1}.", m_Capacity, capacity);
    (void)message;
    uint8_t* block = new uint8_t[static_cast<size_t>(capacity)];
    if (m_Capacity > 0)
        std::memcpy(block, m_Start, static_cast<size_t>(m_Capacity));
    // Taken before the old block is freed, as m_Write still points into it.
    const ptrdiff_t used = m_Write - m_Start;
    delete[] m_Start;
    m_Start = block;
    m_Write = block + used;
    m_Capacity = capacity;
}

void RenderCommandQueue::Swap(RenderCommandQueue& other)
{
    std::swap(m_Count, other.m_Count);
    std::swap(m_Start, other.m_Start);
    std::swap(m_Write, other.m_Write);
    std::swap(m_Capacity, other.m_Capacity);
}

} // namespace qf::prism
