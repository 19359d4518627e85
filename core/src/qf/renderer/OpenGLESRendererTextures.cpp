// The renderer's textures: uploading images in their formats and mip levels,
// re-sending only the changed rows of a changed image, sampling parameters
// sent only when they change, and handing each draw's texture units to the
// renderer API.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/math/Color.h"
#include "qf/renderer/TextureFormats.h"

#include <algorithm>
#include <cstring>

namespace m3g {

namespace {

// Stands for "bind again" in a unit's texture slot: no texture has this
// address.
alignas(Texture2D) const char kTexturesInvalidUnitMarker[1] = {};
// It is only compared, never dereferenced. It differs from null and from a real texture, so the
// check in ActivateTextures fails and the next textured draw binds.
Texture2D* const kTexturesInvalidUnit =
    reinterpret_cast<Texture2D*>(const_cast<char*>(kTexturesInvalidUnitMarker));

// A float counts as non-zero when one of its two top exponent bits is set
// (magnitude at least 2^-63), the test the appearance state uses too.
bool TexturesIsNonZero(float value)
{
    // Copying the bytes reads the bit pattern without breaking the aliasing rules a pointer cast
    // would break.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The mask covers exponent bits 30 and 29 and ignores the sign. 0.5f is 0x3F000000 and keeps
    // bit 29, so it counts; 1e-20f has the exponent field 60, below 64, so it counts as zero.
    return (bits & 0x60000000u) != 0;
}

// Codes other than 1, 2 and 3 come out as GL_FLOAT, so a new component type needs its own case
// here.
uint32_t TexturesGLType(int componentType)
{
    switch (componentType) {
    case 1:
        return GL_BYTE;
    case 2:
        return GL_SHORT;
    case 3:
        return GL_FIXED;
    default:
        return GL_FLOAT;
    }
}

// Bytes GL reads for `width` x `height` pixels of `bytesPerPixel` with rows
// aligned to `alignment` (0: the GL default of 4).
int64_t TexturesUploadBytes(int width, int height, int bytesPerPixel, int alignment)
{
    if (width <= 0 || height <= 0)
        return 0;
    // The sums run in 64 bits, so large sides cannot overflow before the result is compared with a
    // block size.
    const int64_t align = alignment > 0 ? alignment : 4;
    const int64_t row = int64_t(width) * bytesPerPixel;
    // Rounds a row up to the alignment: 3 pixels of 3 bytes are 9 bytes, which makes a stride of
    // 12 at alignment 4.
    const int64_t stride = (row + align - 1) / align * align;
    // The last row counts without its padding, since GL does not read past its pixels. Two rows of
    // the 9-byte example need 12 + 9 = 21 bytes, not 24.
    return stride * (height - 1) + row;
}

// The pixels UpdateImageRows sends from. The data pointer is borrowed from the image, and the
// rectangle counts rows from the top while the bytes start with the bottom row.
struct TexturesRowBlock {
    const signed char* m_Data = nullptr;
    int64_t m_Size = 0;
    qf::BaseRectangle<int> m_Rect;
};

} // namespace

// Without a binder or a current context the size limit keeps the value it had, and only the debug
// limit is set from it.
void OpenGLESRenderer::ReadTextureLimits()
{
    if (m_ContextBinder != nullptr) {
        m_ContextBinder->Bind();
        if (qf::gles::IsContextCurrent()) {
            GLint size = 0;
            qf::gles::GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            m_MaxTextureSize = size;
            g_SupportsTextureMaxLevel = qf::gles::HasExtension("GL_APPLE_texture_max_level");
        }
    }
    // Each call resets the debug limit to the real one, so a lower limit has to be set after this
    // call to last.
    m_DebugMaxTextureSize = m_MaxTextureSize;
}

// Binds the image's texture and, for a new or changed image, sends its pixels first. The last sent
// filters and wraps are kept with the image's platform data, so the closing loop sends only
// differences. Whichever unit is active receives the bind; BindTexture selects it beforehand.
void OpenGLESRenderer::BindImage(Image2D* image, uint32_t bindTarget, uint32_t uploadTarget,
                                 int32_t magnification, int32_t minification, int32_t wrapS, int32_t wrapT)
{
    // Without a current context nothing is created or marked valid, so the image stays due for
    // upload at a later bind.
    if (image == nullptr || m_ContextBinder == nullptr || !qf::gles::IsContextCurrent())
        return;
    Image2DPlatformData* data = image->GetPlatformData();
    if (data == nullptr)
        return;
    // Other targets are bound and uploaded, but neither sampling parameters nor the max level are
    // sent for them.
    const bool texture2D = bindTarget == GL_TEXTURE_2D;
    if (data->m_TextureName != 0 && !image->IsInvalid()) {
        qf::gles::BindTexture(bindTarget, data->m_TextureName);
    } else {
        // Taken before a name is generated, because it later tells UploadImage whether the texture
        // already has storage to update.
        const bool existing = data->m_TextureName != 0;
        if (!existing) {
            data->m_TextureName = qf::gles::ContextBinder::GenerateTextureName();
            qf::gles::BindTexture(bindTarget, data->m_TextureName);
            if (texture2D) {
                qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
                qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
                qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
                qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
                qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE,
                                        GetTextureMaxLevel(image->GetWidth(), image->GetHeight()));
                // Only a new texture has had these sent; a re-upload sends
                // what differs below.
                data->m_MagnificationFilter = magnification;
                data->m_MinificationFilter = minification;
                data->m_WrapS = wrapS;
                data->m_WrapT = wrapT;
            }
            // Linked only when the name is new, so a re-upload does not put the same entry into
            // the list twice.
            LinkTexture(data);
        } else {
            qf::gles::BindTexture(bindTarget, data->m_TextureName);
        }
        // The pass-through uploads below do not flush the cached bind.
        qf::gles::FlushStateCache();
        // Only an existing 2D texture is updated in place; other targets are specified in full at
        // each upload.
        UploadImage(image, uploadTarget, existing && texture2D);
        if (!image->IsMutable())
            image->Discard();
        // The estimate is 64-bit and the field 32-bit, so a huge image is recorded as INT32_MAX
        // instead of wrapping to a negative size.
        data->m_ByteSize = static_cast<int32_t>(
            std::min<int64_t>(EstimateTextureMemory(image->GetFormat(), image->GetWidth(), image->GetHeight()),
                              INT32_MAX));
        // Comes after the upload, which still reads the invalid region. From here on, binds take
        // the short path until the image is invalidated again.
        image->Validate();
    }
    if (!texture2D)
        return;
    // Each m_Record refers to the field in the platform data, so writing it in the loop below
    // updates the image's record directly.
    const struct {
        GLenum m_Name;
        int32_t m_Value;
        int32_t& m_Record;
    } parameters[] = {
        {GL_TEXTURE_MAG_FILTER, magnification, data->m_MagnificationFilter},
        {GL_TEXTURE_MIN_FILTER, minification, data->m_MinificationFilter},
        {GL_TEXTURE_WRAP_S, wrapS, data->m_WrapS},
        {GL_TEXTURE_WRAP_T, wrapT, data->m_WrapT},
    };
    for (const auto& parameter : parameters) {
        // For a new texture the records were just set to these same values, so nothing is sent
        // twice.
        if (parameter.m_Record != parameter.m_Value) {
            qf::gles::TexParameteri(GL_TEXTURE_2D, parameter.m_Name, parameter.m_Value);
            parameter.m_Record = parameter.m_Value;
        }
    }
}

