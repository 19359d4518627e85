// The screenshot's thumbnail, its shareable picture and its disc copy.
#include "social/Screenshot.h"

#include "game/TextureUtil.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/Future.h"
#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/IPhotoAlbum.h"
#include "qf/LogBuffer.h"
#include "qf/PlatformImage.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextureImage.h"

#include <atomic>
#include <cstring>
#include <string>

namespace qf::app {

namespace {

// Turns a frame read back from the screen into a texture image for display and a full-size picture
// for sharing. The texture path copies the rows into an m3g image, halves it when square, wraps
// it, and hands the same image and rectangles to SaveToDisc. After RemoveFromMemory has dropped
// the texture image, LoadFromDisc rebuilds it from that copy, provided a complete write has set
// m_IsSavedOnDisc. Writer and reader rely on one field order, so they must change together. The
// shared picture takes its own path through JPEG, never touches the disc copy, and is what
// SaveScreenshotInPhotos gives the album.
constexpr int kScreenshotHeaderFields = Screenshot::kHeaderSize / 4;

// Shared by all screenshots of the process; atomic, so two constructed on different threads still
// get different file names.
std::atomic<uint32_t> s_NextScreenshotCopy{0};

void WriteLittle32(uint8_t* out, int32_t value)
{
    // The shifts work on unsigned bits, so negative values keep their pattern: 512 becomes 00 02
    // 00 00, and -1 becomes FF FF FF FF.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t ReadLittle32(const uint8_t* in)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// Compares by subtraction, because x + width from a damaged header could overflow. The sign tests
// come first, which keeps the subtraction in range. For a 512-wide image, x 100 with width 480 is
// refused, since 100 > 512 - 480 = 32.
bool RectInsideImage(const BaseRectangle<int>& rect, int width, int height)
{
    return rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 && rect.x <= width - rect.width &&
           rect.y <= height - rect.height;
}

std::shared_ptr<TextureImage> MakeScreenshotTextureImage(::m3g::Image2D* image, int width, int height,
                                               const BaseRectangle<int>& destination,
                                               const BaseRectangle<int>& source, int contentScale)
{
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture = TextureUtil::CreateTexture(image);
    if (!texture)
        return nullptr;
    // The engine's texture image names the part kept of the picture first and
    // where it lies on the page, measured from the page's top, second.
    return std::make_shared<TextureImage>(texture, width, height, destination, source, true, contentScale);
}

} // namespace

// Only the name is chosen here; the file itself appears when SaveToDisc opens it. fetch_add
// returns the old value, so the numbers start at 0.
Screenshot::Screenshot()
    : m_DiscCopyPath(("/tmp/screenshot_copy_" + std::to_string(s_NextScreenshotCopy.fetch_add(1)) + ".bin").c_str())
{
}

Screenshot::~Screenshot()
{
    m_UIImage.reset();
    // Deletes without asking m_IsSavedOnDisc, since a write that failed halfway may have left a
    // file behind.
    if (VFS* vfs = VFS::GetVFS())
        vfs->DeleteFile(m_DiscCopyPath);
    m_TextureImage.reset();
}

void Screenshot::GenerateTextureImage(const std::vector<uint8_t>& pixels, int width, int height, int textureWidth,
                                      int textureHeight, float contentScale)
{
    // The sign tests must come before the size test: a negative int cast to size_t would become
    // huge. On refusal the earlier texture image stays.
    if (width <= 0 || height <= 0 || width > textureWidth || height > textureHeight ||
        pixels.size() < size_t(width) * size_t(height) * 4)
        return;
    midp::ReferenceCountedPointer<::m3g::Image2D> image =
        new ::m3g::Image2D(::m3g::Image2D::RGBA, textureWidth, textureHeight);
    auto* level = reinterpret_cast<uint8_t*>(image->GetMipMapData(0));
    if (!level)
        return;
    // A new image's level reads zero already: only the picture's rows are
    // written, the rest of the texture stays black.
    // Rows as read back, bottom of the screen first: the texture image's
    // source rectangle turns them upright.
    for (int y = 0; y < height; ++y)
        std::memcpy(level + size_t(y) * size_t(textureWidth) * 4, pixels.data() + size_t(y) * size_t(width) * 4,
                    size_t(width) * 4);
    // Halving a 1024 x 1024 texture to 512 x 512 cuts its pixels, and the disc copy's, from
    // 4194304 to 1048576 bytes.
    if (textureWidth == textureHeight) {
        midp::ReferenceCountedPointer<::m3g::Image2D> half = TextureUtil::BilinearDownsample(image.get());
        if (!half)
            return;
        image = half;
    }
    const int imageWidth = image->GetWidth();
    const int imageHeight = image->GetHeight();
    // The picture keeps its share of the texture whether or not that was halved: 512 * (960 /
    // 1024) = 480 and 512 * (640 / 1024) = 320. The casts drop any fraction.
    const int pictureWidth = static_cast<int>(float(imageWidth) * (float(width) / float(textureWidth)));
    const int pictureHeight = static_cast<int>(float(imageHeight) * (float(height) / float(textureHeight)));
    const BaseRectangle<int> destination{0, 0, pictureWidth, pictureHeight};
    // The picture fills the first 320 of 512 rows in memory, so counted from the opposite edge it
    // begins at 512 - 320 = 192.
    const BaseRectangle<int> source{0, imageHeight - pictureHeight, pictureWidth, pictureHeight};
    const int scale = static_cast<int>(contentScale);
    // If no texture can be made this becomes null, yet the disc copy is still written from the
    // image.
    m_TextureImage = MakeScreenshotTextureImage(image.get(), pictureWidth, pictureHeight, destination, source, scale);
    SaveToDisc(image.get(), pictureWidth, pictureHeight, destination, source, scale);
}

void Screenshot::GenerateUIImage(const std::vector<uint8_t>& pixels, int width, int height, float contentScale)
{
    // Cleared first, so that refused input or a failed decode leaves no picture from an earlier
    // frame.
    m_UIImage.reset();
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height) * 4)
        return;
    // Upright, the alpha byte skipped.
    // Appended row by row from the top, so that no byte is written twice.
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> upright;
    upright.reserve(stride * size_t(height));
    // The last row read back is the top of the screen, so a 640-row frame starts with row 639.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels.data() + size_t(y) * stride;
        upright.insert(upright.end(), row, row + stride);
    }
    for (size_t i = 3; i < upright.size(); i += 4)
        upright[i] = 0xFF;
    // Going through JPEG gives the picture the same losses as a shared file. The upright pixels
    // are moved, so they can't be used after this line.
    const std::vector<uint8_t> jpeg = PlatformImage(width, height, std::move(upright), contentScale).ToJPEG(0.5f);
    std::shared_ptr<PlatformImage> decoded = PlatformImage::FromJPEG(jpeg.data(), jpeg.size());
    if (!decoded)
        return;
    // FromJPEG is given only the bytes, so the content scale has to be put back by wrapping the
    // decoded pixels again.
    m_UIImage = std::make_shared<PlatformImage>(decoded->GetWidth(), decoded->GetHeight(), decoded->GetPixels(),
                                                contentScale);
}

