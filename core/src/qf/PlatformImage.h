// A picture in memory as the platform hands it around: RGBA pixels, its
// size in pixels and its content scale, with JPEG encoding and decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qf {

class PlatformImage {
public:
    static constexpr int kLargestSide = 8192;

    PlatformImage() = default;
    // `rgba` must hold width * height * 4 bytes; otherwise the image is empty.
    PlatformImage(int width, int height, std::vector<uint8_t> rgba, float scale = 1.0f);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    float GetScale() const { return m_Scale; }
    const std::vector<uint8_t>& GetPixels() const { return m_Rgba; }
    bool IsEmpty() const { return m_Rgba.empty(); }

    // JPEG at a quality from 0 to 1 (alpha dropped); empty for an empty
    // image or when encoding fails.
    std::vector<uint8_t> ToJPEG(float quality) const;
    // Null for bytes that are not a JPEG picture within the size limit.
    static std::shared_ptr<PlatformImage> FromJPEG(const uint8_t* bytes, size_t size);

private:
    int m_Width = 0;
    int m_Height = 0;
    float m_Scale = 1.0f;
    std::vector<uint8_t> m_Rgba;
};

// The JPEG codec under platform images, for callers that keep pixels of
// their own too: RGB, three bytes a pixel, rows from the top. Encoding at a
// quality from 0 to 100 gives nothing when it fails; decoding refuses
// pictures wider or higher than `largestSide`.
std::vector<uint8_t> EncodeJpegRgb(const uint8_t* rgb, int width, int height, int quality);
bool DecodeJpegRgb(const uint8_t* bytes, size_t size, int largestSide, int& width, int& height,
                   std::vector<uint8_t>& rgb);

} // namespace qf