// Expects the texture to be bound already, with the state cache flushed. With `update` set the
// texture has storage, and contents are replaced by sub-image calls; otherwise each level sent is
// specified anew. Compressed levels go out whole, while uncompressed updates send only changed
// rows.
void OpenGLESRenderer::UploadImage(Image2D* image, uint32_t uploadTarget, bool update)
{
    const TextureFormat format = GetTextureFormat(image->GetFormat());
    // Zero means the format asks for no alignment, so none is sent.
    if (format.m_UnpackAlignment != 0)
        qf::gles::PixelStorei(GL_UNPACK_ALIGNMENT, format.m_UnpackAlignment);

    if (format.m_Compressed && (image->GetFormat() & Image2D::FLAG_BASE_LEVEL_ONLY)) {
        // Storage the engine set up: every level from the base level's
        // block, never more bytes than that block holds.
        const signed char* base = image->GetMipMapData(0);
        // Every level is sent from this one pointer, so its size is the upper bound for each read.
        const int baseSize = image->GetMipMapDataSize(0);
        int width = image->GetMipMapWidth(0);
        int height = image->GetMipMapHeight(0);
        int size = baseSize;
        for (int level = 0;; ++level) {
            // For a 4 x 4 image with an 8-byte base, the second level computes max(8 / 4, 32) = 32
            // and is cut back to 8. With no base data nothing is read, so the computed size goes
            // out unchanged.
            const int sent = base != nullptr ? std::min(size, baseSize) : size;
            if (update)
                qf::gles::CompressedTexSubImage2D(uploadTarget, level, 0, 0, width, height, format.m_InternalFormat,
                                                  sent, base);
            else
                qf::gles::CompressedTexImage2D(uploadTarget, level, format.m_InternalFormat, width, height, 0, sent,
                                               base);
            if (width <= 1)
                break;
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
            // A quarter of the bytes per level, but at least 32: a 2048-byte base gives 512, 128,
            // 32 and then 32 down to the end.
            size = std::max(size / 4, 32);
        }
        return;
    }

    const int levels = image->GetNumMipMapLevels();
    // The largest side that may be sent. A mipmapped 2048 image with two levels discarded starts
    // at 512, while an image with a single level is sent at full size.
    const int limit = GetTextureSizeLimit(image->GetWidth(), image->GetHeight(), levels, m_DiscardMipLevels,
                                          m_MaxTextureSize, m_DebugMaxTextureSize);
    qf::BaseRectangle<int> region = image->GetInvalidRegion();
    // Counts the levels sent, not the image's own: when the two largest are skipped, image level 2
    // becomes GL level 0, which GL needs for a complete texture.
    int glLevel = 0;
    // The region is halved in the loop header, so it also follows the levels that `continue` skips
    // and stays in the pixels of the current level.
    for (int level = 0; level < levels; ++level, region = {region.x >> 1, region.y >> 1, region.width >> 1,
                                                           region.height >> 1}) {
        const int width = image->GetMipMapWidth(level);
        const int height = image->GetMipMapHeight(level);
        if (width > limit || height > limit)
            continue;
        const signed char* pixels = image->GetMipMapData(level);
        const int size = image->GetMipMapDataSize(level);
        if (format.m_Compressed) {
            // A level whose pixels are gone cannot be updated, so it is specified again without
            // contents.
            if (update && pixels != nullptr)
                qf::gles::CompressedTexSubImage2D(uploadTarget, glLevel, 0, 0, width, height, format.m_InternalFormat,
                                                  size, pixels);
            else
                qf::gles::CompressedTexImage2D(uploadTarget, glLevel, format.m_InternalFormat, width, height, 0, size,
                                               pixels);
        } else if (!update) {
            // A level block shorter than GL reads (formats outside the
            // table) gives storage without contents rather than a read
            // past its end.
            if (pixels != nullptr &&
                size < TexturesUploadBytes(width, height, format.m_BytesPerPixel, format.m_UnpackAlignment))
                pixels = nullptr;
            // Null pixels are valid here: GL allocates the level and leaves its contents
            // undefined, which is how render targets get their storage.
            qf::gles::TexImage2D(uploadTarget, glLevel, static_cast<GLint>(format.m_InternalFormat), width, height, 0,
                                 format.m_Format, format.m_Type, pixels);
            if (image->GetSubImageData() != nullptr) {
                UpdateImageRows(image, uploadTarget, glLevel, height, region);
                update = true;
            }
        } else {
            UpdateImageRows(image, uploadTarget, glLevel, height, region, level);
        }
        ++glLevel;
    }
}

