// Test support for the render front end: a back end that records what it is
// asked to do instead of drawing, and small scene pieces built in code.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/Renderer.h"

#include <memory>
#include <vector>

namespace m3g::test {

// One call the front end made on the back end.
struct RecordedCall {
    // Calls without a kind, such as viewport, fog, winding and frame buffer calls, leave no trace
    // in the record. Fields that a kind has no use for keep the defaults below: a kPop has
    // identity matrices and a kPush a null appearance.
    enum Kind { kProjectionAndView, kPush, kPop, kClearBackground, kDraw, kSkinnedDraw, kMergedDraw };
    Kind kind;
    // The projection for kProjectionAndView, the model matrix for kPush; identity for the other
    // kinds.
    Vectormath::Aos::Matrix4 matrix = Vectormath::Aos::Matrix4::identity();
    // The view of kProjectionAndView.
    Vectormath::Aos::Matrix4 view = Vectormath::Aos::Matrix4::identity();
    // The background of a kClearBackground, kept as a bare address for comparing.
    const void* object = nullptr;
    // The pointers are plain copies that hold no reference, so a test must keep its scene alive
    // for as long as it reads through them.
    AppearanceBase* appearance = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    // Stays 0 for a kMergedDraw, because RenderVBO is given no alpha.
    float alpha = 0.0f;
    // The number of matrices a skinned draw was given; the matrices themselves are not kept.
    size_t boneCount = 0;
    // A merged batch as it was handed over.
    std::vector<qf::m3g::VBO::Vertex> vertices = {};
    std::vector<short> indices = {};
};

// The front end's own code in Renderer runs unchanged and ends in the overrides below, which
// append to m_Calls or do nothing, so no graphics context is needed. The using-declaration keeps
// the inherited Render overloads callable, since the overrides declared here would otherwise hide
// them.
class RecordingRenderer : public Renderer {
public:
    using Renderer::Render;

    // Grows in call order and is emptied only by the tests, which clear it between two phases to
    // look at the second one alone.
    std::vector<RecordedCall> m_Calls;

    // The appearances of the draws, in order.
    std::vector<const AppearanceBase*> DrawnAppearances() const
    {
        std::vector<const AppearanceBase*> drawn;
        for (const RecordedCall& call : m_Calls) {
            // A merged batch counts as one draw with one appearance, however many meshes went into
            // it.
            if (call.kind == RecordedCall::kDraw || call.kind == RecordedCall::kSkinnedDraw ||
                call.kind == RecordedCall::kMergedDraw)
                drawn.push_back(call.appearance);
        }
        return drawn;
    }

