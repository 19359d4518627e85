// A developer's frame on Mesa: 1,000 debug lines through the line batch and
// the debug menu showing a folder of 40 entries, against the sprite batch
// drawing the same lines, line backgrounds, labels and values directly:
// what the line batch, the menu's scene and its layer cost over the drawing
// itself.
#include "BenchSupport.h"

#include "platform/linux/host/GLContext.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/VFS.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuLayer.h"
#include "qf/debug/DebugMenuUI.h"
#include "qf/debug/LineGraphics.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/scene2dnew/ScrollViewport.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TextAlignment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kDebugBenchWidth = 1024;
constexpr int kDebugBenchHeight = 768;
constexpr int kDebugBenchLines = 1000;
// Sets the number of menu entries, of switches behind them and of rows drawn directly, so both
// frames keep the same number of rows.
constexpr int kDebugBenchEntries = 40;

// Owns the context, the off-screen frame and the menu that both benchmarks share. Both draw
// methods work between StartFrame and EndFrame on the same frame, so their times differ only by
// what they draw in between.
class DebugMenuLinesScene {
public:
    // The first call builds the scene and later calls return the same one. If Start fails, the
    // half-built scene is destroyed and null is kept, so the set-up is not tried again.
    static DebugMenuLinesScene* Get()
    {
        static std::unique_ptr<DebugMenuLinesScene> s_Scene = [] {
            auto scene = std::make_unique<DebugMenuLinesScene>();
            return scene->Start() ? std::move(scene) : nullptr;
        }();
        return s_Scene.get();
    }

    // Lets go of the layer, the renderer and the frame by hand, so that CollectGarbage runs after
    // them and while m_Context still exists. Left to the members' own destruction, they would go
    // only after the collection.
    ~DebugMenuLinesScene()
    {
        m_Layer.reset();
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    // The lines and the menu as the developer tools draw them.
    void DrawDebugFrame()
    {
        StartFrame();
        // The second argument is 2,000, two end points for each of the 1,000 lines.
        qf::debug::LineGraphics& lines = qf::debug::LineGraphics::GetLineGraphics(16, 2 * kDebugBenchLines);
        for (int i = 0; i < kDebugBenchLines; ++i) {
            const Line line = LineAt(i);
            lines.DrawLine2D(Vectormath::Aos::Vector2(line.x0, line.y0), Vectormath::Aos::Vector2(line.x1, line.y1),
                             line.colour);
        }
        // The lines are flushed before the layer draws, the same order as in the direct frame,
        // where the rows also follow the lines.
        lines.Flush2D(m_Renderer, qf::BaseRectangle<float>{0.0f, 0.0f, float(kDebugBenchWidth), float(kDebugBenchHeight)});
        m_Layer->OnDraw(m_Renderer);
        EndFrame();
    }

    // The same lines, rows and texts through the sprite batch alone.
    void DrawDirectFrame()
    {
        StartFrame();
        // Sets the pixel coordinates that all the direct drawing below relies on, with no view
        // transform on top.
        m_Renderer->SetProjectionAndViewTransform(m_Projection, Vectormath::Aos::Matrix4::identity());
        qf::SpriteGraphics& sprites = qf::SpriteGraphics::GetSpriteGraphics();
        sprites.Bind(m_Renderer.get());
        for (int i = 0; i < kDebugBenchLines; ++i) {
            const Line line = LineAt(i);
            sprites.SetColor(line.colour);
            sprites.DrawLine(line.x0, line.y0, line.x1, line.y1);
        }
        sprites.SetFont(m_Font);
        const qf::TextAlignment left(qf::TextAlignment::LEFT, qf::TextAlignment::VCENTER);
        const qf::TextAlignment right(qf::TextAlignment::RIGHT, qf::TextAlignment::VCENTER);
        // The close square and the back line with its path written upwards.
        const int s = m_RowSize;
        // The square takes the top left corner, one row high and wide, and the strip below it
        // fills the rest of that column down to the frame's bottom edge.
        sprites.SetColor(qf::Color(50, 50, 50, 200));
        sprites.FillRect(qf::BaseRectangle<int>{0, 0, s, s});
        sprites.FillRect(qf::BaseRectangle<int>{0, s, s, kDebugBenchHeight - s});
        sprites.SetColor(qf::Color(255, 255, 255, 255));
        sprites.DrawString(qf::CString("X"), float(s / 2), float(s / 2),
                           qf::TextAlignment(qf::TextAlignment::HCENTER, qf::TextAlignment::VCENTER), nullptr, 0);
        // Push and Pop confine the move and the turn to the path text; without them the rows below
        // would be drawn rotated too.
        sprites.Push();
        sprites.Translate(float(s / 2), float(s + 8), 0.0f);
        // A quarter turn in radians, half of pi.
        sprites.Rotate(1.5707964f);
        sprites.DrawString(qf::CString("Bench"), 5.0f, 0.0f, right, nullptr, 0);
        sprites.Pop();
        for (int row = 0; row < kDebugBenchEntries; ++row) {
            // Rows start one row size from the left, beside the column with the back line. Row 3
            // begins at y = 3 * m_RowSize, and its two texts sit 5 pixels inside the left and
            // right edges, centred on the row's height.
            const qf::BaseRectangle<int> box{m_RowSize, row * m_RowSize, m_ListWidth, m_RowSize};
            sprites.SetColor(qf::Color(50, 50, 50, 200));
            sprites.FillRect(box);
            sprites.SetColor(qf::Color(255, 255, 255, 255));
            const float y = float(box.y + box.height / 2);
            sprites.DrawString(m_Labels[row], float(box.x + 5), y, left, nullptr, 0);
            sprites.DrawString(m_Value, float(box.x + box.width - 5), y, right, nullptr, 0);
        }
        sprites.Unbind();
        EndFrame();
    }

private:
    struct Line {
        float x0, y0, x1, y1;
        qf::Color colour;
    };

    static Line LineAt(int i)
    {
        const float x = float((i * 37) % kDebugBenchWidth);
        const float y = float((i * 53) % kDebugBenchHeight);
        return Line{x, y, x + 40.0f, y + float(i % 30), qf::Color(uint8_t(i), 200, uint8_t(255 - i % 256), 255)};
    }

    // The frame is bound before the clear, so that the clear applies to it and each iteration
    // starts from the same empty picture.
    void StartFrame()
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(true, true, false);
    }
    // Reads a pixel back, so that the frame's drawing has finished.
    void EndFrame()
    {
        // The pixel's value is not used. The read comes before Release, while the frame is still
        // bound.
        unsigned char pixel[4];
        qf::gles::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        m_Renderer->Release();
    }

