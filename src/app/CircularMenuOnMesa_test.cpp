// The circular context menu as the player sees it over the starter lot: the
// game booted in this process on the published content and the new game's
// save, a menu of five entries opened in the game layer's context-menu layer
// and settled after its opening clip, drawn on Mesa over the lot, compared
// with its kept frame and probed at its buttons.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "MesaGameRunTest.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "notifications/ui/GameLayer.h"
#include "qf/IGraphicsContext.h"
#include "qf/PlatformSettings.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "toolkit/UIButton.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qf::app::test {
namespace {

// The button probes scale x and y by the same factor, kFrameWidth over the application's width, so
// the frame has to keep the application's shape. 256 to 192 is 4 to 3, the same ratio as the 1024
// and 768 set in Play().
constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 192;

// The action buttons' cream face.
bool Cream(uint32_t rgba)
{
    // The word is read with red in the top byte, then green, then blue; the low alpha byte is
    // ignored. The comparisons are strict: 0xFFF0C8FF gives 255, 240 and 200 and passes, while a
    // mid grey such as 0xB4B4B4FF fails on red already.
    return (rgba >> 24) > 200 && ((rgba >> 16) & 0xFFu) > 190 && ((rgba >> 8) & 0xFFu) > 170;
}

class CircularContextMenuOnMesa : public MesaGameRunTest {
protected:
    void Play();

    // The lot is rendered first and the layer second, both into m_Frame, so the menu ends up on
    // top of the lot. The layer's OnPrepare has to come before its OnDraw, and EndFrame hands back
    // the pixels that the comparison and the probes read.
    qf::m3g::FramePixels DrawFrame(ContextMenuLayer& layer)
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        m_Scene->GetZebWorld()->RenderWorld();
        layer.OnPrepare(m_Renderer);
        layer.OnDraw(m_Renderer);
        return EndFrame();
    }

    // The frame's pixel at the centre of a node's box (points scaled to the frame).
    uint32_t PixelAtCentre(const qf::m3g::FramePixels& pixels, const scene2d_new::Node& node) const
    {
        const qf::BaseRectangle<int> bounds = node.GetBounds();
        const float scale = float(kFrameWidth) / float(m_App->GetWidth());
        return pixels.GetPixel(int((float(bounds.x) + float(bounds.width) * 0.5f) * scale),
                               int((float(bounds.y) + float(bounds.height) * 0.5f) * scale));
    }

    // Points at the Application local to Play(), so both pointers are good only while Play() is
    // running.
    Application* m_App = nullptr;
    SceneGame* m_Scene = nullptr;
};