// Sends the rows of one level that lie both in the changed region and in the pixels at hand. Rows
// go out at the block's full width, because the bytes of one row follow directly on those of the
// row before. It returns without sending when there is no overlap or too little data.
void OpenGLESRenderer::UpdateImageRows(Image2D* image, uint32_t uploadTarget, int glLevel, int levelHeight,
                                       const qf::BaseRectangle<int>& region, int level)
{
    const TextureFormat format = GetTextureFormat(image->GetFormat());
    const int bytesPerPixel = image->GetBytesPerPixel();
    // Rows GL would read in another pixel size than the image keeps are
    // not sent.
    if (bytesPerPixel == 0 || bytesPerPixel != format.m_BytesPerPixel)
        return;
    TexturesRowBlock block;
    // A changed-rows block takes precedence over the level's own data; its rectangle says which
    // part of the image it covers.
    if (image->GetSubImageData() != nullptr) {
        block.m_Data = image->GetSubImageData();
        block.m_Rect = image->GetSubImageDataRegion();
        block.m_Size = Image2D::GetDataSizeForFormat(image->GetFormat(), block.m_Rect.width, block.m_Rect.height);
    } else if (level >= 0 && image->GetMipMapData(level) != nullptr) {
        // The level's data covers the whole level, so its rectangle starts at the origin.
        block.m_Data = image->GetMipMapData(level);
        block.m_Rect = {0, 0, image->GetMipMapWidth(level), levelHeight};
        block.m_Size = image->GetMipMapDataSize(level);
    } else {
        return;
    }
    const qf::BaseRectangle<int>& rect = block.m_Rect;
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // Columns decide only whether anything is sent, not how much: a change one pixel wide still
    // sends full rows. The sums are 64-bit so that x + width cannot overflow.
    if (int64_t(rect.x) >= int64_t(region.x) + region.width || int64_t(rect.x) + rect.width <= region.x)
        return;
    // y0 is the first row to send and y1 the row after the last, both from the top. A change of 3
    // rows at row 10 of a 64-row level gives 10 and 13.
    const int y0 = std::max(region.y, rect.y);
    const int y1 = static_cast<int>(std::min(int64_t(rect.y) + rect.height, int64_t(region.y) + region.height));
    if (y1 <= y0)
        return;
    // The block's rows are stored bottom row first, as GL counts them.
    const int64_t firstRow = int64_t(rect.y) + rect.height - y1;
    // In the 64 x 64 RGBA example firstRow is 0 + 64 - 13 = 51, so the offset is 51 * 64 * 4 =
    // 13056. A block holding just rows 10 to 12 gives 10 + 3 - 13 = 0.
    const int64_t offset = firstRow * rect.width * bytesPerPixel;
    // Keeps GL from reading past the block: 13056 plus 3 rows of 256 bytes is 13824, within the
    // level's 16384.
    if (offset + TexturesUploadBytes(rect.width, y1 - y0, bytesPerPixel, format.m_UnpackAlignment) > block.m_Size)
        return;
    // GL counts rows from the bottom, so top rows 10 to 12 of 64 land at 64 - 13 = 51.
    qf::gles::TexSubImage2D(uploadTarget, glLevel, rect.x, levelHeight - y1, rect.width, y1 - y0, format.m_Format,
                            format.m_Type, block.m_Data + offset);
}

