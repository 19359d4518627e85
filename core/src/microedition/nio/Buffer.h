// The counted base of the native buffers: capacity, limit, position and mark.
// Positions and indices are the caller's to keep within the limit; debug
// builds assert it.
#pragma once

#include "microedition/Object.h"

#include <cstdint>

namespace nio {

class Buffer : public midp::Object {
public:
    // Limit 0, position 0, no mark.
    explicit Buffer(int32_t capacity) : m_Capacity(capacity), m_Limit(0), m_Position(0), m_Mark(-1) {}
    ~Buffer() override = default;

    virtual bool IsReadOnly() const = 0;

    int32_t Capacity() const { return m_Capacity; }
    int32_t Limit() const { return m_Limit; }
    int32_t Position() const { return m_Position; }
    int32_t Mark() const { return m_Mark; }
    // Both set without checks.
    void Limit(int32_t limit) { m_Limit = limit; }
    void Position(int32_t position) { m_Position = position; }
    // Position 0, no mark.
    void Rewind()
    {
        m_Position = 0;
        m_Mark = -1;
    }
    // Returns the index; only debug builds check it against the limit.
    int32_t RequireValidIndex(int32_t index) const;

protected:
    int32_t m_Capacity;
    int32_t m_Limit;
    int32_t m_Position;
    int32_t m_Mark;
};

} // namespace nio
