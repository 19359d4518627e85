// The GL renderer's draw of a merged batch as the renderer API and the
// recording GL layer see it: the state sequence that makes the batch draw
// white, untransformed and from client memory, in one call.
#include "qf/renderer/MergeTestSupport.h"
#include "qf/renderer/NullRendererAPITestSupport.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/TexturesTestSupport.h"

#include "GLRecorder.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/RendererAPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using m3g::Appearance;
using zt::GLCallText;
using Matrix4 = Vectormath::Aos::Matrix4;

// Logs the calls a batch's draw makes after the appearance state, with
// array pointers as byte offsets from the batch's first vertex.
class VBOTestAPI : public m3g::test::NullRendererAPI {
public:
    explicit VBOTestAPI(m3g::OpenGLESRenderer* renderer) : NullRendererAPI(renderer) {}

    void SetModelView(const Matrix4& modelView) override
    {
        // The matrix is kept as well as logged, so a test can compare its values; the log entry
        // records only where in the order the call came.
        m_ModelView = modelView;
        Log("SetModelView");
    }
    void SetTextureUnit(int unit, m3g::Texture2D*) override { Log("SetTextureUnit " + std::to_string(unit)); }
    void SetTextureUnitBlendMode(int unit, uint32_t mode) override
    {
        Log("SetTextureUnitBlendMode " + std::to_string(unit) + " " + std::to_string(mode));
    }
    void SetTextureScaleBias(int unit, float scale, float biasS, float biasT) override
    {
        Log("SetTextureScaleBias " + std::to_string(unit) + " " + Number(scale) + " " + Number(biasS) + " " +
            Number(biasT));
    }
    void SetColor(float red, float green, float blue, float alpha) override
    {
        Log("SetColor " + Number(red) + " " + Number(green) + " " + Number(blue) + " " + Number(alpha));
    }
    void DisableNormalArray() override { Log("DisableNormalArray"); }
    void DisableTangentArray() override { Log("DisableTangentArray"); }
    void DisableBinormalArray() override { Log("DisableBinormalArray"); }
    void DisableTexCoordArray(int unit) override { Log("DisableTexCoordArray " + std::to_string(unit)); }
    void DisableTextureUnit(int unit) override { Log("DisableTextureUnit " + std::to_string(unit)); }
    void SetTexCoordArray(int unit, int components, uint32_t type, int stride, const void* pointer) override
    {
        Log("SetTexCoordArray " + std::to_string(unit) + " " + Array(components, type, stride, pointer));
    }
    void SetColorArray(int components, uint32_t type, int stride, const void* pointer) override
    {
        Log("SetColorArray " + Array(components, type, stride, pointer));
    }
    void SetPositionArray(int components, uint32_t type, int stride, const void* pointer) override
    {
        Log("SetPositionArray " + Array(components, type, stride, pointer));
    }
    void BindProgram(Appearance*, m3g::Renderer*) override { Log("BindProgram"); }
    void UnbindProgram(Appearance*) override { Log("UnbindProgram"); }

    std::vector<std::string> m_Log;
    Matrix4 m_ModelView = Matrix4::identity();

private:
    void Log(std::string text) { m_Log.push_back(std::move(text)); }
    // PrintToString writes 1.0f as "1" and 0.0f as "0", which is why the expected lines read
    // "SetColor 1 1 1 1".
    static std::string Number(float value) { return testing::PrintToString(value); }
    // Formats an array as "components type stride +offset". The offset is taken from the first
    // vertex of the renderer's own merge buffer, so the text does not depend on where that buffer
    // was allocated: the colours of the first vertex give "+12". It holds only for pointers into
    // that buffer, that is, for batches drawn through the render list.
    std::string Array(int components, uint32_t type, int stride, const void* pointer) const
    {
        const void* first = GetRenderer()->GetMergeVBO().m_Vertices.data();
        const auto offset = static_cast<const char*>(pointer) - static_cast<const char*>(first);
        return std::to_string(components) + " " + std::to_string(type) + " " + std::to_string(stride) + " +" +
               std::to_string(offset);
    }
};

