// A decoded picture as native drawing takes it: 8-bit RGBA pixels with
// straight alpha, top row first, its size in points equal to its pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qf {

class DataProvider;

class NativeImage {
public:
    // Pictures larger than this on either side are refused: the texture that
    // holds one would not fit any GL implementation's limits.
    static constexpr int32_t kMaxSide = 8192;

    // Null unless the size is positive, within kMaxSide, and `rgba` holds
    // exactly width x height x 4 bytes.
    static std::shared_ptr<NativeImage> Create(int32_t width, int32_t height, std::vector<uint8_t> rgba);
    // Reads the provider to its end and decodes a PNG of any colour type and
    // depth. Null for anything that is not a whole, readable PNG.
    static std::shared_ptr<NativeImage> CreateWithPNGDataProvider(DataProvider& provider);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // Row `y` (0 the top) starts at GetPixels() + y * width * 4.
    const uint8_t* GetPixels() const { return m_RGBA.data(); }

private:
    NativeImage(int32_t width, int32_t height, std::vector<uint8_t> rgba);

    int32_t m_Width;
    int32_t m_Height;
    std::vector<uint8_t> m_RGBA;
};

} // namespace qf
