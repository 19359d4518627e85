// The frame time handed to every update: whole milliseconds since the
// previous frame.
#pragma once

#include <cstdint>

namespace qf {

class Timestep {
public:
    explicit Timestep(int32_t milliseconds) : m_Milliseconds(milliseconds) {}

    int32_t GetMilliseconds() const { return m_Milliseconds; }

private:
    int32_t m_Milliseconds;
};

} // namespace qf
