// Build mode tried as a new player would, in this process on the published
// content and the new game's save, once on a tablet and once on a phone: the
// scene enters build mode, the game layer shows the device's screen, and taps
// on it buy a couch (dragged onto the lot, turned and confirmed), drag out a
// 3 x 3 room, repaint its floor and add a pool, then leave through home. After
// each step the save's money, experience, house record and inventory have
// changed by what the catalogue's prices give, and the lot with the screen
// over it is drawn on Mesa and compared with its kept frame.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "HeldGoalsTestSupport.h"
#include "MesaGameRunTest.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/ConstructionPricingData.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeLayerIPad.h"
#include "buildmode/live/BuildModeLayerIPhone.h"
#include "buildmode/live/BuildModeList.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/BuildModeListIPhone.h"
#include "buildmode/live/states/StateConstructionBase.h"
#include "buildmode/live/states/StateNewConstruction.h"
#include "buildmode/live/states/StatePlacement.h"
#include "buildmode/live/states/StateRepaint.h"
#include "buildmode/ui/BuildModeCategoryTab.h"
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"
#include "buildmode/ui/BuildModeData.h"
#include "game/Time.h"
#include "house/CameraRay.h"
#include "house/PoolRecord.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/Event.h"
#include "qf/PointerEvent.h"
#include "qf/PlatformSettings.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "savegame/HouseRecord.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;

// A device the run is played on: its model (which gives the tier, and so
// the screen and the layouts mounted), its screen in points and the size of
// the frames drawn (the screen's shape, small).
struct RunDevice {
    const char* m_Name;
    const char* m_Model;
    int32_t m_ScreenWidth;
    int32_t m_ScreenHeight;
    int m_FrameWidth;
    int m_FrameHeight;
};

const RunDevice kTablet { "Tablet", "iPad3,4", 768, 1024, 256, 192 };
const RunDevice kPhone { "Phone", "iPhone4,1", 320, 480, 240, 160 };

// Where the frames look: between the house, the new room and the new pool.
const Point3 kViewCentre(-48.0f, 0.0f, 48.0f);

// A one-finger touch at a screen point, as the scene's input gives it.
GameInputEventArg BuildModeRunTouch(const std::pair<int32_t, int32_t>& at)
{
    GameInputEventArg arg;
    arg.m_Tracks[0].m_Id = 0;
    arg.m_Tracks[0].m_PointCount = 3;
    for (GameInputPoint& point : arg.m_Tracks[0].m_Points)
        point = { at.first, at.second };
    return arg;
}

// Pointer kinds as the build-mode states take them.
constexpr int kTouchPress = 0;
constexpr int kTouchMove = 1;
constexpr int kTouchRelease = 2;

// Experience for a purchase of `zebcoins`, from the save's purchase ratios:
// (price x ratio) to the power of the curve ratio, at most one level's worth,
// in steps of 5.
int ExpectedPurchaseXP(const SaveGame& save, int zebcoins)
{
    if (zebcoins <= 0)
        return 0;
    const float scaled = float(zebcoins) * save.GetProgress().GetPurchaseToXPRatio();
    int xp = int(float(std::pow(double(scaled), double(save.GetProgress().GetPurchaseToXPCurveRatio()))));
    const int level = save.GetMetascoreLevel();
    const int span = save.GetXPRequiredForLevel(level + 1) - save.GetXPRequiredForLevel(level);
    if (xp >= 1 && span >= 1)
        xp = std::min(xp, span);
    return xp / 5 * 5;
}

// A surface of the shipped catalogue; an id it does not list reads as its
// first surface, as every lookup of the game does (a new room's default floor
// and walls are such ids).
const Surface* FindSurface(const Symbol& id)
{
    const SurfaceData* surfaces = SurfaceData::GetSurfaceData();
    return surfaces ? surfaces->GetSurface(id) : nullptr;
}

int SurfaceZebcoins(const Symbol& id)
{
    const Surface* surface = FindSurface(id);
    return surface ? surface->m_Price.m_Zebcoins : -1;
}

