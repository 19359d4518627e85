// The renderer that draws through an OpenGL ES context: the frame between
// Bind and Release, the model-view stack, clearing, the appearance state of
// each draw (compositing, polygon mode, fog, colour) handed to GL and to the
// renderer API with caches that skip what did not change, and the frame and
// render buffers the application draws into. A renderer without a context
// binder makes no GL calls: its buffers are plain objects of the asked size
// and its frames draw nothing.
#pragma once

#include "microedition/m3g/Image2DPlatformData.h"
#include "microedition/m3g/IndexBuffer.h"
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
#include <vector>

namespace qf::gles {
class ContextBinder;
}

namespace qf::m3g {
class IFrameBuffer;
class RenderBufferGLES;
struct FramePixels;
} // namespace qf::m3g

namespace m3g {

class Appearance;
class CompositingMode;
class Image2D;
class PolygonMode;
class RendererAPI;
class Submesh;
class VertexArray;
class VertexBuffer;

class OpenGLESRenderer : public Renderer, public Image2DPlatformDataOwner {
public:
    // `binder` makes the context current before GL calls; not owned.
    explicit OpenGLESRenderer(qf::gles::ContextBinder* binder);
    ~OpenGLESRenderer() override;
    OpenGLESRenderer(const OpenGLESRenderer&) = delete;
    OpenGLESRenderer& operator=(const OpenGLESRenderer&) = delete;

    qf::gles::ContextBinder* GetContextBinder() const { return m_ContextBinder; }

    // --- frames, buffers and appearance state --------------------------------
    // The most multisample samples a render buffer may have: the Apple
    // extension's maximum where the context offers it, OpenGL ES 3's
    // otherwise, 0 on an OpenGL ES 2 context with neither (or no context).
    int32_t GetMaxSamples() const override;

    // A new frame buffer without attachments (made in the renderer's
    // context; without a binder it calls no GL).
    std::shared_ptr<qf::m3g::IFrameBuffer> CreateFrameBuffer() override;
    // New GL render buffers of that size: RGBA8 colour (RGBA4 where the
    // context has neither OpenGL ES 3 nor the RGBA8 extension), 16-bit depth
    // (`depthBits` does not change it); 2 or more `samples` ask for a
    // multisampled buffer, capped at GetMaxSamples(). Null for a size that is
    // not positive or beyond GL's limit. Without a context binder: unnamed
    // buffers of that size.
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateDepthRenderBuffer(int32_t width, int32_t height,
                                                                       int32_t depthBits, int32_t samples) override;
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateColorRenderBuffer(int32_t width, int32_t height,
                                                                       int32_t samples) override;

    // Starts a frame drawn into `frameBuffer`: binds the context, deletes the
    // GL objects let go of since the last frame, binds the frame buffer with
    // its viewport and resets the appearance caches and GL defaults. A frame
    // buffer that is empty or not a FrameBufferGLES is not bound: one line
    // goes to the "error" channel and the frame's clears and draws do nothing
    // until a valid Bind.
    void Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer) override;
    // Ends the frame: buffers unbound, texture units disabled, the frame
    // buffer let go.
    void Release() override;
    // Reads the colour buffer of `frameBuffer` back (a multisampled one only
    // after its Resolve, from the frame buffer it was resolved into); false
    // without a context or a GL colour buffer.
    bool ReadPixels(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer, qf::m3g::FramePixels& out);
    // The frame buffer between Bind() and Release(); empty otherwise.
    const std::shared_ptr<qf::m3g::IFrameBuffer>& GetBoundFrameBuffer() const { return m_FrameBuffer; }
    std::shared_ptr<qf::m3g::IFrameBuffer> GetFrameBuffer() const override { return m_FrameBuffer; }
    // Whether the current frame draws: a valid frame buffer is bound in a
    // context.
    bool IsFrameDrawable() const { return m_FrameDrawable; }