// Sets up a renderer over a recording GL layer and a logging API, with two square meshes that
// share one appearance and one model matrix, so that the render list can merge them. The fake
// context and the recorder are declared first: they exist before the constructor body runs and are
// destroyed after the destructor body has released the renderer.
class RenderVBOTest : public testing::Test {
protected:
    RenderVBOTest()
    {
        qf::gles::Init(2);
        m_GL.SetIntegers(GL_MAX_TEXTURE_IMAGE_UNITS, {8});
        m_GL.SetIntegers(GL_MAX_TEXTURE_SIZE, {2048});
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        auto api = std::make_unique<VBOTestAPI>(m_Renderer.get());
        // Borrowed: the next line hands ownership to the renderer, so this pointer is good only
        // while the renderer keeps the API.
        m_API = api.get();
        m_Renderer->SetAPI(std::move(api));
        m_Frame = m_Renderer->CreateFrameBuffer();
        // Four RGBA pixels of four bytes each make the 16 bytes, all 255: opaque white.
        m_Image = m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 2, 2, std::vector<unsigned char>(16, 255));
        m_Appearance = m3g::merge_test::MakeMergeAppearance(m_Image.get());
        for (int16_t x : {0, 8}) {
            m_Meshes.emplace_back(m3g::merge_test::MakeMergeMesh(m3g::merge_test::MergeSquare(x, 0, 4),
                                                                m_Appearance.get()));
            // The record is made from the mesh itself, not from the vector's element, so m_Meshes
            // may grow in the next round; it also keeps the meshes alive for as long as the list
            // is used.
            m_List.push_back(m3g::merge_test::MakeMergeRecord(*m_Meshes.back(), m_Model));
        }
    }
    ~RenderVBOTest() override
    {
        // The renderer goes first, then the frame buffer it drew into, and only then is garbage
        // collected, all while the context and recorder members still exist.
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
        qf::gles::Init(0);
    }
    // Draws the two squares, merged, in a frame under `view`.
    void DrawBatch(const Matrix4& view)
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->SetProjectionAndViewTransform(Matrix4::identity(), view);
        qf::gles::FlushStateCache();
        m_GL.ClearCalls();
        // Both logs are emptied after the frame is bound and the matrices are set, so what a test
        // reads was caused by the list's draw and not by its preparation.
        m_API->m_Log.clear();
        m_Renderer->RenderRenderNodeList(m_List);
        qf::gles::FlushStateCache();
    }

    zt::FakeGLContext m_Context;
    zt::GLRecorder m_GL;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    VBOTestAPI* m_API = nullptr;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    midp::ReferenceCountedPointer<m3g::Image2D> m_Image;
    midp::ReferenceCountedPointer<Appearance> m_Appearance;
    std::vector<midp::ReferenceCountedPointer<m3g::Mesh>> m_Meshes;
    // A model matrix other than the identity: had the draw used it, the matrix seen by the API
    // would be 5 off along x and would not match the view.
    const Matrix4 m_Model = Matrix4::translation(Vectormath::Aos::Vector3(5.0f, 0.0f, 0.0f));
    m3g::RenderNodeList m_List;
};

