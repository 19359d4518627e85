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

#include <memory>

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

} // namespace
} // namespace qf::app::test