    using Renderer::Render;
    void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4& projection,
                                       const Vectormath::Aos::Matrix4& view) override;
    void PushModelTransform(const Vectormath::Aos::Matrix4& matrix) override;
    // The next draws use `matrix` as their whole model-view matrix.
    virtual void PushAndReplaceModelTransform(const Vectormath::Aos::Matrix4& matrix);
    void PopModelTransform() override;
    // The top of the model-view stack.
    const Vectormath::Aos::Matrix4& GetModelViewMatrix() const;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int& x, int& y, int& width, int& height) override;
    // Without a background: the renderer fog's colour, else opaque red.
    void Clear(Background* background) override;
    void Clear(bool color, bool depth, bool stencil) override;
    void SetFog(const boost::intrusive_ptr<Fog>& fog) override;
    bool SetWindingInvert(bool invert) override;
    void Render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, AppearanceBase* appearance, float alpha,
                const MeshExtensions* extensions, Submesh* submesh) override;
    void Render(VertexBuffer* vertexBuffer, VertexArray* boneIndices, VertexArray* boneWeights,
                const MatrixVector& boneMatrices, IndexBuffer* indexBuffer, AppearanceBase* appearance, float alpha,
                const MeshExtensions* extensions, Submesh* submesh) override;
    void ClearAppearanceCache() override;

    // ---- Merged batches (OpenGLESRendererVBO.cpp): the batch drawn in one
    // call with `appearance`'s state and unit 0's texture, vertices from
    // client memory (stride 24), white, under the view matrix alone. The
    // layer filter, the draw-call budget and the primitive cap do not apply.
    void RenderVBO(qf::m3g::VBO& vbo, const MergeIndexList& indices, AppearanceBase* appearance) override;

    void ValidateShader(const qf::Ref<qf::gles::CustomShader>& shader) override;
    void ValidateAppearance(Appearance* appearance) override;

    // The draw's constant colour: the appearance's (alpha times `alpha` and
    // its alpha gain) or white with `alpha`, times the extensions' factors
    // and the vertex buffer's default colour, handed to the renderer API.
    void ModulateColours(VertexBuffer* vertexBuffer, Appearance* appearance, const MeshExtensions* extensions,
                         float alpha);
    RendererAPI* GetAPI() const { return m_API; }
    // Puts `api` in place of the one made for the context's version (a test
    // that watches what the draws hand over).
    void SetAPI(std::unique_ptr<RendererAPI> api);
    int GetTextureUnitCount() const { return m_TextureUnitCount; }

    // ValidateTexture uploads the texture's image now when it changed
    // (forgetting the appearance caches first on request); GenerateTexture
    // makes a texture of that format and size for drawing into, with its GL
    // storage where there is a context.
    void ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture, bool clearCache) override;
    boost::intrusive_ptr<Texture2D> GenerateTexture(unsigned int format, unsigned int width,
                                                    unsigned int height) override;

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

    // Gives a vertex buffer's GL buffer back from any thread: the name goes
    // to the context binder's deletion list and its capacity is added to
    // s_HudVBOMemoryDeleted (the vertex buffer's own hand-back, which its
    // destructor calls when the buffer has a GL name).
    static void DeleteVBO(VertexBuffer* buffer);
    // Bytes of GL buffer memory given back so far: the scene graph's count,
    // which the renderer resets as a frame begins.
    static std::atomic<int64_t>& s_HudVBOMemoryDeleted;

    // ---- Vertex data of a draw (OpenGLESRendererVertexData.cpp): buffer
    // objects, morphing, software skinning and the draw calls of an index
    // buffer. The frame code calls UploadTransformMatrix's successor,
    // ActivateVertexBuffer and, after the appearance, RenderIndexBuffer.
    using IndexRanges = vnstl::vector<IndexBuffer::IndexRange>;
    // A skinned copy of one further array of the current skinned draw.
    struct AdditionalSkinningSlot {
        const VertexArray* m_Source = nullptr;
        std::vector<float> m_Result;
    };

    // Puts `api`, not owned, in place of the renderer's API for every draw
    // (tests that watch what a draw hands over).
    void SetVertexDataAPI(RendererAPI* api);
    // The morph targets of the submesh drawn next (none for null, or with
    // morph shapes switched off).
    void SetMorphSubmesh(Submesh* submesh);
    // The next draw is skinned on the CPU with these inputs (the vertex
    // buffer's own bone arrays); a repeat of the last skinned draw with the
    // same bone vector reuses its result.
    void SetSoftwareSkinning(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, const MatrixVector* bones);
    // The next draw is not skinned.
    void ClearSoftwareSkinning();
    // Forgets the last skinned draw (at the start of each frame).
    void ResetSkinningRecord();

    // Hands the draw's vertex arrays to the API: buffer object or client
    // arrays, morphing and skinning of the drawn ranges. False when the
    // draw must not be drawn: morphed or skinned data of a type that is not
    // processed, ranges outside the arrays, or bone numbers outside the
    // bone matrices.
    bool ActivateVertexBuffer(VertexBuffer* vertexBuffer, const IndexRanges* ranges);
    // Hands the draw's matrices over: the camera's two transforms, then the
    // model-view matrix, the top of the stack with the position scale and
    // bias folded in when the positions are drawn as stored (neither morphed
    // nor skinned).
    void UploadTransformMatrix(VertexBuffer* vertexBuffer);
    // Draws the index buffer, strip by strip, within the draw-call budget.
    void RenderIndexBuffer(IndexBuffer* indexBuffer);
    void DrawElements(uint32_t mode, int count, const unsigned short* indices, IndexBuffer* indexBuffer);
    void UpdateVBO(VertexBuffer* vertexBuffer);
    void UpdateIBO(IndexBuffer* indexBuffer);
    void MorphVertexBuffer(VertexBuffer* vertexBuffer, const IndexRanges* ranges);
    void SkinVertexBuffer(VertexBuffer* vertexBuffer, const IndexRanges* ranges);
    void ActivatePreviousSkinnedVertexBuffer();
    // The skinned copy of `array` for this draw (made once per draw); null
    // when the array's type is not processed or the drawn ranges pass its
    // end, or the draw is not skinned.
    const float* SkinAdditionalVertexArray(VertexBuffer* vertexBuffer, VertexArray* array, const float* scaleBias);
    AdditionalSkinningSlot& PrepareAdditionalSkinningSlot(VertexArray* array, int vertexCount, bool& reused);
    // Ends a skinned draw: its additional slots are free again.
    void EndSkinnedDraw() { m_AdditionalSkinningSlotCount = 0; }

    const std::vector<float>& GetSkinnedPositions() const { return m_SkinnedPositions; }
    // Skinning passes run so far (engine kernels and generic ranges).
    int64_t GetSkinningPassCount() const { return m_SkinningPassCount; }
    int GetVBOStride() const { return m_VBOStride; }
    void SetWireframe(bool wireframe) { m_Wireframe = wireframe; }
    void SetForceWireframe(bool wireframe) { m_ForceWireframe = wireframe; }

