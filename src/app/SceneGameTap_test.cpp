// A tap on the test lot: the ground rules that walk the player's person or
// open the pool menu, the rules for a tapped object, and the context menu's
// opening, choice and closing.
#include "app/SceneGameTestLot.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "HouseRecord.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/live/TownCarObject.h"
#include "worldview/ui/HUDLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The scene with what the tap asks of the player, camera and intro work
// written down in call order.
class TapScene : public TestLotScene {
public:
    using TestLotScene::TestLotScene;
    using SceneGame::GetFocusObject;

    std::vector<std::string> m_Log;
    bool m_IntroCamera = false;
    bool m_TransitionRunning = false;
    MapObject* m_LookAt = nullptr;

protected:
    void SwitchPlayer(const Symbol& id, bool playSound) override
    {
        m_Log.push_back(std::string("switch:") + id.c_str() + (playSound ? ":sound" : ""));
    }
    void SetCameraLookAt(MapObject* object) override
    {
        m_LookAt = object;
        m_Log.push_back(std::string("look-at:") + (object ? object->GetID().c_str() : "none"));
    }
    void EndTownmapIntro() override { m_Log.push_back("end-intro"); }
    bool ContinueIntroCamera() override
    {
        if (m_IntroCamera)
            m_Log.push_back("continue-intro");
        return m_IntroCamera;
    }
    bool IsCameraTransitionRunning() const override { return m_TransitionRunning; }
    void FocusCameraOnPosition(const Vectormath::Aos::Point3&) override { m_Log.push_back("focus-camera"); }
    void ProcessInputCameraNavigation(int32_t code, const GameInputEventArg&) override
    {
        m_Log.push_back("navigate:" + std::to_string(code));
    }
};

class SceneGameTapTest : public SceneGameTestLot<TapScene> {
public:
    void SetUp() override
    {
        SceneGameTestLot<TapScene>::SetUp();
        // The pool-cleaning action, its menu icon on its parent.
        ActionDatabaseBuilder actions;
        serialization::Object parent = actions.Add("ACTION_TEST_CLEANING");
        serialization::Object extra = actions.AddElement(parent, "unused");
        (void)extra;
        actions.Add("ACTION_POOL_CLEAN", "ACTION_TEST_CLEANING");
        actions.Add("ACTION_GOTOWORK");
        m_PreviousActions = ActionFactory::m_Instance;
        m_Actions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_Actions->ApplyDatabase(actions.Get()));
        ActionFactory::m_Instance = m_Actions.get();
    }
    void TearDown() override
    {
        SceneGameTestLot<TapScene>::TearDown();
        ActionFactory::m_Instance = m_PreviousActions;
        m_Actions.reset();
    }

    TapScene& Scene() { return *m_Scene; }
    void Tap(const LotPoint& at, bool second = false) { Scene().ProcessInput(Scene::kInputTap, TapAt(ScreenOf(at), second)); }
    void TapTile(const Tile& tile, bool second = false) { Tap(TileCentre(tile), second); }

    std::unique_ptr<ActionFactory> m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
};

TEST_F(SceneGameTapTest, GroundTapWalksTheIdlePlayerAndASecondTapRedirects)
{
    BuildLot();
    TestLotZeb* ann = Zeb("ANN");
    ASSERT_NE(ann, nullptr);
    TapTile(kOpenGround);
    ASSERT_EQ(ann->GetActionQueue().size(), 1u);
    EXPECT_EQ(ann->GetActionQueue()[0].m_Action, Symbol(ACTION_WALKTO));
    EXPECT_EQ(ann->GetActionQueue()[0].m_Tile, kOpenGround);
    EXPECT_EQ(ann->GetActionQueue()[0].m_Object.get(), nullptr);

    ann->m_ActionForUI = Symbol(ACTION_WALKTO);
    TapTile(kTapOnly);
    EXPECT_EQ(ann->GetActionQueue().size(), 1u);
    EXPECT_EQ(ann->GetRedirectedTo(), kTapOnly);
}

} // namespace
} // namespace qf::app::test
