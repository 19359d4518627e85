// Shared pieces of the texture tests: a context binder for a context the
// test already made current, and images filled from given texels.
#pragma once

#include "microedition/m3g/Image2D.h"
#include "platform/opengles/ContextBinder.h"

#include <cstring>
#include <vector>

namespace m3g::textures_test {

// The test made the context current: binding does nothing.
class CurrentContextBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// A mutable single-level image of `format` whose level 0 holds `bytes`
// (row 0 first, which GL samples at t = 0).
inline Image2D* MakeImage(int format, int width, int height, const std::vector<unsigned char>& bytes)
{
    Image2D* image = new Image2D(format, width, height);
    signed char* level = image->GetMipMapData(0);
    if (level != nullptr && !bytes.empty())
        std::memcpy(level, bytes.data(), std::min<size_t>(bytes.size(), size_t(image->GetMipMapDataSize(0))));
    return image;
}

} // namespace m3g::textures_test
