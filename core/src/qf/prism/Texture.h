// The framework's textures: a 2D texture's list of mip images, or a cube's
// six faces of them, with filtering, wrapping and storage settings and the
// name of the GL texture that resource commands create and update.
#pragma once

#include "qf/prism/Asset.h"
#include "qf/prism/Enumerations.h"
#include "qf/prism/Image.h"
#include "qf/reflect/TypeOf.h"

#include <atomic>
#include <cstdint>

namespace qf::prism {

struct ContextRestoreList;

class BaseTexture : public IAsset {
public:
    // Storage flags: keep the images after upload; send to the GPU; after
    // upload drop only the images' pixel data; leave the max level alone.
    static constexpr int32_t kKeepImages = 1;
    static constexpr int32_t kUpload = 2;
    static constexpr int32_t kDropPixelsOnly = 4;
    static constexpr int32_t kNoMaxLevel = 8;

    BaseTexture();
    ~BaseTexture() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    // Reading a texture sends it.
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;

    virtual int32_t GetWidth() const { return m_Width; }
    virtual int32_t GetHeight() const { return m_Height; }
    virtual int32_t GetMipmapCount() const = 0;
    virtual bool HasMips() const = 0;
    // Records the upload of what changed, unless one is on its way.
    virtual void Invalidate() = 0;
    virtual void DeserializeDefaults();

    bool IsUploadPending() const { return m_UploadPending.load() != 0; }

    void* m_RestoreLinks[2] = {nullptr, nullptr};
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFilter::Type m_FilterMin = TextureFilter::LinearMipmapNearest;
    TextureFilter::Type m_FilterMag = TextureFilter::Linear;
    TextureWrap::Type m_WrapS = TextureWrap::Repeat;
    TextureWrap::Type m_WrapT = TextureWrap::Repeat;
    std::atomic<int32_t> m_UploadPending{0};
    int32_t m_StorageFlags = kUpload;
    uint32_t m_GLName = 0;
    int32_t m_ByteSize = 0;

    static ContextRestoreList s_ContextRestoreList;

protected:
    // Claims the upload: false when storage says no upload or one is pending.
    bool ClaimUpload();
    // Records the GL texture's deletion when it has one and a renderer runs.
    void RecordDeletion();
};

class Texture : public BaseTexture {
public:
    Texture();
    ~Texture() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    int32_t GetMipmapCount() const override { return int32_t(m_Mipmaps.size()); }
    bool HasMips() const override { return m_HasMips; }
    void Invalidate() override;
    void DeserializeDefaults() override;

    // The image of a level; null for a missing level or one that is not an
    // image.
    Image* GetMipmap(int32_t level) const;

    // Level 0 first.
    reflect::ObjectRefVector m_Mipmaps;
    bool m_HasMips = true;
};

class TextureCubeFace : public reflect::Object {
public:
    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    // Levels that are not images become missing levels.
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;
    Image* GetMipmap(int32_t level) const;

    TextureCubeFaceIndex::Type m_Face = TextureCubeFaceIndex::PositiveX;
    reflect::ObjectRefVector m_Mipmaps;
};

class TextureCube : public BaseTexture {
public:
    TextureCube();
    ~TextureCube() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();
    // Reads the faces from "faces" (a later face replaces an earlier one of
    // the same index), forces clamped wrapping, and sends the cube.
    void OnDeserialized(const reflect::DeserializationContext& context, const serialization::Object& stored) override;

    Image* GetMipmap(TextureCubeFaceIndex::Type face, int32_t level) const;
    // The levels of face PositiveX; 0 without it.
    int32_t GetMipmapCount() const override;
    bool HasMips() const override { return m_HasMips; }
    void Invalidate() override;
    void DeserializeDefaults() override;

    Ref<TextureCubeFace> m_Faces[6];
    bool m_HasMips = true;
};

Ref<reflect::Object> Constructor_Texture(reflect::DeserializationContext* context);
Ref<reflect::Object> Constructor_TextureCube(reflect::DeserializationContext* context);
Ref<reflect::Object> Constructor_TextureCubeFace(reflect::DeserializationContext* context);
void InitType_BaseTexture();
void ShutdownType_BaseTexture();
void InitType_Texture();
void ShutdownType_Texture();
void InitType_TextureCube();
void ShutdownType_TextureCube();
void InitType_TextureCubeFace();
void ShutdownType_TextureCubeFace();

} // namespace qf::prism