private:
    // Whether the morph and skinning inputs of this draw can be read: the
    // types are processed and the ranges lie within every array read.
    bool CheckMorphInputs(VertexBuffer* vertexBuffer, const IndexRanges* ranges) const;
    bool CheckSkinInputs(VertexBuffer* vertexBuffer, const IndexRanges* ranges) const;
    void EnsureSkinnedPositions(size_t floats);
    template <class Owner, class Fill>
    void UploadBufferObject(uint32_t target, Owner& owner, int size, Fill&& fill);

    Submesh* m_MorphSubmesh = nullptr;
    int m_MorphTargetCount = 0;
    bool m_EnableMorphShapes = true;
    bool m_SoftwareSkinned = false;
    bool m_HardwareSkinned = false;
    VertexBuffer* m_SkinVertexBuffer = nullptr;
    IndexBuffer* m_SkinIndexBuffer = nullptr;
    VertexArray* m_SkinBoneIndices = nullptr;
    VertexArray* m_SkinBoneWeights = nullptr;
    const MatrixVector* m_SkinBones = nullptr;
    bool m_BonesChanged = false;
    bool m_ReuseSkinnedPositions = false;
    int m_SkinnedComponentCount = 3;
    std::vector<float> m_SkinnedPositions;
    std::vector<AdditionalSkinningSlot> m_AdditionalSkinningSlots;
    int m_AdditionalSkinningSlotCount = 0;
    int64_t m_SkinningPassCount = 0;
    int m_VBOStride = 0;
    bool m_EnableVBO = true;
    bool m_EnableIBO = true;
    std::vector<unsigned short> m_WireframeIndices;
    std::vector<char> m_UploadScratch;

public:
    // The debug choice list's labels reach this renderer through a handle
    // that the renderer clears when it ends, since the list outlives it.
    struct DebugHandle {
        OpenGLESRenderer* m_Renderer = nullptr;
    };

private:
    // --- frames and appearance state ---------------------------------------
    // A colour buffer when `depthBits` is 0, else a depth buffer.
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateRenderBuffer(int32_t width, int32_t height, int32_t depthBits,
                                                                  int32_t samples);
    // Binds the context, collects deferred deletions and binds the frame
    // buffer; false (logged) when it cannot be drawn into.
    bool SetFrameBuffer(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer);
    void RegisterDebugEntries();
    // Nothing applied yet: the next draw sends its whole appearance state.
    void ForgetAppearanceState();
    void PerformRender(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, AppearanceBase* appearance,
                       float alpha, const MeshExtensions* extensions);
    void ActivateAppearance(Appearance* appearance);
    void ActivateCompositingMode(CompositingMode* mode);
    void ActivatePolygonMode(PolygonMode* mode);

    // The API every draw hands its state to: the one the renderer made or
    // was given (owned), or one a test put in place (not owned).
    std::unique_ptr<RendererAPI> m_OwnedAPI;
    RendererAPI* m_API = nullptr;
    qf::gles::ContextBinder* m_ContextBinder;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_FrameBuffer;
    static constexpr int m_ModelViewCapacity = 6;
    int m_ModelViewTop = 0;
    std::unique_ptr<Vectormath::Aos::Matrix4[]> m_ModelViewStack;
    // The camera of the frame's draws: its camera-to-world matrix and the
    // view (world to camera) that entry 0 of the stack starts from.
    Vectormath::Aos::Matrix4 m_CameraToWorld = Vectormath::Aos::Matrix4::identity();
    Vectormath::Aos::Matrix4 m_WorldToCamera = Vectormath::Aos::Matrix4::identity();
    boost::intrusive_ptr<Appearance> m_DefaultAppearance;
    boost::intrusive_ptr<Fog> m_Fog;
    int m_TextureUnitCount = 0;
    bool m_DrawMipMapColours = false;
    bool m_HighlightUncompressed = false;
    bool m_HighlightUnMipMapped = false;
    bool m_HighlightErrors = false;
    bool m_DimColours = false;
    Appearance* m_LastAppearance = nullptr;
    const void* m_LastFog;
    const void* m_LastCompositingMode;
    const void* m_LastPolygonMode;
    bool m_ForceWireframe = false;
    bool m_Wireframe = false;
    bool m_WindingInvert = false;
    bool m_FrameDrawable = false;
    std::shared_ptr<DebugHandle> m_DebugHandle;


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