// The run's shared state: the application, its scene and save, and the
// screen build mode shows, with what the player does on it.
class NewPlayerRun : public MesaGameRunTest {
protected:
    void Play(const RunDevice& device);

    // ---- the screen ----
    std::shared_ptr<LayoutWidget> ScreenWidget() const
    {
        if (m_Phone)
            return m_Phone->GetScreenWidget();
        return m_Tablet->GetScreenWidget();
    }

    // A tap at the centre of a node of the screen, delivered through the
    // screen. A button clicks on the frame after the release once it has been
    // drawn pressed, so the screen is drawn between the press and the release.
    void Tap(const char* name)
    {
        const std::shared_ptr<LayoutWidget> widget = ScreenWidget();
        MESA_RUN_ASSERT(widget != nullptr);
        const qf::scene2d_new::NodePtr node = widget->GetNode(qf::CString(name));
        MESA_RUN_ASSERT(node) << name;
        const qf::BaseRectangle<int> bounds = node->GetBounds();
        const float x = float(bounds.x) + float(bounds.width) / 2.0f;
        const float y = float(bounds.y) + float(bounds.height) / 2.0f;
        m_Screen->OnEvent(qf::PointerPressEvent(x, y, 0));
        DrawFrame(true);
        m_Screen->OnEvent(qf::PointerReleaseEvent(x, y, 0));
        const auto button = std::dynamic_pointer_cast<UIButton>(node);
        MESA_RUN_ASSERT(!button || button->GetState() == UIButton::ButtonStateReleased) << name << " missed the tap";
        zt::GameSceneRunFrame(*m_App);
        MESA_RUN_ASSERT(!button || button->GetState() != UIButton::ButtonStateReleased) << name << " never clicked";
    }

