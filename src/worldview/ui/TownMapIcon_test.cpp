// The town map's building icons and their layer over scripted buildings: the
// kinds and levels, the modes and what each shows, the pictures, construction
// progress, the reveal and alert rules, fading by the map's alpha, taps, and
// the layer's held-back icons, intro levels, focal area, alphas and look-ups.
#include "worldview/ui/ITownMapScene.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include "HUDLayerTestSupport.h"
#include "TestAppEngine.h"
#include "WorldspaceTestScene.h"
#include "data/Triggers.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::Node;
using Vectormath::Aos::Point3;
using scene2d_new::NodePtr;

// A building as the scripted scene answers for it.
struct TestBuilding {
    // IsType looks a name up in this set, so one building can be of several types at once. The set
    // is sorted, so the first or last name a failure message prints is the alphabetical one, not
    // the one listed first in a case.
    std::set<std::string> m_Types;
    Symbol m_ID;
    bool m_Revenue = false;
    int64_t m_RevenueMillis = 0;
    bool m_Finished = true;
    int64_t m_ConstructionSeconds = -1;
    int64_t m_RemainingMillis = 0;
    int m_Working = 0;
    std::string m_Colour;
    std::string m_Grey;
    Symbol m_UnlockEvent;

    // The pointer is just a handle: Of casts it back to the TestBuilding, and nothing may read it
    // as a real MapObject. An icon given this handle needs the building to stay alive and in place
    // for as long as it may ask the scene about it.
    MapObject* AsMapObject() { return reinterpret_cast<MapObject*>(this); }
};

// Stands in for the game's town map scene. The icons' questions are answered from the TestBuilding
// behind the handle, so a test changes a field and then refreshes the icon. Calls that act on the
// game are written to m_Log in the order they come.
class TestTownMapScene final : public ITownMapScene {
public:
    // Creating the object makes it the scene that ITownMapScene::Get hands out, so the fixture
    // needs no further wiring.
    TestTownMapScene() { Install(this); }
    ~TestTownMapScene() override
    {
        // Uninstalls itself only while it is still the current scene, so that a scene installed
        // later is not dropped by this one's end.
        if (Get() == this)
            Install(nullptr);
    }
    static const TestBuilding* Of(const MapObject* object) { return reinterpret_cast<const TestBuilding*>(object); }

    bool IsType(const MapObject* b, const Symbol& type) const override
    {
        // No building is of no type. GetBuildingID accepts null in the same way, while the other
        // building queries below read the handle without a check and need a real one.
        return b && Of(b)->m_Types.count(type.c_str()) != 0;
    }
    Symbol GetBuildingID(const MapObject* b) const override { return b ? Of(b)->m_ID : Symbol(); }
    bool GetDefinitionText(const MapObject* b, const char* field, CString& out) const override
    {
        // Any field name other than the colour one gets the grey picture. An empty value still
        // overwrites out but answers false, which is how a building without a picture of its own
        // looks to the icon.
        const std::string& value = std::string(field) == "townmap_icon_colour" ? Of(b)->m_Colour : Of(b)->m_Grey;
        out = CString(value.c_str());
        return !value.empty();
    }
    Symbol GetUnlockEvent(const MapObject* b) const override { return Of(b)->m_UnlockEvent; }
    bool HasRevenueToBeCollected(const MapObject* b) const override { return Of(b)->m_Revenue; }
    int64_t GetRevenueMillis(const MapObject* b) const override { return Of(b)->m_RevenueMillis; }
    bool IsConstructionFinished(const MapObject* b) const override { return Of(b)->m_Finished; }
    int64_t GetConstructionSeconds(const MapObject* b) const override { return Of(b)->m_ConstructionSeconds; }
    int64_t GetRemainingConstructionMillis(const MapObject* b) const override { return Of(b)->m_RemainingMillis; }
    int GetZebsWorkingAt(const MapObject* b) const override { return Of(b)->m_Working; }
    int GetLatestFriendCount() const override { return m_Friends; }
    int GetFirstNPCHouseLevel() const override { return m_FirstHouseLevel; }
    void CancelPointer(int pointer) override { m_Log.push_back("cancel " + std::to_string(pointer)); }
    // Set by the taps test to show that a blocked tap still cancels the pointer but never reaches
    // the building.
    bool IsTapBlocked() const override { return m_Blocked; }
    void ProcessInputForMapObject(MapObject* b) override { m_Log.push_back("tap " + std::string(Of(b)->m_ID.c_str())); }

    int m_Friends = 0;
    int m_FirstHouseLevel = -1;
    bool m_Blocked = false;
    std::vector<std::string> m_Log;
};

// The goals as plain sets of names: a goal is triggered, completed or held when its name is in the
// matching set. The three are independent, so a test can complete a goal without having triggered
// it.
class TestGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol& goal) const override { return m_Triggered.count(goal.c_str()) != 0; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool IsCompleted(const Symbol& goal) const override { return m_Completed.count(goal.c_str()) != 0; }
    bool IsForceSpendLPGoalActive() const override { return m_ForceSpend; }
    bool HasGoal(const Symbol& goal) const override { return m_Has.count(goal.c_str()) != 0; }

    std::set<std::string> m_Triggered;
    std::set<std::string> m_Completed;
    std::set<std::string> m_Has;
    bool m_ForceSpend = false;
};


