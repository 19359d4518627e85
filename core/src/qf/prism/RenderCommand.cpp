// The render framework's GL commands: clears, deletions and texture uploads,
// run on the render thread with the context current.
#include "qf/prism/RenderCommand.h"

#include "platform/opengles/GLES.h"
#include "qf/Log.h"
#include "qf/prism/Image.h"
#include "qf/prism/RenderBackend.h"
#include "qf/prism/Renderer.h"
#include "qf/prism/Texture.h"

#include <algorithm>
#include <climits>

namespace qf::prism {

namespace {

// Sets the clear value of each selected buffer first and gathers its bit in `mask`, so that one
// glClear call handles all of them together. The two callers differ only in the depth value they
// pass.
void ClearBuffers(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb, int32_t stencil,
                  float depth)
{
    GLbitfield mask = 0;
    if (clearColor) {
        // Takes one byte of the colour as a fraction of 255: for 0x80FF0000, shift 16 gives 0xFF
        // and a red of 1.0, and shift 24 gives 0x80 and an alpha of about 0.502.
        auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
        qf::gles::ClearColor(channel(16), channel(8), channel(0), channel(24));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        qf::gles::ClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil) {
        qf::gles::ClearStencil(stencil);
        // glClear obeys the stencil write mask, so a mask left narrower by earlier drawing would
        // keep some bits from being cleared. The full mask stays set afterwards.
        qf::gles::StencilMask(0xFFFFFFFFu);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0)
        return;
    // The colour mask limits glClear too. It is opened for a clear of depth or stencil alone as
    // well, and is not put back, so later drawing that wants a narrower mask must set it again.
    qf::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    qf::gles::Clear(mask);
}

} // namespace

void RenderCommand::Clear(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb, int32_t stencil)
{
    ClearBuffers(clearColor, clearDepth, clearStencil, argb, stencil, 0.0f);
}

void RenderCommand::ClearSharedContext(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb,
                                       int32_t stencil)
{
    ClearBuffers(clearColor, clearDepth, clearStencil, argb, stencil, 1.0f);
}

void RenderCommand::DeleteTexture(uint32_t name, int32_t byteSize)
{
    (void)byteSize;
    // Zero stands for a texture that never got a GL name; there is nothing to delete, so no GL
    // call is made.
    if (name == 0)
        return;
    GLuint names[] = {name};
    qf::gles::DeleteTextures(1, names);
}

void RenderCommand::DeleteVertexBuffer(uint32_t name)
{
    if (name == 0)
        return;
    GLuint names[] = {name};
    qf::gles::DeleteBuffers(1, names);
}

void RenderCommand::DeleteIndexBuffer(uint32_t name)
{
    // GL keeps vertex and index buffers as the same kind of object with names from one set, so
    // glDeleteBuffers serves both.
    DeleteVertexBuffer(name);
}

void RenderCommand::DeleteRenderBuffer(uint32_t name)
{
    if (name == 0)
        return;
    GLuint names[] = {name};
    qf::gles::DeleteRenderbuffers(1, names);
}

} // namespace qf::prism

// --- texture uploads --------------------------------------------------------------

