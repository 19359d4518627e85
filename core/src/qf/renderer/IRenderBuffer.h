// What a frame buffer attaches as its colour or depth: a surface with a size
// in pixels and the part of it that a frame is drawn into.
#pragma once

#include <cstdint>

namespace qf::m3g {

class IRenderBuffer {
public:
    virtual ~IRenderBuffer() = default;

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetViewportWidth() const = 0;
    virtual int32_t GetViewportHeight() const = 0;
};

} // namespace qf::m3g
