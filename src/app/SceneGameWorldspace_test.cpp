// The world-anchored widgets over a running game scene: the scene answers
// them from its real world and people while a visit runs, and a widget over
// a person stands where the game camera projects the person.
#include "SceneGameTestLot.h"

#include "notifications/ui/GameLayer.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "toolkit/ProgressBar.h"
#include "worldview/ui/BusyZebProgressWidget.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace qf::app::test {
namespace {

class SceneGameWorldspaceTest : public SceneGameTestLot<> {
protected:
    void SetUp() override
    {
        SceneGameTestLot<>::SetUp();
        BuildLot();
    }

    // The widget's placed box centre.
    static LotPoint CentreOf(const WorldspaceWidget& widget)
    {
        return LotPoint((widget.GetLeft() + widget.GetRight()) * 0.5f, (widget.GetTop() + widget.GetBottom()) * 0.5f,
                        0.0f);
    }
};

TEST_F(SceneGameWorldspaceTest, TheVisitInstallsTheScenesAnswersUntilItEnds)
{
    EXPECT_EQ(IWorldspaceScene::Get(), &m_Scene->GetWorldspace());
    const IWorldspaceScene& scene = m_Scene->GetWorldspace();
    EXPECT_TRUE(scene.HasActiveCamera());
    TestLotZeb* ann = Zeb("ANN");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(scene.GetZebID(ann), Symbol("ANN"));
    EXPECT_EQ(scene.AsMapObject(ann), static_cast<const MapObject*>(ann));
    EXPECT_EQ(scene.AsRefCounted(ann), static_cast<const qf::RefCounted*>(ann));
    EXPECT_EQ(scene.GetHouseID(), Symbol(kHouse));
    EXPECT_FLOAT_EQ(scene.GetCameraPosition().getY(), 640.0f) << "the aimed camera's eye";
    EXPECT_LT(scene.GetActionCompletion(ann), 0.0f) << "no action, nothing to show";
    m_Scene->End(false);
    EXPECT_EQ(IWorldspaceScene::Get(), nullptr);
}

TEST_F(SceneGameWorldspaceTest, WidgetsOverAPersonStandWhereTheCameraProjectsThePerson)
{
    TestLotZeb* ann = Zeb("ANN");
    ASSERT_NE(ann, nullptr);
    IconLayer* icons = m_GameLayer->GetIconLayer();
    ASSERT_NE(icons, nullptr);

    auto value = std::make_shared<WorldspaceWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    value->SetBox(0.0f, 0.0f, 40.0f, 20.0f, false);
    value->SetLocationAccessor(WorldspaceWidget::GetPelvisAccessor(ann));
    icons->AddLayoutChild(value);
    auto busy = std::make_shared<BusyZebProgressWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    busy->SetBox(0.0f, 0.0f, 40.0f, 10.0f, false);
    auto bar = std::make_shared<ProgressBar>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    bar->SetIdentifier(qf::Symbol("PROGRESS"));
    busy->AppendChild(bar);
    ASSERT_EQ(busy->GetProgressBar(), bar);
    busy->SetZeb(ann);
    busy->SetLocationAccessor(WorldspaceWidget::GetPelvisAccessor(ann));
    icons->AddLayoutChild(busy);

    // The test lot's people have no model: both follow the person's place.
    const auto expectAt = [&](const char* when) {
        const auto [x, y] = ScreenOf(ann->GetPos());
        for (const WorldspaceWidget* widget : {static_cast<const WorldspaceWidget*>(value.get()),
                                               static_cast<const WorldspaceWidget*>(busy.get())}) {
            EXPECT_NEAR(CentreOf(*widget).getX(), float(x), 1.0f) << when;
            EXPECT_NEAR(CentreOf(*widget).getY(), float(y), 1.0f) << when;
        }
    };
    icons->OnUpdate(Timestep(16));
    expectAt("first frame");
    EXPECT_TRUE(value->GetVisible()) << "on the shown storey";
    EXPECT_FALSE(busy->GetVisible()) << "a person without an action shows no bar";

    // The camera moves and the person walks: the next frame follows both.
    m_World->AimCamera(LotPoint(200.0f, 500.0f, 700.0f), LotPoint(100.0f, 0.0f, 100.0f));
    ann->SetPos(TileCentre(Tile(7, 9, 0)));
    icons->OnUpdate(Timestep(16));
    expectAt("after the camera and the person moved");
}

// A widget keeps its placement while the scene's view stamp holds: each
// change of what the projection and the storeys read must show in the
// stamp, so that the kept widget lands where a new one does.
TEST_F(SceneGameWorldspaceTest, APlacementIsRedoneWhenTheCameraViewportOrStoreysChange)
{
    const auto make = [] {
        auto widget = std::make_shared<WorldspaceWidget>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        widget->SetBox(0.0f, 0.0f, 40.0f, 20.0f, false);
        widget->SetScaleMinMax(0.25f, 4.0f);
        // On the upper storey, in the lot.
        widget->SetPosition(LotPoint(60.0f, 100.0f, 60.0f));
        widget->UpdatePosition();
        return widget;
    };
    m_World->SetCurrentFloor(1);
    auto kept = make();
    ASSERT_TRUE(kept->GetVisible());
    const std::shared_ptr<HouseRecord> record = m_Save->GetHouseRecord(Symbol(kHouse));
    ASSERT_NE(record, nullptr);
    const struct {
        const char* m_What;
        std::function<void()> m_Change;
    } steps[] = {
        {"the camera moves", [&] { m_World->AimCamera(LotPoint(200.0f, 500.0f, 700.0f), LotPoint(100.0f, 0.0f, 100.0f)); }},
        {"the viewport shrinks", [&] { m_World->SetViewport(10, 20, kViewportWidth / 2, kViewportHeight / 2); }},
        {"the ground storey is shown", [&] { m_World->SetCurrentFloor(0); }},
        {"the upper storey again", [&] { m_World->SetCurrentFloor(1); }},
        {"the house loses its upper storey", [&] { record->SetFloors(1); }},
    };
    const IWorldspaceScene& scene = m_Scene->GetWorldspace();
    for (const auto& step : steps) {
        step.m_Change();
        // The pair the placement asks for is the two single points.
        const LotPoint near(60.0f, 100.0f, 60.0f);
        const LotPoint far(90.0f, 140.0f, -30.0f);
        LotPoint pairNear(0.0f);
        LotPoint pairFar(0.0f);
        scene.CoordWorldToScreenPair(near, far, pairNear, pairFar);
        for (const auto& [pair, single] : {std::pair(pairNear, scene.CoordWorldToScreen(near)),
                                           std::pair(pairFar, scene.CoordWorldToScreen(far))}) {
            EXPECT_EQ(pair.getX(), single.getX()) << step.m_What;
            EXPECT_EQ(pair.getY(), single.getY()) << step.m_What;
            EXPECT_EQ(pair.getZ(), single.getZ()) << step.m_What;
        }
        kept->UpdatePosition();
        const auto fresh = make();
        EXPECT_EQ(kept->GetLeft(), fresh->GetLeft()) << step.m_What;
        EXPECT_EQ(kept->GetTop(), fresh->GetTop()) << step.m_What;
        EXPECT_EQ(kept->GetRight(), fresh->GetRight()) << step.m_What;
        EXPECT_EQ(kept->GetVisible(), fresh->GetVisible()) << step.m_What;
    }
}

} // namespace
} // namespace qf::app::test