namespace qf::prism {

// Null until TakeTextureName first runs; from then on the same block of 32 names is refilled in
// place.
uint32_t* g_TexturePool = nullptr;
// The next slot to hand out, from 0 to 31; 32 means that the pool is used up and the next request
// refills it.
int32_t g_TexturePoolIndex = 0;

namespace {

// The GL_TEXTURE_MAX_LEVEL parameter, which core OpenGL ES 2.0 lacks; it is therefore sent only
// when the capabilities report m_MaxLevelAvailable.
constexpr GLenum kTextureMaxLevel = 0x813D;

// How one image format is described to GL. m_Type is 0 for compressed formats, whose upload call
// takes no component type, and the other values mean nothing for an upload when m_Known is false.
struct UploadFormat {
    bool m_Known;
    bool m_Compressed;
    GLenum m_Format;
    GLenum m_Type;
    // The row alignment GL assumes when it reads client memory. Tightly packed rows need 1: an RGB
    // row of 3 pixels is 9 bytes, and an alignment of 4 would make GL step 12. RGBA rows are
    // multiples of 4 in any case.
    GLint m_Alignment;
};

// DXT3 and DXT5 depend on the S3TC capability, so the renderer's capabilities must be filled in
// before an upload. Without it they are unknown but still marked compressed, which sends them
// through UploadImage, where they are logged and refused.
UploadFormat GetUploadFormat(ImageFormat::Type format)
{
    const bool s3tc = Renderer::GetCapabilities().m_S3TCAvailable;
    switch (format) {
    case ImageFormat::ALPHA:
        return {true, false, GL_ALPHA, GL_UNSIGNED_BYTE, 1};
    case ImageFormat::LUMINANCE:
        return {true, false, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1};
    case ImageFormat::RGB:
        return {true, false, GL_RGB, GL_UNSIGNED_BYTE, 1};
    case ImageFormat::RGBA:
        return {true, false, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case ImageFormat::PVRTC_2BPP_RGB:
        return {true, true, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 1};
    case ImageFormat::PVRTC_2BPP_RGBA:
        return {true, true, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 1};
    case ImageFormat::PVRTC_4BPP_RGB:
        return {true, true, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 1};
    case ImageFormat::PVRTC_4BPP_RGBA:
        return {true, true, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 1};
    case ImageFormat::DXT1:
        return {true, true, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 1};
    case ImageFormat::DXT3:
        return {s3tc, true, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 1};
    case ImageFormat::DXT5:
        return {s3tc, true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 1};
    case ImageFormat::ATC_RGB:
        return {true, true, GL_ATC_RGB_AMD, 0, 1};
    case ImageFormat::ATC_RGBA_Explicit:
        return {true, true, GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, 0, 1};
    case ImageFormat::ATC_RGBA_Interpolated:
        return {true, true, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 1};
    case ImageFormat::ETC_RGB:
        return {true, true, GL_ETC1_RGB8_OES, 0, 1};
    case ImageFormat::DEPTH32:
        return {true, false, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1};
    case ImageFormat::DEPTH16:
        return {true, false, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1};
    case ImageFormat::DEPTH24_STENCIL8:
        return {true, false, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES, 1};
    }
    // Reached by a format value without a case above; UploadImage then returns false and
    // UpdateRows sends nothing.
    return {false, false, 0, 0, 1};
}

GLint FilterToGL(TextureFilter::Type filter)
{
    switch (filter) {
    case TextureFilter::Nearest:
        return GL_NEAREST;
    case TextureFilter::Linear:
        return GL_LINEAR;
    case TextureFilter::NearestMipmapNearest:
        return GL_NEAREST_MIPMAP_NEAREST;
    case TextureFilter::NearestMipmapLinear:
        return GL_NEAREST_MIPMAP_LINEAR;
    case TextureFilter::LinearMipmapNearest:
        return GL_LINEAR_MIPMAP_NEAREST;
    case TextureFilter::LinearMipmapLinear:
        return GL_LINEAR_MIPMAP_LINEAR;
    }
    return 0;
}

GLint WrapToGL(TextureWrap::Type wrap)
{
    switch (wrap) {
    case TextureWrap::Repeat:
        return GL_REPEAT;
    case TextureWrap::ClampToEdge:
        return GL_CLAMP_TO_EDGE;
    }
    return 0;
}

// Hands out one name at a time but asks GL for 32 at once, so 31 of 32 new textures cost no
// glGenTextures call. The 33rd request finds the index at 32 and refills the pool. The context
// must be current.
uint32_t TakeTextureName()
{
    if (g_TexturePool == nullptr) {
        g_TexturePool = new uint32_t[32];
        qf::gles::GenTextures(32, g_TexturePool);
        g_TexturePoolIndex = 0;
    } else if (g_TexturePoolIndex > 31) {
        // Overwriting the block loses nothing: each of the 32 names has been handed out and is
        // kept by the texture that took it.
        qf::gles::GenTextures(32, g_TexturePool);
        g_TexturePoolIndex = 0;
    }
    return g_TexturePool[g_TexturePoolIndex++];
}

// Sets parameters of whichever texture is bound to `target`, so the caller must bind its texture
// first. Both update methods call this on each update, which is how a changed filter or wrap mode
// reaches GL.
void SetSampling(GLenum target, const BaseTexture& texture, TextureWrap::Type wrapS, TextureWrap::Type wrapT)
{
    qf::gles::TexParameteri(target, GL_TEXTURE_MIN_FILTER, FilterToGL(texture.m_FilterMin));
    qf::gles::TexParameteri(target, GL_TEXTURE_MAG_FILTER, FilterToGL(texture.m_FilterMag));
    qf::gles::TexParameteri(target, GL_TEXTURE_WRAP_S, WrapToGL(wrapS));
    qf::gles::TexParameteri(target, GL_TEXTURE_WRAP_T, WrapToGL(wrapT));
}

// The level GL samples last: the first one at most the max-level size in
// both directions, or the level count when none is; -1 when a missing
// image ends the walk.
template <class GetLevel>
int FindMaxLevel(int count, GetLevel getLevel)
{
    // With a limit of 1024 and levels of 4096, 2048 and 1024, the walk stops at level 2. With a
    // limit of 512 no level qualifies and the count, 3, is returned.
    const int32_t limit = Renderer::GetCapabilities().m_MaxLevelSize;
    for (int level = 0; level < count; ++level) {
        const Image* image = getLevel(level);
        // The callers send the parameter only for results of 0 or more, so a gap met before a
        // small enough level leaves GL's own setting alone.
        if (image == nullptr)
            return -1;
        if (image->m_Width <= limit && image->m_Height <= limit)
            return level;
    }
    return count;
}

// Bytes per pixel of the uncompressed formats; 0 for compressed ones.
int32_t BytesPerPixel(ImageFormat::Type format)
{
    switch (format) {
    case ImageFormat::ALPHA:
    case ImageFormat::LUMINANCE:
        return 1;
    case ImageFormat::DEPTH16:
        return 2;
    case ImageFormat::RGB:
        return 3;
    case ImageFormat::RGBA:
    case ImageFormat::DEPTH32:
    case ImageFormat::DEPTH24_STENCIL8:
        return 4;
    // A result of 0 makes the size checks below pass for compressed images, whose byte count
    // cannot be worked out per pixel.
    default:
        return 0;
    }
}

// GL reads width x height pixels from an uncompressed image's data: data
// read from outside that holds fewer bytes is never handed to it.
bool HoldsWholeRows(const Image& image, size_t bytes)
{
    // The product is taken in 64 bits because it can pass 32: 65536 x 65536 RGBA needs 2^34 bytes.
    // Even the largest int32_t sides at 4 bytes per pixel stay below 2^64. Negative sides count as
    // 0.
    const uint64_t needed = uint64_t(std::max(image.m_Width, 0)) * uint64_t(std::max(image.m_Height, 0)) *
                            uint64_t(BytesPerPixel(image.m_Format));
    return bytes >= needed;
}

// Both sides must be within the texture size limit from the capabilities; the update methods skip
// a level that is not.
bool FitsGL(const Image& image)
{
    const int32_t limit = Renderer::GetCapabilities().m_MaxTextureSize;
    return image.m_Width <= limit && image.m_Height <= limit;
}

bool IsCompressed(const Image& image)
{
    return GetUploadFormat(image.m_Format).m_Compressed;
}

// Sends whole rows of `region` (y growing downwards) from `data`, laid out
// as the image's data with the bottom row first; a compressed image is sent
// whole instead.
void UpdateRows(GLenum target, int level, const Image& image, const BaseRectangle<int32_t>& region, const uint8_t* data)
{
    // The height check also guards the division by the height further down.
    if (data == nullptr || image.m_Height <= 0)
        return;
    if (IsCompressed(image)) {
        // A compressed level is specified anew here with its full byte count, so `data` must hold
        // as many bytes as the image's own data, whatever the region says.
        UploadImage(target, level, image, data);
        return;
    }
    const UploadFormat format = GetUploadFormat(image.m_Format);
    if (!format.m_Known)
        return;
    // A region that starts above the image is moved to row 0 but keeps its height: y = -2 with
    // height 5 sends rows 0 to 4. One that reaches past the bottom is cut there, and one wholly
    // below it gives no rows.
    const int32_t top = std::max(region.y, 0);
    const int32_t rows = std::min(region.height, image.m_Height - top);
    if (rows <= 0)
        return;
    // Turns a row counted from the top into one counted from the bottom, as the data is stored: in
    // an image 64 high, a region at y = 10 with height 4 starts at 64 - 10 - 4 = 50. The same row
    // number serves as GL's y offset and as the offset into the data.
    const int32_t firstRow = image.m_Height - top - rows;
    const size_t rowBytes = image.m_Data.GetSize() / size_t(image.m_Height);
    // GL would read beyond the data if a stored row were shorter than the width needs. The size
    // measured is that of the image's own data, so pending data passed in must have the same
    // layout and size.
    if (rowBytes < size_t(std::max(image.m_Width, 0)) * size_t(BytesPerPixel(image.m_Format)))
        return;
    qf::gles::PixelStorei(GL_UNPACK_ALIGNMENT, format.m_Alignment);
    // The region's x and width are not used: full rows lie one after another in memory, so GL
    // needs no separate row length to read them.
    qf::gles::TexSubImage2D(target, level, 0, firstRow, image.m_Width, rows, format.m_Format, format.m_Type,
                            data + rowBytes * size_t(firstRow));
}

// Sends the image's pending data, held apart from its own data, over what the level already has.
// The update methods call it after the normal upload, since the later call wins, and because a
// partial update needs storage that exists.
void UpdatePending(GLenum target, int level, const Image& image)
{
    if (image.m_PendingData == nullptr)
        return;
    if (IsCompressed(image))
        UploadImage(target, level, image, image.m_PendingData.get());
    else
        UpdateRows(target, level, image, image.m_PendingRegion, image.m_PendingData.get());
}

// A side of zero or less means that there is nothing to send.
bool HasArea(const BaseRectangle<int32_t>& region)
{
    return region.width > 0 && region.height > 0;
}

} // namespace

bool UploadImage(uint32_t target, int level, const Image& image, const void* data)
{
    const UploadFormat format = GetUploadFormat(image.m_Format);
    if (!format.m_Known) {
        qf::log::error.GetStream() << "Image format " << int(image.m_Format) << " cannot be uploaded here\n";
        return false;
    }
    // Null data skips this check: glTexImage2D then creates the level's storage without filling
    // it. The check measures the image's own data, so another buffer passed as `data` must be at
    // least as large.
    if (!format.m_Compressed && data != nullptr && !HoldsWholeRows(image, image.m_Data.GetSize())) {
        qf::log::error.GetStream() << "Image of " << image.m_Width << " x " << image.m_Height << " holds "
                                   << image.m_Data.GetSize() << " bytes, too few to upload\n";
        return false;
    }
    // The alignment is context state shared by all uploads, so it is set before each one and not
    // assumed from the last.
    qf::gles::PixelStorei(GL_UNPACK_ALIGNMENT, format.m_Alignment);
    if (format.m_Compressed) {
        qf::gles::CompressedTexImage2D(target, level, format.m_Format, image.m_Width, image.m_Height, 0,
                                       GLsizei(image.m_Data.GetSize()), data);
    } else {
        // OpenGL ES 2.0 wants the internal format to equal the pixel format, hence m_Format in
        // both places.
        qf::gles::TexImage2D(target, level, GLint(format.m_Format), image.m_Width, image.m_Height, 0, format.m_Format,
                             format.m_Type, data);
    }
    return true;
}

// Makes the name if there is none, binds it, sets the sampling, and then walks the levels. The
// bind must precede the rest, as the later GL calls act on the bound texture; it stays bound on
// return.
void RenderCommand::UpdateTexture(Texture& texture, const BaseRectangle<int32_t>* rectangles)
{
    // True when the name is made in this call. Such a texture has no storage yet, so its levels go
    // through UploadImage; row updates work only on levels that already exist.
    bool first = false;
    if (texture.m_GLName == 0) {
        texture.m_GLName = TakeTextureName();
        texture.m_ByteSize = 0;
        first = true;
    }
    qf::gles::BindTexture(GL_TEXTURE_2D, texture.m_GLName);
    SetSampling(GL_TEXTURE_2D, texture, texture.m_WrapS, texture.m_WrapT);

    const int count = texture.GetMipmapCount();
    if (texture.HasMips() && count > 0) {
        const int maxLevel = FindMaxLevel(count, [&texture](int level) { return texture.GetMipmap(level); });
        if (maxLevel >= 0 && texture.GetMipmap(0) != nullptr && Renderer::GetCapabilities().m_MaxLevelAvailable &&
            (texture.m_StorageFlags & BaseTexture::kNoMaxLevel) == 0)
            qf::gles::TexParameteri(GL_TEXTURE_2D, kTextureMaxLevel, maxLevel);
    }

    // Counts the levels actually reached, not the image index. With a size limit of 2048 and
    // images of 4096, 2048 and 1024, image 1 becomes GL level 0 and image 2 level 1, so GL still
    // gets a chain that begins at 0.
    int glLevel = 0;
    for (int j = 0; j < count; ++j) {
        Image* image = texture.GetMipmap(j);
        if (image == nullptr)
            continue;
        // A texture with a single level is sent regardless, as it would otherwise have no image at
        // all. The switch shifts the GL level numbers, so it must not change between a texture's
        // first upload and its later updates.
        if (j == 0 && !s_UploadFirstMipmapLevel && count >= 2)
            continue;
        if (!FitsGL(*image))
            continue;
        if (first) {
            texture.m_ByteSize += int32_t(image->m_Data.GetSize());
            UploadImage(GL_TEXTURE_2D, glLevel, *image, image->m_Data.GetConstData());
        } else if (rectangles != nullptr) {
            // Indexed by the image's own level j, not by glLevel, so the caller's array needs an
            // entry for skipped levels too. The image's dirty region is neither read nor validated
            // on this path.
            if (HasArea(rectangles[j]))
                UpdateRows(GL_TEXTURE_2D, glLevel, *image, rectangles[j], image->m_Data.GetConstData());
        } else {
            if (HasArea(image->m_DirtyRegion))
                UpdateRows(GL_TEXTURE_2D, glLevel, *image, image->m_DirtyRegion, image->m_Data.GetConstData());
            image->ValidateRegion();
        }
        UpdatePending(GL_TEXTURE_2D, glLevel, *image);
        ++glLevel;
    }
}

// Follows the same order as UpdateTexture, but GL levels equal image levels here, and the byte
// size is summed before the upload over all the faces' images, including any too large to send.
void RenderCommand::UpdateTextureCube(TextureCube& cube)
{
    const int count = cube.GetMipmapCount();
    bool first = false;
    if (cube.m_GLName == 0) {
        cube.m_GLName = TakeTextureName();
        int64_t bytes = 0;
        for (const Ref<TextureCubeFace>& face : cube.m_Faces) {
            if (!face)
                continue;
            for (int level = 0; level < int(face->m_Mipmaps.size()); ++level) {
                if (const Image* image = face->GetMipmap(level))
                    bytes += image->m_Data.GetSize();
            }
        }
        // The sum is kept in 64 bits and capped, so that six large faces cannot wrap the 32-bit
        // byte size.
        cube.m_ByteSize = int32_t(std::min<int64_t>(bytes, INT32_MAX));
        first = true;
    }
    qf::gles::BindTexture(GL_TEXTURE_CUBE_MAP, cube.m_GLName);
    SetSampling(GL_TEXTURE_CUBE_MAP, cube, cube.m_WrapS, cube.m_WrapT);
    if (cube.HasMips() && count > 0) {
        // The positive X face stands for all six, since GL requires the faces of a cube to match
        // in size at each level.
        const int maxLevel = FindMaxLevel(
            count, [&cube](int level) { return cube.GetMipmap(TextureCubeFaceIndex::PositiveX, level); });
        if (maxLevel >= 0 && cube.GetMipmap(TextureCubeFaceIndex::PositiveX, 0) != nullptr &&
            Renderer::GetCapabilities().m_MaxLevelAvailable)
            qf::gles::TexParameteri(GL_TEXTURE_CUBE_MAP, kTextureMaxLevel, maxLevel);
    }
    for (int j = 0; j < count; ++j) {
        for (int f = 0; f < 6; ++f) {
            Image* image = cube.GetMipmap(TextureCubeFaceIndex::Type(f), j);
            if (image == nullptr || !FitsGL(*image))
                continue;
            // GL numbers its six face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so
            // TextureCubeFaceIndex must keep that order; f = 3 addresses negative Y.
            const GLenum target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f);
            if (first)
                UploadImage(target, j, *image, image->m_Data.GetConstData());
            else if (HasArea(image->m_DirtyRegion))
                UpdateRows(target, j, *image, image->m_DirtyRegion, image->m_Data.GetConstData());
            UpdatePending(target, j, *image);
            image->ValidateRegion();
        }
    }
}

} // namespace qf::prism
