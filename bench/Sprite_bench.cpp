// The sprite batch renderer's cost. On Mesa: frames of 16 × 16 textured
// quads drawn through SpriteGraphics against one raw upload and draw of the
// same vertices (client arrays, glDrawElements, a trivial shader); reported
// as the sprite renderer's quads per second over the raw draw's (higher is
// better, the goal is at least 0.5). On the processor alone: FillQuad with
// a table of GL entry points that do nothing, against copying the same
// vertices precomputed (lower is better: the pipeline's cost per copy).
#include "BenchSupport.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextureImage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// 16 cells of 16 pixels fill the 256-pixel side exactly.
constexpr int kSpriteBenchSide = 256;
constexpr int kSpriteBenchGrid = 16;
constexpr int kSpriteBenchQuads = kSpriteBenchGrid * kSpriteBenchGrid;

// One vertex as the batch holds it.
struct SpriteBenchVertex {
    // The fields pack without padding into 16 + 4 + 8 + 8 = 36 bytes, the stride of the raw draw.
    float position[4];
    unsigned char color[4];
    float uv0[2];
    // Not read by the raw shader; it is kept so that the upload and the copy move as many bytes as
    // the batch holds.
    float uv1[2];
};

// The attribute names have to match those Start binds to locations 0, 1 and 2.
const char* const kSpriteBenchVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_uv;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_projection * a_position;
}
)";

// Fragment shaders in GLSL ES have no default float precision, so it must be declared.
const char* const kSpriteBenchFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

// A headless Mesa context, a renderer with a frame buffer, the sprite
// renderer, an 8 × 8 image, and the raw draw's program, texture and the
// batch's vertices and indices copied out of one sprite frame.
class SpriteBenchScene {
public:
    // One scene serves all the benchmarks and is built on the first call. If Start fails the
    // static stays null and is not tried again, so every later caller gets null too.
    static SpriteBenchScene* Get()
    {
        static std::unique_ptr<SpriteBenchScene> s_Scene = [] {
            auto scene = std::make_unique<SpriteBenchScene>();
            return scene->Start() ? std::move(scene) : nullptr;
        }();
        return s_Scene.get();
    }

    // GL objects have to go while their context still exists. The body drops the sprite renderer,
    // renderer and frame buffer and collects what they left; m_Context, declared first, is
    // destroyed last.
    ~SpriteBenchScene()
    {
        qf::gles::SetOverrideTable(nullptr);
        m_Sprites.reset();
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    // The 16 × 16 quads, each a 14 × 14 image in a 16 × 16 cell.
    void DrawQuads(qf::SpriteGraphics& sprites)
    {
        for (int row = 0; row < kSpriteBenchGrid; ++row) {
            for (int column = 0; column < kSpriteBenchGrid; ++column) {
                // The 1 centres the image in its cell, leaving a one-pixel border: column 15
                // covers 241 to 255.
                const auto x = static_cast<float>(16 * column + 1);
                const auto y = static_cast<float>(16 * row + 1);
                sprites.DrawImage(m_Image, x, y, x + 14.0f, y + 14.0f);
            }
        }
    }

    // Shared by the sprite and the raw frame, so both pay for the same bind and clear.
    void StartFrame()
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(true, true, false);
        m_Renderer->SetProjectionAndViewTransform(m_Projection, Vectormath::Aos::Matrix4::identity());
    }
    // Reads a pixel back, so that the frame's drawing has finished.
    void EndFrame()
    {
        unsigned char pixel[4];
        // The read needs the frame buffer still bound, so it comes before Release. It makes GL
        // finish the queued drawing, which would otherwise fall outside the timed iteration.
        qf::gles::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        m_Renderer->Release();
    }

    void DrawSpriteFrame()
    {
        StartFrame();
        m_Sprites->Bind(m_Renderer.get());
        DrawQuads(*m_Sprites);
        // The sprite renderer is done before EndFrame reads back, so its drawing is counted in
        // this frame.
        m_Sprites->Unbind();
        EndFrame();
    }

