// The renderer that draws through an OpenGL ES context: it creates the frame
// and render buffers the application draws into, binds the frame buffer of
// each frame and brackets the drawing of each layer with a debug marker. A
// renderer without a context binder makes no GL calls: its buffers are plain
// objects of the asked size. Drawing, clearing and the GL state of a draw are
// not done yet: those operations accept their arguments and do nothing, so a
// frame loop runs through them.
#pragma once

#include "qf/renderer/Image2DPlatformData.h"
#include "qf/renderer/Renderer.h"

#include "microedition/ReferenceCountedPointer.h"
#include "qf/BaseRectangle.h"
#include "qf/renderer/RendererAPI.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qf::gles {
class ContextBinder;
}

namespace qf::m3g {
class IFrameBuffer;
class RenderBufferGLES;
struct FramePixels;
} // namespace qf::m3g

namespace m3g {

class Image2D;
class VertexBuffer;

class OpenGLESRenderer : public Renderer, public Image2DPlatformDataOwner {
public:
    // `binder` makes the context current before GL calls; not owned.
    explicit OpenGLESRenderer(qf::gles::ContextBinder* binder);
    ~OpenGLESRenderer() override;
    OpenGLESRenderer(const OpenGLESRenderer&) = delete;
    OpenGLESRenderer& operator=(const OpenGLESRenderer&) = delete;

    qf::gles::ContextBinder* GetContextBinder() const { return m_ContextBinder; }

    // The most multisample samples a frame buffer may have; 0 when the
    // driver cannot multisample (or there is no context).
    int32_t GetMaxSamples() const override;

    // A new frame buffer without render buffers.
    std::shared_ptr<qf::m3g::IFrameBuffer> CreateFrameBuffer() override;
    // New GL render buffers of that size in the renderer's context, 8-bit
    // RGBA colour and 24-bit depth where the driver has them (else 4-bit
    // colour and 16-bit depth); `samples` above 0 asks for a multisampled
    // buffer, capped at GetMaxSamples(). Null when GL cannot make it. Without
    // a context binder: unnamed buffers of that size.
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateDepthRenderBuffer(int32_t width, int32_t height,
                                                                       int32_t depthBits, int32_t samples) override;
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateColorRenderBuffer(int32_t width, int32_t height,
                                                                       int32_t samples) override;

    // Makes `frameBuffer` the target of the drawing that follows, until
    // Release(): binds the context and the GL frame buffer.
    void Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer) override;
    void Release() override;
    // Reads the colour buffer of `frameBuffer` back (a multisampled one only
    // after its Resolve, from the frame buffer it was resolved into); false
    // without a context or colour buffer.
    bool ReadPixels(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer, qf::m3g::FramePixels& out);
    // The frame buffer between Bind() and Release(); empty otherwise.
    const std::shared_ptr<qf::m3g::IFrameBuffer>& GetBoundFrameBuffer() const { return m_Bound; }
    std::shared_ptr<qf::m3g::IFrameBuffer> GetFrameBuffer() const override { return m_Bound; }

