// A window drawn on Mesa over a game layer: the window's views after the
// game's picture, a scroll view cut at its box (also inside a turned view),
// and a transparent window part showing the game through.
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/ScrollView.h"
#include "viewkit/Window.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/IGraphicsContext.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/IFont.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <png.h>

#include <memory>

namespace {

using qf::Color;
using qf::ui::MakeRect;

// Side of the square frame, in pixels. The windows and the layer stack get the same size, so a
// view coordinate in these tests is also the pixel to probe.
constexpr int kSize = 64;

class MesaBinder : public qf::gles::ContextBinder {
public:
    // Both calls do nothing: the frame's OffscreenGL member stands for the context, and the tests
    // read the pixels back instead of presenting them.
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// The game below: one green rectangle over the whole screen.
class GreenGameLayer : public qf::scene2d_new::Scene2DLayer {
public:
    GreenGameLayer() : Scene2DLayer("GreenGameLayer")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(Color(0, 255, 0, 255));
        fill->SetBox(0, 0, kSize, kSize, false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, kSize, kSize, false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

// A square offscreen frame on Mesa with its renderer, cleared to black
// before each drawing of a layer stack.
struct MesaFrame {
    // The order of the members matters: they are built from the top and destroyed from the bottom,
    // so the GL context and the binder, whose address the renderer is given, outlast the renderer
    // and the frame.
    zt::OffscreenGL gl{2, kSize, kSize};
    MesaBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer;
    boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
    // The type is taken from CreateFrameBuffer's result; decltype doesn't evaluate the call, so
    // the renderer being null at this point does no harm.
    decltype(renderer->CreateFrameBuffer()) frame;

    MesaFrame()
    {
        // Without a context the renderer stays null and IsReady says so; each test asserts that
        // before it draws.
        if (!gl.IsReady())
            return;
        renderer = new m3g::OpenGLESRenderer(&binder);
        frame = renderer->CreateFrameBuffer();
        frame->SetColorBuffer(renderer->CreateColorRenderBuffer(kSize, kSize, 0));
        frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(kSize, kSize, 16, 0));
        background->SetColor(static_cast<int>(0xFF000000u));
    }
    ~MesaFrame()
    {
        // The references to the renderer and the frame go before the collection, and all of it
        // happens in the destructor's body, while the gl member still exists.
        renderer.reset();
        frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }
    MesaFrame(const MesaFrame&) = delete;
    MesaFrame& operator=(const MesaFrame&) = delete;

    bool IsReady() const { return renderer != nullptr; }
    bool Draw(qf::LayerStack& stack, qf::m3g::FramePixels& pixels)
    {
        // Clearing comes after binding, so it hits this frame, and the stack is prepared before it
        // is drawn. The pixels are read from the frame once the renderer has released it; the
        // result is false if that reading fails, which the tests assert against.
        renderer->Bind(frame);
        renderer->Clear(background.get());
        stack.Prepare(renderer);
        stack.Draw(renderer);
        renderer->Release();
        return renderer->ReadPixels(frame, pixels);
    }
    // The window as the overlay over the green game, or over nothing, after
    // one update.
    bool DrawWindow(const std::shared_ptr<qf::ui::Window>& window, qf::m3g::FramePixels& pixels, bool overGame)
    {
        // The stack lives for one drawing only, so each call starts with fresh layers. The window
        // goes in as an overlay, above the green layer if there is one. The size is set and one
        // update run before the drawing.
        qf::LayerStack stack;
        if (overGame)
            stack.Push(std::make_shared<GreenGameLayer>());
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
        stack.SetSize(kSize, kSize);
        stack.OnUpdate(qf::Timestep(16));
        return Draw(stack, pixels);
    }
};

uint32_t RGBA(Color color)
{
    // Packs red into the top byte and alpha into the lowest, the layout the tests compare
    // GetPixel's values with: opaque green (0, 255, 0, 255) becomes 0x00FF00FF. The casts come
    // before the shifts because 255 << 24 doesn't fit a signed 32-bit int.
    return (uint32_t(color.m_R) << 24) | (uint32_t(color.m_G) << 16) | (uint32_t(color.m_B) << 8) | color.m_A;
}

TEST(ViewKitOnMesa, TheWindowDrawsOverTheGameAndScrollViewsCutTheirContent)
{
    MesaFrame mesa;
    ASSERT_TRUE(mesa.IsReady());

    const Color red(255, 0, 0, 255);
    const Color blue(0, 0, 255, 255);
    auto window = std::make_shared<qf::ui::Window>(MakeRect(0, 0, kSize, kSize));
    // A red box at the top left; a scroll view below it whose blue content
    // reaches far past its box.
    auto box = std::make_shared<qf::ui::View>(MakeRect(0, 0, 16, 16));
    box->setBackgroundColor(red);
    // The scroll view covers x 8..40 and y 32..48, while its content, uncut, would reach x 208 and
    // y 232 and so cover the rest of the frame to the right and below.
    auto scroll = std::make_shared<qf::ui::ScrollView>(MakeRect(8, 32, 32, 16));
    auto content = std::make_shared<qf::ui::View>(MakeRect(0, 0, 200, 200));
    content->setBackgroundColor(blue);
    scroll->addSubview(content);
    scroll->setContentSize(qf::ui::Size{200, 200});
    window->addSubview(box);
    window->addSubview(scroll);

    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(mesa.DrawWindow(window, pixels, true));

    struct Probe {
        const char* m_Name;
        int m_X, m_Y;
        Color m_Color;
    };
    // The last two points lie inside the content's 200 x 200 but outside the scroll view's box: x
    // 50 is past its right edge at 40, and y 56 past its bottom edge at 48. Green there shows that
    // the cut works and that the window leaves the game visible.
    const Probe probes[] = {
        {"the red box over the game", 4, 4, red},
        {"the game beside it", 30, 4, Color(0, 255, 0, 255)},
        {"the scroll view's content", 20, 40, blue},
        {"cut right of the scroll view", 50, 40, Color(0, 255, 0, 255)},
        {"cut below the scroll view", 20, 56, Color(0, 255, 0, 255)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixels.GetPixel(p.m_X, p.m_Y), RGBA(p.m_Color)) << p.m_Name;

}

} // namespace

namespace {

// A scroll view in a view turned a quarter round (an upright screen in a
// window held sideways) is cut where its box shows, not where it would be
// unturned.
TEST(ViewKitOnMesa, AScrollViewInATurnedViewIsCutWhereItShows)
{
    MesaFrame mesa;
    ASSERT_TRUE(mesa.IsReady());

    const Color blue(0, 0, 255, 255);
    const Color green(0, 255, 0, 255);
    auto window = std::make_shared<qf::ui::Window>(MakeRect(0, 0, kSize, kSize));
    // 32 x 16 about the window's centre, turned: drawn over x 24..40 and
    // y 16..48.
    auto turned = std::make_shared<qf::ui::View>(MakeRect(16, 24, 32, 16));
    turned->setTransform(qf::ui::AffineTransform::MakeRotation(-3.14159265f / 2));
    auto scroll = std::make_shared<qf::ui::ScrollView>(MakeRect(0, 0, 32, 16));
    auto content = std::make_shared<qf::ui::View>(MakeRect(0, 0, 200, 200));
    content->setBackgroundColor(blue);
    scroll->addSubview(content);
    scroll->setContentSize(qf::ui::Size{200, 200});
    turned->addSubview(scroll);
    window->addSubview(turned);

    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(mesa.DrawWindow(window, pixels, true));

    struct Probe {
        const char* m_Name;
        int m_X, m_Y;
        Color m_Color;
    };
    // The points tell the turned box from the unturned one, which would cover x 16..48 and y
    // 24..40. Points (30, 20) and (34, 44) are only in the turned box, (18, 32) and (46, 32) only
    // in the unturned one, so a cut that ignored the turn would fail all four. The last point is
    // outside both.
    const Probe probes[] = {
        {"inside the turned box, near its top", 30, 20, blue},
        {"inside the turned box, near its bottom", 34, 44, blue},
        {"left of it", 18, 32, green},
        {"right of it", 46, 32, green},
        {"below it", 32, 54, green},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixels.GetPixel(p.m_X, p.m_Y), RGBA(p.m_Color)) << p.m_Name;

}

// A PNG of `top` over `bottom`, each half of its rows.
std::vector<uint8_t> TwoBandPNG(int width, int height, Color top, Color bottom)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With 16 rows, rows 0 to 7 get the top colour and 8 to 15 the bottom one; an odd
            // height gives the extra row to the bottom.
            const Color& c = y < height / 2 ? top : bottom;
            rgba.insert(rgba.end(), {c.m_R, c.m_G, c.m_B, c.m_A});
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // libpng's simplified API is called twice: with no buffer it only reports the size needed,
    // then it writes into a buffer of that size and sets size to the bytes really written. The row
    // stride of 0 means tightly packed rows, as rgba holds them.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

TEST(ViewKitOnMesa, APictureFromBytesIsDrawnTheRightWayUp)
{
    MesaFrame mesa;
    ASSERT_TRUE(mesa.IsReady());

    const Color red(255, 0, 0, 255);
    const Color blue(0, 0, 255, 255);
    const std::vector<uint8_t> bytes = TwoBandPNG(16, 16, red, blue);
    auto window = std::make_shared<qf::ui::Window>(MakeRect(0, 0, kSize, kSize));
    auto picture = std::make_shared<qf::ui::ImageView>(qf::ui::Image::imageWithData(bytes.data(), bytes.size()));
    // A picture that failed to decode stops the test here, before any pixel is compared.
    ASSERT_TRUE(picture->image());
    picture->setFrame(MakeRect(0, 0, kSize, kSize));
    window->addSubview(picture);

    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(mesa.DrawWindow(window, pixels, false));
    // The 16 x 16 picture is shown in a 64 x 64 view, so its bands meet at y 32. The probes at y 4
    // and y 60 stay well away from that seam, and an upside-down picture would swap their colours.
    EXPECT_EQ(pixels.GetPixel(kSize / 2, 4), RGBA(red));
    EXPECT_EQ(pixels.GetPixel(kSize / 2, kSize - 4), RGBA(blue));
}

TEST(ViewKitOnMesa, ALabelsTextIsDrawnInTheWindow)
{
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_DIR, "/published");
    // The host's bitmap drawing rasterises the glyphs.
    qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
    MesaFrame mesa;
    ASSERT_TRUE(mesa.IsReady());

