// The tutorial's guides over the published "hud_maingame": which screen the
// widget sees, which node each guide points at there, a guide waiting for
// the next screen change, the pointer following its target's visibility and
// box, the tab guide giving way to a chosen tab, and removal by id.
#include "notifications/ui/HelpGuideWidget.h"

#include "RecordingNotificationDirector.h"
#include "TestProcess.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "worldview/ui/HUDLayerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// A HUD over the published layouts inside a real game layer, the scene on
// the player's lot.
class HelpGuideWidgetTest : public ::testing::Test {
protected:
    // Runs the guide widget inside a real GameLayer, with the HUD built from published layouts and
    // a scene whose map mode the tests switch. A typical test adds guides, calls Update so that
    // they find their nodes, then calls Draw so that the pointers take over visibility and box,
    // and compares them with nodes looked up separately through the HUD root. The order matters: a
    // guide has no target before Update and no current box before Draw. The last test works
    // without this fixture, since it needs the layouts to be absent.
    void SetUp() override
    {
        m_World.Mount(ZT_PUBLISHED_CONTENT_DIR);
        m_World.MakeReadyHUD(true);
        m_Game = std::make_unique<GameLayer>();
        m_Game->SetHUDLayer(m_World.m_HUD);
        m_Guides = m_Game->GetHelpLayer()->GetOrCreateGuideWidget();
    }
    void TearDown() override
    {
        // The factory is static and would carry over into the next test, together with the layer
        // that the tab test's lambda keeps alive.
        GameLayer::SetBuildModeLayerFactory(nullptr);
        // The game layer was given the world's HUD, so it goes before the world is unmounted.
        // m_Guides dangles from here on.
        m_Game.reset();
        m_World.Unmount();
    }

    // Calls the widget directly instead of updating the whole game layer, so only the guides move
    // forward.
    void Update() { m_Guides->OnUpdate(Timestep(16)); }
    void Draw()
    {
        SpriteGraphics graphics;
        m_Guides->OnDraw(graphics);
    }
    // Follows a path one step at a time: "RADIAL/PAUSE" finds RADIAL under the HUD root, then
    // PAUSE under that. A missing step ends the walk with null, and an empty path gives the root
    // itself.
    scene2d_new::NodePtr HUDNode(const char* path)
    {
        scene2d_new::NodePtr node = m_World.m_HUD->GetHUDRoot();
        std::string rest = path;
        while (node && !rest.empty()) {
            const size_t slash = rest.find('/');
            // Without a slash the position is npos, and substr then takes the whole remaining text
            // as the last step.
            node = LayoutWidget::FindNodeInNodeFromSymbol(Symbol(rest.substr(0, slash).c_str()), node);
            rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        }
        return node;
    }
    const HelpGuideWidget::GuideWidget& Only(const char* id)
    {
        const HelpGuideWidget::GuideWidget* guide = m_Guides->GetGuide(Symbol(id));
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // and the test goes on.
        EXPECT_NE(guide, nullptr) << id;
        // Static, so that the returned reference stays valid after a failed lookup.
        static const HelpGuideWidget::GuideWidget none;
        return guide ? *guide : none;
    }

    HUDTestWorld m_World;
    std::unique_ptr<GameLayer> m_Game;
    // Not owned here: it comes from the help layer of m_Game and is valid only as long as that is.
    HelpGuideWidget* m_Guides = nullptr;
};