// Gives an image with one flat colour per mip level, built on first use and kept in the map. The
// map owns it; the caller gets a plain pointer.
Image2D* OpenGLESRenderer::GetMipMapColourImage(int width, int height)
{
    // Both logarithms fit in one int, the width's in the upper half: 4 x 4 gives 2 * 65536 + 2 =
    // 131074. Sizes with equal logarithms share the image made for the first of them.
    const int key = CeilLog2(width) * 65536 + CeilLog2(height);
    auto found = m_MipMapColourImages.find(key);
    if (found != m_MipMapColourImages.end())
        return found->second.get();
    midp::ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGBA, width, height));
    image->GenerateMipMaps();
    const qf::Color colours[] = {qf::Color::WHITE, qf::Color::GREEN, qf::Color::YELLOW, qf::Color::RED};
    for (int level = 0; level < image->GetNumMipMapLevels(); ++level) {
        // The four largest levels are white, green, yellow and red; every smaller one is black.
        const qf::Color colour = level < 4 ? colours[level] : qf::Color::BLACK;
        signed char* pixels = image->GetMipMapData(level);
        const int count = image->GetMipMapWidth(level) * image->GetMipMapHeight(level);
        for (int i = 0; pixels != nullptr && i < count; ++i) {
            const unsigned char rgba[4] = {colour.m_R, colour.m_G, colour.m_B, colour.m_A};
            std::memcpy(pixels + size_t(i) * 4, rgba, 4);
        }
    }
    // The pointer stays valid after the local reference ends because the map entry below holds
    // another.
    Image2D* result = image.get();
    m_MipMapColourImages[key] = image;
    return result;
}