    // Frames until the screen has come to rest and has refreshed.
    void Settle()
    {
        zt::GameSceneRunFrame(*m_App);
        zt::GameSceneRunFrame(*m_App);
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(
            *m_App, [this] { return !m_Screen->IsTransitioning() && !m_Screen->m_RefreshPending; }));
    }

    // Opens a category as the player finds it: on the tablet its menu tab,
    // then its button in the category strip; on the phone back up to the
    // category list (ending an open tool), then its button there.
    void OpenCategory(BuyCategory category, const char* menuTab)
    {
        if (m_Tablet) {
            MESA_RUN_STEP(Tap(menuTab));
            MESA_RUN_STEP(Settle());
            MESA_RUN_ASSERT(m_Tablet->GetCategoryTabs() != nullptr);
            std::shared_ptr<BuildModeCategoryTab> found;
            for (const std::shared_ptr<BuildModeCategoryTab>& tab : m_Tablet->GetCategoryTabs()->GetTabs())
                if (tab && tab->GetCategory() == category && !found)
                    found = tab;
            MESA_RUN_ASSERT(found != nullptr) << "no such category under " << menuTab;
            m_Tablet->GetCategoryTabs()->OnTabPressed(found);
        } else {
            for (int backs = 0; backs < 3 && !m_Phone->IsShowingCategories(); ++backs) {
                MESA_RUN_STEP(Tap("BTN_HOME"));
                MESA_RUN_STEP(Settle());
            }
            MESA_RUN_ASSERT(m_Phone->IsShowingCategories());
            MESA_RUN_ASSERT(m_Mode->IsActive()) << "back left build mode";
            MESA_RUN_ASSERT(m_Phone->GetCategoryList() != nullptr);
            // Each category button is named by its tab's title.
            Symbol title;
            bool titled = false;
            for (const BuildModeData::CategoryTabData& tab : m_Mode->GetData().GetCategoryTabData())
                if (tab.m_Category == category && !titled) {
                    title = tab.m_Title;
                    titled = true;
                }
            MESA_RUN_ASSERT(titled) << "no tab of that category";
            std::shared_ptr<UIButton> found;
            for (const std::shared_ptr<UIButton>& button : m_Phone->GetCategoryList()->GetButtons())
                if (button && button->GetIdentifier() == title && !found)
                    found = button;
            MESA_RUN_ASSERT(found != nullptr) << "no such category button";
            found->OnClick();
        }
        MESA_RUN_STEP(Settle());
        EXPECT_EQ(m_Screen->GetCurrentCategory(), category);
    }

    // The item buttons the open category lists.
    std::vector<std::shared_ptr<UIButton>> Items() const
    {
        const BuildModeList* list = m_Tablet ? m_Tablet->GetList().get() : m_Phone->GetItemList().get();
        return list ? list->GetButtons() : std::vector<std::shared_ptr<UIButton>>();
    }

    // Puts an open construction tool away as the player does: the tablet's
    // items tab, the phone's back button (which waits for the camera to
    // rest).
    void PutToolAway()
    {
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [this] { return !m_Mode->IsAnythingInterpolating(); }));
        MESA_RUN_STEP(Tap(m_Tablet ? "BUTTON_TAB_ITEMS" : "BTN_HOME"));
        MESA_RUN_STEP(Settle());
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [this] { return m_Mode->GetStateCount() == 1; }));
    }

    // ---- the lot ----
    std::pair<int32_t, int32_t> ScreenOf(const Point3& point) const
    {
        const Point3 screen = m_Scene->GetZebWorld()->CoordWorldToScreen(point);
        return { int32_t(std::lround(screen.getX())), int32_t(std::lround(screen.getY())) };
    }
    std::pair<int32_t, int32_t> ScreenOf(const Tile& tile) const { return ScreenOf(TileToWorld(tile)); }

    // A tile of the object's footprint whose middle, under the finger, is
    // on the object, as the placement tool's press asks it.
    bool FindHeldTile(const MapObject& object, Tile& held) const
    {
        const Footprint& footprint = object.GetFootprint();
        for (int32_t z = 0; z < footprint.m_Depth; ++z) {
            for (int32_t x = 0; x < footprint.m_Width; ++x) {
                const Tile tile(footprint.m_X + x, footprint.m_Z + z, footprint.m_Floor);
                const auto at = ScreenOf(tile);
                CameraRay ray = m_Scene->GetZebWorld()->GetCameraPickingRay(at.first, at.second);
                ray.m_Near = 0.0f;
                ray.m_Far = FLT_MAX;
                float distance = 0.0f;
                if (object.IsInBounds(ray, distance)) {
                    held = tile;
                    return true;
                }
            }
        }
        return false;
    }

    // A press held on free ground until the open tool starts a new space
    // there, dragged to `to` and let go: the space's arc tool opens.
    void HoldAndDrag(const Tile& from, const Tile& to)
    {
        MESA_RUN_ASSERT(dynamic_cast<StateConstructionBase*>(m_Mode->CurrentState()) != nullptr) << "no tool open";
        const size_t depth = m_Mode->GetStateCount();
        m_Mode->ProcessInput(kTouchPress, BuildModeRunTouch(ScreenOf(from)));
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [&] { return m_Mode->GetStateCount() > depth; }))
            << "the held press started nothing";
        auto* drawing = dynamic_cast<StateNewConstruction*>(m_Mode->CurrentState());
        MESA_RUN_ASSERT(drawing != nullptr);
        // The camera follows the finger near the edges: the finger follows
        // the tile until the rectangle reaches it.
        for (int tries = 0; tries < 20; ++tries) {
            m_Mode->ProcessInput(kTouchMove, BuildModeRunTouch(ScreenOf(to)));
            zt::GameSceneRunFrame(*m_App);
            if (drawing->GetRectangle() == Footprint(from.m_Floor, std::min(from.m_X, to.m_X),
                                                     std::min(from.m_Z, to.m_Z), std::abs(to.m_X - from.m_X) + 1,
                                                     std::abs(to.m_Z - from.m_Z) + 1))
                break;
        }
        m_Mode->ProcessInput(kTouchRelease, BuildModeRunTouch(ScreenOf(to)));
        MESA_RUN_STEP(Confirm());
    }

    // Waits for the top state's arc tool and confirms it.
    void Confirm()
    {
        std::shared_ptr<BuildModeArcTool> tool;
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [&] {
            tool = m_Mode->CurrentState() ? m_Mode->CurrentState()->GetArcTool() : nullptr;
            return tool != nullptr;
        })) << "no arc tool opened";
        tool->OnConfirm();
        zt::GameSceneRunFrame(*m_App);
    }

    // ---- the save ----
    // What a step is checked against: the balances and counts before it.
    struct Before {
        int m_Money;
        int m_XP;
        int m_Level;
    };
    Before Mark() const { return { m_Save->GetMoney(), m_Save->GetMetascoreXP(), m_Save->GetMetascoreLevel() }; }
    // The money fell by `price` and the experience rose by what a purchase of
    // it gives (with the new game's purchase ratios, under 500 zebcoins gives
    // less than the 5 an award is counted in: nothing, for this run's prices).
    void ExpectCharged(const Before& before, int price, int expectedXP) const
    {
        EXPECT_EQ(m_Save->GetMoney(), before.m_Money - price);
        EXPECT_EQ(m_Save->GetMetascoreLevel(), before.m_Level) << "the run rose a level: the check below is off";
        EXPECT_EQ(m_Save->GetMetascoreXP(), before.m_XP + expectedXP);
    }

    // A 3 x 3 space made with a construction tool (a room, a pool): its
    // category opened, a held press dragged out and confirmed. Its price: the
    // inside's surface over its 9 tiles and the edge's over its 12 sides (the
    // walls, the one-tile paving), at least the minimum per tile.
    void DragOutThreeByThree(BuyCategory category, const Tile& from, const Tile& to, const Symbol& inside,
                             const Symbol& edge, int minimum)
    {
        MESA_RUN_STEP(OpenCategory(category, "BUTTON_TAB_HOUSE"));
        const int insidePrice = SurfaceZebcoins(inside);
        const int edgePrice = SurfaceZebcoins(edge);
        MESA_RUN_ASSERT(insidePrice >= 0 && edgePrice >= 0);
        const int price = std::max(9 * insidePrice + 12 * edgePrice, 9 * minimum);
        const Before before = Mark();
        const int expectedXP = ExpectedPurchaseXP(*m_Save, price);
        MESA_RUN_STEP(HoldAndDrag(from, to));
        ExpectCharged(before, price, expectedXP);
    }

    // ---- frames ----
    // What a frame shows is steadied against the wall clock the frames run
    // on: the camera looks at the same ground whatever its glides made of it
    // (a drag's edge scroll moves it by the frames' times; once it rests
    // from a change of view its dolly jumps to the point, and the camera has
    // taken the jump on an update of its own: it draws with what its last
    // update gave), the tile grid has faded, the clock shows noon with its
    // tint, and nobody walks the lot.
    void SteadyTheView()
    {
        const std::shared_ptr<gamecamera::Camera>& camera = m_Scene->GetZebWorld()->GetGameCamera();
        MESA_RUN_ASSERT(camera != nullptr);
        const BuildModeOverlay* overlay = m_Mode->GetOverlay();
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [&camera, overlay] {
            return camera->GetTransition() == nullptr && !(overlay && overlay->IsFading());
        }));
        MESA_RUN_ASSERT(camera->GetProfile() != nullptr);
        const std::shared_ptr<gamecamera::DollyController> dolly =
            camera->GetProfile()->GetController<gamecamera::DollyController>();
        MESA_RUN_ASSERT(dolly != nullptr);
        // Build mode glides the camera to a point of its own (the arc tool's
        // space, say): it is sent to the view's centre and has arrived before
        // the dolly jumps there.
        if (m_Mode->IsActive())
            m_Mode->SetCameraTarget(kViewCentre, false);
        const Point3 centre = dolly->ClampToBounds(kViewCentre);
        // Its glide and zoom have ended, or they would carry the dolly off
        // the point again.
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [this, &dolly, &centre] {
            return !(m_Mode->IsActive() && m_Mode->IsCameraAnimating()) && length(dolly->m_Target - centre) < 0.5f &&
                   length(dolly->m_Position - centre) < 0.5f;
        })) << "the camera never came to the view's centre";
        dolly->ResetTargetPosition(kViewCentre, true, true);
        bool updated = false;
        Point3 last = camera->GetCurrentData().m_Position;
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [&camera, &updated, &last] {
            const Point3 now = camera->GetCurrentData().m_Position;
            const bool still = updated && length(now - last) == 0.0f;
            updated = true;
            last = now;
            return still;
        })) << "the camera never stood still on the view's centre";
        MESA_RUN_ASSERT(zt::GameSceneRunSetMinute(*m_App, *m_Scene, 720));
        zt::GameSceneRunTakeThePeopleOffTheLot(*m_Scene);
    }

    // The lot through the scene's camera, with the screen over it when asked,
    // read back.
    qf::m3g::FramePixels DrawFrame(bool withScreen)
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        m_Scene->GetZebWorld()->RenderWorld();
        if (withScreen) {
            m_Screen->OnPrepare(m_Renderer);
            m_Screen->OnDraw(m_Renderer);
        }
        return EndFrame();
    }

    // The step's frame, steadied, compared with its kept one.
    void ExpectFrame(const char* step, bool withScreen = true)
    {
        MESA_RUN_STEP(SteadyTheView());
        const qf::m3g::FramePixels pixels = DrawFrame(withScreen);
        const std::string path =
            std::string("src/app/testdata/gl-references/NewPlayer") + m_Device->m_Name + step + ".png";
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, path)) << step;
    }

    const RunDevice* m_Device = nullptr;
    Application* m_App = nullptr;
    SceneGame* m_Scene = nullptr;
    BuildMode* m_Mode = nullptr;
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<HouseRecord> m_House;
    std::shared_ptr<Layer> m_Shown;
    BuildModeLayer* m_Screen = nullptr;
    BuildModeLayerIPad* m_Tablet = nullptr;
    BuildModeLayerIPhone* m_Phone = nullptr;
};

