// The social overlay: 1,000 texts looked up by string key in the English
// table against the same texts found by their key names in a plain hash map;
// and on Mesa, the News shell's window (its category bar, 20 labels and 10
// images) drawn through the view kit against the sprite batch drawing the
// same pictures and strings itself, and a frame after one label's text
// changed against a frame with nothing changed.
#include "BenchSupport.h"

#include "zorb/core/KOTAN_StringManager.h"

#include "microedition/m3g/Texture2D.h"
#include "platform/linux/freetype/FreeTypeFace.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteGraphicsLayer.h"
#include "qf/scene2dnew/TextAlignment.h"
#include "qf/scene2dnew/TextureImage.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Measures string lookups and whole drawn frames, each against a plainer way to the same result.
// The lookup pair shares one string manager. The frame benchmarks share one ShellDrawScene, built
// on first use: Start fills the window and the plain layer side by side from the same pictures and
// texts, and DrawFrame puts either one through the same steps. When the scene cannot be built,
// they report an error instead of timing.
constexpr int kLookups = 1000;

zorb::KOTAN_StringManager& EnglishStrings()
{
    // Made on the first call and never deleted, so the reference stays usable until the process
    // ends. The content is mounted before the language is set, so it can be reached by then.
    static zorb::KOTAN_StringManager* strings = [] {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        auto* made = new zorb::KOTAN_StringManager();
        made->setLanguage(2);
        return made;
    }();
    return *strings;
}