TEST_F(HelpGuideWidgetTest, TheScreenFollowsTheGameLayerTheSceneAndTheShownDialog)
{
    RecordingNotificationDirector director;
    INotificationDirector::Register(&director);
    // One dialog serves all rows; it is added to and closed in the director row by row.
    auto houseDialog = std::make_shared<NotificationWidget>(nullptr, NOTIFICATION_HOUSE, 0, 0);
    struct Case {
        const char* name;
        bool scene;
        bool map;
        bool menu;
        uint32_t mode;
        bool addZebGuide;
        bool houseDialog;
        HelpGuideWidget::GameScreen expected;
    };
    // The last two rows differ only in the add-Zeb guide, which shows that the dialog alone does
    // not change the screen from the map.
    const Case cases[] = {
        {"no game scene", false, false, false, GameLayer::kHouseMode, false, false, HelpGuideWidget::GUIDE_SCREEN_NONE},
        {"a menu open", true, false, true, GameLayer::kHouseMode, false, false, HelpGuideWidget::GUIDE_SCREEN_NONE},
        {"the lot", true, false, false, GameLayer::kHouseMode, false, false, HelpGuideWidget::GUIDE_SCREEN_HOUSE},
        {"the town map", true, true, false, GameLayer::kHouseMode, false, false, HelpGuideWidget::GUIDE_SCREEN_MAP},
        {"build mode without its layer", true, false, false, GameLayer::kHouseMode | GameLayer::GAME_MODE_BUILD,
         false, false, HelpGuideWidget::GUIDE_SCREEN_NONE},
        {"the house dialog without an add-Zeb guide", true, true, false, GameLayer::kHouseMode, false, true,
         HelpGuideWidget::GUIDE_SCREEN_MAP},
        {"the house dialog for an add-Zeb guide", true, true, false, GameLayer::kHouseMode, true, true,
         HelpGuideWidget::GUIDE_SCREEN_ADD_HOUSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also sets the context back to 0, so that no row inherits it from an add-Zeb guide of an
        // earlier one.
        m_Guides->ClearGuides();
        if (c.addZebGuide)
            m_Guides->AddGuide(Symbol(GUIDE_ADDZEB_TOHOUSE), Symbol("OBJECT_HOUSE"));
        m_World.m_Engine.SetSceneGame(c.scene ? &m_World.m_Scene : nullptr);
        m_World.m_Scene.m_MapMode = c.map;
        auto menu = std::make_shared<LayoutLayer>("menu");
        if (c.menu)
            m_Game->AddMenuLayer(menu);
        m_Game->GoToGameMode(c.mode);
        // Closes what an earlier row may have left open before this row decides whether to show
        // the dialog.
        director.CloseNotificationOfType(NOTIFICATION_HOUSE);
        if (c.houseDialog)
            director.AddNotification(houseDialog);
        // Asks for the screen directly, which needs no Update because GetGameScreen works it out
        // from the current state.
        EXPECT_EQ(m_Guides->GetGameScreen(), c.expected);
        // Menus are counted by the game layer, so one left open would turn each later row into "no
        // screen".
        if (c.menu)
            m_Game->RemoveMenuLayer(menu.get());
    }
    // The director lives on this test's stack and must not stay registered after the test returns.
    INotificationDirector::Deregister(&director);
}

// Where each guide points on the lot and on the town map; "" for a hidden
// guide.
TEST_F(HelpGuideWidgetTest, EachGuidePointsAtItsNodeOnTheScreensItBelongsTo)
{
    struct Case {
        const char* guide;
        const char* target;
        const char* onLot;
        const char* onMap;
    };
    // The exit and town-value guides are empty in both columns because they belong to build mode,
    // which this test never enters. The unknown id has a target that exists in the HUD, so it is
    // the id that hides it.
    const Case cases[] = {
        {"GUIDE_HUD_ITEM", "MTXSTORE_NODE", "MTXSTORE_NODE", "MTXSTORE_NODE"},
        {"GUIDE_RADIAL_ITEM", "PAUSE", "RADIAL/PAUSE", "RADIAL/PAUSE"},
        {"GUIDE_HOUSE_TO_TOWN", "", "RADIAL/GO_TOWN", ""},
        {"GUIDE_HOUSE_TO_BUILDMODE", "", "RADIAL/BUILDMODE", ""},
        {"GUIDE_ENTER_MAZ", "", "RADIAL/MAZ", ""},
        {"GUIDE_EXIT_BUILDMODE", "", "", ""},
        {"GUIDE_TOWNMAP_VALUE", "", "", ""},
        {"GUIDE_NOT_A_GUIDE", "MTXSTORE_NODE", "", ""},
    };
    for (const bool map : {false, true}) {
        m_World.m_Scene.m_MapMode = map;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.guide) + (map ? " on the map" : " on the lot"));
            // Adding a guide resets the remembered screen, so each row is placed by its single
            // Update although the screen is the same as in the row before.
            m_Guides->ClearGuides();
            m_Guides->AddGuide(Symbol(c.guide), Symbol(c.target));
            Update();
            const char* expected = map ? c.onMap : c.onLot;
            const HelpGuideWidget::GuideWidget& guide = Only(c.guide);
            if (*expected == '\0') {
                EXPECT_EQ(guide.m_TargetNode, nullptr);
                ASSERT_NE(guide.m_Node, nullptr);
                // Drawing must not bring the pointer back: with no target, UpdateBounds has to
                // leave it hidden.
                Draw();
                EXPECT_FALSE(guide.m_Node->GetVisible());
                continue;
            }
            const scene2d_new::NodePtr node = HUDNode(expected);
            ASSERT_NE(node, nullptr) << expected;
            // Compares the node itself, not its name, so a node of the same name elsewhere in the
            // HUD would not pass.
            EXPECT_EQ(guide.m_TargetNode, node);
        }
    }
}