    // Sets up everything the two frames need, in order of dependence. On false some members stay
    // unset, and Get then discards the whole scene.
    bool Start()
    {
        // The context must be current before the steps below, which create the renderer and its
        // buffers.
        m_Context = qf::GLContext::CreateHeadless(2, true, 64, 64);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        qf::gles::Init(2);
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kDebugBenchWidth, kDebugBenchHeight, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kDebugBenchWidth, kDebugBenchHeight, 16, 0));
        if (!m_Frame->IsValid())
            return false;
        // Puts the origin at the top left with y growing downwards, one unit per pixel: (0, 0)
        // lands on the upper left corner and (512, 384) on the centre.
        m_Projection = Vectormath::Aos::Matrix4::orthographic(0.0f, float(kDebugBenchWidth), float(kDebugBenchHeight),
                                                              0.0f, -1.0f, 1.0f);
        // The published content is mounted and the glyph context factory set before the menu and
        // its font are asked for further down.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);

        qf::debug::ActionList::Init();
        qf::debug::DebugMenu::SetEnabled(true);
        for (int i = 0; i < kDebugBenchEntries; ++i) {
            const std::string label = "Entry " + std::to_string(i);
            // The bare label is kept for the direct frame, while the menu gets it with "Bench/" in
            // front, which places it in that folder. The menu is handed the switch's address, so
            // the array must stay where it is while the entries are in use.
            m_Labels.emplace_back(label.c_str());
            qf::debug::DebugMenu::Add(("Bench/" + label).c_str(), &m_Switches[i]);
        }
        m_Layer = std::make_shared<qf::debug::DebugMenuLayer>();
        m_Layer->SetSize(kDebugBenchWidth, kDebugBenchHeight);
        m_Layer->SetVisible(true);
        // Opens the folder with the 40 entries, so that these are the rows the layer draws.
        m_Layer->GetMenu()->SetCurrentPath("Bench");
        // The font, row size and list width are taken from the menu itself, so the direct frame
        // draws rows of the same measures. A missing font or a list without width fails the
        // set-up.
        m_Font = qf::debug::DebugMenuUI::GetFont();
        m_RowSize = qf::debug::DebugMenuUI::GetRowSize();
        m_ListWidth = m_Layer->GetMenu()->GetListViewport()->GetContent().width;
        return m_Font && m_ListWidth > 0;
    }

    // Members are destroyed in reverse order, so the context, declared first, outlives all the
    // others. The binder stands before the renderer because the renderer is given its address.
    std::unique_ptr<qf::GLContext> m_Context;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    Vectormath::Aos::Matrix4 m_Projection;
    std::shared_ptr<qf::debug::DebugMenuLayer> m_Layer;
    std::shared_ptr<qf::IFont> m_Font;
    bool m_Switches[kDebugBenchEntries] = {};
    std::vector<qf::CString> m_Labels;
    // The text the direct frame writes for every row, in keeping with the switches, which all
    // start as false.
    const qf::CString m_Value = "Off";
    int m_RowSize = 0;
    int m_ListWidth = 0;
};

// The draw method is a template argument, so both benchmarks run the same set-up and loop and
// differ only in the frame they draw.
template <void (DebugMenuLinesScene::*Frame)()>
void BenchDebugMenuLines(benchmark::State& state)
{
    // The first benchmark to run pays for building the scene here, outside the timed loop.
    DebugMenuLinesScene* scene = DebugMenuLinesScene::Get();
    if (scene == nullptr) {
        state.SkipWithError("no OpenGL ES 2 context on Mesa, or no published font");
        return;
    }
    // The first frame fills the glyph pages and builds programs.
    (scene->*Frame)();
    for (auto _ : state)
        (scene->*Frame)();
}

void BM_DebugLinesAndMenuOnMesa(benchmark::State& state)
{
    BenchDebugMenuLines<&DebugMenuLinesScene::DrawDebugFrame>(state);
}
void BM_SpriteLinesAndStringsOnMesa(benchmark::State& state)
{
    BenchDebugMenuLines<&DebugMenuLinesScene::DrawDirectFrame>(state);
}

BENCHMARK(BM_DebugLinesAndMenuOnMesa)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SpriteLinesAndStringsOnMesa)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Constructed at namespace scope, so the ratio is registered during static initialization, before
// main runs. The first name is divided by the second: if the direct frame takes 800 microseconds,
// the debug frame may take up to 1,000.
const zt::bench::RegisterRatio kDebugMenuLinesRatio(
    "1,000 debug lines and a 40-line menu on Mesa: developer tools / the sprite batch directly",
    "BM_DebugLinesAndMenuOnMesa", "BM_SpriteLinesAndStringsOnMesa", zt::bench::AtMost(1.25));

} // namespace