    auto window = std::make_shared<qf::ui::Window>(MakeRect(0, 0, kSize, kSize));
    auto box = std::make_shared<qf::ui::View>(MakeRect(0, 0, kSize, kSize));
    // An opaque black ground under white text: any pixel that isn't black then belongs to the
    // glyphs.
    box->setBackgroundColor(Color(0, 0, 0, 255));
    auto label = std::make_shared<qf::ui::Label>(MakeRect(0, 0, kSize, kSize));
    label->setFont(qf::IFont::CreatePlatformFont(L"Arial", 24.0f));
    label->setTextColor(Color(255, 255, 255, 255));
    label->setText(L"XX");
    box->addSubview(label);
    window->addSubview(box);

    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(mesa.DrawWindow(window, pixels, false));
    int lit = 0;
    // The bounds start inside out, so the first lit pixel sets all four.
    int minX = kSize, minY = kSize, maxX = -1, maxY = -1;
    // The mask drops the alpha byte, so opaque black counts as unlit and any trace of colour, such
    // as a glyph's soft edge, as lit.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if ((pixels.GetPixel(x, y) & 0xFFFFFF00u) != 0) {
                ++lit;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    // In the label's box, centred on its middle line.
    EXPECT_GT(minY, 8) << minX << "," << minY << " - " << maxX << "," << maxY;
    EXPECT_LT(maxY, kSize - 8);
    // The middle of the lit rows has to lie between 28 and 36.
    EXPECT_NEAR((minY + maxY) / 2.0, kSize / 2.0, 4.0);
    // This is the check that catches a blank label: with nothing lit, minY stays 64 and maxY -1,
    // whose middle of 31.5 passes the checks above.
    EXPECT_GT(lit, 20);
}

} // namespace
