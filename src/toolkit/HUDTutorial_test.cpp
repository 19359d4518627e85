// The HUD's tutorial gates over a new game's save (its disabled tutorials),
// a scene with a goal keeper that answers from sets, a scripted Zeb and the
// help guide's installed answer, on a phone and on a tablet.
#include "toolkit/HUDTutorial.h"

#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstant.h"
#include "worldgrid/Tile.h"

#include "TestAppEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace qf::app {
namespace {

// Answers from two independent sets keyed by the goal's text: a goal put only among the completed
// ones does not count as triggered. The tests rely on this to reach the work goal without the
// whistle goal.
class SetGoalKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol& goal) const override { return m_Triggered.count(goal.c_str()) != 0; }
    bool IsCompleted(const Symbol& goal) const override { return m_Completed.count(goal.c_str()) != 0; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }

    std::set<std::string> m_Triggered;
    std::set<std::string> m_Completed;
};

// A scene that offers only what the gates ask for, the goal keeper and the house mode; its other
// overrides do nothing.
class TutorialScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // Hands out the address of a member, so a test can assign a new keeper to m_Goals and the
    // scene keeps answering through the same pointer.
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    bool IsHouseMode() const override { return m_HouseMode; }

    SetGoalKeeper m_Goals;
    bool m_HouseMode = true;
};

// Kept at file level because the hook takes a plain function pointer, which cannot carry a fixture
// with it.
bool s_HUDTutorialGuideShown = false;
bool HUDTutorialTestGuide(const Symbol& guide)
{
    // Answers for this one guide only, so a gate that asked for a different guide would not be
    // closed by the flag.
    return s_HUDTutorialGuideShown && guide == Symbol(GUIDE_DISABLE_HOUSE_TO_TOWN);
}

// The world the gates read: a new game's save registered with a layer host,
// a scene (or none), the device's idiom and the help guide.
class HUDTutorialTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The content is mounted before the save is built, since the set-up insists that the save
        // has loaded.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        // The idiom belongs to settings shared by the whole process; it is remembered here and put
        // back after the test.
        m_SavedIdiom = PlatformSettings::Get().m_Idiom;
        s_HUDTutorialGuideShown = false;
        HUDTutorial::InstallHelpGuideShown(&HUDTutorialTestGuide);
        // Starts each test with both flags clear.
        HUDTutorial::Reset();
    }

    void TearDown() override
    {
        // Undoes what reaches beyond the fixture: the idiom, the installed function and the
        // instance, whose destructor also clears the static pointer.
        PlatformSettings::Get().m_Idiom = m_SavedIdiom;
        HUDTutorial::InstallHelpGuideShown(nullptr);
        delete HUDTutorial::GetInstance();
    }

    // Fetched anew on each use, because a reset deletes the object that an earlier reference
    // named.
    static HUDTutorial& Tutorial() { return *HUDTutorial::GetInstance(); }

    std::shared_ptr<SaveGame> m_Save;
    TutorialScene m_Scene;
    TestAppEngine m_Engine;
    int32_t m_SavedIdiom = 0;
};

constexpr int32_t kPhone = 0;
constexpr int32_t kTablet = 1;

