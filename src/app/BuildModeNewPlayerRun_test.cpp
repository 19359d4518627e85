// Build mode tried as a new player would, in this process on the published
// content and the new game's save: the scene enters build mode, the game
// layer shows the tablet screen, taps on it open a furniture category and
// buy its first item, which is dragged onto the lot, turned and confirmed;
// the home button leaves, and the save shows what was paid and placed.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "TestProcess.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeLayerIPad.h"
#include "buildmode/live/BuildModeList.h"
#include "buildmode/live/states/StatePlacement.h"
#include "buildmode/ui/BuildModeCategoryTab.h"
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Event.h"
#include "savegame/HouseRecord.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "worldgrid/ZebWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace qf::app::test {
namespace {

// A one-finger touch at a screen point, as the scene's input gives it.
GameInputEventArg BuildModeRunTouch(int32_t x, int32_t y)
{
    GameInputEventArg arg;
    arg.m_Tracks[0].m_Id = 0;
    arg.m_Tracks[0].m_PointCount = 3;
    for (GameInputPoint& point : arg.m_Tracks[0].m_Points)
        point = { x, y };
    return arg;
}

// The screen point of a lot position.
std::pair<int32_t, int32_t> BuildModeRunScreenOf(const ZebWorld& world, const Vectormath::Aos::Point3& point)
{
    const Vectormath::Aos::Point3 screen = world.CoordWorldToScreen(point);
    return { int32_t(std::lround(screen.getX())), int32_t(std::lround(screen.getY())) };
}

// A tap at the centre of a node of the screen, delivered through the
// screen; a button clicks as its drawn pressed look would let it.
void BuildModeRunTap(BuildModeLayerIPad& screen, const char* name)
{
    const qf::scene2d_new::NodePtr node = screen.GetScreenWidget()->GetNode(qf::CString(name));
    ASSERT_TRUE(node) << name;
    const qf::BaseRectangle<int> bounds = node->GetBounds();
    const float x = float(bounds.x) + float(bounds.width) / 2.0f;
    const float y = float(bounds.y) + float(bounds.height) / 2.0f;
    screen.OnEvent(qf::PointerPressEvent(x, y, 0));
    screen.OnEvent(qf::PointerReleaseEvent(x, y, 0));
    if (const auto button = std::dynamic_pointer_cast<UIButton>(node)) {
        ASSERT_EQ(button->GetState(), UIButton::ButtonStateReleased) << name << " missed the tap";
        button->OnClick();
    }
}

TEST(BuildModeNewPlayerRun, TheTabletScreenBuysPlacesAndLeavesWithTheSaveCharged)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        GameLayer* gameLayer = GameLayer::GetInstance();
        ASSERT_NE(gameLayer, nullptr);
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [gameLayer] {
            return (gameLayer->GetGameMode() & ~GameLayer::kGameModeFade) == SceneGame::kGameModeLot;
        }));
        const auto save = std::dynamic_pointer_cast<SaveGame>(application.GetAppEngine()->GetSaveGame());
        ASSERT_NE(save, nullptr);
        const auto house = save->GetHouseRecord(Symbol(HOUSE_PLAYER_HOME));
        ASSERT_NE(house, nullptr);
        save->SetMoney(100000);
        const int objectsBefore = house->GetObjectCount();

        // Into build mode: the screen comes in, built over its layout.
        scene->GotoBuildMode();
        BuildMode* mode = scene->GetBuildMode();
        ASSERT_TRUE(mode->IsActive());
        const std::shared_ptr<qf::Layer> shown = gameLayer->GetBuildModeLayer();
        auto* screen = dynamic_cast<BuildModeLayerIPad*>(shown.get());
        ASSERT_NE(screen, nullptr) << "the tablet's screen";
        ASSERT_NE(screen->GetStack(), nullptr) << "shown in the layer stack";
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [gameLayer, screen] {
            return gameLayer->GetGameMode() == BuildMode::kGameModeBuild && !screen->IsTransitioning();
        }));
        ASSERT_NE(screen->GetScreenWidget(), nullptr);

        // The items tab, then the first furniture category of its strip.
        BuildModeRunTap(*screen, "BUTTON_TAB_ITEMS");
        zt::GameSceneRunFrame(application);
        ASSERT_NE(screen->GetCategoryTabs(), nullptr);
        std::shared_ptr<BuildModeCategoryTab> furniture;
        for (const std::shared_ptr<BuildModeCategoryTab>& tab : screen->GetCategoryTabs()->GetTabs())
            if (tab && tab->GetCategory() == BuyCategory(BuyCategory::Living)) {
                furniture = tab;
                break;
            }
        ASSERT_NE(furniture, nullptr) << "no living-room category on the items tab";
        screen->GetCategoryTabs()->OnTabPressed(furniture);
        zt::GameSceneRunFrame(application);
        EXPECT_EQ(screen->GetCurrentCategory(), BuyCategory(BuyCategory::Living));
        ASSERT_FALSE(screen->GetList()->GetButtons().empty()) << "the category lists nothing";

        // Its first item: the placement starts with a new object on the lot.
        screen->GetList()->GetButtons().front()->OnClick();
        // The panel makes way for the placement (its hiding starts on the
        // next frame) before the lot takes touches.
        zt::GameSceneRunFrame(application);
        zt::GameSceneRunFrame(application);
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [screen] { return !screen->IsTransitioning(); }));
        auto* placing = dynamic_cast<StatePlacement*>(mode->CurrentState());
        ASSERT_NE(placing, nullptr) << "the item's tap started no placement";
        MapObject* bought = placing->GetTarget();
        ASSERT_NE(bought, nullptr);
        const Symbol type = bought->GetType();
        SCOPED_TRACE(type.c_str());
        const ObjectType* boughtType = ObjectFactory::GetInstance()->GetObjectType(type);
        ASSERT_NE(boughtType, nullptr);
        const CurrencyValue price = boughtType->m_Price.GetCost(false);
        const int moneyBefore = save->GetMoney();
        const int storedBefore = save->GetInventory().GetQuantity(type);

        // Dragged from where it appeared across the lot until it stands
        // where it may, one tile further each try.
        const ZebWorld& world = *scene->GetZebWorld();
        const Tile start = ZebWorld::WorldToTile(bought->GetPos());
        int tries = 0;
        for (Tile to = start; tries < 12; ++tries) {
            to.m_X = start.m_X + 1 + tries;
            const auto from = BuildModeRunScreenOf(world, bought->GetCentrePosition());
            const auto at = BuildModeRunScreenOf(world, ZebWorld::TileToWorld(to));
            mode->ProcessInput(0, BuildModeRunTouch(from.first, from.second));
            mode->ProcessInput(1, BuildModeRunTouch((from.first + at.first) / 2, (from.second + at.second) / 2));
            mode->ProcessInput(1, BuildModeRunTouch(at.first, at.second));
            mode->ProcessInput(2, BuildModeRunTouch(at.first, at.second));
            zt::GameSceneRunFrame(application);
            if (!bought->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement))
                break;
        }
        ASSERT_LT(tries, 12) << "no free place found on the lot";
        EXPECT_NE(ZebWorld::WorldToTile(bought->GetPos()).m_X, start.m_X) << "the drag moved nothing";

        // Turned and confirmed through the arc tool's buttons.
        const std::shared_ptr<BuildModeArcTool> tool = placing->GetArcTool();
        ASSERT_NE(tool, nullptr);
        const int facing = bought->GetFacing();
        ASSERT_TRUE(tool->CanRotateObject());
        tool->OnRotate();
        zt::GameSceneRunFrame(application);
        EXPECT_NE(bought->GetFacing(), facing);
        tool->OnConfirm();
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [mode] { return mode->GetStateCount() == 1; }));
        EXPECT_EQ(save->GetMoney(), moneyBefore - price.m_Zebcoins);
        EXPECT_EQ(save->GetInventory().GetQuantity(type), storedBefore);

        // Home: build mode ends and the screen leaves the stack.
        BuildModeRunTap(*screen, "BTN_HOME");
        EXPECT_FALSE(mode->IsActive());
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&shown] { return shown->GetStack() == nullptr; }));
        EXPECT_EQ(gameLayer->GetBuildModeLayer(), nullptr);
        EXPECT_EQ(scene->GetState(), SceneGame::kStatePlaying);
        EXPECT_EQ(house->GetObjectCount(), objectsBefore + 1) << "the house record keeps the bought object";
    });
}

} // namespace
} // namespace qf::app::test