void OpenGLESRenderer::BindTexture(Texture2D* texture, int unit)
{
    if (texture == nullptr || m_ContextBinder == nullptr)
        return;
    // Selected before the image check, so the unit becomes the active one even when the texture
    // has no image to bind.
    qf::gles::ActiveTexture(GL_TEXTURE0 + unit);
    Image2D* image = texture->GetImage();
    if (image == nullptr)
        return;
    int32_t magnification = 0;
    int32_t minification = 0;
    GetTextureFilters(texture->GetImageFilter(), texture->GetLevelFilter(), magnification, minification);
    const int32_t wrapS = GetTextureWrap(texture->GetWrappingS());
    const int32_t wrapT = GetTextureWrap(texture->GetWrappingT());
    // Swaps only the image. Filters and wraps still come from the texture, so the colours show the
    // levels its own sampling picks.
    if (m_MipMapColourActive && unit == 0)
        image = GetMipMapColourImage(image->GetWidth(), image->GetHeight());
    // The parameter records belong to the image, so two textures sharing one image with different
    // filters send the difference when they alternate.
    BindImage(image, GL_TEXTURE_2D, GL_TEXTURE_2D, magnification, minification, wrapS, wrapT);
}

// Brings every unit below unitCount to the state the draw needs, using the enabled flags and
// m_UnitTextures to leave out calls that would repeat the last draw's state.
void OpenGLESRenderer::ActivateTextures(RendererAPI& api, int unitCount, Appearance* appearance,
                                        VertexBuffer* vertexBuffer)
{
    // The cap keeps the index inside the per-unit arrays. Unit 0 is handled last.
    for (int unit = std::min(unitCount, RendererAPI::kMaxTextureUnits) - 1; unit >= 0; --unit) {
        Texture2D* texture = appearance != nullptr ? appearance->GetTexture(unit) : nullptr;
        if (m_MipMapColourActive && unit != 0)
            texture = nullptr;
        if (texture == nullptr) {
            // The flags make each disable go out once; later draws without a texture send nothing
            // for the unit.
            if (m_TextureUnitEnabled[unit]) {
                api.DisableTextureUnit(unit);
                m_TextureUnitEnabled[unit] = false;
            }
            if (m_TexCoordArrayEnabled[unit]) {
                api.DisableTexCoordArray(unit);
                m_TexCoordArrayEnabled[unit] = false;
            }
            continue;
        }
        api.SetTextureUnit(unit, texture);
        m_TextureUnitEnabled[unit] = true;
        // Read before the bind, since BindImage marks the image valid again.
        const bool invalid = texture->GetImage() != nullptr && texture->GetImage()->IsInvalid();
        ActivateTexture(api, texture, unit, appearance, vertexBuffer);
        // Sharing a texture with the previous draw saves the bind, but a changed image must still
        // go through it to be uploaded.
        if (texture != m_UnitTextures[unit] || invalid)
            BindTexture(texture, unit);
        m_UnitTextures[unit] = texture;
        m_UnitAppearances[unit] = appearance;
    }
}