void BM_OverlayStringLookups(benchmark::State& state)
{
    zorb::KOTAN_StringManager& strings = EnglishStrings();
    for (auto _ : state) {
        size_t length = 0;
        for (int i = 0; i < kLookups; ++i)
            length += strings.getStringWithKey(i % zorb::KOTAN_StringManager::kKeyCount).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_OverlayStringLookups);

void BM_PlainMapStringLookups(benchmark::State& state)
{
    zorb::KOTAN_StringManager& strings = EnglishStrings();
    // Filled from the same manager before the timing, so both loops add up the same texts.
    std::unordered_map<std::string, std::string> texts;
    for (int key = 0; key < zorb::KOTAN_StringManager::kKeyCount; ++key)
        texts.emplace(zorb::KOTAN_StringManager::keyName(key), strings.getStringWithKey(key));
    for (auto _ : state) {
        size_t length = 0;
        for (int i = 0; i < kLookups; ++i) {
            const auto found = texts.find(zorb::KOTAN_StringManager::keyName(i % zorb::KOTAN_StringManager::kKeyCount));
            // The text is copied before its length is taken, so this side pays for making a string
            // on a hit. A missing name adds 0.
            length += found == texts.end() ? 0 : std::string(found->second).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PlainMapStringLookups);

const zt::bench::RegisterRatio kLookupRatio("1,000 string lookups by key / the same names in an unordered_map",
                                            "BM_OverlayStringLookups", "BM_PlainMapStringLookups",
                                            zt::bench::AtMost(1.5));

// --- drawing the News shell's window ------------------------------------------------

constexpr int kShellWidth = 320;
constexpr int kShellHeight = 480;
constexpr int kShellLabels = 20;
constexpr int kShellImages = 10;
constexpr const char* kShellFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// What the plain layer draws: each picture and each text where the window
// shows it.
struct ShellPicture {
    std::shared_ptr<qf::TextureImage> image;
    qf::BaseRectangle<float> box;
};
struct ShellText {
    qf::String text;
    qf::BaseRectangle<float> box;
    qf::TextAlignment::HorizontalAlignment alignment;
};

// The sprite batch drawing the window's pictures and strings directly.
class PlainShellLayer : public qf::SpriteGraphicsLayer {
public:
    PlainShellLayer() : SpriteGraphicsLayer("PlainShell") {}
    using SpriteGraphicsLayer::OnDraw;
    // Pictures go first so that the bar's titles are drawn over its background. The using line
    // keeps the base's other OnDraw overloads visible, which this override would otherwise hide by
    // name.
    void OnDraw(qf::SpriteGraphics& graphics) override
    {
        // DrawImage is given two corners, not a size: the bar at (0, 431) of 320 by 49 is passed
        // as (0, 431) and (320, 480).
        for (const ShellPicture& picture : m_Pictures)
            graphics.DrawImage(picture.image, picture.box.x, picture.box.y, picture.box.x + picture.box.width,
                               picture.box.y + picture.box.height);
        graphics.SetFont(m_Font);
        for (const ShellText& text : m_Texts)
            graphics.DrawString(text.text, text.box,
                                qf::TextAlignment(text.alignment, qf::TextAlignment::VCENTER), nullptr, 0);
    }

    std::shared_ptr<qf::IFont> m_Font;
    std::vector<ShellPicture> m_Pictures;
    std::vector<ShellText> m_Texts;
};

// A headless Mesa context with a frame buffer, the News shell's window in
// its layer (a category bar of a background and three titled buttons over a
// column of 20 labels and 10 pictures), and the plain layer drawing the same.
class ShellDrawScene {
public:
    static ShellDrawScene* Get()
    {
        // A failed start is kept as null and not tried again; a scene that started lives until the
        // process ends.
        static std::unique_ptr<ShellDrawScene> s_Scene = [] {
            auto scene = std::make_unique<ShellDrawScene>();
            return scene->Start() ? std::move(scene) : nullptr;
        }();
        return s_Scene.get();
    }
    // What draws goes first, then the renderer and the frame buffer, and only then is the garbage
    // collected. GL calls need a context, and m_Context, as the first member, is destroyed last.
    ~ShellDrawScene()
    {
        m_WindowLayer.reset();
        m_Window.reset();
        m_Plain.reset();
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    void DrawWindowFrame() { DrawFrame(*m_WindowLayer); }
    void DrawPlainFrame() { DrawFrame(*m_Plain); }
    // One label's text changes between frames, as a counter's would.
    void ChangeOneLabel()
    {
        // Runs 1 to 99, then 0, so the text differs from the one before it on each call; the first
        // call turns "News 0" into "News 1".
        m_Changes = (m_Changes + 1) % 100;
        // Held until the function returns, so the text does not change under other code that takes
        // the window's lock. The mutex is recursive, so code called from here may lock it again on
        // this thread.
        std::lock_guard<std::recursive_mutex> held(m_Window->lock());
        m_ChangingLabel->setText(qf::StringFromCString(qf::CString(("News " + std::to_string(m_Changes)).c_str())));
    }

private:
    // Both layers take this one path, with the same fixed step, so the measured difference comes
    // from the layers. Update, prepare and draw run in that order, the last two with the frame
    // buffer bound.
    void DrawFrame(qf::Layer& layer)
    {
        layer.OnUpdate(qf::Timestep(16));
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(true, true, false);
        layer.OnPrepare(m_Renderer);
        layer.OnDraw(m_Renderer);
        // Reading a pixel back waits for the frame's drawing.
        unsigned char pixel[4];
        qf::gles::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        m_Renderer->Release();
    }

    bool Start()
    {
        m_Context = qf::GLContext::CreateHeadless(2, true, kShellWidth, kShellHeight);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        qf::gles::Init(2);
        // The host's bitmap drawing rasterises the glyphs, as in the game.
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        // The renderer is handed the address of m_Binder, which therefore has to outlive it.
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kShellWidth, kShellHeight, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kShellWidth, kShellHeight, 16, 0));
        if (!m_Frame->IsValid())
            return false;
        std::ifstream file(kShellFontPath, std::ios::binary);
        // The extra parentheses make this a vector of the file's bytes; without them the line
        // would declare a function. A missing font file leaves it empty.
        std::vector<uint8_t> face((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::shared_ptr<qf::FreeTypeFace> opened = qf::FreeTypeFace::OpenBytes(std::move(face));
        if (!opened)
            return false;
        const std::shared_ptr<qf::IFont> font = std::make_shared<qf::FontUIFont>("DejaVu Sans", 12.0f, std::move(opened));

        // A plain 32 by 32 picture: 4,096 bytes, all 200. Its one texture backs all 11 pictures in
        // both layers, so the layers differ in how they draw and not in what.
        const std::vector<unsigned char> bytes(32 * 32 * 4, 200);
        midp::ReferenceCountedPointer<m3g::Texture2D> page(
            new m3g::Texture2D(m3g::textures_test::MakeImage(m3g::Image2D::RGBA, 32, 32, bytes)));
        const qf::BaseRectangle<int> whole{0, 0, 32, 32};
        const auto texture = std::make_shared<qf::TextureImage>(page, 32, 32, whole, whole, true, 1);
        const auto image = std::make_shared<qf::ui::Image>(texture);

        m_Plain = std::make_shared<PlainShellLayer>();
        m_Plain->m_Font = font;
        m_Window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, kShellWidth, kShellHeight));
        // Adds a picture to the window and the same box to the plain layer in one step, so the two
        // scenes stay alike.
        auto picture = [&](const qf::ui::Rect& frame) {
            auto view = std::make_shared<qf::ui::ImageView>(frame);
            view->setImage(image);
            m_Window->addSubview(view);
            m_Plain->m_Pictures.push_back(ShellPicture{texture, Box(frame)});
        };
        // Sets up a label and records its text, read back after setText, for the plain layer. It
        // does not add the label to the window: a button's title label comes with its button, and
        // the column's labels are added by the caller. Any alignment but Center becomes LEFT.
        auto text = [&](const std::shared_ptr<qf::ui::Label>& label, const qf::ui::Rect& frame, const char* shown,
                        qf::ui::TextAlignment alignment) {
            label->setFont(font);
            label->setTextColor(qf::Color(255, 255, 255, 255));
            label->setTextAlignment(alignment);
            label->setText(qf::StringFromCString(qf::CString(shown)));
            m_Plain->m_Texts.push_back(ShellText{label->text(), Box(frame),
                                                 alignment == qf::ui::TextAlignment::Center
                                                     ? qf::TextAlignment::HCENTER
                                                     : qf::TextAlignment::LEFT});
        };
        // The category bar along the bottom: its background and three buttons.
        picture(qf::ui::MakeRect(0, kShellHeight - 49, kShellWidth, 49));
        const char* const categories[] = {"News", "Friends", "Profile"};
        for (int i = 0; i < 3; ++i) {
            const qf::ui::Rect frame = qf::ui::MakeRect(40 + 80 * i, kShellHeight - 49, 80, 49);
            auto button = std::make_shared<qf::ui::Button>(frame);
            m_Window->addSubview(button);
            text(button->titleLabel(), frame, categories[i], qf::ui::TextAlignment::Center);
            button->setTitle(button->titleLabel()->text(), qf::ui::ControlState::Normal);
        }
        // The column: a picture beside every other label.
        for (int i = 0; i < kShellImages; ++i)
            picture(qf::ui::MakeRect(4, 4 + 42 * i, 36, 36));
        // Two labels at a pitch of 21 match one picture at 42. The last label runs from 4 + 21 *
        // 19 = 403 to 423, clear of the bar at 431.
        for (int i = 0; i < kShellLabels; ++i) {
            const qf::ui::Rect frame = qf::ui::MakeRect(44, 4 + 21 * i, 270, 20);
            auto label = std::make_shared<qf::ui::Label>(frame);
            m_Window->addSubview(label);
            text(label, frame, i == 0 ? "News 0" : "A friend accepted your invitation", qf::ui::TextAlignment::Left);
            if (i == 0)
                m_ChangingLabel = label;
        }
        m_WindowLayer = std::make_shared<qf::ui::WindowLayer>(m_Window);
        m_WindowLayer->SetSize(kShellWidth, kShellHeight);
        m_Plain->SetSize(kShellWidth, kShellHeight);
        // The glyphs of every text are in the atlas before the first row;
        // both frames must show the first label's text.
        DrawWindowFrame();
        // An empty label box would mean timing frames without text. The plain frame is checked on
        // its own; DrawFrame clears first, so the window's pixels cannot stand in for it.
        if (!LitInFirstLabel())
            return false;
        DrawPlainFrame();
        return LitInFirstLabel();
    }
    // Whether the last frame drew anything in the first label's box.
    bool LitInFirstLabel()
    {
        m_Renderer->Bind(m_Frame);
        // Holds 270 by 20 pixels of 4 bytes. The label covers 4 to 24 from the top, so the reading
        // starts at 480 - 24 = 456 from the bottom.
        std::vector<unsigned char> rows(size_t(270) * 20 * 4);
        // GL rows run from the bottom: the label's top is at 4.
        qf::gles::ReadPixels(44, kShellHeight - 24, 270, 20, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        m_Renderer->Release();
        // Only a pixel bright in all three colours counts. The text is white and no picture
        // reaches into the box, so such a pixel comes from a glyph.
        for (size_t i = 0; i < rows.size(); i += 4)
            if (rows[i] > 128 && rows[i + 1] > 128 && rows[i + 2] > 128)
                return true;
        return false;
    }
    static qf::BaseRectangle<float> Box(const qf::ui::Rect& frame)
    {
        return {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
    }

    std::unique_ptr<qf::GLContext> m_Context;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    std::shared_ptr<qf::ui::Window> m_Window;
    std::shared_ptr<qf::ui::WindowLayer> m_WindowLayer;
    std::shared_ptr<qf::ui::Label> m_ChangingLabel;
    std::shared_ptr<PlainShellLayer> m_Plain;
    int m_Changes = 0;
};

void BM_OverlayShellWindowFrame(benchmark::State& state)
{
    ShellDrawScene* scene = ShellDrawScene::Get();
    // Null stands for a failure at any step of Start, including the font and the two first frames.
    if (!scene) {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state)
        scene->DrawWindowFrame();
}
BENCHMARK(BM_OverlayShellWindowFrame);

void BM_PlainSpriteShellFrame(benchmark::State& state)
{
    ShellDrawScene* scene = ShellDrawScene::Get();
    if (!scene) {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state)
        scene->DrawPlainFrame();
}
BENCHMARK(BM_PlainSpriteShellFrame);

void BM_OverlayShellFrameAfterALabelChanged(benchmark::State& state)
{
    ShellDrawScene* scene = ShellDrawScene::Get();
    if (!scene) {
        state.SkipWithError("no headless GL context");
        return;
    }
    for (auto _ : state) {
        scene->ChangeOneLabel();
        scene->DrawWindowFrame();
    }
}
BENCHMARK(BM_OverlayShellFrameAfterALabelChanged);

const zt::bench::RegisterRatio kShellDrawRatio("the News shell's window / the sprite batch drawing it directly",
                                               "BM_OverlayShellWindowFrame", "BM_PlainSpriteShellFrame",
                                               zt::bench::AtMost(1.25));
// The unchanged window frame is the divisor here but the dividend in the ratio above. If it takes
// 1 ms, a frame after a change may take 2.
const zt::bench::RegisterRatio kShellChangeRatio("a shell frame after one label's text changed / an unchanged frame",
                                                 "BM_OverlayShellFrameAfterALabelChanged", "BM_OverlayShellWindowFrame",
                                                 zt::bench::AtMost(2.0));

} // namespace

// The ratios were registered by the three objects above as they were constructed. The last
// callback has nothing to prepare, as the strings and the scene are made on first use.
int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string&) { return true; }, "", zt::bench::GetRegisteredRatios(), [] {});
}