    // Not drawn yet: each accepts its arguments and does nothing (GetViewport
    // answers an empty rectangle, GenerateTexture null).
    using Renderer::Render;
    void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4& projection,
                                       const Vectormath::Aos::Matrix4& view) override;
    void PushModelTransform(const Vectormath::Aos::Matrix4& matrix) override;
    void PopModelTransform() override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int& x, int& y, int& width, int& height) override;
    void Clear(Background* background) override;
    void Clear(bool color, bool depth, bool stencil) override;
    void SetFog(const boost::intrusive_ptr<Fog>& fog) override;
    bool SetWindingInvert(bool invert) override;
    void Render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, AppearanceBase* appearance, float alpha,
                const MeshExtensions* extensions, Submesh* submesh) override;
    void Render(VertexBuffer* vertexBuffer, VertexArray* boneIndices, VertexArray* boneWeights,
                const MatrixVector& boneMatrices, IndexBuffer* indexBuffer, AppearanceBase* appearance, float alpha,
                const MeshExtensions* extensions, Submesh* submesh) override;
    void ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture, bool clearCache) override;
    boost::intrusive_ptr<Texture2D> GenerateTexture(unsigned int format, unsigned int width,
                                                    unsigned int height) override;
    void ValidateShader(const qf::Ref<qf::gles::CustomShader>& shader) override;
    void ValidateAppearance(Appearance* appearance) override;

    // Name the drawing in between for GL debuggers.
    static void PushDebugMarker(const char* name);
    static void PopDebugMarker();

    // Records that `data`, holding a texture this renderer uploaded, belongs
    // to it: the renderer becomes its owner and gives the texture back if
    // it goes first.
    void LinkTexture(Image2DPlatformData* data);
    // Gives an image's texture back from any thread: when `data` holds a
    // texture name, unlinks it from this renderer's textures, clears the
    // name and hands the texture to the context binder's deletion list. A
    // record without a name is left as it is. The scene graph's images reach
    // it through their record's owner, without linking the renderer.
    void DeleteImage2DPlatformData(Image2DPlatformData* data) override;
    // How many textures the renderer holds.
    size_t GetTextureCount() const;

    // --- textures (OpenGLESRendererTextures.cpp) ----------------------------
    // Makes `image`'s GL texture current on the active unit, creating and
    // uploading it first when it has none or the image changed since, and
    // sends the filters and wraps that differ from the ones last set.
    // Nothing without a context binder.
    void BindImage(Image2D* image, uint32_t bindTarget, uint32_t uploadTarget, int32_t magnification,
                   int32_t minification, int32_t wrapS, int32_t wrapT);
    // Makes `unit` active and binds the texture's image with the texture's
    // sampling (the mip-level colour image instead on unit 0 while the
    // mip-colour debug mode applies). A texture without an image binds
    // nothing.
    void BindTexture(Texture2D* texture, int unit);
    // Hands each unit's texture of `appearance` to `api` for a draw of
    // `vertexBuffer` over the first `unitCount` units, from the last unit
    // down: coordinates, texture matrix or scale and bias, blend mode, and
    // the GL texture when it changed.
    void ActivateTextures(RendererAPI& api, int unitCount, Appearance* appearance, VertexBuffer* vertexBuffer);
    void ActivateTexture(RendererAPI& api, Texture2D* texture, int unit, Appearance* appearance,
                         VertexBuffer* vertexBuffer);
    // Every unit's texture forgotten (null) or marked as needing a bind.
    void ForgetUnitTextures();
    void InvalidateUnitTextures();
    // Walks the texture list; writes nothing.
    void DumpTextureNames() const;
    int GetMaxTextureSize() const { return m_MaxTextureSize; }
    int GetDebugMaxTextureSize() const { return m_DebugMaxTextureSize; }
    void SetDebugMaxTextureSize(int size) { m_DebugMaxTextureSize = size; }
    int GetDiscardMipLevels() const { return m_DiscardMipLevels; }
    void SetDiscardMipLevels(int count) { m_DiscardMipLevels = count; }
    void SetMipMapColourActive(bool active) { m_MipMapColourActive = active; }
    // The texture list, first uploaded first.
    Image2DPlatformData* GetFirstTexture() const { return m_Textures; }

    // Gives a vertex buffer's GL buffer back from any thread (its
    // destructor calls this when the buffer has a GL name): the name goes
    // to the context binder's deletion list and its capacity is added to
    // s_HudVBOMemoryDeleted. Defined with the vertex buffer, below the
    // renderer, so that the scene graph does not link the renderer.
    static void DeleteVBO(VertexBuffer* buffer);
    // Bytes of GL buffer memory given back so far.
    static inline std::atomic<int64_t> s_HudVBOMemoryDeleted{0};

private:
    // A colour buffer when `depthBits` is 0, else a depth buffer.
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateRenderBuffer(int32_t width, int32_t height, int32_t depthBits,
                                                                  int32_t samples);

    qf::gles::ContextBinder* m_ContextBinder;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Bound;
    // --- textures -------------------------------------------------------------
    // Reads the GL maximum texture size (construction).
    void ReadTextureLimits();
    // The colour-per-level image for textures of that size.
    Image2D* GetMipMapColourImage(int width, int height);
    // Sends the image's levels to the bound texture; `update` re-sends
    // into the texture's existing levels.
    void UploadImage(Image2D* image, uint32_t uploadTarget, bool update);
    // Sends the changed rows inside `region` (the invalid region at this
    // level) from the image's changed-rows block, or without one from the
    // data of image level `level` (none when negative).
    void UpdateImageRows(Image2D* image, uint32_t uploadTarget, int glLevel, int levelHeight,
                         const qf::BaseRectangle<int>& region, int level = -1);

    mutable std::mutex m_TextureLock;
    Image2DPlatformData* m_Textures = nullptr;
    Image2DPlatformData* m_LastTexture = nullptr;
    size_t m_TextureCount = 0;
    int m_MaxTextureSize = 0;
    int m_DebugMaxTextureSize = 0;
    int m_DiscardMipLevels = 0;
    bool m_MipMapColourActive = false;
    std::unordered_map<int, midp::ReferenceCountedPointer<Image2D>> m_MipMapColourImages;
    Texture2D* m_UnitTextures[RendererAPI::kMaxTextureUnits] = {};
    Appearance* m_UnitAppearances[RendererAPI::kMaxTextureUnits] = {};
    bool m_TexCoordArrayEnabled[RendererAPI::kMaxTextureUnits] = {};
    bool m_TextureUnitEnabled[RendererAPI::kMaxTextureUnits] = {};
};

} // namespace m3g
