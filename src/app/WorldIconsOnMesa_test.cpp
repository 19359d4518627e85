// The world's icons over the running game scene drawn on Mesa: the starter
// lot at noon with the player's Zeb on the lawn, its mood gem over it, and two
// floating values, a speech bubble and a busy bar over it from the content's
// layouts, drawn by the icon layer over the world at a near and a far zoom;
// checked at probe pixels (the bubble's picture, the values' numbers and
// nothing behind them) and against kept frames; and the experience a
// catch-up pays after a resume, rising over a Zeb as its number alone.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "GameSceneRunTestSupport.h"
#include "DevServicesProcess.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "game/Time.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/IGraphicsContext.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/Group.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/UILayoutFactory.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/FloatyValueWidget.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/Moodgem.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

constexpr int kWorldIconsWidth = 256;
constexpr int kWorldIconsHeight = 192;

class WorldIconsOnMesa : public ::m3g::test::MesaFrameTest {
protected:
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
        qf::VFS::GetVFS()->Clear();
    }

    // The frame's pixel of a screen point of the game layer.
    static std::pair<int, int> FramePointOfScreen(const ZebWorld& world, float x, float y)
    {
        return { int(std::lround(x * float(kWorldIconsWidth) / float(world.GetViewportWidth()))),
                 int(std::lround(y * float(kWorldIconsHeight) / float(world.GetViewportHeight()))) };
    }
    static std::pair<int, int> FramePointOf(const ZebWorld& world, const Vectormath::Aos::Point3& point)
    {
        const Vectormath::Aos::Point3 screen = world.CoordWorldToScreen(point);
        return FramePointOfScreen(world, screen.getX(), screen.getY());
    }
    static std::pair<int, int> FramePointOf(const ZebWorld& world, const WorldspaceWidget& widget)
    {
        return FramePointOfScreen(world, (widget.GetLeft() + widget.GetRight()) * 0.5f,
                                  (widget.GetTop() + widget.GetBottom()) * 0.5f);
    }

    // The pixels of the node's box (screen points scaled to the frame) in
    // which two frames differ.
    static int DifferingIn(const ZebWorld& world, const scene2d_new::Node& node, const qf::m3g::FramePixels& a,
                           const qf::m3g::FramePixels& b)
    {
        const auto [left, top] = FramePointOfScreen(world, node.GetLeft(), node.GetTop());
        const auto [right, bottom] = FramePointOfScreen(world, node.GetRight(), node.GetBottom());
        int differing = 0;
        for (int y = std::max(0, top); y < std::min(bottom, kWorldIconsHeight); ++y)
            for (int x = std::max(0, left); x < std::min(right, kWorldIconsWidth); ++x)
                differing += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
        return differing;
    }

    // The frame drawn with the nodes hidden.
    qf::m3g::FramePixels DrawWithout(SceneGame& scene, IconLayer* icons,
                                     const std::vector<scene2d_new::NodePtr>& nodes)
    {
        for (const scene2d_new::NodePtr& node : nodes)
            node->SetVisible(false);
        const qf::m3g::FramePixels pixels = Draw(scene, icons);
        for (const scene2d_new::NodePtr& node : nodes)
            node->SetVisible(true);
        return pixels;
    }

    // The floating value draws its number, and nothing but its picture and
    // its number: without those two the frame is the frame without any of
    // the value's parts.
    void ExpectTheNumberAlone(SceneGame& scene, IconLayer* icons, const qf::m3g::FramePixels& shown,
                              const FloatyValueWidget& value)
    {
        const ZebWorld& world = *scene.GetZebWorld();
        ASSERT_TRUE(value.GetVisible());
        const scene2d_new::NodePtr text = const_cast<FloatyValueWidget&>(value).GetNode(CString("TEXT"));
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(value.GetText().empty());
        EXPECT_GT(DifferingIn(world, *text, shown, DrawWithout(scene, icons, { text })), 0) << "no number";
        std::vector<scene2d_new::NodePtr> parts = { text };
        if (const scene2d_new::NodePtr icon = const_cast<FloatyValueWidget&>(value).GetNode(CString("ICON")))
            parts.push_back(icon);
        EXPECT_EQ(DifferingIn(world, value, DrawWithout(scene, icons, parts),
                              DrawWithout(scene, icons, value.GetChildren())),
                  0)
            << "a box behind the value";
    }

    // One frame of the world through the scene's camera, with the icon
    // layer over it when given, read back.
    qf::m3g::FramePixels Draw(SceneGame& scene, IconLayer* icons)
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        scene.GetZebWorld()->RenderWorld();
        if (icons) {
            icons->OnPrepare(m_Renderer);
            icons->OnDraw(m_Renderer);
        }
        return EndFrame();
    }
};