// Hands one unit's coordinates, their transform and its blend mode to the API, in that order. It
// does not bind the texture, and without coordinates it sends no transform.
void OpenGLESRenderer::ActivateTexture(RendererAPI& api, Texture2D* texture, int unit, Appearance* appearance,
                                       VertexBuffer* vertexBuffer)
{
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector3;
    // The scale followed by the three bias values; these defaults leave coordinates unchanged.
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    VertexArray* coordinates = nullptr;
    if (vertexBuffer != nullptr) {
        const int index = appearance != nullptr ? appearance->GetTexCoordIndex(unit) : unit;
        coordinates = vertexBuffer->GetTexCoords(index, scaleBias);
        // Falls back to the first coordinate set, so a second texture can reuse it without an
        // entry of its own.
        if (coordinates == nullptr)
            coordinates = vertexBuffer->GetTexCoords(0, scaleBias);
    }
    if (coordinates == nullptr) {
        if (m_TexCoordArrayEnabled[unit]) {
            api.DisableTexCoordArray(unit);
            m_TexCoordArrayEnabled[unit] = false;
        }
    } else {
        m_TexCoordArrayEnabled[unit] = true;
        const int components = coordinates->GetComponentCount();
        // Coordinates are handed over as stored, in software-skinned draws
        // too: only arrays of a skinning kind are skinned, and the scene
        // graph's arrays carry none. With the vertex buffer's buffer object
        // bound, the coordinates are an offset into it.
        const int vboStride = GetVBOStride();
        const void* pointer = vboStride != 0 ? reinterpret_cast<const void*>(static_cast<intptr_t>(
                                                   vertexBuffer->GetVBOOffset(coordinates)))
                                             : coordinates->GetData();
        api.SetTexCoordArray(unit, components, TexturesGLType(coordinates->GetComponentType()),
                             vboStride != 0 ? vboStride : coordinates->GetVertexStride(), pointer);

        float angle = 0.0f, offsetU = 0.0f, offsetV = 0.0f;
        if (appearance != nullptr) {
            angle = appearance->GetUVAngle();
            appearance->GetUVOffsets(offsetU, offsetV);
        }
        // Uses the tolerant test, so tiny leftovers of an animation do not force the full matrix.
        const bool rotated = TexturesIsNonZero(angle);
        const bool offset = TexturesIsNonZero(offsetU) || TexturesIsNonZero(offsetV);
        Matrix4 uv = Matrix4::identity();
        if (rotated)
            uv = uv * Matrix4::rotationZ(angle);
        if (offset)
            uv = uv * Matrix4::translation(Vector3(offsetU, offsetV, 0.0f));
        Matrix4 own;
        texture->GetCompositeTransform(own);
        const Matrix4 identity = Matrix4::identity();
        // The short form carries a scale and two biases, so it fits only two components with no
        // other transform. The byte comparison is strict: a -0.0 in the matrix takes the general
        // path, which gives the same result.
        if (!rotated && !offset && std::memcmp(&own, &identity, sizeof own) == 0 && components == 2) {
            api.SetTextureScaleBias(unit, scaleBias[0], scaleBias[1], scaleBias[2]);
        } else {
            // Applied from right to left: the stored coordinate is scaled, biased, put through the
            // texture's own transform and then through the appearance's offset and rotation.
            api.SetTextureTransform(unit, uv * own *
                                              Matrix4::translation(Vector3(scaleBias[1], scaleBias[2], scaleBias[3])) *
                                              Matrix4::scale(Vector3(scaleBias[0])));
        }
    }

    // Stays in force when the appearance is null or holds no texture in this unit.
    uint32_t mode = GL_MODULATE;
    if (appearance != nullptr && appearance->GetTexture(unit) != nullptr) {
        // Highlighting replaces the texture's own blending, on unit 0 only.
        if (unit == 0 && appearance->IsHighlightEnabled())
            mode = RendererAPI::kHighlightMode;
        else
            mode = GetTextureUnitBlendMode(texture->GetBlending());
    }
    api.SetTextureUnitBlendMode(unit, mode);
}