// Each row sets up a device, a scene, goals, tutorials and the guide, then asks all the gates. For
// a phone once whistled, the triggered goal opens the tracker and the panel follows it; on a
// tablet the same goal opens the tracker alone. Career and activities stay shut in both, as the
// work is not built.
TEST_F(HUDTutorialTest, TheGatesOfAFreshTutorialByGoalsTutorialsDeviceAndGuide)
{
    struct Case {
        const char* m_Name;
        int32_t m_Idiom;
        bool m_Scene;
        bool m_Whistled;
        bool m_WorkBuilt;
        bool m_InteractOff;
        bool m_HobbyPanelOff;
        bool m_Guide;
        // Asked first, as the HUD does when it lays itself out.
        bool m_PanelVisible;
        bool m_Unlocked;
        bool m_Tracker;
        bool m_Career;
        bool m_Activities;
    };
    // In the last row both goals are put into the keeper, but the engine has no scene, so neither
    // counts. The panel still shows because tutorials are off, and activities opens through the
    // hobby panel tutorial alone.
    const Case cases[] = {
        {"a new game on a phone", kPhone, true, false, false, false, false, false,
         false, false, false, false, false},
        {"a phone once whistled", kPhone, true, true, false, false, false, false,
         true, false, true, false, false},
        {"a phone once whistled, the guide shown", kPhone, true, true, false, false, false, true,
         false, false, false, false, false},
        {"a phone with the work built", kPhone, true, true, true, false, false, false,
         true, false, true, true, true},
        {"a tablet once whistled", kTablet, true, true, false, false, false, false,
         false, false, true, false, false},
        {"the interaction tutorial off, the work not built", kPhone, true, false, false, true, false, false,
         true, false, false, false, false},
        {"the hobby panel tutorial off, the work not built", kTablet, true, false, false, false, true, false,
         true, false, false, false, true},
        {"the interaction tutorial off and the work built, the guide shown", kTablet, true, false, true, true, false,
         true, true, true, true, true, true},
        {"no scene, the tutorials off", kPhone, false, true, true, true, true, false,
         true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // An unlock lasts as long as its instance, so each row needs a new one, or the rows after
        // the first unlocked one would all find the gates open.
        HUDTutorial::Reset();
        PlatformSettings::Get().m_Idiom = c.m_Idiom;
        m_Engine.SetSceneGame(c.m_Scene ? &m_Scene : nullptr);
        // Empties both sets, so goals reached in one row do not count in the next.
        m_Scene.m_Goals = SetGoalKeeper();
        if (c.m_Whistled)
            m_Scene.m_Goals.m_Triggered.insert("GOAL_TUTE_WHISTLEFORZEB");
        if (c.m_WorkBuilt)
            m_Scene.m_Goals.m_Completed.insert("GOAL_TUTE_BUILD_WORK");
        // A new save for each row, since tutorials switched off in the last one would stay off.
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        if (c.m_InteractOff)
            m_Save->DisableTutorial(Symbol(GOAL_TUTE_INTERACTWITHZEB));
        if (c.m_HobbyPanelOff)
            m_Save->DisableTutorial(Symbol(TUTE_HOBBY_PANEL));
        s_HUDTutorialGuideShown = c.m_Guide;

        // This call has to come first because it is what sets the unlocked flag that the later
        // answers read. In the row with the work built and the guide shown, the tracker is open
        // only through that flag: nobody whistled, and the guide would close it too.
        EXPECT_EQ(Tutorial().IsInfoPanelVisible(), c.m_PanelVisible);
        EXPECT_EQ(Tutorial().IsHUDUnlocked(), c.m_Unlocked);
        EXPECT_EQ(Tutorial().ZebTrackerAvailable(), c.m_Tracker);
        // The tab must give the same answer as the tracker gate itself.
        EXPECT_EQ(Tutorial().IsInfoTabSelectable(Symbol(TAB_ZEBTRACKER), nullptr), c.m_Tracker);
        EXPECT_EQ(Tutorial().IsInfoTabSelectable(Symbol(TAB_CAREER), nullptr), c.m_Career);
        EXPECT_EQ(Tutorial().IsInfoTabSelectable(Symbol(TAB_ACTIVITIES), nullptr), c.m_Activities);
        // A tab the gates do not know stays shut, in the unlocked row as well.
        EXPECT_FALSE(Tutorial().IsInfoTabSelectable(Symbol("TAB_NOT_A_TAB"), nullptr));
    }
}

// Covers the tab with the interaction tutorial on and off, in and out of house mode. While the
// tutorial is on, only the Zeb being funny passes; once it is off, any Zeb or none does. House
// mode is needed in both cases.
TEST_F(HUDTutorialTest, TheRelationshipsTabByTutorialZebActionAndHouseMode)
{
    test::FakeZebObject funny;
    funny.m_ActionID = Symbol(ACTION_CONVERSATION_BEFUNNY);
    test::FakeZebObject other;
    other.m_ActionID = Symbol("ACTION_SIT");
    struct Case {
        bool m_InteractOff;
        bool m_HouseMode;
        const IZebObject* m_Zeb;
        bool m_Selectable;
    };
    const Case cases[] = {
        {false, true, &funny, true},   {false, true, &other, false}, {false, true, nullptr, false},
        {false, false, &funny, false}, {true, true, nullptr, true},  {true, true, &other, true},
        {true, false, &funny, false},  {true, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_InteractOff) + " " + std::to_string(c.m_HouseMode) + " " +
                     (c.m_Zeb == &funny ? "funny" : c.m_Zeb ? "other" : "none"));
        // Replaced in each row so that the tutorial is on again unless the row switches it off;
        // the scene's goals stay empty, and the gate under test does not ask for them.
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        if (c.m_InteractOff)
            m_Save->DisableTutorial(Symbol(GOAL_TUTE_INTERACTWITHZEB));
        m_Scene.m_HouseMode = c.m_HouseMode;
        EXPECT_EQ(Tutorial().IsInfoTabSelectable(Symbol(TAB_RELATIONSHIPS), c.m_Zeb), c.m_Selectable);
    }
    // The unlocked HUD does not open it outside house mode either.
    m_Save->DisableTutorial(Symbol(GOAL_TUTE_INTERACTWITHZEB));
    m_Scene.m_Goals.m_Completed.insert("GOAL_TUTE_BUILD_WORK");
    // Asking for the panel is what unlocks the HUD, so this call is part of the set-up and not
    // just a check.
    ASSERT_TRUE(Tutorial().IsInfoPanelVisible());
    ASSERT_TRUE(Tutorial().IsHUDUnlocked());
    m_Scene.m_HouseMode = false;
    EXPECT_FALSE(Tutorial().IsInfoTabSelectable(Symbol(TAB_RELATIONSHIPS), &funny));
    // Without a scene it is never selectable.
    m_Engine.SetSceneGame(nullptr);
    // The interaction tutorial is still off here, so the first condition lets the question through
    // and the missing scene decides the answer.
    EXPECT_FALSE(Tutorial().IsInfoTabSelectable(Symbol(TAB_RELATIONSHIPS), &funny));
}