TEST_F(RenderVBOTest, ABatchIsDrawnWhiteUnderTheViewFromInterleavedClientArraysInOneCall)
{
    const Matrix4 view = Matrix4::translation(Vectormath::Aos::Vector3(0.0f, 0.0f, -3.0f));
    DrawBatch(view);
    const std::vector<std::string>& log = m_API->m_Log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "SetModelView");
    // The batch is in world space: the view alone.
    EXPECT_EQ(std::memcmp(&m_API->m_ModelView, &view, sizeof view), 0);
    // After the appearance state: unit 0's texture, no texture transform,
    // white, no other arrays, the interleaved arrays (texture coordinates
    // 16 and colours 12 bytes into a 24-byte vertex), units 1 and 2 off.
    const std::vector<std::string> expected = {
        "SetTextureUnit 0",
        "SetTextureUnitBlendMode 0 " + std::to_string(GL_MODULATE),
        "SetTextureScaleBias 0 1 0 0",
        "SetColor 1 1 1 1",
        "DisableNormalArray",
        "DisableTangentArray",
        "DisableBinormalArray",
        "DisableTexCoordArray 1",
        "DisableTexCoordArray 2",
        "SetTexCoordArray 0 2 " + std::to_string(GL_FLOAT) + " 24 +16",
        "SetColorArray 4 " + std::to_string(GL_UNSIGNED_BYTE) + " 24 +12",
        "SetPositionArray 3 " + std::to_string(GL_FLOAT) + " 24 +0",
        "DisableTextureUnit 1",
        "DisableTextureUnit 2",
        "BindProgram",
        "UnbindProgram",
    };
    // What activating the appearance logs before this point is left open. From the first
    // "SetTextureUnit 0" to the end the match is exact, so a call added after UnbindProgram would
    // fail the test too. The list ends at unit 2 because the draw's unit loops stop at the smaller
    // of the renderer's unit count and kMaxTextureUnits.
    const auto first = std::find(log.begin(), log.end(), expected.front());
    ASSERT_NE(first, log.end()) << testing::PrintToString(log);
    EXPECT_EQ(std::vector<std::string>(first, log.end()), expected);

    // One draw of both squares' indices from client memory, after the
    // buffer objects were unbound; the image was uploaded for unit 0.
    EXPECT_EQ(m_GL.GetCalls("glDrawElements"), std::vector<std::string>{GLCallText("glDrawElements", GL_TRIANGLES, 12,
                                                                                    GL_UNSIGNED_SHORT,
                                                                                    zt::kAnyGLPointer)});
    const std::vector<std::string> calls = m_GL.GetCalls();
    const auto unbound = std::find(calls.begin(), calls.end(), GLCallText("glBindBuffer", GL_ARRAY_BUFFER, 0));
    const auto draw = std::find_if(calls.begin(), calls.end(),
                                   [](const std::string& call) { return call.rfind("glDrawElements", 0) == 0; });
    // If the array buffer had never been unbound, `unbound` would be the end iterator and could
    // not come before the draw, so this fails for a missing call as well as for a late one.
    EXPECT_LT(unbound, draw) << testing::PrintToString(calls);
    // Both squares use the same image, so one upload serves the whole batch.
    EXPECT_EQ(m_GL.CountCalls("glTexImage2D"), 1u);
    EXPECT_FALSE(m_Renderer->GetMergeVBO().m_Dirty);
}

TEST_F(RenderVBOTest, AHighlightedAppearanceTintsUnitZero)
{
    m_Appearance->EnableHighlight(0x80FF0000u);
    // Records sharing one appearance merge whatever it holds.
    DrawBatch(Matrix4::identity());
    // An assertion, because with two draws the last blend mode logged below would describe only
    // the second one.
    ASSERT_EQ(m_GL.CountCalls("glDrawElements"), 1u);
    const std::string highlight =
        "SetTextureUnitBlendMode 0 " + std::to_string(m3g::RendererAPI::kHighlightMode);
    // The unit's own mode, set after the appearance state, is the highlight.
    std::vector<std::string> modes;
    // Activating the appearance may set a mode for unit 0 as well, so each one is collected and
    // only the last, the one in force at the draw, is compared. Calling rfind with position 0
    // tests for a prefix.
    for (const std::string& call : m_API->m_Log) {
        if (call.rfind("SetTextureUnitBlendMode 0", 0) == 0)
            modes.push_back(call);
    }
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back(), highlight);
}

// Outside a frame that can be drawn into, a batch draws nothing.
TEST_F(RenderVBOTest, ABatchOutsideADrawableFrameDrawsNothing)
{
    // The fixture never binds the frame buffer by itself, and this test does not either. The
    // indices, vertices, API and textured appearance are all supplied, so the missing frame is the
    // condition under test.
    m_GL.ClearCalls();
    m3g::Renderer::MergeIndexList indices(3, 0);
    qf::m3g::VBO vbo;
    vbo.m_Vertices.resize(3);
    m_Renderer->RenderVBO(vbo, indices, m_Appearance.get());
    // The log was not cleared in this test, so it also shows that building the fixture made none
    // of the logged calls.
    EXPECT_TRUE(m_API->m_Log.empty());
    EXPECT_EQ(m_GL.CountCalls("glDrawElements"), 0u);
}

} // namespace