// Drops the remembered pointers so the next texture on each unit is bound. The enabled flags stay,
// so units still switched on can be disabled by a later draw.
void OpenGLESRenderer::ForgetUnitTextures()
{
    for (int unit = 0; unit < RendererAPI::kMaxTextureUnits; ++unit) {
        m_UnitTextures[unit] = nullptr;
        m_UnitAppearances[unit] = nullptr;
    }
}

// Unlike ForgetUnitTextures this also clears the enabled flags, so units count as off and no
// disable is sent until a draw has enabled them again.
void OpenGLESRenderer::InvalidateUnitTextures()
{
    for (int unit = 0; unit < RendererAPI::kMaxTextureUnits; ++unit) {
        m_UnitTextures[unit] = kTexturesInvalidUnit;
        m_TextureUnitEnabled[unit] = false;
        m_TexCoordArrayEnabled[unit] = false;
    }
}

// Uploads a changed image ahead of a draw; a null texture, a missing image or an unchanged one
// does nothing.
void OpenGLESRenderer::ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture, bool clearCache)
{
    if (!texture || texture->GetImage() == nullptr || !texture->GetImage()->IsInvalid())
        return;
    if (clearCache)
        ClearAppearanceCache();
    // These filters and wraps are placeholders: BindImage records them, and a later BindTexture
    // sends whatever the texture wants instead.
    BindImage(texture->GetImage(), GL_TEXTURE_2D, GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
}

// Makes an empty texture to render into. The base-level flag travels in the image's format, and
// the sampling is fixed at creation.
boost::intrusive_ptr<Texture2D> OpenGLESRenderer::GenerateTexture(unsigned int format, unsigned int width,
                                                                  unsigned int height)
{
    // The image takes signed sizes, and a larger value would turn negative in the casts below.
    if (width > unsigned(INT32_MAX) || height > unsigned(INT32_MAX))
        return nullptr;
    midp::ReferenceCountedPointer<Image2D> image(new Image2D());
    image->InternalSetFormat(static_cast<int>(format) | Image2D::FLAG_BASE_LEVEL_ONLY, static_cast<int>(width),
                             static_cast<int>(height));
    boost::intrusive_ptr<Texture2D> texture(new Texture2D(image.get()));
    // The format code is in the low byte, so flags passed above it do not disturb the comparison.
    const int code = static_cast<int>(format) & 0xFF;
    const bool depth = code == Image2D::DEPTH32 || code == Image2D::DEPTH16;
    texture->SetFiltering(Texture2D::FILTER_BASE_LEVEL, depth ? Texture2D::FILTER_NEAREST : Texture2D::FILTER_LINEAR);
    texture->SetWrapping(Texture2D::WRAP_CLAMP, Texture2D::WRAP_CLAMP);
    const int32_t filter = depth ? GL_NEAREST : GL_LINEAR;
    // Uploading here gives the texture its name and storage before it is returned. Without a
    // current context BindImage does nothing, and the texture comes back without a name.
    BindImage(image.get(), GL_TEXTURE_2D, GL_TEXTURE_2D, filter, filter, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    return texture;
}

void OpenGLESRenderer::DumpTextureNames() const
{
    // Held for the whole walk, since the loop follows m_Next from entry to entry.
    std::lock_guard<std::mutex> lock(m_TextureLock);
    for (const Image2DPlatformData* data = m_Textures; data != nullptr; data = data->m_Next) {
        if (data->m_Image != nullptr) {
            (void)data->m_Image->GetWidth();
            (void)data->m_Image->GetHeight();
        }
    }
}

} // namespace m3g