// The town map's guides bring their building into view: the camera settles
// (the empty type) on every screen and turns to the building only on the
// town map, each time the guide is placed.
TEST_F(HelpGuideWidgetTest, TownMapGuidesTurnTheCameraToTheirBuilding)
{
    std::vector<std::string> turns;
    HelpGuideWidget::SetTownMapCamera([&turns](const Symbol& type) { turns.emplace_back(type.c_str()); });
    struct Case {
        const char* guide;
        const char* target;
        bool map;
        std::vector<std::string> turns;
    };
    // In the first row the target is the school but the camera goes to the hobby shop, as that
    // guide's camera goal is fixed. The add-Zeb guide turns only with a target and only on the
    // map.
    const Case cases[] = {
        {"GUIDE_BUILD_HOBBYSHOP", "OBJECT_MM_SCHOOL", true, {"OBJECT_MM_HOBBYSHOP"}},
        {"GUIDE_BUILD_HOBBYSHOP", "OBJECT_MM_SCHOOL", false, {""}},
        {"GUIDE_ADDZEB_TOHOUSE", "OBJECT_HOUSE_NPC", true, {"OBJECT_HOUSE_NPC"}},
        {"GUIDE_ADDZEB_TOHOUSE", "", true, {}},
        {"GUIDE_ADDZEB_TOHOUSE", "OBJECT_HOUSE_NPC", false, {}},
        {"GUIDE_HUD_ITEM", "MTXSTORE_NODE", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.guide) + " " + c.target + (c.map ? " on the map" : " on the lot"));
        m_World.m_Scene.m_MapMode = c.map;
        m_Guides->ClearGuides();
        // Emptied before the guide is added, so that the list holds only the turns of this row.
        turns.clear();
        m_Guides->AddGuide(Symbol(c.guide), Symbol(c.target));
        Update();
        // The second update sees an unchanged screen and must not turn the camera again; otherwise
        // the first row would record two turns.
        Update();
        EXPECT_EQ(turns, c.turns);
        // No town-map icon layer shows a vacant lot here: nothing to point at.
        EXPECT_EQ(Only(c.guide).m_TargetNode == nullptr, std::string(c.guide) != "GUIDE_HUD_ITEM");
    }
    // The hook is static and its lambda refers to the local list, so it has to be removed before
    // that list is gone.
    HelpGuideWidget::SetTownMapCamera(nullptr);
}

TEST_F(HelpGuideWidgetTest, AGuideAddedOnNoScreenIsPlacedAtTheNextScreenChange)
{
    m_World.m_Engine.SetSceneGame(nullptr);
    // Brings the widget to GUIDE_SCREEN_NONE before the guide is added, so that the next update
    // sees no change and places nothing.
    Update();
    m_Guides->AddGuide(Symbol(GUIDE_RADIAL_ITEM), Symbol("PAUSE"));
    Update();
    EXPECT_EQ(m_Guides->GetScreen(), HelpGuideWidget::GUIDE_SCREEN_NONE);
    EXPECT_EQ(Only("GUIDE_RADIAL_ITEM").m_TargetNode, nullptr);

    // The scene's return is the only change; the guide is not added again and still has to find
    // its node.
    m_World.m_Engine.SetSceneGame(&m_World.m_Scene);
    Update();
    EXPECT_EQ(m_Guides->GetScreen(), HelpGuideWidget::GUIDE_SCREEN_HOUSE);
    EXPECT_EQ(Only("GUIDE_RADIAL_ITEM").m_TargetNode, HUDNode("RADIAL/PAUSE"));
}