void Screenshot::SaveToDisc(::m3g::Image2D* image, int width, int height, const BaseRectangle<int>& destination,
                            const BaseRectangle<int>& source, int contentScale)
{
    VFS* vfs = VFS::GetVFS();
    const signed char* data = image ? image->GetMipMapData(0) : nullptr;
    if (!vfs || !data)
        return;
    std::unique_ptr<IOutputStream> stream = vfs->OpenOutputStream(m_DiscCopyPath);
    if (!stream)
        return;
    // The position in this list is the field's index in LoadFromDisc: 0 to 2 describe the image, 3
    // and 4 the picture's size, 5 to 8 and 9 to 12 the two rectangles, 13 the scale.
    const int32_t fields[kScreenshotHeaderFields] = {image->GetWidth(),
                                           image->GetHeight(),
                                           image->GetMipMapDataSize(0),
                                           width,
                                           height,
                                           destination.x,
                                           destination.y,
                                           destination.width,
                                           destination.height,
                                           source.x,
                                           source.y,
                                           source.width,
                                           source.height,
                                           contentScale};
    uint8_t header[kHeaderSize];
    for (int i = 0; i < kScreenshotHeaderFields; ++i)
        WriteLittle32(header + 4 * i, fields[i]);
    // The flag is set only when header and pixels were written in full and the flush reported no
    // error, as a buffered write may fail only then. Every outcome reaches Close below.
    if (stream->Write(header, kHeaderSize) == kHeaderSize && !stream->HadError()) {
        const int size = image->GetMipMapDataSize(0);
        if (stream->Write(data, size) == size) {
            stream->Flush();
            if (!stream->HadError())
                m_IsSavedOnDisc = true;
        }
    }
    stream->Close();
}