    void DrawRawFrame()
    {
        StartFrame();
        qf::gles::UseProgram(m_Program);
        // The matrix is 16 floats in column order, as GL expects; ES 2 accepts only GL_FALSE for
        // transposing.
        qf::gles::UniformMatrix4fv(m_ProjectionLocation, 1, GL_FALSE, &m_Projection[0][0]);
        qf::gles::ActiveTexture(GL_TEXTURE0);
        qf::gles::BindTexture(GL_TEXTURE_2D, m_Texture);
        qf::gles::Enable(GL_BLEND);
        // Blends colours already multiplied by their alpha.
        qf::gles::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const auto stride = static_cast<GLsizei>(sizeof(SpriteBenchVertex));
        const SpriteBenchVertex* first = m_Vertices.data();
        qf::gles::EnableVertexAttribArray(0);
        qf::gles::EnableVertexAttribArray(1);
        qf::gles::EnableVertexAttribArray(2);
        // Addresses in client memory, not buffer offsets, so m_Vertices must not change or move
        // before DrawElements has read it.
        qf::gles::VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, first->position);
        // Normalised: a byte of 255 reaches the shader as 1.0.
        qf::gles::VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, first->color);
        qf::gles::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, first->uv0);
        // Six indices a quad, 1536 for the 256 quads.
        qf::gles::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_Indices.size()), GL_UNSIGNED_SHORT,
                               m_Indices.data());
        // Arrays left enabled would be read by later draws through these pointers.
        qf::gles::DisableVertexAttribArray(0);
        qf::gles::DisableVertexAttribArray(1);
        qf::gles::DisableVertexAttribArray(2);
        qf::gles::UseProgram(0);
        EndFrame();
    }

    // The processor's part: the quads through the pipeline into a renderer
    // whose GL calls do nothing.
    void FillQuadsWithoutGL()
    {
        // The table stands in for GL from Bind to Unbind. It must be taken away again at the end,
        // or later frames would draw nothing.
        qf::gles::SetOverrideTable(&m_StubTable);
        m_Sprites->Bind(m_Renderer.get());
        // The image's texture stays on the top appearance from set-up.
        for (const auto& quad : m_Quads)
            m_Sprites->FillQuad(quad.positions, quad.texcoords);
        m_Sprites->Unbind();
        qf::gles::SetOverrideTable(nullptr);
    }

    // Both vectors have the same size from Start, so nothing is allocated here. The two benchmark
    // calls keep the compiler from dropping a copy nobody reads.
    void CopyVertices()
    {
        std::memcpy(m_CopyTarget.data(), m_Vertices.data(), m_Vertices.size() * sizeof(SpriteBenchVertex));
        benchmark::DoNotOptimize(m_CopyTarget.data());
        benchmark::ClobberMemory();
    }

