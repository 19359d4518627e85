// 2D node trees drawn through a scene layer, the sprite renderer and the GL
// renderer on Mesa: a tree with translation, rotation and scale whose hit
// tests agree with the picture, and a scroll viewport after a drag.
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "qf/scene2dnew/ScrollViewport.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include "OffscreenGL.h"
#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qf::Color;
using qf::scene2d_new::Group;
using qf::scene2d_new::Rect;

constexpr int kNodesMesaSize = 64;
constexpr uint32_t kNodesMesaBackgroundRGBA = 0x000000FFu;

class NodesMesaBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

class NodesMesaLayer : public qf::scene2d_new::Scene2DLayer {
public:
    NodesMesaLayer() : Scene2DLayer("NodesMesaLayer") {}
};

// A filled rectangle that consumes the presses that hit it and says so.
class PressableRect : public Rect {
public:
    PressableRect(const char* name, Color color, float x, float y, float w, float h, std::string* pressed)
        : Rect(true), m_Pressed(pressed)
    {
        SetIdentifier(qf::Symbol(name));
        SetColor(color);
        SetBox(x, y, w, h, false);
    }
    bool OnEvent(const qf::Event& event) override
    {
        if (event.m_Type != qf::EventPointerPress)
            return Rect::OnEvent(event);
        const auto& press = static_cast<const qf::PointerEvent&>(event);
        if (!HitTest(static_cast<int>(std::floor(press.m_X)), static_cast<int>(std::floor(press.m_Y))))
            return false;
        *m_Pressed = GetIdentifier().c_str();
        return true;
    }

private:
    std::string* m_Pressed;
};

// One GL context, renderer and frame for the whole suite: the sprite
// renderer is one per process, and its batch's GL objects belong to the
// context it first drew in, as they do in the game.
struct NodesMesaGround {
    NodesMesaGround()
    {
        if (!m_GL.IsReady())
            return;
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kNodesMesaSize, kNodesMesaSize, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kNodesMesaSize, kNodesMesaSize, 16, 0));
        m_Background = new m3g::Background();
        m_Background->SetColor(static_cast<int>(0xFF000000u));
    }
    ~NodesMesaGround()
    {
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    zt::OffscreenGL m_GL{2, kNodesMesaSize, kNodesMesaSize};
    NodesMesaBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
};

class NodesOnMesaTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_Ground = new NodesMesaGround(); }
    static void TearDownTestSuite()
    {
        delete s_Ground;
        s_Ground = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_Ground->m_GL.IsReady());
        ASSERT_TRUE(s_Ground->m_Frame->IsValid());
        m_Layer.SetSize(kNodesMesaSize, kNodesMesaSize);
        m_Root->SetBox(0, 0, kNodesMesaSize, kNodesMesaSize, false);
        m_Layer.SetRoot(m_Root);
    }

    std::shared_ptr<PressableRect> MakeRect(const char* name, Color color, float x, float y, float w, float h)
    {
        return std::make_shared<PressableRect>(name, color, x, y, w, h, &m_Pressed);
    }

    qf::m3g::FramePixels DrawFrame()
    {
        const boost::intrusive_ptr<m3g::OpenGLESRenderer>& renderer = s_Ground->m_Renderer;
        m_Layer.OnUpdate(qf::Timestep(16));
        renderer->Bind(s_Ground->m_Frame);
        renderer->Clear(s_Ground->m_Background.get());
        m_Layer.OnPrepare(renderer);
        m_Layer.OnDraw(renderer);
        renderer->Release();
        qf::m3g::FramePixels pixels;
        EXPECT_TRUE(renderer->ReadPixels(s_Ground->m_Frame, pixels));
        return pixels;
    }

    // The rectangle that consumes a press at the centre of layer pixel
    // (x, y), by the tree's routing and hit tests alone; "" for none.
    std::string PressedAt(int x, int y)
    {
        m_Pressed.clear();
        m_Layer.OnEvent(qf::PointerPressEvent(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0));
        return m_Pressed;
    }

    static NodesMesaGround* s_Ground;
    NodesMesaLayer m_Layer;
    std::shared_ptr<Group> m_Root = std::make_shared<Group>();
    std::string m_Pressed;
};

NodesMesaGround* NodesOnMesaTest::s_Ground = nullptr;

constexpr Color kNodesRed(255, 0, 0, 255);
constexpr Color kNodesGreen(0, 255, 0, 255);
constexpr Color kNodesBlue(0, 0, 255, 255);
constexpr Color kNodesYellow(255, 255, 0, 255);

uint32_t NodesRGBA(Color color)
{
    return (uint32_t(color.m_R) << 24) | (uint32_t(color.m_G) << 16) | (uint32_t(color.m_B) << 8) | color.m_A;
}

