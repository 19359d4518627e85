// Textures from images and loose scene files, and the halving of images.
#include "game/TextureUtil.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/TextureImage.h"

#include <cstdint>
#include <cstring>

namespace qf::app {

namespace {

constexpr int kTextureFormatCodeMask = 0xFF;

// One output row: each byte the mean, rounded down, of the 2 x 2 block of
// the two source rows it covers, channel by channel. The pixel size is fixed
// at compile time so that the channel loop unrolls: a screenshot's texture
// averages a quarter of a million blocks.
template <int kBytesPerPixel>
void AverageBlocksOf(const uint8_t* upper, const uint8_t* lower, int outWidth, uint8_t* out)
{
    for (int x = 0; x < outWidth; ++x) {
        const size_t at = size_t(2 * x) * size_t(kBytesPerPixel);
        for (int c = 0; c < kBytesPerPixel; ++c) {
            const unsigned sum = unsigned(upper[at + size_t(c)]) + upper[at + size_t(c + kBytesPerPixel)] +
                                 lower[at + size_t(c)] + lower[at + size_t(c + kBytesPerPixel)];
            out[size_t(x) * size_t(kBytesPerPixel) + size_t(c)] = uint8_t(sum / 4);
        }
    }
}

// A copy of the image with its rows in the opposite order; the image itself
// when its format has no rows of whole bytes to copy.
midp::ReferenceCountedPointer<::m3g::Image2D> TextureRowsTurnedOver(::m3g::Image2D* image)
{
    const int code = image->GetFormat() & kTextureFormatCodeMask;
    if (code != ::m3g::Image2D::RGB && code != ::m3g::Image2D::RGBA)
        return image;
    const int bytesPerPixel = code == ::m3g::Image2D::RGB ? 3 : 4;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const auto* source = reinterpret_cast<const uint8_t*>(image->GetMipMapData(0));
    midp::ReferenceCountedPointer<::m3g::Image2D> turned = new ::m3g::Image2D(image->GetFormat(), width, height);
    auto* target = reinterpret_cast<uint8_t*>(turned->GetMipMapData(0));
    if (!source || !target || turned->GetWidth() != width || turned->GetHeight() != height)
        return image;
    const size_t stride = size_t(width) * size_t(bytesPerPixel);
    for (int y = 0; y < height; ++y)
        std::memcpy(target + size_t(height - 1 - y) * stride, source + size_t(y) * stride, stride);
    return turned;
}

} // namespace

midp::ReferenceCountedPointer<::m3g::Texture2D> TextureUtil::CreateTexture(::m3g::Image2D* image)
{
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture = new ::m3g::Texture2D(image);
    const bool baseLevelOnly = image && (image->GetFormat() & ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY) != 0;
    texture->SetFiltering(baseLevelOnly ? ::m3g::Texture2D::FILTER_BASE_LEVEL : ::m3g::Texture2D::FILTER_NEAREST,
                          ::m3g::Texture2D::FILTER_LINEAR);
    return texture;
}

std::shared_ptr<TextureImage> TextureUtil::LoadLooseTexture(const CString& path)
{
    if (path.empty() || path[0] != '/')
        return nullptr;
    CString scenePath = path;
    const size_t dot = scenePath.rfind('.');
    if (dot != CString::npos)
        scenePath.erase(dot);
    scenePath += ".m3g";
    if (!VFS::GetVFS()->FileExists(scenePath))
        return nullptr;

    // A cache of its own: the picture is not shared, and the file is not
    // kept once its texture holds the image.
    m3g::ObjectCache cache;
    const m3g::Object3DVector objects = cache.GetObjects(scenePath);
    if (objects.empty())
        return nullptr;
    ::m3g::Image2D* image = ::m3g::m3g_cast<::m3g::Image2D>(objects[0].get());
    if (!image)
        return nullptr;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const BaseRectangle<int> whole { 0, 0, width, height };
    // A loose picture is stored top row first, as a model's texture is; the
    // interface draws its images bottom row first, as the packs store their
    // pages, so the rows are turned over once here.
    const midp::ReferenceCountedPointer<::m3g::Image2D> upright = TextureRowsTurnedOver(image);
    return std::make_shared<TextureImage>(CreateTexture(upright.get()), width, height, whole, whole, true, 1);
}

midp::ReferenceCountedPointer<::m3g::Image2D> TextureUtil::BilinearDownsample(::m3g::Image2D* image)
{
    if (!image)
        return nullptr;
    const int code = image->GetFormat() & kTextureFormatCodeMask;
    if (code != ::m3g::Image2D::RGB && code != ::m3g::Image2D::RGBA)
        return nullptr;
    const int bytesPerPixel = code == ::m3g::Image2D::RGB ? 3 : 4;
    const int width = image->GetWidth();
    const int side = width / 2;
    // The output is square, so it takes 2 * side source rows: an image less
    // high than wide would be read past its end.
    if (image->GetHeight() < width)
        return nullptr;
    const auto* source = reinterpret_cast<const uint8_t*>(image->GetMipMapData(0));
    if (!source)
        return nullptr;

    midp::ReferenceCountedPointer<::m3g::Image2D> result = new ::m3g::Image2D(image->GetFormat(), side, side);
    if (result->GetWidth() != side || result->GetHeight() != side)
        return nullptr;
    auto* target = reinterpret_cast<uint8_t*>(result->GetMipMapData(0));
    if (side > 0 && !target)
        return nullptr;

    const size_t sourceStride = size_t(width) * size_t(bytesPerPixel);
    const size_t targetStride = size_t(side) * size_t(bytesPerPixel);
    for (int y = 0; y < side; ++y) {
        const uint8_t* upper = source + size_t(2 * y) * sourceStride;
        const uint8_t* lower = upper + sourceStride;
        uint8_t* out = target + size_t(y) * targetStride;
        if (bytesPerPixel == 4)
            AverageBlocksOf<4>(upper, lower, side, out);
        else
            AverageBlocksOf<3>(upper, lower, side, out);
    }
    return result;
}

} // namespace qf::app