void CircularContextMenuOnMesa::Play()
{
    Open(kFrameWidth, kFrameHeight);
    MESA_RUN_ASSERT(m_Frame != nullptr) << "no offscreen frame";
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    // The device settings are filled in before the Application is constructed, so the boot already
    // finds them in place.
    settings.m_ModelIdentifier = "iPad3,4";
    settings.m_ScreenWidth = 768;
    settings.m_ScreenHeight = 1024;
    settings.m_BatteryLevel = 0.5f;
    qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
    // Declared before the application, and therefore destroyed after it: the services stay up for
    // as long as the game may use them.
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    MESA_RUN_ASSERT(!(services.GetAddress().empty())) << "the dev services did not start";
    zt::GameSceneRunUseServices(services);
    Application application;
    m_App = &application;
    // The fixed seed and the water clock held at 0 remove two sources of change between runs;
    // without them the frame could not be compared with a kept image.
    application.SeedRandom(1234);
    ::m3g::ShaderRendererAPI::SetWaterClock([]() -> int64_t { return 0; });
    m_Scene = zt::GameSceneRunBootToPlaying(application);
    MESA_RUN_ASSERT(m_Scene != nullptr) << "the game scene never played";
    GameLayer* gameLayer = GameLayer::GetInstance();
    MESA_RUN_ASSERT(gameLayer != nullptr);
    auto* layer = dynamic_cast<ContextMenuLayer*>(gameLayer->GetContextMenuLayerShared().get());
    MESA_RUN_ASSERT(layer != nullptr) << "the application installs the context-menu layer";
    const std::shared_ptr<gamecamera::Camera>& camera = m_Scene->GetZebWorld()->GetGameCamera();
    MESA_RUN_ASSERT(camera != nullptr);
    // The frames run until the camera has no transition left, so the lot is drawn from a resting
    // view. Taking the people away and setting the minute then fix what else would vary in the
    // picture.
    MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [&camera] { return camera->GetTransition() == nullptr; }));
    zt::GameSceneRunTakeThePeopleOffTheLot(*m_Scene);
    MESA_RUN_ASSERT(zt::GameSceneRunSetMinute(application, *m_Scene, 720));

    const std::shared_ptr<CircularContextMenu> menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    MESA_RUN_ASSERT(menu && menu->GetNode(CString("FINAL_BOUNDS"))) << "the menu's layout is published";
    menu->SetTitle(Symbol("STRING_POOL_MENU_TITLE"));
    const char* entries[] = {"STRING_ACTION_POOL_SWIM", "STRING_ACTION_POOL_CLEAN", "STRING_ACTION_CONVERSATION",
                             "STRING_ACTION_BENICE", "STRING_ACTION_QUITJOB"};
    // Each entry gets its own numbers: the times run 600, 540, 480, 420, 360 and the XP, a
    // sixtieth of each, 10, 9, 8, 7, 6.
    int time = 600;
    for (const char* entry : entries) {
        auto item = menu->AddItem(ButtonMethod(), Symbol(entry), Symbol(), false);
        item->SetTime(time);
        item->SetXP(time / 60);
        item->SetMotive(Symbol("MOTIVE_FUN"));
        time -= 60;
    }
    // Shown where the scene shows it: just below the game layer.
    if (!layer->GetStack())
        MESA_RUN_ASSERT(gameLayer->GetStack() &&
                        gameLayer->GetStack()->InsertBelow(*gameLayer, gameLayer->GetContextMenuLayerShared()));
    // The menu must be handed over before OpenPreparedMenu, which takes no menu argument of its
    // own.
    layer->SetPreparedCircularMenu(menu);
    layer->OpenPreparedMenu(BaseRectangle<int> {0, 0, -1, -1});
    MESA_RUN_ASSERT(layer->IsMenuOpen());
    MESA_RUN_ASSERT(layer->GetCurrentData().m_State == ContextMenuLayer::kStateIn) << "the opening clip plays";
    // Drawing waits for kStateOpen, since a frame taken during the opening clip would depend on
    // how far the clip had got.
    MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [layer] {
        return layer->GetCurrentData().m_State == ContextMenuLayer::kStateOpen;
    })) << "the opening clip never ended";
    EXPECT_EQ(menu->GetTransitionState(), 0);

    qf::m3g::FramePixels pixels = DrawFrame(*layer);
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/app/testdata/gl-references/CircularMenuFiveEntries.png"));
    // Probes: the five action buttons show their cream face where the ring
    // placed them, and the header sits above them at the top.
    const auto& shown = menu->GetItemGroup()->GetChildren();
    // Child 0 is the header, so five entries make six children and the loop below starts at 1.
    MESA_RUN_ASSERT(shown.size() == 6u) << "the header and five entries";
    for (size_t i = 1; i < shown.size(); ++i) {
        const auto button = std::dynamic_pointer_cast<UIButton>(shown[i]);
        MESA_RUN_ASSERT(button != nullptr);
        const qf::BaseRectangle<int> box = button->GetBounds();
        // Samples 30 percent across and 70 percent down the button instead of its centre. With an
        // application 1024 wide, a box at x 400 and 100 wide is read at (400 + 30) * 256 / 1024 =
        // 107.5, cut to column 107.
        const uint32_t face = pixels.GetPixel(
            int((float(box.x) + float(box.width) * 0.3f) * float(kFrameWidth) / float(m_App->GetWidth())),
            int((float(box.y) + float(box.height) * 0.7f) * float(kFrameWidth) / float(m_App->GetWidth())));
        EXPECT_TRUE(Cream(face)) << "entry " << i << ": " << std::hex << face;
        // y grows downwards, so a larger y means lower on the screen.
        EXPECT_GT(box.y, shown[0]->GetBounds().y) << "entry " << i << " lies below the header";
    }
}

TEST_F(CircularContextMenuOnMesa, FiveEntriesOverTheStarterLot)
{
    zt::RunInChildProcess([this] { Play(); });
}

} // namespace
} // namespace qf::app::test