TEST_F(NodesOnMesaTest, ATransformedTreeDrawsWhereItsHitTestsFindIt)
{
    // Moved 30 points right: covers x 34..50, y 4..20.
    auto moved = MakeRect("moved", kNodesRed, 4, 4, 16, 16);
    moved->SetTranslation(30, 0);
    m_Root->AppendChild(moved);

    // A bar of two halves, 24 x 8 at (8, 40), turned a quarter about its
    // centre (20, 44): it stands 8 wide and 24 high over x 16..24, y 32..56.
    auto bar = std::make_shared<Group>();
    bar->SetBox(8, 40, 24, 8, false);
    bar->SetRotation(1.5707964f);
    bar->AppendChild(MakeRect("first", kNodesGreen, 8, 40, 12, 8));
    bar->AppendChild(MakeRect("second", kNodesYellow, 20, 40, 12, 8));
    m_Root->AppendChild(bar);

    // Twice the size about the centre (45, 45): covers 35..55 both ways,
    // dimmed to half red by its group's colour.
    auto scaled = std::make_shared<Group>();
    scaled->SetBox(40, 40, 10, 10, false);
    scaled->SetScale(2, 2);
    scaled->SetColor(Color(255, 128, 255, 255));
    scaled->AppendChild(MakeRect("scaled", Color(255, 255, 255, 255), 40, 40, 10, 10));
    m_Root->AppendChild(scaled);

    const qf::m3g::FramePixels pixels = DrawFrame();
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/NodeTreeTransforms.png"));

    // The turned bar: which half went up decides which node a press there finds.
    const uint32_t upper = pixels.GetPixel(20, 36);
    const uint32_t lower = pixels.GetPixel(20, 52);
    EXPECT_NE(upper, lower);
    const std::string upperName = upper == NodesRGBA(kNodesGreen) ? "first" : "second";
    const std::string lowerName = lower == NodesRGBA(kNodesGreen) ? "first" : "second";

    struct Probe {
        int m_X, m_Y;
        uint32_t m_Color;
        std::string m_Pressed;
    };
    const Probe probes[] = {
        {35, 5, NodesRGBA(kNodesRed), "moved"},
        {49, 19, NodesRGBA(kNodesRed), "moved"},
        {5, 5, kNodesMesaBackgroundRGBA, ""}, // where the box is, untranslated
        {52, 5, kNodesMesaBackgroundRGBA, ""},
        {20, 36, upper, upperName},
        {20, 52, lower, lowerName},
        {10, 44, kNodesMesaBackgroundRGBA, ""}, // where the bar lay before it turned
        {28, 44, kNodesMesaBackgroundRGBA, ""},
        {36, 36, 0xFF80FFFFu, "scaled"},
        {54, 54, 0xFF80FFFFu, "scaled"},
        {33, 45, kNodesMesaBackgroundRGBA, ""},
        {57, 45, kNodesMesaBackgroundRGBA, ""},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(pixels.GetPixel(probe.m_X, probe.m_Y), probe.m_Color) << probe.m_X << ", " << probe.m_Y;
        EXPECT_EQ(PressedAt(probe.m_X, probe.m_Y), probe.m_Pressed) << probe.m_X << ", " << probe.m_Y;
    }
}

TEST_F(NodesOnMesaTest, AScrollViewportShowsItsDraggedContentInsideItsBox)
{
    // A 32 x 32 viewport over a column of three 32-high bands.
    auto viewport = std::make_shared<qf::scene2d_new::ScrollViewport>();
    viewport->SetBox(8, 8, 32, 32, false);
    viewport->SetContent({0, 0, 32, 96});
    viewport->AppendChild(MakeRect("red", kNodesRed, 8, 8, 32, 32));
    viewport->AppendChild(MakeRect("green", kNodesGreen, 8, 40, 32, 32));
    viewport->AppendChild(MakeRect("blue", kNodesBlue, 8, 72, 32, 32));
    m_Root->AppendChild(viewport);

    // Capture, then drag 40 points up.
    EXPECT_TRUE(m_Layer.OnEvent(qf::PointerMoveEvent(24, 30, 1)));
    EXPECT_TRUE(m_Layer.OnEvent(qf::PointerMoveEvent(24, -10, 1)));
    EXPECT_TRUE(m_Layer.OnEvent(qf::PointerReleaseEvent(24, -10, 1)));
    ASSERT_EQ(viewport->GetScrollY(), -40);
    viewport->OnPointerPressEvent(qf::PointerPressEvent(0, 0, 2)); // no coasting

    const qf::m3g::FramePixels pixels = DrawFrame();
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/ScrollViewportDragged.png"));
    struct Probe {
        int m_X, m_Y;
        uint32_t m_Color;
    };
    const Probe probes[] = {
        {9, 9, NodesRGBA(kNodesGreen)},   {38, 30, NodesRGBA(kNodesGreen)}, {9, 32, NodesRGBA(kNodesBlue)},
        {38, 39, NodesRGBA(kNodesBlue)},  {24, 4, kNodesMesaBackgroundRGBA}, // above: clipped
        {24, 44, kNodesMesaBackgroundRGBA}, // below: clipped
        {44, 20, kNodesMesaBackgroundRGBA},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(pixels.GetPixel(probe.m_X, probe.m_Y), probe.m_Color) << probe.m_X << ", " << probe.m_Y;
}

} // namespace