private:
    // Four corners as x, y and u, v pairs, the form FillQuad takes.
    struct LocalQuad {
        float positions[8];
        float texcoords[8];
    };

    // Builds everything in order of need: a current context, the renderer and its frame buffer,
    // the sprite batch, then the raw draw's copies of it. Any false return makes Get give null,
    // and the benchmarks are skipped.
    bool Start()
    {
        m_Context = qf::GLContext::CreateHeadless(2, true, kSpriteBenchSide, kSpriteBenchSide);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        qf::gles::Init(2);
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kSpriteBenchSide, kSpriteBenchSide, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kSpriteBenchSide, kSpriteBenchSide, 16, 0));
        if (!m_Frame->IsValid())
            return false;
        const auto side = static_cast<float>(kSpriteBenchSide);
        // Bottom is given as 256 and top as 0, so units are pixels and y grows downwards: y = 0
        // maps to +1 and y = 256 to -1.
        m_Projection = Vectormath::Aos::Matrix4::orthographic(0.0f, side, side, 0.0f, -1.0f, 1.0f);
        m_StubTable = qf::gles::MakeStubTable();

        // Opaque white, the same picture the raw draw's texture gets below, so both sides sample
        // alike.
        midp::ReferenceCountedPointer<m3g::Texture2D> page(new m3g::Texture2D(
            m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 8, 8, std::vector<unsigned char>(8 * 8 * 4, 255))));
        page->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);
        m_Image = std::make_shared<qf::TextureImage>(page, 8, 8, qf::BaseRectangle<int>{0, 0, 8, 8},
                                                     qf::BaseRectangle<int>{0, 0, 8, 8}, true, 1);
        m_Sprites = std::make_unique<qf::SpriteGraphics>();

        // The batch of one frame, copied out before it is drawn.
        m_Sprites->Bind(m_Renderer.get());
        DrawQuads(*m_Sprites);
        // These arrays are read before Flush, while the batch still holds the frame. The whole
        // grid has to fit in one batch, or the copy would miss the quads already drawn.
        const float* positions = m_Sprites->GetBatchPositions();
        const qf::Color* colors = m_Sprites->GetBatchColors();
        const float* uv0 = m_Sprites->GetBatchTexCoords(0);
        const float* uv1 = m_Sprites->GetBatchTexCoords(1);
        // Positions take four floats a vertex, texture coordinates two and colours one element:
        // vertex 5 starts at floats 20 and 10 and at colour 5.
        for (int i = 0; i < m_Sprites->GetVertexCount(); ++i) {
            SpriteBenchVertex v;
            std::memcpy(v.position, positions + 4 * i, sizeof(v.position));
            std::memcpy(v.color, colors + i, sizeof(v.color));
            std::memcpy(v.uv0, uv0 + 2 * i, sizeof(v.uv0));
            std::memcpy(v.uv1, uv1 + 2 * i, sizeof(v.uv1));
            m_Vertices.push_back(v);
        }
        m_Sprites->Flush();
        m_Sprites->Unbind();
        m_CopyTarget.resize(m_Vertices.size());
        for (int q = 0; q < kSpriteBenchQuads; ++q) {
            const auto base = static_cast<unsigned short>(4 * q);
            // Two triangles sharing the diagonal from corner 0 to corner 2. Quad 1 gives 4, 5, 6,
            // 4, 6, 7; the last index, 1023, fits an unsigned short. This relies on the batch
            // holding four vertices a quad in drawing order.
            for (const int k : {0, 1, 2, 0, 2, 3})
                m_Indices.push_back(static_cast<unsigned short>(base + k));
            LocalQuad quad;
            // The same cells as DrawQuads, from a flat index: q = 17 is column 1, row 1, so x and
            // y are both 17.
            const auto x = static_cast<float>(16 * (q % kSpriteBenchGrid) + 1);
            const auto y = static_cast<float>(16 * (q / kSpriteBenchGrid) + 1);
            // Top left, bottom left, bottom right, top right, with y downwards; the coordinates
            // below pair v = 1 with the top edge.
            const float positionsOfQuad[8] = {x, y, x, y + 14, x + 14, y + 14, x + 14, y};
            const float texcoordsOfQuad[8] = {0, 1, 0, 0, 1, 0, 1, 1};
            std::memcpy(quad.positions, positionsOfQuad, sizeof(quad.positions));
            std::memcpy(quad.texcoords, texcoordsOfQuad, sizeof(quad.texcoords));
            m_Quads.push_back(quad);
        }

        // The raw draw's program and texture.
        m_Program = qf::gles::CreateProgram();
        for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, kSpriteBenchVertexShader},
                                           std::pair{GL_FRAGMENT_SHADER, kSpriteBenchFragmentShader}}) {
            const GLuint shader = qf::gles::CreateShader(type);
            qf::gles::ShaderSource(shader, 1, &source, nullptr);
            // The compile status isn't asked for: a shader that failed to compile makes the link
            // fail, which is checked below.
            qf::gles::CompileShader(shader);
            qf::gles::AttachShader(m_Program, shader);
        }
        // Locations take effect only at the next link, so they are bound before it. DrawRawFrame
        // uses the same numbers.
        qf::gles::BindAttribLocation(m_Program, 0, "a_position");
        qf::gles::BindAttribLocation(m_Program, 1, "a_color");
        qf::gles::BindAttribLocation(m_Program, 2, "a_uv");
        qf::gles::LinkProgram(m_Program);
        GLint linked = 0;
        qf::gles::GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        if (!linked)
            return false;
        m_ProjectionLocation = qf::gles::GetUniformLocation(m_Program, "u_projection");
        // Uniform1i acts on the program in use, so it is made current just to point the sampler at
        // unit 0, the unit DrawRawFrame activates.
        qf::gles::UseProgram(m_Program);
        qf::gles::Uniform1i(qf::gles::GetUniformLocation(m_Program, "u_texture"), 0);
        qf::gles::UseProgram(0);
        qf::gles::GenTextures(1, &m_Texture);
        qf::gles::ActiveTexture(GL_TEXTURE0);
        qf::gles::BindTexture(GL_TEXTURE_2D, m_Texture);
        const std::vector<unsigned char> white(8 * 8 * 4, 255);
        qf::gles::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        // The default minifying filter wants mipmaps; with level 0 alone the texture would be
        // incomplete and sample as black.
        qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        qf::gles::BindTexture(GL_TEXTURE_2D, 0);
        return true;
    }

    std::unique_ptr<qf::GLContext> m_Context;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    Vectormath::Aos::Matrix4 m_Projection;
    qf::gles::DispatchTable m_StubTable;
    std::shared_ptr<qf::TextureImage> m_Image;
    std::unique_ptr<qf::SpriteGraphics> m_Sprites;
    std::vector<SpriteBenchVertex> m_Vertices;
    std::vector<SpriteBenchVertex> m_CopyTarget;
    std::vector<unsigned short> m_Indices;
    std::vector<LocalQuad> m_Quads;
    GLuint m_Program = 0;
    GLint m_ProjectionLocation = -1;
    GLuint m_Texture = 0;
};