TEST_F(HelpGuideWidgetTest, ThePointerCoversItsTargetAndHidesWithItOrAnyAncestor)
{
    m_Guides->AddGuide(Symbol(GUIDE_RADIAL_ITEM), Symbol("PAUSE"));
    Update();
    // This reference points into the widget's vector and stays valid because no guide is added or
    // removed below.
    const HelpGuideWidget::GuideWidget& guide = Only("GUIDE_RADIAL_ITEM");
    ASSERT_NE(guide.m_Node, nullptr) << "the \"hud_guide\" layout is published";
    const scene2d_new::NodePtr pause = HUDNode("RADIAL/PAUSE");
    const scene2d_new::NodePtr radial = HUDNode("RADIAL");
    ASSERT_TRUE(pause && radial);
    Draw();
    EXPECT_TRUE(guide.m_Node->GetVisible());
    // The radial menu slides by its translation, which moves the button
    // without moving its box.
    float dx = 0.0f;
    float dy = 0.0f;
    radial->GetTranslation(dx, dy);
    // Repeats the widget's own arithmetic, including the cut to whole pixels, so that a fractional
    // slide does not cause a mismatch.
    BaseRectangle<int> expected = pause->GetBounds();
    expected.x += int(dx);
    expected.y += int(dy);
    EXPECT_EQ(guide.m_Node->GetBounds(), expected);

    // First the target itself is hidden, then its ancestor, whose hiding leaves the target's own
    // flag true.
    const scene2d_new::NodePtr hidden[] = {pause, radial};
    for (const scene2d_new::NodePtr& node : hidden) {
        SCOPED_TRACE(node->GetIdentifier().c_str());
        node->SetVisible(false);
        Draw();
        EXPECT_FALSE(guide.m_Node->GetVisible());
        // Shown again without an Update, which proves that visibility is taken anew on each draw
        // and not only at placement.
        node->SetVisible(true);
        Draw();
        EXPECT_TRUE(guide.m_Node->GetVisible());
    }
}

// The pointer lies over the very button the player should press: a press
// there goes on down the stack to it.
TEST_F(HelpGuideWidgetTest, APressOnTheGuidePassesToTheButtonBeneath)
{
    const std::shared_ptr<HelpLayer> help = m_Game->GetHelpLayer();
    help->SetSize(1024, 768);
    m_Guides->AddGuide(Symbol(GUIDE_RADIAL_ITEM), Symbol("PAUSE"));
    Update();
    // The pointer has no box over the target until this draw, and the press position below is
    // computed from that box.
    Draw();
    const HelpGuideWidget::GuideWidget& guide = Only("GUIDE_RADIAL_ITEM");
    ASSERT_TRUE(guide.m_Node && guide.m_Node->GetVisible());
    // The centre of the pointer is used, so the presses surely fall on it and a false answer means
    // that it let them through.
    const BaseRectangle<int> box = guide.m_Node->GetBounds();
    const float x = float(box.x + box.width / 2);
    const float y = float(box.y + box.height / 2);
    EXPECT_FALSE(help->OnEvent(PointerPressEvent(x, y, 0)));
    EXPECT_FALSE(help->OnEvent(PointerReleaseEvent(x, y, 0)));
    // A second finger is asked only whether something blocks it.
    EXPECT_FALSE(help->OnEvent(PointerPressEvent(x, y, 1)));
}