// Whether the pixel has a channel more than `by` away from the other's.
bool Differs(uint32_t a, uint32_t b, int by = 24)
{
    for (int shift = 8; shift < 32; shift += 8) {
        const int difference = int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu);
        if (std::abs(difference) > by)
            return true;
    }
    return false;
}

TEST_F(WorldIconsOnMesa, TheStarterLotWithTheIconsAndTheGemOverThePlayersZebAtTwoZooms)
{
    zt::RunInChildProcess([this] {
        Open(kWorldIconsWidth, kWorldIconsHeight);
        // Texts draw their glyphs as the program's host lets them.
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        application.SeedRandom(1234);
        ::m3g::ShaderRendererAPI::SetWaterClock([]() -> int64_t { return 0; });
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        ZebObject* player = nullptr;
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] {
            player = scene->GetPlayerZebObject();
            return player && player->IsActive() && player->GetModel() && scene->GetBackgroundLoadCount() == 0;
        })) << "the player's Zeb never arrived";
        ASSERT_TRUE(zt::GameSceneRunSetMinute(application, *scene, 720)) << "noon never came";

        // The people live on the wall clock: the others leave the lot, and
        // the player stands on the lawn in front of the house from here on
        // (no frame of the application runs any more).
        player = scene->GetPlayerZebObject();
        ASSERT_NE(player, nullptr);
        std::vector<qf::Ref<ZebObject>> others;
        for (const auto& [id, zeb] : scene->GetZebRegistry().GetZebs())
            if (zeb && zeb.get() != player)
                others.push_back(zeb);
        for (const qf::Ref<ZebObject>& zeb : others) {
            zeb->ClearActionQueue();
            scene->RemoveObject(zeb.get());
        }
        Moodgem* gem = player->GetMoodgem();
        ASSERT_NE(gem, nullptr);
        ASSERT_NE(gem->GetNode(), nullptr) << "the gem's model did not load";
        ASSERT_TRUE(gem->IsEnabled());

        GameLayer* gameLayer = GameLayer::GetInstance();
        ASSERT_NE(gameLayer, nullptr);
        IconLayer* icons = gameLayer->GetIconLayer();
        ASSERT_NE(icons, nullptr);
        ASSERT_NE(icons->GetStack(), nullptr) << "the icon layer is a layer of the stack";
        icons->ClearIcons();

        // A floating value of money over the Zeb and one of experience beside
        // it, as a reward at a point shows it (what a catch-up's rewards
        // show after a resume); a speech bubble with the money icon and a
        // busy bar over the gem's anchor, set up as the icons over people
        // set them up.
        icons->AddMoneyEffect(player, 250);
        const Vectormath::Aos::Point3 beside =
            WorldspaceWidget::GetMoodgemAccessor(player)() + Vectormath::Aos::Vector3(48.0f, 0.0f, 0.0f);
        icons->AddXPEffect(player, beside, 40, 1);
        auto speech = UILayoutFactory::CreateLayoutOfType<WorldspaceWidget>(CString("icon_layer_speech"));
        ASSERT_NE(speech, nullptr);
        speech->SetWorldOffset(Vectormath::Aos::Point3(0.0f, 38.0f, 0.0f));
        speech->SetScaleMinMax(0.5f, 1.5f);
        speech->SetScaleHeight(16.0f);
        speech->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(player));
        speech->ReplaceImage(Symbol("ICON_REPLACE"), icons->GetIconManager().GetIconPath(Symbol(ICON_MONEY)));
        icons->AddLayoutChild(speech);
        auto busy =
            UILayoutFactory::CreateLayoutOfType<BusyZebProgressWidget>(CString("hud_zeb_busy_progress_bar_main"));
        ASSERT_NE(busy, nullptr);
        busy->SetZeb(player);
        busy->SetWorldOffset(Vectormath::Aos::Point3(0.0f, 11.0f, 0.0f));
        busy->SetScaleMinMax(0.1f, 0.8f);
        busy->SetScaleHeight(2.0f);
        busy->SetLocationAccessor(WorldspaceWidget::GetMoodgemAccessor(player));
        icons->AddLayoutChild(busy);

        struct Zoom {
            float m_Zoom;
            const char* m_Reference;
        };
        const Zoom zooms[] = {
            { 0.3f, "src/app/testdata/gl-references/WorldIconsNear.png" },
            { 0.9f, "src/app/testdata/gl-references/WorldIconsFar.png" },
        };
        float nearScale = 0.0f;
        for (const Zoom& zoom : zooms) {
            SCOPED_TRACE(zoom.m_Zoom);
            scene->SetZoom(zoom.m_Zoom);
            for (int frame = 0; frame < 90; ++frame)
                scene->GetCameraDirector().UpdateCamera(33);
            if (nearScale == 0.0f) {
                // The Zeb stands on the tile in the middle of the near view,
                // in the first frame of its clip.
                const ZebWorld& world = *scene->GetZebWorld();
                const Tile middle = WorldToTile(
                    world.CoordScreenToWorld(world.GetViewportWidth() / 2, world.GetViewportHeight() / 2));
                player->Reposition(TileToWorld(Tile(middle.m_X, middle.m_Z, 0)), 1);
                if (Model* model = player->GetModel()) {
                    if (AnimPlayer3D* animation = model->GetAnimPlayer())
                        animation->SetAnimTime(0);
                    model->UpdateAnim(0, false);
                }
            }
            // Twice: the gem's scale follows the camera's distance from its
            // previous place.
            player->UpdateModel();
            player->UpdateModel();
            // The value rises half way; every icon is placed through the
            // camera as it stands now.
            for (int frame = 0; frame < 10; ++frame)
                icons->OnUpdate(Timestep(33));
            const ZebWorld& world = *scene->GetZebWorld();

            const qf::m3g::FramePixels world3D = Draw(*scene, nullptr);
            const qf::m3g::FramePixels shown = Draw(*scene, icons);
            ASSERT_EQ(shown.m_Width, kWorldIconsWidth);

            // The gem's bright green where the world projects it, over the
            // Zeb (the lawn below is a darker green).
            const Vectormath::Aos::Point3 gemPoint = Model::GetLocatorPos(
                gem->GetNode()->FindNode(int(Symbol(USERID_MOOD_GEM_MESH))), true);
            const auto [gemX, gemY] = FramePointOf(world, gemPoint);
            const uint32_t gemPixel = world3D.GetPixel(gemX, gemY);
            const int gemRed = int(gemPixel >> 24);
            const int gemGreen = int((gemPixel >> 16) & 0xFFu);
            EXPECT_GT(gemGreen, 200) << std::hex << gemPixel;
            EXPECT_GT(gemGreen, gemRed + 100) << std::hex << gemPixel;
            // Hidden, it leaves what lies behind it.
            gem->SetVisible(false);
            const qf::m3g::FramePixels hidden = Draw(*scene, nullptr);
            gem->SetVisible(true);
            EXPECT_TRUE(Differs(gemPixel, hidden.GetPixel(gemX, gemY))) << std::hex << hidden.GetPixel(gemX, gemY);
            const Vectormath::Aos::Point3 feet = player->GetPos();
            EXPECT_NEAR(gemPoint.getX(), feet.getX(), 16.0f) << "the gem stands over the Zeb";
            EXPECT_NEAR(gemPoint.getZ(), feet.getZ(), 16.0f) << "the gem stands over the Zeb";
            EXPECT_GT(gemPoint.getY(), feet.getY() + 40.0f);

            // The busy bar shows over the Zeb's head, under the gem (its
            // anchor is the gem's, 11 up; the gem floats higher); at this
            // frame's size it is a few pixels high, so the kept frames check
            // its drawing.
            ASSERT_TRUE(busy->GetVisible());
            const auto [busyX, busyY] = FramePointOf(world, *busy);
            const auto [headX, headY] = FramePointOf(world, gemPoint);
            EXPECT_NEAR(busyX, headX, 4);
            EXPECT_GT(busyY, headY);
            EXPECT_LT(busyY - headY, 20);
            // The speech bubble drew over the world at its placed box, with
            // its icon's picture.
            ASSERT_TRUE(speech->GetVisible());
            const auto [speechX, speechY] = FramePointOf(world, *speech);
            EXPECT_TRUE(Differs(shown.GetPixel(speechX, speechY), world3D.GetPixel(speechX, speechY)))
                << "at " << speechX << "," << speechY << " " << std::hex << shown.GetPixel(speechX, speechY);
            const scene2d_new::NodePtr bubbleIcon = speech->GetNode(CString("ICON_REPLACE"));
            ASSERT_NE(bubbleIcon, nullptr);
            EXPECT_GT(DifferingIn(world, *bubbleIcon, shown, DrawWithout(*scene, icons, { bubbleIcon })), 0)
                << "an empty bubble";
            // Each floating value draws its number alone.
            const auto root = std::dynamic_pointer_cast<scene2d_new::Group>(icons->GetRoot());
            ASSERT_NE(root, nullptr);
            int values = 0;
            for (const auto& node : root->GetChildren()) {
                if (const auto value = std::dynamic_pointer_cast<FloatyValueWidget>(node)) {
                    ++values;
                    SCOPED_TRACE(value->GetType());
                    ExpectTheNumberAlone(*scene, icons, shown, *value);
                }
            }
            EXPECT_EQ(values, 2) << "the floating values left the pending list";
            if (nearScale == 0.0f)
                nearScale = gem->GetScale();
            else
                EXPECT_GT(gem->GetScale(), nearScale) << "the gem grows as the camera draws away";
            EXPECT_TRUE(zt::MatchesReferenceImage(shown, zoom.m_Reference));
        }
    });
}

