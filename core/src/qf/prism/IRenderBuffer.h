// The render framework's render buffer as views present it: its size and the
// GL name of the buffer behind it. Counted: held by qf::Ref.
#pragma once

#include "qf/RefCounted.h"

#include <cstdint>

namespace qf::prism {

class IRenderBuffer : public RefCounted {
public:
    ~IRenderBuffer() override = default;

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // 0 until the GL buffer exists.
    virtual uint32_t GetName() const = 0;
};

} // namespace qf::prism