// Unlocks the HUD, then takes away all that led to it and checks that the gates stay open until a
// reset.
TEST_F(HUDTutorialTest, AnUnlockedHUDStaysOpenWhateverFollowsUntilReset)
{
    // On a tablet an open tracker does not show the panel, so after the goals and the save are
    // replaced only the unlocked flag can keep it visible.
    PlatformSettings::Get().m_Idiom = kTablet;
    m_Save->DisableTutorial(Symbol(GOAL_TUTE_INTERACTWITHZEB));
    m_Scene.m_Goals.m_Completed.insert("GOAL_TUTE_BUILD_WORK");
    ASSERT_TRUE(Tutorial().IsInfoPanelVisible());
    ASSERT_TRUE(Tutorial().IsHUDUnlocked());

    // Everything the unlock came from goes away; the guide shows.
    m_Scene.m_Goals = SetGoalKeeper();
    m_Save = std::make_shared<SaveGame>();
    m_Engine.SetSaveGame(m_Save);
    s_HUDTutorialGuideShown = true;
    // Asked twice because the first call could itself lock the HUD again if it went past the early
    // answer and judged the goals anew.
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(Tutorial().IsInfoPanelVisible());
        EXPECT_TRUE(Tutorial().ZebTrackerAvailable());
        EXPECT_TRUE(Tutorial().IsInfoTabSelectable(Symbol(TAB_CAREER), nullptr));
        EXPECT_TRUE(Tutorial().IsInfoTabSelectable(Symbol(TAB_ACTIVITIES), nullptr));
        EXPECT_TRUE(Tutorial().IsInfoTabSelectable(Symbol(TAB_ZEBTRACKER), nullptr));
        EXPECT_TRUE(Tutorial().IsHUDUnlocked());
    }

    HUDTutorial::Reset();
    EXPECT_FALSE(Tutorial().IsHUDUnlocked());
    EXPECT_FALSE(Tutorial().IsInfoPanelPoppedUp());
    // With no tutorial off and no goal reached, the new instance finds nothing to show the panel
    // for.
    EXPECT_FALSE(Tutorial().IsInfoPanelVisible());
    EXPECT_FALSE(Tutorial().IsInfoTabSelectable(Symbol(TAB_CAREER), nullptr));
}

// Checks the order of the answers: a popped-up panel is reported visible before the tutorials and
// the work goal are examined.
TEST_F(HUDTutorialTest, APoppedUpPanelStaysVisibleAndNoLongerUnlocks)
{
    PlatformSettings::Get().m_Idiom = kTablet;
    // The starting point: a new game on a tablet hides the panel, so the next answer can only come
    // from the pop-up.
    EXPECT_FALSE(Tutorial().IsInfoPanelVisible());
    Tutorial().SetInfoPanelPoppedUp();
    EXPECT_TRUE(Tutorial().IsInfoPanelVisible());
    // The conditions of the unlock are met, but the pop-up answers first.
    m_Save->DisableTutorial(Symbol(GOAL_TUTE_INTERACTWITHZEB));
    m_Scene.m_Goals.m_Completed.insert("GOAL_TUTE_BUILD_WORK");
    EXPECT_TRUE(Tutorial().IsInfoPanelVisible());
    // Without the pop-up, the call just above would have unlocked the HUD, as the same tutorial
    // and goal do in the test before.
    EXPECT_FALSE(Tutorial().IsHUDUnlocked());
    EXPECT_TRUE(Tutorial().IsInfoPanelPoppedUp());
    // The pop-up flag lives in the instance, so replacing the instance is what clears it.
    HUDTutorial::Reset();
    EXPECT_FALSE(Tutorial().IsInfoPanelPoppedUp());
}

} // namespace
} // namespace qf::app