    void SetProjectionAndViewTransform(const Vectormath::Aos::Matrix4& projection,
                                       const Vectormath::Aos::Matrix4& view) override
    {
        RecordedCall call{RecordedCall::kProjectionAndView};
        call.matrix = projection;
        call.view = view;
        m_Calls.push_back(call);
    }
    void PushModelTransform(const Vectormath::Aos::Matrix4& matrix) override
    {
        RecordedCall call{RecordedCall::kPush};
        call.matrix = matrix;
        m_Calls.push_back(call);
    }
    void PopModelTransform() override { m_Calls.push_back(RecordedCall{RecordedCall::kPop}); }
    void SetViewport(int, int, int, int) override {}
    // Reports an empty viewport whatever SetViewport was given, because that call stores nothing.
    void GetViewport(int& x, int& y, int& width, int& height) override { x = y = width = height = 0; }
    void Clear(Background* background) override
    {
        RecordedCall call{RecordedCall::kClearBackground};
        call.object = background;
        m_Calls.push_back(call);
    }
    // Leaves no record, so a kClearBackground in the list means the overload with a Background was
    // called.
    void Clear(bool, bool, bool) override {}
    // Kept only so that GetFrameBuffer can hand it back until Release; binding does not show up in
    // m_Calls.
    void Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer) override { m_FrameBuffer = frameBuffer; }
    void Release() override { m_FrameBuffer.reset(); }
    std::shared_ptr<qf::m3g::IFrameBuffer> GetFrameBuffer() const override { return m_FrameBuffer; }
    void SetFog(const boost::intrusive_ptr<Fog>&) override {}
    bool SetWindingInvert(bool) override { return false; }
    void Render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, AppearanceBase* appearance, float alpha,
                const MeshExtensions*, Submesh*) override
    {
        RecordedCall call{RecordedCall::kDraw};
        call.vertexBuffer = vertexBuffer;
        call.indexBuffer = indexBuffer;
        call.appearance = appearance;
        call.alpha = alpha;
        m_Calls.push_back(call);
    }
    // The two vertex arrays and the mesh extensions are dropped; a test can tell a skinned draw by
    // its kind and bone count.
    void Render(VertexBuffer* vertexBuffer, VertexArray*, VertexArray*, const MatrixVector& boneMatrices,
                IndexBuffer* indexBuffer, AppearanceBase* appearance, float alpha, const MeshExtensions*,
                Submesh*) override
    {
        RecordedCall call{RecordedCall::kSkinnedDraw};
        call.vertexBuffer = vertexBuffer;
        call.indexBuffer = indexBuffer;
        call.appearance = appearance;
        call.alpha = alpha;
        call.boneCount = boneMatrices.size();
        m_Calls.push_back(call);
    }
    void RenderVBO(qf::m3g::VBO& vbo, const MergeIndexList& indices, AppearanceBase* appearance) override
    {
        RecordedCall call{RecordedCall::kMergedDraw};
        call.appearance = appearance;
        // The batch is copied by value, so the record still shows what was handed over if the
        // caller refills its buffers for the next batch.
        call.vertices.assign(vbo.m_Vertices.begin(), vbo.m_Vertices.end());
        call.indices.assign(indices.begin(), indices.end());
        m_Calls.push_back(call);
    }
    int32_t GetMaxSamples() const override { return 0; }
    std::shared_ptr<qf::m3g::IFrameBuffer> CreateFrameBuffer() override { return nullptr; }
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateColorRenderBuffer(int32_t, int32_t, int32_t) override
    {
        return nullptr;
    }
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateDepthRenderBuffer(int32_t, int32_t, int32_t, int32_t) override
    {
        return nullptr;
    }
    void ValidateTexture(const boost::intrusive_ptr<Texture2D>&, bool) override {}
    boost::intrusive_ptr<Texture2D> GenerateTexture(unsigned int, unsigned int, unsigned int) override
    {
        return boost::intrusive_ptr<Texture2D>();
    }
    void ValidateShader(const qf::Ref<qf::gles::CustomShader>&) override {}
    void ValidateAppearance(Appearance*) override {}
    void DeleteImage2DPlatformData(Image2DPlatformData*) override {}

private:
    std::shared_ptr<qf::m3g::IFrameBuffer> m_FrameBuffer;
};

// An appearance on `layer` with a compositing mode of that blending and
// depth writing (none at all when `blending` is 0).
inline Appearance* MakeAppearance(int layer, int blending, bool depthWrite = true)
{
    // Returned without a reference held here: the caller passes it to a mesh or puts it in a
    // counted pointer.
    Appearance* appearance = new Appearance();
    appearance->SetLayer(layer);
    // With a blending of 0 the depthWrite argument has no effect, as there is no mode to carry it.
    if (blending != 0) {
        CompositingMode* mode = new CompositingMode();
        mode->SetBlending(blending);
        mode->SetDepthWriteEnable(depthWrite);
        appearance->SetCompositingMode(mode);
    }
    return appearance;
}

// A mesh of one submesh drawn with `appearance` (a fresh one when null), at
// a translation.
inline Mesh* MakeMesh(Appearance* appearance = nullptr, float x = 0.0f, float y = 0.0f, float z = 0.0f)
{
    // The buffers are default-constructed and hold no geometry, which is enough here because the
    // recorder stores their addresses and never reads them.
    Mesh* mesh = new Mesh(new VertexBuffer(), new IndexBuffer(), appearance ? appearance : MakeAppearance(0, 0));
    mesh->SetTranslation(x, y, z);
    return mesh;
}

} // namespace m3g::test