// Away for two hours in a conversation: on the resume the catch-up pays the
// talk in experience, which rises over a Zeb as its number alone.
TEST_F(WorldIconsOnMesa, AfterAResumeTheCatchUpsExperienceRisesAsItsNumberAlone)
{
    zt::RunInChildProcess([this] {
        Open(kWorldIconsWidth, kWorldIconsHeight);
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        application.SeedRandom(1234);
        ::m3g::ShaderRendererAPI::SetWaterClock([]() -> int64_t { return 0; });
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        ZebObject* player = nullptr;
        ZebObject* partner = nullptr;
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] {
            player = scene->GetPlayerZebObject();
            partner = nullptr;
            for (const auto& [id, zeb] : scene->GetZebRegistry().GetZebs())
                if (zeb && zeb.get() != player && zeb->IsActive())
                    partner = zeb.get();
            return player && player->IsActive() && partner && scene->GetBackgroundLoadCount() == 0;
        })) << "the household never arrived";
        const Symbol talk("ACTION_CONVERSATION");
        player->QueueZebAction(talk, partner, Tile::NotSet, Symbol(), -1);
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] { return player->GetZebActionID() == talk; }))
            << "the Zebs never talked";
        IconLayer* icons = GameLayer::GetInstance() ? GameLayer::GetInstance()->GetIconLayer() : nullptr;
        ASSERT_NE(icons, nullptr);
        icons->ClearIcons();

        Time& time = Time::m_Time;
        const int64_t now = time.NowUTC();
        time.SetFixedMonotonicSeconds(1'000'000);
        application.OnDeactivate();
        time.SetFixedNowUTC(now + 2 * 3600);
        time.SetFixedMonotonicSeconds(1'000'000 + 2 * 3600);
        application.OnActivate();
        time.ClearFixedMonotonic();
        std::shared_ptr<FloatyValueWidget> value;
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] {
            for (const auto& node : std::dynamic_pointer_cast<scene2d_new::Group>(icons->GetRoot())->GetChildren())
                if (auto shown = std::dynamic_pointer_cast<FloatyValueWidget>(node);
                    shown && shown->GetType() == FloatyValueWidget::TYPE_XP && shown->GetVisible())
                    value = shown;
            return value != nullptr;
        })) << "no experience rose after the resume";
        EXPECT_GT(value->GetValue(), 0);
        const qf::m3g::FramePixels shown = Draw(*scene, icons);
        ExpectTheNumberAlone(*scene, icons, shown, *value);
    });
}

} // namespace
} // namespace qf::app