// Makes a part of the icon with no layout behind it. The identifier is what matters, since the
// tests and the icon's parts are matched by name.
template <class T>
std::shared_ptr<T> TownPart(const char* name)
{
    auto node = std::make_shared<T>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

// The fixture joins the scripted world, buildings, goals and save to one 480 x 320 layer. Members
// are destroyed in reverse order, so the layer, declared last, goes first and releases its icons
// while the scenes above it still exist.
class TownMapIconTest : public ::testing::Test {
protected:
    TownMapIconTest()
    {
        // Without a "focal_area" layout (another test may have left the
        // published layouts loaded): the layer's default focal area.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        m_Scene.m_Goals = &m_Goals;
        m_Engine.SetSceneGame(&m_Scene);
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        // The later tests' numbers rest on this size: the default focal area is its centre half, x
        // 120 to 360 and y 80 to 240, which leaves fading bands 120 wide at the sides and 80 high
        // at the top and bottom.
        m_Layer->SetSize(480, 320);
    }

    // An icon with every part the layouts give it: a one-second intro fade,
    // a main icon with its clips, both bars with their pictures, the owner's
    // portrait frame, the counter, the time text and the button.
    std::shared_ptr<TownMapIcon> MakeIcon()
    {
        // The clip's length is the fade's length, so one second of updates takes the icon from
        // hidden to fully shown, and a 250 ms frame moves it by a quarter.
        auto icon = std::make_shared<TownMapIcon>(WorldspaceTestEntity({{"INTRO_FADE", 1.0f}}));
        icon->SetBox(0.0f, 0.0f, 40.0f, 40.0f, false);
        // The clips' lengths are in the entity, but the mode tests do not wait for them:
        // EndMainClip reports the end of a clip directly.
        auto main = std::make_shared<LayoutWidget>(WorldspaceTestEntity(
            {{"IDLE", 1.0f}, {"OUTRO", 0.5f}, {"ACTIVE_OUTRO", 0.5f}, {"COMPLETED", 1.0f}, {"COLLECT", 0.5f},
             {"REWARD", 1.0f}}));
        main->SetIdentifier(qf::Symbol("MAIN_ICON"));
        // EndMainClip names this child as the node its signal comes from, so the main icon must
        // have it.
        main->AppendChild(TownPart<Node>("FRAME"));
        icon->AppendChild(main);
        icon->AppendChild(TownPart<Node>("ALERT_PULSE"));
        // Both bars hold a picture under the same name, ICON_IMAGE, so it can be told apart only
        // by the bar it belongs to.
        for (const char* name : {"PROGRESS_2", "PROGRESS"}) {
            auto bar = TownPart<ProgressBar>(name);
            bar->AppendChild(TownPart<scene2d_new::Sprite>("ICON_IMAGE"));
            icon->AppendChild(bar);
        }
        icon->AppendChild(TownPart<Node>("CONSTRUCTING"));
        icon->AppendChild(TownPart<scene2d_new::Sprite>("ACTIVE_IMAGE"));
        icon->AppendChild(TownPart<LayoutWidget>("OWNER_IMAGE"));
        icon->AppendChild(TownPart<Node>("COMPLETE"));
        icon->AppendChild(TownPart<UIButton>("BTN_ICON"));
        // Setup comes after the last part is in place and before a building or a mode is given.
        icon->Setup();
        return icon;
    }
    std::shared_ptr<TownMapIcon> MakeIcon(TestBuilding& building)
    {
        std::shared_ptr<TownMapIcon> icon = MakeIcon();
        icon->SetMapObject(building.AsMapObject());
        return icon;
    }
    // A part that does not exist counts as not shown, so a false answer covers both a hidden part
    // and a missing one.
    static bool Shown(TownMapIcon& icon, const char* name)
    {
        NodePtr node = icon.GetNode(CString(name));
        return node && node->GetVisible();
    }
    // Reports a clip of the main icon as ended, without running any time. This lets a test step
    // through the modes that wait for a clip. The icon must come from MakeIcon: a bare one has no
    // MAIN_ICON, and the result is used unchecked.
    static void EndMainClip(TownMapIcon& icon, const char* clip)
    {
        auto main = icon.GetCastNodeNoCreate<LayoutWidget>(CString("MAIN_ICON"));
        NodePtr frame = main->GetNode(CString("FRAME"));
        main->OnEvent(scene2d_new::layouts::ClipSignalLayoutEvent(qf::Symbol(clip), frame.get(), 1));
    }
    // Delivers the insert event by hand. Until a test calls this, icons added to the layer are
    // held back and are not children of its root.
    void InsertLayer() { m_Layer->OnEvent(LayerInsertEvent()); }

    PanningWorldspaceTestScene m_World;
    TestTownMapScene m_Buildings;
    TestGoals m_Goals;
    HUDLayerTestScene m_Scene;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<TownMapIconLayer> m_Layer = std::make_shared<TownMapIconLayer>();
};

// The remaining fields keep their defaults: construction finished, no revenue, nobody working
// there, no pictures of its own and no unlock event. A test sets just what it is about.
TestBuilding TownBuilding(std::set<std::string> types, const char* id = "BUILDING")
{
    TestBuilding building;
    building.m_Types = std::move(types);
    building.m_ID = Symbol(id);
    return building;
}

// ---- kinds, levels and modes --------------------------------------------------------------

TEST_F(TownMapIconTest, KindsAndLevelsFollowTheBuildingsType)
{
    struct Case {
        std::set<std::string> m_Types;
        int m_Kind;
        int m_Level;
    };
    // The second number is the intro level the layer must reach before the building shows. The
    // first three rows pin the precedence of types: a home that is also a town house counts as a
    // home, and the first town house needs level 3 where the others need 4. Kind 0 is a building
    // outside the five kinds, which still gets a level.
    const Case cases[] = {
        {{"OBJECT_MM_PLAYER_HOME", "OBJECT_ABSTRACT_NPC_HOUSE"}, 1, 2},
        {{"OBJECT_ABSTRACT_NPC_HOUSE"}, 2, 4},
        {{"OBJECT_ABSTRACT_NPC_HOUSE", "OBJECT_MM_SV_NPC_HOUSE_01"}, 2, 3},
        {{"OBJECT_ABSTRACT_WORKPLACE"}, 3, 5},
        {{"OBJECT_ABSTRACT_BUSINESS", "OBJECT_MM_WORLDRECORDCENTER"}, 4, 7},
        {{"OBJECT_ABSTRACT_BUILDING_SOCIAL"}, 5, 7},
        {{"OBJECT_MM_PARTYBOAT"}, 5, 4},
        {{"OBJECT_MM_SALON"}, 0, 4},
        {{"OBJECT_MM_LIGHTHOUSE"}, 0, 8},
    };
    for (const Case& c : cases) {
        TestBuilding building = TownBuilding(c.m_Types);
        std::shared_ptr<TownMapIcon> icon = MakeIcon(building);
        EXPECT_EQ(icon->GetIconKind(), c.m_Kind) << *c.m_Types.begin();
        EXPECT_EQ(icon->GetLevel(), c.m_Level) << *c.m_Types.begin();
    }
}

TEST_F(TownMapIconTest, EachModeShowsItsParts)
{
    struct Case {
        int m_Mode;
        bool m_Constructing, m_Bar2, m_Bar, m_Active, m_Complete;
    };
    const Case cases[] = {
        {TownMapIcon::Vacant, false, true, false, false, true},
        {TownMapIcon::Constructing, true, true, true, false, false},
        {TownMapIcon::ConstructionComplete, false, false, false, true, true},
        {TownMapIcon::Intro, false, false, false, true, true},
        {TownMapIcon::RewardReady, false, false, false, false, true},
        {TownMapIcon::Active, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        TestBuilding building = TownBuilding({"OBJECT_ABSTRACT_WORKPLACE"});
        // Somebody has to work there, because a count of zero hides the counter in the active mode
        // and that row could not be told from the plain ones.
        building.m_Working = 2;
        std::shared_ptr<TownMapIcon> icon = MakeIcon(building);
        icon->SetMode(c.m_Mode);
        SCOPED_TRACE(c.m_Mode);
        EXPECT_EQ(icon->GetMode(), c.m_Mode);
        EXPECT_EQ(Shown(*icon, "CONSTRUCTING"), c.m_Constructing);
        EXPECT_EQ(Shown(*icon, "PROGRESS_2"), c.m_Bar2);
        EXPECT_EQ(Shown(*icon, "PROGRESS"), c.m_Bar);
        EXPECT_EQ(Shown(*icon, "ACTIVE_IMAGE"), c.m_Active);
        EXPECT_EQ(Shown(*icon, "COMPLETE"), c.m_Complete);
        EXPECT_FALSE(Shown(*icon, "TEXT_TIME")) << "a workplace pays nothing";
        // The plain modes hide the workers' counter; the active mode counts
        // them again and the reward mode leaves it as it was.
        EXPECT_EQ(Shown(*icon, "ZEB_COUNTER"),
                  c.m_Mode == TownMapIcon::Active || c.m_Mode == TownMapIcon::RewardReady);
        EXPECT_TRUE(icon->IsVacantGraphic() == (c.m_Mode == TownMapIcon::Vacant));
    }
}

TEST_F(TownMapIconTest, FinishingPlaysTheOutroThenTheNewlyBuiltClipIntoTheActiveMode)
{
    // The party boat reaches the paying branch without any revenue set up, and its counter comes
    // from the friend count instead of the workers, so this one building covers both special
    // cases.
    TestBuilding building = TownBuilding({"OBJECT_MM_PARTYBOAT"});
    m_Buildings.m_Friends = 3;
    std::shared_ptr<TownMapIcon> icon = MakeIcon(building);
    EXPECT_TRUE(icon->HasRewards()) << "the party boat counts as paying even with no rewards";
    // Both ways into Active must play the same sequence. The second round starts from the Active
    // mode the first one ended in, so it also shows that the sequence can be played again on the
    // same icon.
    for (int from : {int(TownMapIcon::Constructing), int(TownMapIcon::ConstructionComplete)}) {
        icon->SetMode(from);
        icon->SetMode(TownMapIcon::Active);
        // Asking for Active does not give Active yet: the icon stays in Finishing until the main
        // icon reports the end of OUTRO. Code that reads the mode straight after SetMode has to
        // allow for this.
        EXPECT_EQ(icon->GetMode(), TownMapIcon::Finishing);
        EndMainClip(*icon, "OUTRO");
        EXPECT_EQ(icon->GetMode(), TownMapIcon::Active);
        EXPECT_TRUE(Shown(*icon, "TEXT_TIME")) << "newly built and paying";
        // This clip's end changes nothing that GetMode can tell, since the mode is Active from the
        // end of OUTRO on. What must hold is that the time text and the counter are there
        // afterwards.
        EndMainClip(*icon, "ACTIVE_OUTRO");
        EXPECT_EQ(icon->GetMode(), TownMapIcon::Active);
        EXPECT_TRUE(Shown(*icon, "TEXT_TIME"));
        EXPECT_TRUE(Shown(*icon, "ZEB_COUNTER"));
        EXPECT_EQ(icon->GetZebCount(), 3) << "the party boat counts friends";
    }
    // The same mode again only refreshes the picture and the counter.
    m_Buildings.m_Friends = 0;
    // Setting the current mode again must not replay the outro, or the mode would read Finishing
    // here. The counter is read afresh, and with no friends left it goes away.
    icon->SetMode(TownMapIcon::Active);
    EXPECT_EQ(icon->GetMode(), TownMapIcon::Active);
    EXPECT_FALSE(Shown(*icon, "ZEB_COUNTER"));
}

TEST_F(TownMapIconTest, AnActiveBuildingWithRevenueGoesToItsRewardAndBack)
{
    // The change to the reward comes from a refresh, not from a SetMode by the test: the icon asks
    // the scene and moves itself on.
    TestBuilding building = TownBuilding({"OBJECT_ABSTRACT_BUSINESS"});
    std::shared_ptr<TownMapIcon> icon = MakeIcon(building);
    icon->SetMode(TownMapIcon::Active);
    // Time on the revenue clock alone is no reward. The mode stays Active until
    // HasRevenueToBeCollected answers true, although 90000 ms are reported here.
    building.m_RevenueMillis = 90000;
    icon->Refresh();
    EXPECT_EQ(icon->GetMode(), TownMapIcon::Active);
    building.m_Revenue = true;
    icon->Refresh();
    EXPECT_EQ(icon->GetMode(), TownMapIcon::RewardReady);
    // Collected: the collect clip, then the plain active mode.
    building.m_Revenue = false;
    // The revenue flag is cleared before this call, because a refresh in the active mode with the
    // flag still set would lead back to RewardReady. Unlike the way out of construction, the mode
    // reads Active at once, while the collect clip has yet to end.
    icon->SetMode(TownMapIcon::Active);
    EXPECT_EQ(icon->GetMode(), TownMapIcon::Active);
    EndMainClip(*icon, "COLLECT");
    EXPECT_EQ(icon->GetMode(), TownMapIcon::Active);
}

// ---- pictures and progress ------------------------------------------------------------------

TEST_F(TownMapIconTest, HouseLotPicturesByModeAndTheDefinitionsOwnPictures)
{
    const std::string base = "hud_construct_building/icon_townmap_";
    struct Case {
        std::set<std::string> m_Types;
        int m_Mode;
        // What the icon's grey slot must hold, an empty text meaning no picture was set. The
        // slot's name says nothing about the file: a vacant home expects the add_house_colour
        // picture here.
        std::string m_Grey;
        std::string m_Colour;
    };
    const Case cases[] = {
        {{"OBJECT_MM_PLAYER_HOME"}, TownMapIcon::Vacant, base + "add_house_colour.tif", ""},
        {{"OBJECT_MM_PLAYER_HOME"}, TownMapIcon::Intro, "", base + "home_colour.tif"},
        {{"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::Constructing, base + "add_house_colour.tif",
         base + "home_colour.tif"},
        {{"OBJECT_ABSTRACT_NPC_HOUSE", "OBJECT_ABSTRACT_BEACHESTATE"}, TownMapIcon::ConstructionComplete, "",
         base + "home_colour_premium.tif"},
        // Nobody lives there: the coloured add-a-house picture, no portrait.
        {{"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::Active, "", base + "home_colour.tif"},
        {{"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::RewardReady, "", ""},
        // Other buildings change no picture without their own.
        {{"OBJECT_ABSTRACT_WORKPLACE"}, TownMapIcon::Constructing, "", ""},
    };
    for (const Case& c : cases) {
        TestBuilding building = TownBuilding(c.m_Types);
        std::shared_ptr<TownMapIcon> icon = MakeIcon(building);
        icon->SetMode(c.m_Mode);
        // The label takes the last type in sorted order, so the beach estate row is named after
        // OBJECT_ABSTRACT_NPC_HOUSE like the plain town houses. The mode beside it tells those
        // rows apart.
        SCOPED_TRACE(*c.m_Types.rbegin() + " mode " + std::to_string(c.m_Mode));
        EXPECT_EQ(std::string(icon->GetGreyImage().c_str()), c.m_Grey);
        EXPECT_EQ(std::string(icon->GetColourImage().c_str()), c.m_Colour);
        EXPECT_FALSE(icon->IsOwnerShown());
    }

    // With pictures in its definition, a workplace shows both while under construction, where the
    // same building without them, the last row above, shows none.
    TestBuilding workplace = TownBuilding({"OBJECT_ABSTRACT_WORKPLACE"});
    workplace.m_Colour = "hud_construct_building/icon_townmap_school_colour.tif";
    workplace.m_Grey = "hud_construct_building/icon_townmap_school_grey.tif";
    std::shared_ptr<TownMapIcon> icon = MakeIcon(workplace);
    icon->SetMode(TownMapIcon::Constructing);
    EXPECT_EQ(std::string(icon->GetGreyImage().c_str()), workplace.m_Grey);
    EXPECT_EQ(std::string(icon->GetColourImage().c_str()), workplace.m_Colour);
    // Going back to Vacant must clear the coloured picture, otherwise the one set for the
    // construction would stay on an empty lot.
    icon->SetMode(TownMapIcon::Vacant);
    EXPECT_EQ(std::string(icon->GetColourImage().c_str()), "");
}

TEST_F(TownMapIconTest, ConstructionProgressFollowsTheLotsTime)
{
    struct Case {
        int64_t m_Seconds;
        int64_t m_Remaining;
        float m_Progress;
    };
    // Progress is one minus the remaining share, with the total in seconds and the rest in
    // milliseconds: 100 s with 25000 ms left gives 1 - 25000 / 100000 = 0.75. Without a positive
    // total the answer is 0, even when no time remains, so neither a division by zero nor a full
    // bar comes out.
    const Case cases[] = {
        {100, 25000, 0.75f},
        {100, 100000, 0.0f},
        {-1, 5000, 0.0f}, // no lot data
        {0, 5000, 0.0f},  // a lot that takes no time divides by nothing
        {0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        TestBuilding building = TownBuilding({"OBJECT_ABSTRACT_WORKPLACE"});
        building.m_Finished = false;
        building.m_ConstructionSeconds = c.m_Seconds;
        building.m_RemainingMillis = c.m_Remaining;
        std::shared_ptr<TownMapIcon> icon = MakeIcon(building);
        icon->SetMode(TownMapIcon::Constructing);
        icon->Refresh();
        EXPECT_FLOAT_EQ(icon->GetConstructionProgress(), c.m_Progress) << c.m_Seconds << " s";
        // The two bars are different nodes, and both must be given the value; checking the icon's
        // own number would not notice a bar left behind.
        for (const char* name : {"PROGRESS", "PROGRESS_2"}) {
            const float shown = icon->GetCastNodeNoCreate<ProgressBar>(CString(name))->GetProgress();
            EXPECT_FLOAT_EQ(shown, c.m_Progress) << c.m_Seconds << " s, bar " << name;
        }
    }
}

// ---- reveal, lock and alert -------------------------------------------------------------

TEST_F(TownMapIconTest, TheIntroLevelAndTheUnlockTriggerRevealOrLock)
{
    // Added once, ahead of the cases. The other trigger named below is not added here, so the two
    // workplace rows differ in nothing but whether their unlock event has happened.
    Triggers::Get().AddPermanent(Symbol("TRIGGER_TOWNMAP_TEST_DONE"));
    struct Case {
        const char* m_What;
        std::set<std::string> m_Types;
        int m_Mode;
        int m_LayerLevel;
        const char* m_Unlock;
        bool m_ForceSpend;
        bool m_Revealed;
    };
    // A building shows when the layer's level has reached its own: a home needs 2 and shows at 2,
    // a town house needs 4 and stays locked at 3. A town house under construction or just built
    // shows even at level 1. While the forced spending goal is active, the first town house shows
    // at level 1 and a vacant house at 8, but an active house and a workplace are locked even at
    // the top level.
    const Case cases[] = {
        {"home at level 2", {"OBJECT_MM_PLAYER_HOME"}, TownMapIcon::Active, 2, "", false, true},
        {"house above the level", {"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::Active, 3, "", false, false},
        {"house under construction", {"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::Constructing, 1, "", false, true},
        {"house built", {"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::ConstructionComplete, 1, "", false, true},
        {"workplace waiting for its trigger", {"OBJECT_ABSTRACT_WORKPLACE"}, TownMapIcon::Active, 8,
         "TRIGGER_TOWNMAP_TEST_PENDING", false, false},
        {"workplace with its trigger", {"OBJECT_ABSTRACT_WORKPLACE"}, TownMapIcon::Active, 8,
         "TRIGGER_TOWNMAP_TEST_DONE", false, true},
        {"first town house while spending", {"OBJECT_ABSTRACT_NPC_HOUSE", "OBJECT_MM_SV_NPC_HOUSE_01"},
         TownMapIcon::Active, 1, "", true, true},
        {"vacant house while spending", {"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::Vacant, 8, "", true, true},
        {"active house while spending", {"OBJECT_ABSTRACT_NPC_HOUSE"}, TownMapIcon::Active, 8, "", true, false},
        {"workplace while spending", {"OBJECT_ABSTRACT_WORKPLACE"}, TownMapIcon::Vacant, 8, "", true, false},
    };
    InsertLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        TestBuilding building = TownBuilding(c.m_Types);
        building.m_UnlockEvent = *c.m_Unlock ? Symbol(c.m_Unlock) : Symbol();
        m_Goals.m_ForceSpend = c.m_ForceSpend;
        // Starts each case from the lowest level, so that the level an earlier case reached cannot
        // reveal this icon.
        m_Layer->SetTownMapIconIntroLevel(1);
        std::shared_ptr<TownMapIcon> icon = MakeIcon();
        m_Layer->AddTownMapIcon(icon);
        icon->SetMapObject(building.AsMapObject());
        icon->SetMode(c.m_Mode);
        // The level is set last because setting it refreshes the layer's icons, and the building,
        // the mode and the goals must be in place for that check.
        m_Layer->SetTownMapIconIntroLevel(c.m_LayerLevel);
        EXPECT_EQ((icon->GetVisibilityFlags() & TownMapIcon::kLocked) == 0, c.m_Revealed);
        // No time has passed, so the fade state shows the decision itself: a revealed icon is
        // about to fade in and a locked one has not left the hidden state.
        EXPECT_EQ(icon->GetFadeState(), c.m_Revealed ? TownMapIcon::FadeIn : TownMapIcon::FadeHidden);
        // The layer shares ownership of the icon, which points at this round's building. It has to
        // let go before the building goes out of scope, or the next change of level would refresh
        // an icon over a dead building.
        m_Layer->RemoveTownMapIcons();
    }
}

TEST_F(TownMapIconTest, AlertsPulseForTheIntroAndTheLessonsBuildings)
{
    TestBuilding home = TownBuilding({"OBJECT_MM_PLAYER_HOME"});
    std::shared_ptr<TownMapIcon> icon = MakeIcon(home);
    // This icon is on no layer, so the alert here depends on the building's mode alone: Intro asks
    // for the pulse and Active takes it away.
    icon->SetMode(TownMapIcon::Intro);
    icon->Refresh();
    EXPECT_TRUE(Shown(*icon, "ALERT_PULSE"));
    EXPECT_NE(icon->GetVisibilityFlags() & TownMapIcon::kAlertWanted, 0);
    icon->SetMode(TownMapIcon::Active);
    icon->Refresh();
    EXPECT_FALSE(Shown(*icon, "ALERT_PULSE"));

    // A hidden icon keeps fading out while its alert is wanted.
    icon->SetMode(TownMapIcon::Intro);
    icon->Hide();
    icon->Refresh();
    EXPECT_EQ(icon->GetFadeState(), TownMapIcon::FadeOut);
    // Showing the icon turns a fade-out round directly; it does not have to reach the hidden state
    // first.
    icon->Show();
    EXPECT_EQ(icon->GetFadeState(), TownMapIcon::FadeIn);
}

// ---- fading and taps ----------------------------------------------------------------------

TEST_F(TownMapIconTest, IconsFadeByTheMapsAlphaAndOnlyVisibleOnesTakeTaps)
{
    m_World.m_HasCamera = false; // the box stays where the test puts it
    InsertLayer();
    TestBuilding home = TownBuilding({"OBJECT_MM_PLAYER_HOME"}, "OBJECT_MM_PLAYER_HOME");
    std::shared_ptr<TownMapIcon> icon = MakeIcon();
    m_Layer->AddTownMapIcon(icon);
    icon->SetMapObject(home.AsMapObject());
    icon->SetMode(TownMapIcon::Active);
    // The frame counts below are worked out for a fade of one second, so another length would make
    // the rest of the test meaningless.
    ASSERT_FLOAT_EQ(icon->GetFadeLength(), 1.0f);
    ASSERT_EQ(icon->GetFadeState(), TownMapIcon::FadeIn);
    EXPECT_FALSE(icon->ShouldRender());

    // In the focal area (the centre half of 480 x 320): it fades in over
    // the clip's length, then follows the map.
    icon->SetBox(220.0f, 140.0f, 40.0f, 40.0f, false);
    for (int frame = 0; frame < 5; ++frame)
        icon->OnUpdate(Timestep(250));
    EXPECT_EQ(icon->GetFadeState(), TownMapIcon::FadeFollowing);
    EXPECT_FLOAT_EQ(icon->GetFadeTime(), 1.0f);
    icon->OnUpdate(Timestep(250));
    EXPECT_FLOAT_EQ(icon->GetFadeLevel(), 1.0f);
    EXPECT_TRUE(icon->ShouldRender());
    EXPECT_TRUE(icon->IsEnabled());

    auto button = icon->GetCastNodeNoCreate<UIButton>(CString("BTN_ICON"));
    // Two clicks, the second with taps blocked. Both cancel the pointer, but just the first
    // reaches the building, which is why the log holds cancel, tap, cancel.
    button->OnClick();
    m_Buildings.m_Blocked = true;
    button->OnClick();
    EXPECT_EQ(m_Buildings.m_Log, (std::vector<std::string>{"cancel -1", "tap OBJECT_MM_PLAYER_HOME", "cancel -1"}));
    m_Buildings.m_Log.clear();

    // At the screen's edge (alpha below 0.3) it fades to the clip's start
    // and takes no taps; back in the focal area it fades in again.
    icon->SetBox(2.0f, 140.0f, 4.0f, 4.0f, false);
    for (int frame = 0; frame < 5; ++frame)
        icon->OnUpdate(Timestep(250));
    EXPECT_FALSE(icon->IsEnabled());
    EXPECT_FLOAT_EQ(icon->GetFadeTime(), 0.0f);
    EXPECT_FALSE(icon->ShouldRender());
    // Taps are unblocked first, so that the fade is the one reason left for ignoring the click. An
    // icon that cannot be tapped does not even cancel the pointer, hence the empty log.
    m_Buildings.m_Blocked = false;
    button->OnClick();
    EXPECT_TRUE(m_Buildings.m_Log.empty());
    icon->SetBox(220.0f, 140.0f, 40.0f, 40.0f, false);
    // The fade goes on from where it stopped: 500 ms up from 0 gives 0.5, without a jump to the
    // alpha of the new place.
    icon->OnUpdate(Timestep(500));
    EXPECT_FLOAT_EQ(icon->GetFadeTime(), 0.5f);

    // Hidden by the layer: it fades out to the hidden state.
    m_Layer->HideTownMapIcons();
    icon->OnUpdate(Timestep(400));
    EXPECT_EQ(icon->GetFadeState(), TownMapIcon::FadeOut);
    icon->OnUpdate(Timestep(400));
    EXPECT_EQ(icon->GetFadeState(), TownMapIcon::FadeHidden);
    EXPECT_FLOAT_EQ(icon->GetFadeTime(), 0.0f);
}

// An icon that follows the map keeps its placement and alpha, and leaves its
// settled fade alone, while nothing moves; each change below must show on the
// very next frame (the layer's update and the draw's placement). The icon
// starts half visible, 60 points from the layer's left edge, with its fade
// at its end; every change that moves it takes it where it may not be
// tapped. The box is checked against a new icon placed once with the same
// change.
TEST_F(TownMapIconTest, AnIconAtRestFollowsEachChangeOnTheNextFrame)
{
    // What the icon must report one frame after a change. Where the box has to be is not listed,
    // since that is compared with a newly placed icon.
    struct State {
        TownMapIcon::FadeState m_Fade;
        bool m_Enabled;
        float m_Level;
        float m_Time;
    };
    // One frame in seconds. It must agree with the 16 ms the frame helper below passes to the
    // layer, or the expected levels and times are off.
    constexpr float kDt = 0.016f;
    // These are the three usual outcomes. An icon moved out of reach keeps the following state,
    // and its level and time drop by one frame to 0.984. An icon that is hidden or locked changes
    // to FadeOut, where the time has dropped but the level still reads 1.
    const State following{TownMapIcon::FadeFollowing, true, 1.0f, 1.0f};
    const State fadingOut{TownMapIcon::FadeFollowing, false, 1.0f - kDt, 1.0f - kDt};
    const State hiding{TownMapIcon::FadeOut, false, 1.0f, 1.0f - kDt};
    using Change = std::function<void(TownMapIcon& icon, Point3& spot, TestBuilding& other)>;
    // At 50 wide, this layer ends before the icon's place at x = 60, so its alpha there is 0. It
    // is declared outside the loop because an icon keeps a pointer to it.
    TownMapIconLayer narrow;
    narrow.SetSize(50, 320);
    struct Case {
        const char* m_What;
        // Whether the icon reads its place from a function. Such an icon never rests, because the
        // function may answer differently on the next frame without telling anyone.
        bool m_FollowsSpot;
        Change m_Change;
        State m_State;
    };
    // Rows differ in what must wake a resting icon: the camera, the icon's own setters, the
    // layer's size, hiding, level, or another layer. Moving from x = 60 to 5 brings the alpha from
    // 0.5 down to 5 / 120, about 0.04. Level 1 locks the home, which needs 2. Another building
    // starts the fade from 0, so one frame later it stands at 0.016. An icon disabled from outside
    // is enabled again by its next update, since it is still visible enough.
    const Case cases[] = {
        {"nothing", false, [](TownMapIcon&, Point3&, TestBuilding&) {}, following},
        {"the camera pans", false,
         [this](TownMapIcon&, Point3&, TestBuilding&) { m_World.m_PanX = -55.0f; }, fadingOut},
        {"the building moves", false,
         [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetWorldPosition(Point3(5, 60, 10)); },
         fadingOut},
        {"the followed object moves", true,
         [](TownMapIcon&, Point3& spot, TestBuilding&) { spot = Point3(5, 60, 10); }, fadingOut},
        {"the box grows", false,
         [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetBaseSize(40, 600); }, fadingOut},
        {"the scale grows", false,
         [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetScaleMinMax(6.0f, 6.0f); }, fadingOut},
        {"the screen offset moves it", false,
         [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetScreenOffset(-200.0f, 0.0f); }, fadingOut},
        {"the pivot moves it", false, [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetPivot(4.0f, 1.0f); },
         fadingOut},
        {"the world offset moves it", false,
         [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetWorldOffset(Point3(-58, 0, 0)); }, fadingOut},
        {"the layer narrows", false,
         [this](TownMapIcon&, Point3&, TestBuilding&) { m_Layer->SetSize(50, 320); }, fadingOut},
        {"the layer hides its icons", false,
         [this](TownMapIcon&, Point3&, TestBuilding&) { m_Layer->HideTownMapIcons(); }, hiding},
        {"the mode changes", false, [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetMode(TownMapIcon::Intro); },
         following},
        {"the intro level locks the building", false,
         [this](TownMapIcon&, Point3&, TestBuilding&) { m_Layer->SetTownMapIconIntroLevel(1); },
         hiding},
        {"another building takes the icon", false,
         [](TownMapIcon& i, Point3&, TestBuilding& other) { i.SetMapObject(other.AsMapObject()); },
         {TownMapIcon::FadeFollowing, true, kDt, kDt}},
        {"a narrower layer takes it", false,
         [&narrow](TownMapIcon& i, Point3&, TestBuilding&) { i.SetLayer(&narrow); }, fadingOut},
        {"someone else disables it", false,
         [](TownMapIcon& i, Point3&, TestBuilding&) { i.SetEnabled(false); }, following},
    };
    // With the layer inserted, the icons made below go straight to the root, where the layer's
    // update reaches them.
    InsertLayer();
    // An icon with all its parts, held progress bars among them, rests once
    // settled as a bare one, as a plain building's, does.
    for (const bool bare : {false, true})
    for (const Case& c : cases) {
        // The world and the layer are shared by the cases, and some of them pan, narrow, lock or
        // hide. All four are put back, so that a case starts from the same resting icon whatever
        // ran before it.
        m_World.m_PanX = 0.0f;
        m_Layer->SetSize(480, 320);
        m_Layer->SetTownMapIconIntroLevel(TownMapIconLayer::IntroHome);
        m_Layer->ShowTownMapIcons();
        TestBuilding home = TownBuilding({"OBJECT_MM_PLAYER_HOME"}, "OBJECT_MM_PLAYER_HOME");
        TestBuilding other = TownBuilding({"OBJECT_MM_PLAYER_HOME"}, "OBJECT_MM_PLAYER_HOME_2");
        Point3 spot(60, 60, 10);
        // Builds the icon under test and the fresh one it is compared with in the same way, so a
        // difference between them can come only from what happened since. The spot is captured by
        // reference, which lets a case move the followed object by assigning to it.
        const auto make = [&](TownMapIconLayer& layer) {
            std::shared_ptr<TownMapIcon> icon = MakeIcon(home);
            if (bare) {
                icon = std::make_shared<TownMapIcon>(WorldspaceTestEntity({{"INTRO_FADE", 1.0f}}));
                icon->SetBox(0.0f, 0.0f, 40.0f, 40.0f, false);
                icon->Setup();
                icon->SetMapObject(home.AsMapObject());
            }
            icon->SetWorldPosition(spot);
            if (c.m_FollowsSpot)
                icon->SetLocationAccessor([&spot] { return spot; });
            layer.AddTownMapIcon(icon);
            return icon;
        };
        std::shared_ptr<TownMapIcon> icon = make(*m_Layer);
        icon->SetMode(TownMapIcon::Active);
        // One frame as the game runs it: the layer's update moves the fades, then the placement is
        // done as for drawing. Calling the icon's own update instead would go round the walk that
        // skips resting icons, which is what this test is about.
        const auto frame = [&] {
            m_Layer->OnUpdate(Timestep(16));
            icon->UpdatePosition();
        };
        // The time text's scroll settles after the fade.
        for (int settle = 0; settle < 300; ++settle)
            frame();
        ASSERT_EQ(icon->GetFadeState(), TownMapIcon::FadeFollowing) << c.m_What << (bare ? " (bare)" : "");
        // The level settles at exactly 1 although the map's alpha is about a half here; an alpha
        // that allows taps lets the fade run to its end.
        ASSERT_EQ(icon->GetFadeLevel(), 1.0f) << c.m_What << (bare ? " (bare)" : "");
        // Settled, the icon rests: the layer's walk leaves its update out.
        ASSERT_EQ(icon->IsUpdateResting(), !c.m_FollowsSpot) << c.m_What << (bare ? " (bare)" : "");
        // Checks the alpha at the centre of the box, where the icon starts out tappable. Without
        // this, a case that expects the icon to become disabled would prove nothing.
        ASSERT_GE(m_Layer->CalcAlphaAtPoint(icon->GetLeft() + (icon->GetRight() - icon->GetLeft()) * 0.5f,
                                            icon->GetTop() + (icon->GetBottom() - icon->GetTop()) * 0.5f),
                  TownMapIcon::kTappableAlpha)
            << c.m_What << (bare ? " (bare)" : "");

        c.m_Change(*icon, spot, other);
        frame();

        // This layer is never inserted, so the second icon is held back and no update touches it.
        // It has no earlier placement to fall back on, which makes its box the right answer for
        // the same change.
        TownMapIconLayer elsewhere;
        std::shared_ptr<TownMapIcon> fresh = make(elsewhere);
        // Runs the change a second time. That is harmless for the cases that act on the world or
        // the shared layer, as they assign fixed values and do not add to the old ones.
        c.m_Change(*fresh, spot, other);
        fresh->UpdatePosition();
        EXPECT_EQ(icon->GetLeft(), fresh->GetLeft()) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_EQ(icon->GetTop(), fresh->GetTop()) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_EQ(icon->GetRight(), fresh->GetRight()) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_EQ(icon->GetBottom(), fresh->GetBottom()) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_EQ(icon->GetVisible(), fresh->GetVisible()) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_EQ(icon->GetFadeState(), c.m_State.m_Fade) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_EQ(icon->IsEnabled(), c.m_State.m_Enabled) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_FLOAT_EQ(icon->GetFadeLevel(), c.m_State.m_Level) << c.m_What << (bare ? " (bare)" : "");
        EXPECT_FLOAT_EQ(icon->GetFadeTime(), c.m_State.m_Time) << c.m_What << (bare ? " (bare)" : "");
        // The icon refers to this round's building and perhaps to its spot, so the layer must
        // release it before both go out of scope.
        m_Layer->RemoveTownMapIcons();
    }
}

TEST_F(TownMapIconTest, ARestingIconCountsDownALifetimeGivenIt)
{
    InsertLayer();
    TestBuilding home = TownBuilding({"OBJECT_MM_PLAYER_HOME"}, "OBJECT_MM_PLAYER_HOME");
    // A bare icon, with no parts that might keep it awake.
    auto icon = std::make_shared<TownMapIcon>(WorldspaceTestEntity({{"INTRO_FADE", 1.0f}}));
    icon->SetBox(0.0f, 0.0f, 40.0f, 40.0f, false);
    icon->Setup();
    icon->SetMapObject(home.AsMapObject());
    icon->SetWorldPosition(Point3(200, 60, 10));
    m_Layer->AddTownMapIcon(icon);
    icon->SetMode(TownMapIcon::Active);
    for (int settle = 0; settle < 300; ++settle)
        m_Layer->OnUpdate(Timestep(16));
    // The test is about an icon whose update is being skipped; if it were still awake, the
    // countdown would work anyway and show nothing.
    ASSERT_TRUE(icon->IsUpdateResting());
    icon->SetLifetime(10);
    m_Layer->OnUpdate(Timestep(16));
    // One frame of 16 ms takes the 10 ms down to -6, unclamped. The icon is taken off its parent
    // by the following update, not by the one in which the time runs out.
    EXPECT_EQ(icon->GetLifetime(), -6);
    m_Layer->OnUpdate(Timestep(16));
    EXPECT_EQ(icon->GetParent(), nullptr);
}

// ---- the layer ---------------------------------------------------------------------------------

TEST_F(TownMapIconTest, IconsAddedBeforeTheInsertArriveInOrderWithIt)
{
    std::shared_ptr<TownMapIcon> first = MakeIcon();
    std::shared_ptr<TownMapIcon> second = MakeIcon();
    m_Layer->AddTownMapIcon(first);
    m_Layer->AddTownMapIcon(second);
    EXPECT_TRUE(m_Layer->GetIcons().empty());
    // The held-back icons appear neither in the layer's list nor under its root, so nothing draws
    // or updates them yet.
    EXPECT_EQ(m_Layer->GetLayoutRoot()->GetChildCount(), 0);
    InsertLayer();
    EXPECT_EQ(m_Layer->GetIcons(), (std::vector<std::shared_ptr<TownMapIcon>>{first, second}));
    EXPECT_TRUE(m_Layer->GetPendingIcons().empty());
    std::shared_ptr<TownMapIcon> third = MakeIcon();
    // After the insert an icon is taken at once and goes behind the earlier ones, so the order of
    // adding is the order of the root's children.
    m_Layer->AddTownMapIcon(third);
    ASSERT_EQ(m_Layer->GetLayoutRoot()->GetChildCount(), 3);
    EXPECT_EQ(m_Layer->GetLayoutRoot()->GetChildren()[2], third);
    EXPECT_EQ(third->GetLayer(), m_Layer.get());

    m_Layer->RemoveTownMapIcons();
    EXPECT_TRUE(m_Layer->GetIcons().empty());
    // Removed icons must forget their layer: the test still holds this one, and an icon may
    // outlive the layer it was on.
    EXPECT_EQ(third->GetLayer(), nullptr);
}

TEST_F(TownMapIconTest, OneUpdateClimbsEveryIntroLevelWhoseConditionHolds)
{
    struct Case {
        const char* m_What;
        int m_FirstHouseLevel;
        std::set<std::string> m_Triggered;
        std::set<std::string> m_Completed;
        int m_Level;
    };
    // The climb from 2 stops at the first condition that fails. Level 3 needs the first town
    // house's level to be known and reached, 4 the completed add-a-Zeb goal, 5 the work goal
    // triggered, 6 completed, 7 the business goal triggered, 8 completed. Without a town house the
    // second row stays at 2, although the goals for 4 and 5 are met. In the fourth row the work
    // goal is triggered but not completed, so the climb ends at 5.
    const Case cases[] = {
        {"everything done", 0, {"GOAL_TUTE_BUILD_WORK", "GOAL_BUILD_1_BUSINESSES"},
         {"GOAL_TUTE_ADD_ZEB", "GOAL_TUTE_BUILD_WORK", "GOAL_BUILD_1_BUSINESSES"}, 8},
        {"no first town house", -1, {"GOAL_TUTE_BUILD_WORK"}, {"GOAL_TUTE_ADD_ZEB"}, 2},
        {"player level too low", 99, {}, {"GOAL_TUTE_ADD_ZEB"}, 2},
        {"work lesson started", 0, {"GOAL_TUTE_BUILD_WORK"}, {"GOAL_TUTE_ADD_ZEB"}, 5},
        {"business lesson started", 0, {"GOAL_TUTE_BUILD_WORK", "GOAL_BUILD_1_BUSINESSES"},
         {"GOAL_TUTE_ADD_ZEB", "GOAL_TUTE_BUILD_WORK"}, 7},
    };
    for (const Case& c : cases) {
        // A new layer starts at level 2 with a check pending, so no case inherits the level of the
        // one before.
        auto layer = std::make_shared<TownMapIconLayer>();
        m_Buildings.m_FirstHouseLevel = c.m_FirstHouseLevel;
        m_Goals.m_Triggered = c.m_Triggered;
        m_Goals.m_Completed = c.m_Completed;
        EXPECT_TRUE(layer->IsIntroLevelCheckPending());
        layer->OnUpdate(Timestep(16));
        EXPECT_EQ(layer->GetTownMapIconIntroLevel(), c.m_Level) << c.m_What;
        EXPECT_FALSE(layer->IsIntroLevelCheckPending());
    }
    // Levels 1 and 8 never move by themselves.
    m_Layer->SetTownMapIconIntroLevel(1);
    m_Layer->SetCheckIntroLevel();
    m_Layer->OnUpdate(Timestep(16));
    EXPECT_EQ(m_Layer->GetTownMapIconIntroLevel(), 1);
}

TEST_F(TownMapIconTest, NothingHappensWhileTheIconLayerIsInactive)
{
    // These answers are enough for level 4: the first town house is reached and the add-a-Zeb goal
    // is done. The later numbers show whether the update acted on them.
    m_Buildings.m_FirstHouseLevel = 0;
    m_Goals.m_Completed = {"GOAL_TUTE_ADD_ZEB"};
    m_World.m_NotificationFlags = IconLayer::kInactiveNotificationFlag;
    m_Layer->OnUpdate(Timestep(16));
    EXPECT_EQ(m_Layer->GetTownMapIconIntroLevel(), 2);
    // The request must survive the inactive frames. If the flag were cleared here, the climb would
    // be lost until someone asked for it again.
    EXPECT_TRUE(m_Layer->IsIntroLevelCheckPending());
    m_World.m_NotificationFlags = 0;
    m_Layer->OnUpdate(Timestep(16));
    EXPECT_EQ(m_Layer->GetTownMapIconIntroLevel(), 4);
}

TEST_F(TownMapIconTest, AlphaIsOneInTheFocalAreaAndFallsOffTowardsTheEdges)
{
    // Without a "focal_area" layout: the centre half, (120, 80) 240 x 160.
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Nothing has been updated yet: asking for the focal area works it out on first use from the
    // layer's size.
    m_Layer->GetFocalArea(x, y, w, h);
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{120, 80, 240, 160}));
    struct Case {
        float m_X, m_Y, m_Alpha;
    };
    // The alpha is the distance to the nearest edge divided by the width of the band on that side,
    // and the smaller of the two directions counts. The rows at y = 100 lie between 80 and 240, so
    // x alone decides them. At (60, 20) the sides give 60 / 120 and 20 / 80, so the answer is
    // 0.25. A NaN fails ordinary comparisons, so it has to end up as off the layer and not slip
    // through as a number.
    const Case cases[] = {
        {120.0f, 100.0f, 1.0f},  // on the left edge
        {60.0f, 100.0f, 0.5f},   // W/8
        {0.0f, 100.0f, 0.0f},    // the layer's edge
        {-1.0f, 100.0f, 0.0f},   // off the layer
        {420.0f, 100.0f, 0.5f},  // right of the area: (480 - 420) / 120
        {240.0f, 300.0f, 0.25f}, // below: (320 - 300) / 80
        {60.0f, 20.0f, 0.25f},   // the smaller of 0.5 and 0.25
        {240.0f, 330.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 100.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 100.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m_Layer->CalcAlphaAtPoint(c.m_X, c.m_Y), c.m_Alpha) << c.m_X << ", " << c.m_Y;
}

TEST(TownMapIconLayerPublished, TheFocalAreaIsTheContentsFocalAreaBoxAtTheLayersSize)
{
    // This test runs without the fixture and on the real published layouts, because the fixture
    // clears them to get the default area.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    TownMapIconLayer layer;
    // At 480 x 320 the shares become 72 to 408 across and 64 to 240 down, which is a width of 336
    // and a height of 176.
    layer.SetSize(480, 320);
    int32_t x = 0, y = 0, w = 0, h = 0;
    layer.GetFocalArea(x, y, w, h);
    // 15 % to 85 % across, 20 % to 75 % down.
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{72, 64, 336, 176}));
    // The left band is now 72 wide instead of 120, so half visibility lies at 36.
    EXPECT_FLOAT_EQ(layer.CalcAlphaAtPoint(36.0f, 100.0f), 0.5f);
    // The layout cache and the file system are shared by the whole test program; left loaded,
    // these layouts would change the focal area for tests that count on the default.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
    VFS::GetVFS()->Clear();
}

TEST_F(TownMapIconTest, ShowingHidingAndFindingIcons)
{
    InsertLayer();
    TestBuilding home = TownBuilding({"OBJECT_MM_PLAYER_HOME"}, "OBJECT_MM_PLAYER_HOME");
    TestBuilding school = TownBuilding({"OBJECT_ABSTRACT_WORKPLACE"}, "OBJECT_MM_SCHOOL");
    // Typed as a home, but with no id, and its icon gets no object type below. The home look-up
    // has to pass it over.
    TestBuilding untyped = TownBuilding({"OBJECT_MM_PLAYER_HOME"}, "");
    std::shared_ptr<TownMapIcon> noObject = MakeIcon();
    std::shared_ptr<TownMapIcon> noType = MakeIcon(untyped);
    std::shared_ptr<TownMapIcon> homeIcon = MakeIcon(home);
    std::shared_ptr<TownMapIcon> schoolIcon = MakeIcon(school);
    homeIcon->SetObjectType(home.m_ID);
    schoolIcon->SetObjectType(school.m_ID);
    // The order matters: the icon with no building and the one with no type come ahead of the
    // home's, so the look-ups must get past both to find the right one.
    for (const auto& icon : {noObject, noType, homeIcon, schoolIcon})
        m_Layer->AddTownMapIcon(icon);
    EXPECT_EQ(m_Layer->GetHomeIcon(), homeIcon);
    EXPECT_EQ(m_Layer->GetIconWithObjectType(Symbol("OBJECT_ABSTRACT_WORKPLACE")), schoolIcon);
    EXPECT_EQ(m_Layer->GetIconWithObjectType(Symbol("OBJECT_ABSTRACT_BUSINESS")), nullptr);

    // Every icon but the school's is hidden; the school's is left as it was
    // (hidden, so not shown).
    schoolIcon->Hide();
    // The exception means that the school's icon is not touched, not that it is shown. Hide sets
    // the same flag the layer uses, so the icon hidden before the call stays hidden after it.
    m_Layer->HideTownMapIconsExcept(school.m_ID);
    EXPECT_TRUE(m_Layer->AreTownMapIconsHidden());
    EXPECT_NE(homeIcon->GetVisibilityFlags() & TownMapIcon::kHiddenByLayer, 0);
    EXPECT_NE(schoolIcon->GetVisibilityFlags() & TownMapIcon::kHiddenByLayer, 0);
    schoolIcon->Show();
    m_Layer->HideTownMapIconsExcept(school.m_ID);
    EXPECT_EQ(schoolIcon->GetVisibilityFlags() & TownMapIcon::kHiddenByLayer, 0);
    // Showing goes to all the icons of the root and also resets the layer's own record of having
    // hidden them.
    m_Layer->ShowTownMapIcons();
    EXPECT_FALSE(m_Layer->AreTownMapIconsHidden());
    EXPECT_EQ(homeIcon->GetVisibilityFlags() & TownMapIcon::kHiddenByLayer, 0);
}

} // namespace
} // namespace qf::app