bool Screenshot::LoadFromDisc()
{
    VFS* vfs = VFS::GetVFS();
    if (!m_IsSavedOnDisc || !vfs)
        return false;
    std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(m_DiscCopyPath);
    if (!stream)
        return false;
    uint8_t header[kHeaderSize];
    if (stream->Read(header, kHeaderSize) != kHeaderSize)
        return false;
    int32_t f[kScreenshotHeaderFields];
    for (int i = 0; i < kScreenshotHeaderFields; ++i)
        f[i] = ReadLittle32(header + 4 * i);
    const int imageWidth = f[0];
    const int imageHeight = f[1];
    const int dataSize = f[2];
    const BaseRectangle<int> destination{f[5], f[6], f[7], f[8]};
    const BaseRectangle<int> source{f[9], f[10], f[11], f[12]};
    const int scale = f[13];
    // The header is checked before anything is allocated: a damaged copy
    // must not ask for a huge image or point outside the one it holds.
    if (imageWidth < 1 || imageWidth > kLargestSide || imageHeight < 1 || imageHeight > kLargestSide ||
        int64_t(dataSize) != int64_t(imageWidth) * imageHeight * 4 || f[3] < 0 || f[3] > imageWidth || f[4] < 0 ||
        f[4] > imageHeight || !RectInsideImage(destination, imageWidth, imageHeight) ||
        !RectInsideImage(source, imageWidth, imageHeight) || (scale != 1 && scale != 2))
        return false;
    // The copy holds just the base level, so the image is made without room for smaller ones.
    midp::ReferenceCountedPointer<::m3g::Image2D> image = new ::m3g::Image2D(
        ::m3g::Image2D::RGBA | ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY, imageWidth, imageHeight);
    // The allocated level must match the stored size exactly, or the read below would overrun it
    // or leave part of it unfilled.
    if (image->GetMipMapDataSize(0) != dataSize)
        return false;
    signed char* data = image->GetMipMapData(0);
    if (!data || stream->Read(data, dataSize) != dataSize)
        return false;
    // Built in a local first, so that a failure leaves the current texture image in place.
    std::shared_ptr<TextureImage> rebuilt = MakeScreenshotTextureImage(image.get(), f[3], f[4], destination, source, scale);
    if (!rebuilt)
        return false;
    m_TextureImage = std::move(rebuilt);
    return true;
}

Ref<EmptyFuture> Screenshot::SaveScreenshotInPhotos() const
{
    Ref<EmptyFuture> future(new EmptyFuture());
    if (!m_UIImage)
        return future;
    const std::shared_ptr<IPhotoAlbum> album = IPhotoAlbum::Get();
    if (!album) {
        log::info.GetStream() << "Screenshot: no photo album to save the picture in\n";
        return future;
    }
    // The dialog reads the state each frame; no callback is ever set, so no
    // queue needs to run one.
    album->SavePicture(m_UIImage, [future](bool saved) {
        // The captured reference keeps the future alive until the album answers, even if the
        // caller has let go of it.
        if (saved)
            future->SetFutureFinished(nullptr);
        else
            future->SetFutureFailed(nullptr);
    });
    return future;
}

} // namespace qf::app