TEST_F(HelpGuideWidgetTest, TheTabGuideGoesOnceTheTabPlaysActive)
{
    // Build mode's screen: a layer holding a tab with the button clips.
    auto buildMode = std::make_shared<LayoutLayer>("BuildMode");
    // This layout supplies the BTN_COLLECT node that stands for a tab, so the test needs no real
    // build-mode layer.
    buildMode->SetSize(1024, 768);
    ASSERT_NE(buildMode->AddLayoutChild(CString("btn_hud_ghost_found")), nullptr);
    const scene2d_new::NodePtr tab = buildMode->GetNode(CString("BTN_COLLECT"));
    ASSERT_NE(tab, nullptr);
    // The lambda holds its own reference to the layer, and the game layer receives it through
    // CreateBuildModeLayer below.
    GameLayer::SetBuildModeLayerFactory([buildMode] { return buildMode; });
    m_Game->CreateBuildModeLayer();

    m_Guides->AddGuide(Symbol(GUIDE_BUILDMODE_TAB_HIGHLIGHT), Symbol("BTN_COLLECT"));
    // The game is still on the lot, not in build mode: the tab guide has no screen condition and
    // needs only the build-mode layer to exist.
    Update();
    const HelpGuideWidget::GuideWidget& guide = Only("GUIDE_BUILDMODE_TAB_HIGHLIGHT");
    ASSERT_EQ(guide.m_TargetNode, tab);
    ASSERT_NE(guide.m_Node, nullptr);
    // The second IDLE step shows that giving way to a chosen tab is not final: the pointer returns
    // once the clip changes back.
    const struct {
        SymbolConstant clip;
        bool guideShown;
    } steps[] = {{IDLE, true}, {ACTIVE, false}, {IDLE, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(Symbol(step.clip).c_str());
        ASSERT_TRUE(tab->SetAnimation(Symbol(step.clip).GetSymbol(), 0.0f, false, 1.0f));
        // Only a draw comes between the clip change and the check, since the tab's clip is read on
        // each draw.
        Draw();
        EXPECT_EQ(guide.m_Node->GetVisible(), step.guideShown);
    }
}

TEST_F(HelpGuideWidgetTest, RemovingAnIdTakesEveryGuideOfItAndTheirPointers)
{
    m_Guides->AddGuide(Symbol(GUIDE_RADIAL_ITEM), Symbol("PAUSE"));
    m_Guides->AddGuide(Symbol(GUIDE_HUD_ITEM), Symbol("MTXSTORE_NODE"));
    // The second guide of the same id comes after a different one, so the removal has to go past a
    // guide that stays.
    m_Guides->AddGuide(Symbol(GUIDE_RADIAL_ITEM), Symbol("MAZ"));
    // These references keep the removed pointers alive, so that their parents can still be asked
    // for afterwards.
    std::vector<scene2d_new::NodePtr> pointers;
    for (const HelpGuideWidget::GuideWidget& guide : m_Guides->GetGuides())
        pointers.push_back(guide.m_Node);
    m_Guides->RemoveGuide(Symbol(GUIDE_RADIAL_ITEM));
    EXPECT_FALSE(m_Guides->HasGuide(Symbol(GUIDE_RADIAL_ITEM)));
    ASSERT_EQ(m_Guides->GetGuides().size(), 1u);
    EXPECT_EQ(pointers[0]->GetParent(), nullptr);
    // The guide in the middle keeps its pointer attached although its place in the list has moved.
    EXPECT_EQ(pointers[1]->GetParent(), m_Guides);
    EXPECT_EQ(pointers[2]->GetParent(), nullptr);

    // Sets the context to 1, so that the 0 after ClearGuides shows a real reset and not the
    // starting value.
    m_Guides->AddGuide(Symbol(GUIDE_ADDZEB_TOHOUSE), Symbol("OBJECT_HOUSE"));
    EXPECT_EQ(m_Guides->GetContext(), 1);
    m_Guides->ClearGuides();
    EXPECT_TRUE(m_Guides->GetGuides().empty());
    EXPECT_EQ(pointers[1]->GetParent(), nullptr);
    EXPECT_EQ(m_Guides->GetContext(), 0);
}

// Content without the pointer's layout: the tutorial still knows its guide
// (the HUD and build mode ask for it), and nothing is drawn for it.
TEST(HelpGuideWidget, WithoutItsLayoutAGuideStillCountsAndDrawsNothing)
{
    // In a process of its own: the layouts other tests loaded are let go.
    zt::RunInChildProcess([] {
        // Nothing is mounted here, so with the cache empty the "hud_guide" layout cannot be made
        // and the guide gets no pointer.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        HelpGuideWidget guides;
        guides.AddGuide(Symbol(GUIDE_RADIAL_ITEM), Symbol("PAUSE"));
        ASSERT_TRUE(guides.HasGuide(Symbol(GUIDE_RADIAL_ITEM)));
        EXPECT_EQ(guides.GetGuide(Symbol(GUIDE_RADIAL_ITEM))->m_Node, nullptr);
        guides.OnUpdate(Timestep(16));
        SpriteGraphics graphics;
        // Draws with a guide that has no pointer, which relies on UpdateBounds checking m_Node
        // before it uses it. The removal below relies on the same kind of check before
        // RemoveChild.
        guides.OnDraw(graphics);
        guides.RemoveGuide(Symbol(GUIDE_RADIAL_ITEM));
        EXPECT_TRUE(guides.GetGuides().empty());
    });
}

} // namespace
} // namespace qf::app
