// The reader of image records: external images and placeholders in place
// of a record, checks that the pixel data holds what the format needs, and
// the reduction of uncompressed images to the loader-wide size limits.
#include "qf/m3g/Loader.h"

#include "microedition/m3g/Image2D.h"
#include "qf/Path.h"
#include "qf/m3g/DownsampleFromDoubleSize.h"
#include "qf/m3g/RecordReader.h"

#include <algorithm>
#include <cstring>

namespace qf {
namespace m3g {

int32_t Loader::s_MaxUncompressedTextureSize = 0;
bool Loader::s_HalveUncompressedTextureSize = false;

namespace {

// What records may make the loader allocate beyond the bytes they carry.
constexpr int64_t kMaxUnbackedBytes = int64_t{256} << 20;

// The largest side of a mutable image.
constexpr uint32_t kMaxMutableImageSide = 4096;

// The header of each level of the ATC formats.
constexpr int64_t kATCLevelHeaderBytes = 12;

// Whether the format is one whose pixels the halving filter understands.
bool CanDownsample(int format)
{
    const int code = format & ~::m3g::Image2D::FLAG_BASE_LEVEL_ONLY;
    return code == ::m3g::Image2D::RGB || code == ::m3g::Image2D::RGBA;
}

// A level block the image can take over, filled from `bytes`.
struct LevelBlock {
    signed char* m_Data = nullptr;
    LevelBlock() = default;
    LevelBlock(const LevelBlock&) = delete;
    LevelBlock& operator=(const LevelBlock&) = delete;
    ~LevelBlock() { ::m3g::Image2D::FreeLevel(m_Data); }
    void Reset(signed char* data)
    {
        ::m3g::Image2D::FreeLevel(m_Data);
        m_Data = data;
    }
};

} // namespace

midp::ReferenceCountedPointer<::m3g::Image2D> Loader::ChooseImageReplacement()
{
    if (!m_ExternalImageName.empty()) {
        // A name beginning with "@" would name a path of the host's own file
        // system: file data never opens those.
        if (m_LoadExternals && m_ExternalImageName[0] != '@') {
            const CString path =
                m_ExternalImageName[0] == '/' ? m_ExternalImageName : Path::Join(m_BaseDirectory, m_ExternalImageName);
            Object3DVector objects = m_Cache.GetExternalTextureObjects(path);
            if (!objects.empty()) {
                if (::m3g::Image2D* image = ::m3g::m3g_cast<::m3g::Image2D>(objects[0].get()))
                    return image;
            }
        }
        return m_Cache.GetExternalImagePlaceholder();
    }
    if (m_UseExternalImagePlaceholder)
        return m_Cache.GetExternalImagePlaceholder();
    return nullptr;
}

Loader::ObjectRef Loader::ReadImage2D(RecordReader& reader)
{
    midp::ReferenceCountedPointer<::m3g::Image2D> image(new (std::nothrow) ::m3g::Image2D());
    if (!image)
        return nullptr;
    m_ExternalImageName.clear();
    ReadObject3D(reader, *image);
    if (reader.HasFailed())
        return nullptr;
    midp::ReferenceCountedPointer<::m3g::Image2D> replacement = ChooseImageReplacement();
    m_ExternalImageName.clear();

    const int format = reader.U8();
    const bool isMutable = reader.Bool();
    const uint32_t fileWidth = reader.U32();
    const uint32_t fileHeight = reader.U32();
    if (reader.HasFailed() || fileWidth > INT32_MAX || fileHeight > INT32_MAX)
        return nullptr;
    int width = static_cast<int>(fileWidth);
    int height = static_cast<int>(fileHeight);
    const bool compressed = ::m3g::Image2D::IsCompressedFormat(format);

    // Levels larger than the cache's limit are passed over in the data.
    uint64_t skip = 0;
    const int limit = m_Cache.m_MaxCompressedTextureSize;
    if (limit > 0 && compressed) {
        while (limit < width || limit < height) {
            skip += static_cast<uint64_t>(::m3g::Image2D::GetDataSizeForFormat(format, width, height));
            width /= 2;
            height /= 2;
        }
    }

    if (replacement) {
        // The record's own pixels are passed over: the replacement is used.
        if (!isMutable) {
            reader.Skip(reader.U32());
            reader.Skip(reader.U32());
        }
    } else if (width < 1 || height < 1) {
        // The image reads a side of 0 as one pixel: such an image would read
        // pixels it was never given.
        return nullptr;
    } else if (isMutable) {
        // A mutable image carries no pixels, so its size is bounded here.
        if (width > static_cast<int>(kMaxMutableImageSide) || height > static_cast<int>(kMaxMutableImageSide))
            return nullptr;
        m_UnbackedBytes += ::m3g::Image2D::GetDataSizeForFormat(format, width, height);
        if (m_UnbackedBytes > kMaxUnbackedBytes)
            return nullptr;
        image->Set(format, width, height, !compressed);
    } else if (!ReadImagePixels(reader, *image, format, width, height, skip)) {
        return nullptr;
    }

    midp::ReferenceCountedPointer<::m3g::Image2D> result = replacement ? replacement : image;
    if (!result->GetPrismData())
        result->BuildPrismData();
    return result;
}

bool Loader::ReadImagePixels(RecordReader& reader, ::m3g::Image2D& image, int format, int width, int height,
                             uint64_t skip)
{
    const uint32_t paletteLength = reader.U32();
    const uint8_t* palette = reader.Bytes(paletteLength);
    uint32_t pixelLength = reader.U32();
    if (reader.HasFailed())
        return false;
    if (skip > 0) {
        if (skip > pixelLength || !reader.Skip(skip))
            return false;
        pixelLength -= static_cast<uint32_t>(skip);
    }
    const uint8_t* pixels = reader.Bytes(pixelLength);
    if (!pixels)
        return false;

    const int code = format & ~::m3g::Image2D::FLAG_BASE_LEVEL_ONLY;
    const bool compressed = ::m3g::Image2D::IsCompressedFormat(format);
    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    if (pixelCount > uint64_t{INT32_MAX} / 4)
        return false;

    if (paletteLength > 0) {
        // One index per base-level pixel, naming a whole palette entry.
        const uint32_t channels = code == ::m3g::Image2D::RGB ? 3 : 4;
        const uint32_t entries = paletteLength / channels;
        if (entries < 1 || pixelLength < pixelCount)
            return false;
        for (uint64_t i = 0; i < pixelCount; ++i) {
            if (pixels[i] >= entries)
                return false;
        }
        image.Set(format, width, height, !compressed);
        midp::array<signed char> paletteBytes(static_cast<int32_t>(paletteLength));
        std::memcpy(paletteBytes.Data(), palette, paletteLength);
        image.Commit(paletteBytes, reinterpret_cast<const signed char*>(pixels));
        return true;
    }

    // 5-6-5 images are packed from 3-byte RGB pixels.
    const uint64_t baseBytes = code == ::m3g::Image2D::RGB565
                                   ? pixelCount * 3
                                   : static_cast<uint64_t>(::m3g::Image2D::GetDataSizeForFormat(format, width, height));
    if (pixelLength < baseBytes)
        return false;

    const int maximum = s_MaxUncompressedTextureSize;
    const bool halve = s_HalveUncompressedTextureSize;
    if (!compressed && CanDownsample(format) && width >= 2 && height >= 2 &&
        ((maximum > 0 && (width > maximum || height > maximum)) || (maximum <= 0 && halve))) {
        LevelBlock block;
        const unsigned char* source = pixels;
        do {
            width /= 2;
            height /= 2;
            signed char* smaller =
                ::m3g::Image2D::AllocateLevel(::m3g::Image2D::GetDataSizeForFormat(format, width, height));
            if (!smaller)
                return false;
            DownsampleFromDoubleSize(reinterpret_cast<unsigned char*>(smaller), source, width, height, format);
            block.Reset(smaller);
            source = reinterpret_cast<const unsigned char*>(smaller);
            // A side of 1 cannot be halved again: the filter reads two rows
            // and two columns for every pixel it writes.
        } while (maximum > 0 && (width > maximum || height > maximum) && width >= 2 && height >= 2);
        image.Set(format, width, height, true);
        image.Commit(source, true);
        // The image takes the block over as its base level.
        if (image.GetMipMapData(0) == block.m_Data)
            block.m_Data = nullptr;
        return true;
    }

    image.Set(format, width, height, false);
    // The level chains of the compressed formats: every level the image
    // holds must be in the data.
    const bool atc = code == ::m3g::Image2D::ATC_RGB || code == ::m3g::Image2D::ATC_RGBA_EXPLICIT_ALPHA;
    if (atc || compressed) {
        uint64_t needed = 0;
        for (int level = 0; level < image.GetNumMipMapLevels(); ++level)
            needed += (atc ? kATCLevelHeaderBytes : 0) + static_cast<uint64_t>(image.GetMipMapDataSize(level));
        if (pixelLength < needed)
            return false;
    }
    image.Commit(pixels, false);
    return true;
}

} // namespace m3g
} // namespace qf