// Where the run builds: free ground of the starter lot, clear of the house,
// its foot path and its pool.
const Tile kRoomFrom(-7, 0, 0);
const Tile kRoomTo(-5, 2, 0);
const Tile kPoolFrom(-7, 5, 0);
const Tile kPoolTo(-5, 7, 0);

void NewPlayerRun::Play(const RunDevice& device)
{
    m_Device = &device;
    Open(device.m_FrameWidth, device.m_FrameHeight);
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    settings.m_ModelIdentifier = device.m_Model;
    settings.m_ScreenWidth = device.m_ScreenWidth;
    settings.m_ScreenHeight = device.m_ScreenHeight;
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    MESA_RUN_ASSERT(!(services.GetAddress().empty())) << "the dev services did not start";
    zt::GameSceneRunUseServices(services);
    Application application;
    m_App = &application;
    application.SeedRandom(1234);
    ::m3g::ShaderRendererAPI::SetWaterClock([]() -> int64_t { return 0; });
    m_Scene = zt::GameSceneRunBootToPlaying(application);
    MESA_RUN_ASSERT(m_Scene != nullptr) << "the game scene never played";
    // The kept frames show the screens without a goal's notice over them.
    zt::HoldTheTutorialGoals(application);
    GameLayer* gameLayer = GameLayer::GetInstance();
    MESA_RUN_ASSERT(gameLayer != nullptr);
    MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [gameLayer] {
        return (gameLayer->GetGameMode() & ~GameLayer::GAME_MODE_FADE) == SceneGame::kGameModeLot;
    }));
    MESA_RUN_ASSERT(zt::GameSceneRunSetMinute(application, *m_Scene, 720));
    zt::GameSceneRunTakeThePeopleOffTheLot(*m_Scene);
    MESA_RUN_ASSERT(m_Scene->GetPlayerZeb() != nullptr) << "nobody to give experience to";
    m_Save = std::dynamic_pointer_cast<SaveGame>(application.GetAppEngine()->GetSaveGame());
    MESA_RUN_ASSERT(m_Save != nullptr);
    m_House = m_Save->GetHouseRecord(Symbol(HOUSE_PLAYER_HOME));
    MESA_RUN_ASSERT(m_House != nullptr);
    m_Save->SetMoney(100000);
    // The pool tools open at level 5.
    m_Save->SetMetascoreLevel(5);
    const int objectsBefore = m_House->GetObjectCount();
    const int roomsBefore = m_House->GetRoomCount();
    const int poolsBefore = m_House->GetPoolCount();

    // Into build mode: the device's screen comes in, built over its layout.
    m_Scene->GotoBuildMode();
    m_Mode = m_Scene->GetBuildMode();
    MESA_RUN_ASSERT(m_Mode->IsActive());
    m_Shown = gameLayer->GetBuildModeLayer();
    m_Screen = dynamic_cast<BuildModeLayer*>(m_Shown.get());
    MESA_RUN_ASSERT(m_Screen != nullptr);
    m_Tablet = dynamic_cast<BuildModeLayerIPad*>(m_Screen);
    m_Phone = dynamic_cast<BuildModeLayerIPhone*>(m_Screen);
    MESA_RUN_ASSERT(&device == &kTablet ? m_Tablet != nullptr : m_Phone != nullptr) << "the device's own screen";
    MESA_RUN_ASSERT(m_Screen->GetStack() != nullptr) << "shown in the layer stack";
    MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [gameLayer, this] {
        return gameLayer->GetGameMode() == BuildMode::kGameModeBuild && !m_Screen->IsTransitioning();
    }));
    MESA_RUN_ASSERT(ScreenWidget() != nullptr);
    // A new object appears where the camera looks.
    MESA_RUN_STEP(SteadyTheView());

    // ---- A couch: the living room's first item, bought, not taken from the
    // inventory. ----
    {
        SCOPED_TRACE("the couch");
        MESA_RUN_STEP(OpenCategory(BuyCategory(BuyCategory::Living), "BUTTON_TAB_ITEMS"));
        MESA_RUN_ASSERT(!(Items().empty())) << "the category lists nothing";
        Items().front()->OnClick();
        MESA_RUN_STEP(Settle());
        auto* placing = dynamic_cast<StatePlacement*>(m_Mode->CurrentState());
        MESA_RUN_ASSERT(placing != nullptr) << "the item's tap started no placement";
        MapObject* bought = placing->GetTarget();
        MESA_RUN_ASSERT(bought != nullptr);
        const Symbol type = bought->GetType();
        const ObjectType* boughtType = ObjectFactory::GetInstance()->GetObjectType(type);
        MESA_RUN_ASSERT(boughtType != nullptr);
        const int price = boughtType->m_Price.GetCost(false).m_Zebcoins;
        const Before before = Mark();
        const int expectedXP = ExpectedPurchaseXP(*m_Save, price);
        const int storedBefore = m_Save->GetInventory().GetQuantity(type);

        // Dragged from where it appeared across the lot until it stands where
        // it may, one tile further each try. The tool keeps the tile the
        // finger took it by under the finger, so the finger takes it by the
        // middle of one of its tiles and lets go over that tile's place (the
        // middle of a two-tile footprint lies on the line between its
        // tiles, where a pixel's rounding would decide which one is held).
        const Tile start = WorldToTile(bought->GetPos());
        int tries = 0;
        for (Tile to = start; tries < 12; ++tries) {
            to.m_X = start.m_X + 1 + tries;
            Tile held;
            MESA_RUN_ASSERT(FindHeldTile(*bought, held)) << "no tile of the object takes a press";
            const Tile anchor = WorldToTile(bought->GetPos());
            const auto from = ScreenOf(held);
            const auto at = ScreenOf(Tile(to.m_X + held.m_X - anchor.m_X, to.m_Z + held.m_Z - anchor.m_Z, to.m_Floor));
            m_Mode->ProcessInput(kTouchPress, BuildModeRunTouch(from));
            m_Mode->ProcessInput(kTouchMove, BuildModeRunTouch({ (from.first + at.first) / 2, (from.second + at.second) / 2 }));
            m_Mode->ProcessInput(kTouchMove, BuildModeRunTouch(at));
            m_Mode->ProcessInput(kTouchRelease, BuildModeRunTouch(at));
            zt::GameSceneRunFrame(application);
            if (!bought->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement))
                break;
        }
        MESA_RUN_ASSERT(tries < 12) << "no free place found on the lot";
        EXPECT_NE(WorldToTile(bought->GetPos()).m_X, start.m_X) << "the drag moved nothing";

        // Turned and confirmed through the arc tool's buttons.
        const std::shared_ptr<BuildModeArcTool> tool = placing->GetArcTool();
        MESA_RUN_ASSERT(tool != nullptr);
        const int facing = bought->GetFacing();
        MESA_RUN_ASSERT(tool->CanRotateObject());
        tool->OnRotate();
        zt::GameSceneRunFrame(application);
        EXPECT_NE(bought->GetFacing(), facing);
        tool->OnConfirm();
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [this] { return m_Mode->GetStateCount() == 1; }));
        MESA_RUN_STEP(Settle());
        ExpectCharged(before, price, expectedXP);
        EXPECT_EQ(m_Save->GetInventory().GetQuantity(type), storedBefore) << "bought, not taken from the inventory";
        EXPECT_EQ(m_House->GetObjectCount(), objectsBefore + 1);
        MESA_RUN_STEP(ExpectFrame("Couch"));
    }

    // ---- A 3 x 3 room on free ground: the room tool, a held press dragged
    // out, the arc tool. Its price: the floor and wall surfaces' prices over
    // its tiles and wall lengths, at least the minimum per tile. ----
    {
        SCOPED_TRACE("the room");
        MESA_RUN_STEP(DragOutThreeByThree(BuyCategory(BuyCategory::Construction), kRoomFrom, kRoomTo,
                                     Symbol(SYMBOL_FLOOR_WOOD_01), Symbol(SYMBOL_WALL_PLAIN_01),
                                     ConstructionPricingData::Get().GetRoomMinimumTileCost().m_Zebcoins));
        MESA_RUN_ASSERT(m_House->GetRoomCount() == roomsBefore + 1);
        const HouseRecord::RoomPointer room = m_House->GetRoomAt(kRoomFrom);
        MESA_RUN_ASSERT(room != nullptr);
        EXPECT_EQ(room->GetFootprint(), Footprint(0, -7, 0, 3, 3));
        EXPECT_EQ(room->GetFloorSurface(), Symbol(SYMBOL_FLOOR_WOOD_01));
        MESA_RUN_STEP(PutToolAway());
        MESA_RUN_STEP(ExpectFrame("Room"));
    }

    // ---- Its floor repainted: the floors' category, a floor other than the
    // room's, a tap on the room, the arc tool; the surface's price per tile.
    // ----
    {
        SCOPED_TRACE("the floor");
        MESA_RUN_STEP(OpenCategory(BuyCategory(BuyCategory::Floors), "BUTTON_TAB_HOUSE"));
        std::shared_ptr<UIButton> pick;
        for (const std::shared_ptr<UIButton>& button : Items()) {
            const Surface* surface = FindSurface(button->GetIdentifier());
            if (!pick && surface && surface->m_Type == Surface::Floor &&
                surface->m_Id != Symbol(SYMBOL_FLOOR_WOOD_01) && surface->m_UnlockLevel <= m_Save->GetMetascoreLevel())
                pick = button;
        }
        MESA_RUN_ASSERT(pick != nullptr) << "no other floor to choose";
        const Symbol floor = pick->GetIdentifier();
        SCOPED_TRACE(floor.c_str());
        pick->OnClick();
        MESA_RUN_STEP(Settle());
        MESA_RUN_ASSERT(dynamic_cast<StateRepaint*>(m_Mode->CurrentState()) != nullptr) << "the floor's tap opened no repaint";
        const Before before = Mark();
        const int price = 9 * SurfaceZebcoins(floor);
        const int expectedXP = ExpectedPurchaseXP(*m_Save, price);
        const auto centre = ScreenOf(Tile(kRoomFrom.m_X + 1, kRoomFrom.m_Z + 1, 0));
        m_Mode->ProcessInput(kTouchPress, BuildModeRunTouch(centre));
        m_Mode->ProcessInput(kTouchRelease, BuildModeRunTouch(centre));
        MESA_RUN_STEP(Confirm());
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [this] { return m_Mode->GetStateCount() == 1; }));
        MESA_RUN_STEP(Settle());
        ExpectCharged(before, price, expectedXP);
        const HouseRecord::RoomPointer room = m_House->GetRoomAt(kRoomFrom);
        MESA_RUN_ASSERT(room != nullptr);
        EXPECT_EQ(room->GetFloorSurface(), floor);
        MESA_RUN_STEP(ExpectFrame("Floor"));
    }

    // ---- A 3 x 3 pool on free ground: the pool tool, a held press dragged
    // out, the arc tool. Its price: the interior's price over its tiles and
    // the paving's over its rim (one tile wide), at least the minimum per
    // tile. ----
    {
        SCOPED_TRACE("the pool");
        MESA_RUN_STEP(DragOutThreeByThree(BuyCategory(BuyCategory::PoolConstruction), kPoolFrom, kPoolTo,
                                     Symbol(SYMBOL_POOL_INTERIOR_CONCRETE_DARK),
                                     Symbol(SYMBOL_POOL_PAVING_TERRACOTTA_BROWN),
                                     ConstructionPricingData::Get().GetPoolMinimumTileCost().m_Zebcoins));
        MESA_RUN_ASSERT(m_House->GetPoolCount() == poolsBefore + 1);
        const HouseRecord::PoolPointer pool = m_House->GetPool(m_House->GetPoolCount() - 1);
        MESA_RUN_ASSERT(pool != nullptr);
        EXPECT_EQ(pool->GetFootprint(), Footprint(0, -7, 5, 3, 3));
        EXPECT_EQ(pool->GetPoolSurface(), Symbol(SYMBOL_POOL_INTERIOR_CONCRETE_DARK));
        MESA_RUN_STEP(PutToolAway());
        MESA_RUN_STEP(ExpectFrame("Pool"));
    }

    // ---- Home: build mode ends, the screen leaves the stack, and the save's
    // record holds everything bought. ----
    {
        SCOPED_TRACE("leaving");
        const int money = m_Save->GetMoney();
        for (int taps = 0; taps < 3 && m_Mode->IsActive(); ++taps) {
            MESA_RUN_STEP(Tap("BTN_HOME"));
            zt::GameSceneRunFrame(application);
        }
        EXPECT_FALSE(m_Mode->IsActive());
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [this] { return m_Shown->GetStack() == nullptr; }));
        EXPECT_EQ(gameLayer->GetBuildModeLayer(), nullptr);
        EXPECT_EQ(m_Scene->GetState(), SceneGame::kStatePlaying);
        EXPECT_EQ(m_Save->GetMoney(), money) << "leaving charges nothing";
        EXPECT_EQ(m_House->GetObjectCount(), objectsBefore + 1) << "the house record keeps the bought object";
        EXPECT_EQ(m_House->GetRoomCount(), roomsBefore + 1);
        EXPECT_EQ(m_House->GetPoolCount(), poolsBefore + 1);
        zt::GameSceneRunTakeThePeopleOffTheLot(*m_Scene);
        MESA_RUN_STEP(ExpectFrame("Left", false));
    }
}

TEST_F(NewPlayerRun, OnTheTabletScreenBuysBuildsRepaintsAndLeavesWithTheSaveCharged)
{
    zt::RunInChildProcess([this] { Play(kTablet); });
}

TEST_F(NewPlayerRun, OnThePhoneScreenBuysBuildsRepaintsAndLeavesWithTheSaveCharged)
{
    zt::RunInChildProcess([this] { Play(kPhone); });
}

} // namespace
} // namespace qf::app::test