// The frame to time is a template argument, so the four benchmarks share the null check, the
// untimed first frame and the item count.
template <void (SpriteBenchScene::*Frame)()>
void BenchSpriteScene(benchmark::State& state)
{
    SpriteBenchScene* scene = SpriteBenchScene::Get();
    if (scene == nullptr) {
        state.SkipWithError("no OpenGL ES 2 context on Mesa");
        return;
    }
    // The first frame uploads textures and builds programs.
    (scene->*Frame)();
    for (auto _ : state)
        (scene->*Frame)();
    // Each iteration counts as 256 items, so the report shows quads per second.
    state.SetItemsProcessed(state.iterations() * kSpriteBenchQuads);
}

void BM_SpriteQuadsOnMesa(benchmark::State& state)
{
    BenchSpriteScene<&SpriteBenchScene::DrawSpriteFrame>(state);
}
void BM_RawQuadsOnMesa(benchmark::State& state)
{
    BenchSpriteScene<&SpriteBenchScene::DrawRawFrame>(state);
}
void BM_SpriteFillQuadWithoutGL(benchmark::State& state)
{
    BenchSpriteScene<&SpriteBenchScene::FillQuadsWithoutGL>(state);
}
void BM_CopyPrecomputedVertices(benchmark::State& state)
{
    BenchSpriteScene<&SpriteBenchScene::CopyVertices>(state);
}

// The sprite frames first: the raw draw changes GL state behind the
// renderer's back.
BENCHMARK(BM_SpriteQuadsOnMesa)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SpriteFillQuadWithoutGL)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CopyPrecomputedVertices)->Unit(benchmark::kMicrosecond)->UseRealTime();
// Runs last, as benchmarks run in the order they are registered.
BENCHMARK(BM_RawQuadsOnMesa)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

// Each ratio divides the first benchmark's time by the second's. With equal quads a frame, raw
// time over sprite time is sprite speed over raw speed: 100 µs raw against 200 µs for sprites
// gives 0.5, just meeting the goal. The second pair is a plain cost ratio, so there lower is
// better.
int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"16 x 16 textured quads on Mesa: SpriteGraphics quads per second / raw draw's", "BM_RawQuadsOnMesa",
          "BM_SpriteQuadsOnMesa", zt::bench::AtLeast(0.5)},
         {"CPU side: FillQuad on a null GL table / copying precomputed vertices", "BM_SpriteFillQuadWithoutGL",
          "BM_CopyPrecomputedVertices", zt::bench::AtMost(3)}});
}
