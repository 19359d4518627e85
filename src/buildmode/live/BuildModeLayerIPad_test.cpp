// The tablet's build-mode screen over the published layout, driven by taps
// on its nodes as a player makes them: the tab and category it opens on,
// guided tabs, the menu tabs and their sounds, one construction tool per
// category change, the empty list, refresh, the flight to the inventory,
// closing (and opening again where it was left), the transitions and the
// expand button; and the factory that start-up installs.
#include "buildmode/live/BuildModeLayerIPad.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeList.h"
#include "buildmode/live/BuildModeScreens.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/states/StatePoolConstruction.h"
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"

#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "goals/IGoalKeeper.h"
#include "house/live/House.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/LayerEvents.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIToggle.h"
#include "ui/StringHelper.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

const BuyCategory kTabletKitchen(BuyCategory::Kitchen);
const BuyCategory kTabletLiving(BuyCategory::Living);
const BuyCategory kTabletGarden(BuyCategory::OutdoorGarden);
const BuyCategory kTabletRoof(BuyCategory::Roof);
const BuyCategory kTabletRooms(BuyCategory::Construction);
const BuyCategory kTabletStoreys(BuyCategory::FloorConstruction);
const BuyCategory kTabletPools(BuyCategory::PoolConstruction);
const BuyCategory kTabletStored(BuyCategory::Inventory);

// Gives fixed answers: nothing is triggered and each goal is within its focus time, so no goal
// affects what the screen does.
class TabletKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
};

// Hands out the fixture's build mode and a keeper of its own, which is what the code under test
// asks a scene for.
class TabletScene final : public test::BuildModeSceneBase {
public:
    BuildMode* GetBuildMode() const override { return m_BuildMode; }
    IGoalKeeper* GetGoalKeeper() override { return &m_Keeper; }

    // Not owned; null until the fixture has made its BuildMode.
    BuildMode* m_BuildMode = nullptr;
    TabletKeeper m_Keeper;
};

// The tablet screen with the guides a tab guide would have left.
class GuidedTablet final : public BuildModeLayerIPad {
public:
    using BuildModeLayerIPad::BuildModeLayerIPad;
    // Open calls this before the insert event, so that set-up reads the guide. The refresh test
    // calls it on an open screen, as if the guide had come later.
    void SetGuides(std::shared_ptr<HelpGuideWidget> guides)
    {
        m_HelpGuide = std::move(guides);
        m_PersistentGuide = true;
    }
};

// A state over the catalogue: one that holds an object not yet committed,
// or one that keeps build mode open on the home button (as a repaint does).
class TabletHeldState final : public BuildModeState {
public:
    // The two flags are independent: uncommitted makes HoldsUncommitted refuse, while exitOnHome
    // set to false makes the home button pop this state instead of closing the screen.
    TabletHeldState(BuildMode* buildMode, bool uncommitted, bool exitOnHome)
        : BuildModeState(buildMode, "held"), m_Uncommitted(uncommitted), m_ExitOnHome(exitOnHome)
    {
    }
    bool PreventExit() const override { return m_Uncommitted; }
    bool ShouldExitBuildModeOnBackButton() const override { return m_ExitOnHome; }
    // With the main UI declined here, the panel is hidden while this state is on top; the expand
    // button tests depend on it.
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return false; }
    bool CategoriesControlFloorSelect() const override { return false; }

private:
    bool m_Uncommitted;
    bool m_ExitOnHome;
};

// Holds everything a screen needs. A test may call Open several times; each call replaces
// m_Screen, while the world, the mode and the static defaults carry over.
class BuildModeLayerIPadTest : public ::testing::Test {
protected:
    BuildModeLayerIPadTest()
    {
        // Reset here and again in the destructor, so that data sets written by one test are not
        // read by the next.
        test::DataSetFolders::Get().Reset();
        // One file system serves all tests of the program, but it is mounted anew for each, as a
        // test elsewhere may have cleared the mounts.
        static const std::shared_ptr<PosixFileSystem> s_Published = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Published, CString(ZT_PUBLISHED_CONTENT_DIR), "/tablet_published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/tablet_published/layouts/layouts.sb",
                                                                         false);
        // The helper is a singleton that outlives the test, so its setting is kept for the
        // destructor.
        m_ShowedMissing = StringHelper::GetInstance().m_ShowMissingStrings;
        StringHelper::GetInstance().m_ShowMissingStrings = true;
        m_Save = std::make_shared<SaveGame>(
            VFS::GetVFS()->OpenInputStream(CString("/tablet_published/savegames/default.sb")));
        // The fatal ASSERT macros cannot be used in a constructor; a save that fails to load is
        // reported and the set-up goes on.
        EXPECT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        m_GameLayer.SetHelpLayer(std::make_shared<HelpLayer>());
        // The global factory is swapped for the fixture's own before LoadTypes, so that the types
        // loaded below are the ones in use.
        m_FactoryBefore = ObjectFactory::m_Instance;
        ObjectFactory::m_Instance = &m_Factory;
        LoadTypes();
        // Has to come before the BuildMode is made, or the mode would start without this
        // catalogue.
        WriteCatalogue();
        m_World->SetHouse(std::make_shared<House>(nullptr, m_World.get()));
        m_Mode = std::make_unique<BuildMode>();
        // The scene learns of the mode before Init is given that scene, so a question asked during
        // Init gets the right answer.
        m_Scene.m_BuildMode = m_Mode.get();
        m_Mode->Init(&m_Scene, m_World.get());
        // OnClose writes both defaults. They are static, so without saving them a test that closes
        // the screen would change where later ones open.
        m_DefaultTabBefore = BuildModeLayer::s_DefaultTab;
        m_DefaultCategoryBefore = BuildModeLayer::s_DefaultCategory;
        // Items with Kitchen is a start with two items in the list and no tool on the stack, which
        // the tests below count from.
        BuildModeLayer::s_DefaultTab = "BUTTON_TAB_ITEMS";
        BuildModeLayer::s_DefaultCategory = kTabletKitchen;
    }
    ~BuildModeLayerIPadTest() override
    {
        // The screen goes first, because it keeps a plain pointer to the mode.
        m_Screen.reset();
        // States a test left on the stack are ended while the mode, the house and the world still
        // exist.
        m_Mode->ClearStateStack();
        m_World->SetHouse(nullptr);
        // The pointer would otherwise refer to m_Factory after the fixture is gone.
        ObjectFactory::m_Instance = m_FactoryBefore;
        m_Engine.SetSceneGame(nullptr);
        BuildModeLayer::s_DefaultTab = m_DefaultTabBefore;
        BuildModeLayer::s_DefaultCategory = m_DefaultCategoryBefore;
        StringHelper::GetInstance().m_ShowMissingStrings = m_ShowedMissing;
        test::DataSetFolders::Get().Reset();
    }

    // Two kitchen types for the catalogue; the living room has none.
    void LoadTypes()
    {
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "BuildSelectable"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.DeclareEnum("BuyCategory", {"Living", "Kitchen", "OutdoorGarden"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        // Both types are BuildSelectable and carry the Kitchen bit alone, so Living has a tab in
        // the catalogue but an empty list.
        for (const char* id : {"OBJECT_TABLET_SINK", "OBJECT_TABLET_OVEN"})
            types.AddObjectType(id, nullptr, {"Object", "BuildSelectable"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Kitchen"}));
        // A failed ASSERT leaves only this helper; the constructor goes on with the next step.
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("objects_tablet", types.Image("object_types", 1)));
        // Reads back the image written above, so the file name here has to match the name given to
        // WriteDownloaded.
        ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/updates/objects_tablet.sb")));
    }

    // Items: kitchen, living; House: rooms, storeys, roof; Garden; Inventory.
    static void WriteCatalogue()
    {
        test::BuildModeDatabaseBuilder catalogue;
        const std::vector<const char*> open {nullptr};
        catalogue.AddTabEverywhere({{"Kitchen"}, {}, {"Items"}, L"", L"", "STRING_KITCHEN", 0, open});
        catalogue.AddTabEverywhere({{"Living"}, {}, {"Items"}, L"", L"", "STRING_LIVING", 0, open});
        // The first category of the House tab, so a tap on that tab starts the room tool at once.
        catalogue.AddTabEverywhere({{}, {"Construction"}, {"House"}, L"", L"", "STRING_ROOMS", 0, open});
        catalogue.AddTabEverywhere({{}, {"FloorConstruction"}, {"House"}, L"", L"", "STRING_STOREYS", 0, open});
        catalogue.AddTabEverywhere({{}, {"Roof"}, {"House"}, L"", L"", "STRING_ROOF", 0, open});
        catalogue.AddTabEverywhere({{"OutdoorGarden"}, {}, {"Garden"}, L"", L"", "STRING_GARDEN", 0, open});
        // The category exists, but the tests store nothing, so the inventory tab ends with no
        // category chosen.
        catalogue.AddTabEverywhere({{}, {"Inventory"}, {"Inventory"}, L"", L"", "STRING_STORED", 0, open});
        catalogue.AddOrdering({"Kitchen"}, {}, {"OBJECT_TABLET_SINK", "OBJECT_TABLET_OVEN"});
        ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("build_mode", catalogue.Image()));
    }

    // The screen as the layer stack inserts it, after its first update.
    GuidedTablet& Open(std::shared_ptr<HelpGuideWidget> guides = nullptr)
    {
        // Replaces the screen of an earlier Open; the test then works with the new one alone.
        m_Screen = std::make_shared<GuidedTablet>(m_Mode.get());
        // Before the insert event below, which runs the set-up that reads the guides.
        if (guides)
            m_Screen->SetGuides(std::move(guides));
        // The layer stack gives an inserted layer the screen's size.
        m_Screen->SetSize(1024, 768);
        m_Screen->OnEvent(LayerInsertEvent());
        // This update starts the requested transitions, so the returned screen is still coming in.
        Update();
        return *m_Screen;
    }
    void Update() { m_Screen->OnUpdate(Timestep(16)); }
    // Frames until the requested transitions have played (a second at
    // most); the first frame starts what was requested.
    void UpdateWhileTransitioning()
    {
        // Bounds the loop at 60 frames of 16 ms, 960 ms in all: a transition that did not end
        // would fail the caller's checks instead of hanging the test.
        int frame = 0;
        do
            Update();
        while (++frame < 60 && m_Screen->IsTransitioning());
    }

    // A player's tap at the centre of the node, through the screen. A
    // button clicks once its pressed look was drawn; without a renderer the
    // click it has then earned is delivered as the drawn frame would.
    void Tap(const char* node)
    {
        const scene2d_new::NodePtr found = m_Screen->GetScreenWidget()->GetNode(CString(node));
        // Returns from Tap alone; the test carries on, with the failure recorded under the node's
        // name.
        ASSERT_TRUE(found) << node;
        const BaseRectangle<int> bounds = found->GetBounds();
        // Worked in float so that an odd size keeps its half: x 10 with width 25 gives 22.5.
        const float x = float(bounds.x) + float(bounds.width) / 2.0f;
        const float y = float(bounds.y) + float(bounds.height) / 2.0f;
        m_Screen->OnEvent(PointerPressEvent(x, y, 0));
        m_Screen->OnEvent(PointerReleaseEvent(x, y, 0));
        // The state check proves that the release reached this button; a node that is covered or
        // still off screen fails here instead of being clicked anyway.
        if (const auto button = std::dynamic_pointer_cast<UIButton>(found)) {
            ASSERT_EQ(button->GetState(), UIButton::ButtonStateReleased) << node << " missed the tap";
            button->OnClick();
        }
        // Lets the screen act on the tap, for example by starting a transition, before the test
        // looks at it.
        Update();
    }

    std::shared_ptr<UIToggle> MenuTab(const char* name) const { return m_Screen->GetMenuTab(Symbol(name)); }
    std::string ActiveTab() const
    {
        // An empty name when no tab is active, so that a comparison fails with readable text
        // instead of using a null pointer.
        return m_Screen->GetActiveTab() ? m_Screen->GetActiveTab()->GetIdentifier().c_str() : "";
    }
    // The menu tabs that take taps, in order.
    std::vector<bool> EnabledTabs() const
    {
        std::vector<bool> enabled;
        // In the order Items, House, Inventory, Garden, so index 2 is the inventory. An active tab
        // counts as enabled, since only the disabled state is excluded.
        for (const char* name : BuildModeLayerIPad::kMenuTabs)
            enabled.push_back(MenuTab(name)->GetState() != UIToggle::ToggleStateDisabled);
        return enabled;
    }
    bool Visible(const char* node) const
    {
        // A node the layout lacks counts as not visible.
        const scene2d_new::NodePtr found = m_Screen->GetScreenWidget()->GetNode(CString(node));
        return found && found->GetVisible();
    }
    String TextOf(const char* node) const
    {
        const auto text = m_Screen->GetScreenWidget()->GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        return text ? text->GetText() : String();
    }
    // Signed, so that tests can compare it with sums such as depth - 1.
    int StackDepth() const { return int(m_Mode->GetStateCount()); }
    std::vector<std::string> Heard() const
    {
        std::vector<std::string> heard;
        for (const auto& played : m_Sounds.m_Played)
            heard.push_back(played.m_Event.c_str());
        return heard;
    }
    // The recorder keeps event paths, so a sound id is turned into its path before the two are
    // compared.
    static std::string Sound(const char* id) { return sound::GameSoundManager::EventPathOf(Symbol(id)).c_str(); }
    // Guides a tab and no category, so set-up still takes the category from the static default.
    static std::shared_ptr<HelpGuideWidget> TabGuide(const char* tab)
    {
        auto guides = std::make_shared<HelpGuideWidget>();
        guides->AddGuide(Symbol("GUIDE_BUILDMODE_TAB"), Symbol(tab));
        return guides;
    }

    TestAppEngine m_Engine;
    MessageBoxTestApplication m_App {MessageBoxTestApplication::WholeTable {}};
    std::shared_ptr<SaveGame> m_Save;
    GameLayer m_GameLayer;
    TabletScene m_Scene;
    // Declared before m_Mode and m_Screen; members are destroyed in reverse order, so the world
    // outlasts both.
    std::unique_ptr<ZebWorld> m_World = std::make_unique<ZebWorld>();
    // Made once the catalogue is written: it reads it when made.
    std::unique_ptr<BuildMode> m_Mode;
    ObjectFactory m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    // Receives what the code under test plays through GameSoundManager::GetInstance, in order,
    // until a test clears it.
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<GuidedTablet> m_Screen;
    std::string m_DefaultTabBefore;
    BuyCategory m_DefaultCategoryBefore;
    bool m_ShowedMissing = false;
};

// Covers what OnSetup leaves behind: the tab, the category, the disabled tabs, the help flags and
// the hidden instruction lines.
TEST_F(BuildModeLayerIPadTest, OpensOnTheGuidedOrTheDefaultTabWithOnlyGuidedTabsEnabled)
{
    struct Case {
        const char* m_Name;
        const char* m_Guide;
        const char* m_Tab;
        BuyCategory m_Category;
        std::vector<bool> m_Enabled;
    };
    const Case cases[] = {
        {"no guide: where the last visit left off", nullptr, "BUTTON_TAB_ITEMS", kTabletKitchen,
         {true, true, true, true}},
        {"a garden guide", "BUTTON_TAB_GARDEN", "BUTTON_TAB_GARDEN", kTabletGarden, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A new screen for each case, so the guide of one does not reach the next.
        GuidedTablet& screen = Open(c.m_Guide ? TabGuide(c.m_Guide) : nullptr);
        EXPECT_EQ(ActiveTab(), c.m_Tab);
        EXPECT_TRUE(screen.IsInMode(Symbol(c.m_Tab)));
        EXPECT_EQ(screen.GetCurrentCategory(), c.m_Category);
        // Screen and strip each keep a category; they have to agree, even where the garden case
        // passed Kitchen to a tab without it.
        EXPECT_EQ(screen.GetCategoryTabs()->GetSelectedCategory(), c.m_Category);
        EXPECT_EQ(EnabledTabs(), c.m_Enabled);
        // The mask keeps bits 8 to 11, where the open value 0x800 and the closed value 0x700
        // differ; other bits may hold anything.
        EXPECT_EQ(GameLayer::GetHelpLayer()->GetAllowFlags() & 0xF00, 0x800);
        EXPECT_FALSE(Visible("BUILD_TUTORIAL1"));
        EXPECT_EQ(screen.GetTransitionState(BuildModeLayer::kScreen), BuildModeLayer::TransitioningIn);
    }
    // The kitchen's two items fill the list; the inventory tab's rectangle
    // is kept for the flights to the inventory.
    Open();
    EXPECT_EQ(m_Screen->GetList()->GetButtons().size(), 2u);
    EXPECT_TRUE(m_Screen->GetItemScroller()->GetVisible());
    const BaseRectangle<int> inventory = MenuTab("BUTTON_TAB_INVENTORY")->GetBounds();
    EXPECT_EQ(m_Screen->GetInventoryButtonBounds().m_Y, inventory.y);
    // A height above 0 shows that the rectangle was really copied and is not just a default that
    // happens to match.
    EXPECT_GT(m_Screen->GetInventoryButtonBounds().m_Height, 0);
}

TEST_F(BuildModeLayerIPadTest, MenuTabTapsSwitchTheStripWithTheirSoundAndTheActiveTabRestartsNothing)
{
    Open();
    struct Step {
        const char* m_Tap;
        const char* m_Active;
        BuyCategory m_Category;
        std::vector<std::string> m_Heard;
    };
    // Played in this order on one screen, so each step starts from the tab the last one left. The
    // first taps the tab that is already active and expects silence.
    const Step steps[] = {
        {"BUTTON_TAB_ITEMS", "BUTTON_TAB_ITEMS", kTabletKitchen, {}},
        {"BUTTON_TAB_HOUSE", "BUTTON_TAB_HOUSE", kTabletRooms,
         {Sound("SOUND_UI_BUILDBUY_SWITCHTABS"), Sound("SOUND_UI_BUILDBUY_SWITCHTOHOUSE")}},
        {"BUTTON_TAB_GARDEN", "BUTTON_TAB_GARDEN", kTabletGarden,
         {Sound("SOUND_UI_BUILDBUY_SWITCHTABS"), Sound("SOUND_UI_BUILDBUY_SWITCHTOGARDEN")}},
        // Nothing stored: no category, an empty list.
        {"BUTTON_TAB_INVENTORY", "BUTTON_TAB_INVENTORY", BuyCategory::None,
         {Sound("SOUND_UI_BUILDBUY_SWITCHTOFURNITURE")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Tap);
        // The record grows with each sound, so it is emptied to leave this step's sounds alone.
        m_Sounds.m_Played.clear();
        const int depth = StackDepth();
        Tap(step.m_Tap);
        EXPECT_EQ(ActiveTab(), step.m_Active);
        EXPECT_EQ(m_Screen->GetCurrentCategory(), step.m_Category);
        EXPECT_EQ(Heard(), step.m_Heard);
        EXPECT_EQ(m_Screen->IsInventoryTabActive(), std::string(step.m_Tap) == "BUTTON_TAB_INVENTORY");
        // Looks at all four tabs, so a tab left active beside the new one is found too.
        for (const char* name : BuildModeLayerIPad::kMenuTabs)
            EXPECT_EQ(m_Screen->IsInMode(Symbol(name)), std::string(name) == step.m_Active) << name;
        if (std::string(step.m_Tap) == "BUTTON_TAB_HOUSE") {
            // One state for the tool and no more, although the tap passes through both the tab and
            // the category code.
            EXPECT_EQ(StackDepth(), depth + 1) << "the House tab opens on the room tool";
        }
    }
    // Leaving the House tab ended its room tool.
    EXPECT_EQ(m_Screen->GetConstructionState(), nullptr);
    EXPECT_TRUE(m_Screen->GetList()->GetButtons().empty());

    // The store button opens the currency store for build mode.
    Tap("MTXSTORE");
    EXPECT_EQ(m_App.GetStorePages(), std::vector<std::string> {"Build Mode"});
}

TEST_F(BuildModeLayerIPadTest, EachChangeOfConstructionCategoryEndsTheLastToolAndStartsOne)
{
    Open();
    struct Step {
        BuyCategory m_Category;
        int m_Depth;
        bool m_Hints;
        const char* m_FirstHint;
    };
    // Depths count from the stack below any tool. Rooms comes twice on purpose, and each change
    // between tools has to end at 1 again, not 2.
    const Step steps[] = {
        {kTabletRooms, 1, true, "STRING_TUTORIAL_BUILD_MODE_TIP10_TEXT"},
        {kTabletRooms, 1, true, "STRING_TUTORIAL_BUILD_MODE_TIP10_TEXT"},
        {kTabletStoreys, 1, true, "STRING_INSTRUCTIONS_BUILDMODE_FLOORS_NOROOMS"},
        {kTabletPools, 1, true, "STRING_INSTRUCTIONS_BUILDMODE_POOL"},
        {kTabletKitchen, 0, false, nullptr},
    };
    // Taken with Kitchen open, which has pushed no tool.
    const int base = StackDepth();
    BuildModeState* tool = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_FirstHint ? step.m_FirstHint : "kitchen");
        BuildModeState* before = m_Screen->GetConstructionState();
        // Called directly instead of tapping the strip, which also allows the pool category, for
        // which the catalogue has no tab.
        m_Screen->OnCategoryClick(step.m_Category);
        EXPECT_EQ(StackDepth(), base + step.m_Depth);
        EXPECT_EQ(Visible("BUILD_TUTORIAL1"), step.m_Hints);
        EXPECT_EQ(Visible("BUILD_TUTORIAL2"), step.m_Hints);
        if (step.m_Hints) {
            EXPECT_EQ(TextOf("BUILD_TUTORIAL1"), MessageBoxTestApplication::Localized(Symbol(step.m_FirstHint)));
            EXPECT_TRUE(m_Screen->GetList()->GetButtons().empty()) << "the hints replace the list";
            EXPECT_NE(m_Screen->GetConstructionState(), nullptr);
        }
        // tool is still null in the first step, so the comparison applies to the second Rooms
        // alone, where before is the state the first one pushed.
        if (step.m_Category == kTabletRooms && tool) {
            EXPECT_EQ(m_Screen->GetConstructionState(), before) << "the same category twice: one tool";
        }
        if (step.m_Category == kTabletPools) {
            EXPECT_NE(dynamic_cast<StatePoolConstruction*>(m_Screen->GetConstructionState()), nullptr);
        }
        // Remembered so that the next step knows a tool was already running.
        tool = m_Screen->GetConstructionState();
    }
    EXPECT_EQ(m_Screen->GetConstructionState(), nullptr);
    EXPECT_FALSE(Visible("MOVE_TEXT"));
    // Kitchen refills the list that the hints had emptied.
    EXPECT_EQ(m_Screen->GetList()->GetButtons().size(), 2u);
}

TEST_F(BuildModeLayerIPadTest, AnEmptyCategoryHidesTheListAndSaysSo)
{
    Open();
    // Living has a tab in the catalogue but no object type, so the list gets no button.
    m_Screen->OnCategoryClick(kTabletLiving);
    EXPECT_FALSE(m_Screen->GetItemScroller()->GetVisible());
    EXPECT_EQ(TextOf("INSTRUCTIONS"), MessageBoxTestApplication::Localized(Symbol("STRING_INVENTORY_NONE")));
    // Back to a filled category, to show that the scroller does not stay hidden.
    m_Screen->OnCategoryClick(kTabletKitchen);
    EXPECT_TRUE(m_Screen->GetItemScroller()->GetVisible());
}

TEST_F(BuildModeLayerIPadTest, ACategoryChosenAgainByARefreshIsSilentAndTheScrollOffsetComesBack)
{
    Open();
    m_Sounds.m_Played.clear();
    // The category is the current one already; a tap on it is heard all the same, since no refresh
    // is pending.
    m_Screen->OnCategoryClick(kTabletKitchen);
    EXPECT_EQ(Heard(), std::vector<std::string> {Sound("SOUND_UI_BUILDBUY_SWITCHTABS")}) << "the player's tap";

    m_Sounds.m_Played.clear();
    m_Screen->GetItemScroller()->SnapToOffset(0.0f);
    // Read back instead of taken as 0, so the check compares with what the scroller really settled
    // on.
    const float offset = m_Screen->GetItemScroller()->GetScrollOffset();
    // Set by hand in place of whatever would ask for a refresh; the next update carries it out.
    m_Screen->m_RefreshPending = true;
    Update();
    EXPECT_FALSE(m_Screen->m_RefreshPending);
    EXPECT_TRUE(Heard().empty()) << "the strip's choice during a refresh";
    EXPECT_EQ(m_Screen->GetCurrentCategory(), kTabletKitchen);
    EXPECT_FLOAT_EQ(m_Screen->GetItemScroller()->GetScrollOffset(), offset);
}

TEST_F(BuildModeLayerIPadTest, ARefreshFallsBackToTheFirstTabTheGuidesAllowOrWaitsForOne)
{
    // A guide that came while the Items tab was open moves the screen to
    // the guided tab; a guide that allows only the inventory leaves the
    // refresh pending until the guides allow a tab.
    struct Case {
        const char* m_Guide;
        const char* m_Active;
        bool m_Pending;
    };
    // With the garden guide Items is disabled, so Garden becomes the fallback. With the inventory
    // guide no fallback is found, so Items stays the active tab and the request stays open.
    const Case cases[] = {
        {"BUTTON_TAB_GARDEN", "BUTTON_TAB_GARDEN", false},
        {"BUTTON_TAB_INVENTORY", "BUTTON_TAB_ITEMS", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Guide);
        // Opened without a guide, so each case starts on Items with all tabs enabled.
        Open();
        m_Screen->SetGuides(TabGuide(c.m_Guide));
        m_Screen->m_RefreshPending = true;
        Update();
        EXPECT_EQ(ActiveTab(), c.m_Active);
        EXPECT_EQ(m_Screen->m_RefreshPending, c.m_Pending);
        EXPECT_EQ(EnabledTabs()[2], true) << "the inventory stays open";
        // In the second case this is the disabled tab the screen is still on: being disabled does
        // not by itself change the active tab.
        EXPECT_EQ(EnabledTabs()[0], false);
    }
}

TEST_F(BuildModeLayerIPadTest, TheFlightToTheInventoryOpensItsTabOnceAndThenOnlyRefreshes)
{
    Open();
    m_Screen->GotoInventory(kTabletStored);
    EXPECT_EQ(ActiveTab(), "BUTTON_TAB_INVENTORY");
    EXPECT_TRUE(m_Screen->IsInMode(BuildModeData::Inventory));
    EXPECT_FALSE(m_Screen->m_RefreshPending);
    // The tab is active by now, so this call can only ask for a refresh. No update follows, which
    // leaves the request visible.
    m_Screen->GotoInventory(kTabletStored);
    EXPECT_TRUE(m_Screen->m_RefreshPending);
}

TEST_F(BuildModeLayerIPadTest, HomeClosesUnlessSomethingIsUncommittedAndTheNextVisitOpensWhereThisOneWasLeft)
{
    // The factory reads m_Screen when it is called, so Open has to run before
    // CreateBuildModeLayer. The game layer then holds the very screen the test taps.
    m_GameLayer.SetBuildModeLayerFactory([this] { return m_Screen; });
    Open();
    m_GameLayer.CreateBuildModeLayer();
    // The catalogue strip slides up from below the screen: a player taps
    // its tabs once it is in place.
    UpdateWhileTransitioning();
    Tap("BUTTON_TAB_HOUSE");
    // Roof belongs to the House tab but starts no tool, so the stack holds only what the test
    // pushes next.
    m_Screen->OnCategoryClick(kTabletRoof);

    // An object not yet committed keeps build mode open, with a message.
    m_Mode->PushState(new TabletHeldState(m_Mode.get(), true, true));
    Tap("BTN_HOME");
    ASSERT_EQ(m_App.Boxes().size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::Text(*m_App.Boxes()[0], "PROMPT"),
              MessageBoxTestApplication::Localized(Symbol("STRING_TUTORIAL_UNCOMMITTEDFURN")));
    EXPECT_EQ(m_GameLayer.GetBuildModeLayer(), m_Screen);
    m_App.ClearBoxes();

    // A state that keeps build mode open on the home button is backed out of.
    m_Mode->PopState();
    // The other way round: nothing uncommitted, but the state asks to be backed out of, so one tap
    // pops it and the screen stays.
    m_Mode->PushState(new TabletHeldState(m_Mode.get(), false, false));
    const int depth = StackDepth();
    Tap("BTN_HOME");
    EXPECT_EQ(StackDepth(), depth - 1);
    EXPECT_EQ(m_GameLayer.GetBuildModeLayer(), m_Screen);

    // The arc tool's forced close skips the uncommitted test.
    m_Mode->PushState(new TabletHeldState(m_Mode.get(), true, true));
    m_Sounds.m_Played.clear();
    // Watches the screen without keeping it alive, for the check after the close.
    const std::weak_ptr<GuidedTablet> screen = m_Screen;
    m_Screen->OnClose(true);
    EXPECT_TRUE(m_App.Boxes().empty());
    EXPECT_EQ(m_GameLayer.GetBuildModeLayer(), nullptr);
    EXPECT_EQ(m_GameLayer.GetGameMode() & GameLayer::GAME_MODE_BUILD, 0u);
    EXPECT_EQ(m_Mode->CurrentState(), nullptr);
    // One request in all: the two taps that did not close the screen asked for none.
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
    EXPECT_EQ(GameLayer::GetHelpLayer()->GetAllowFlags() & 0xF00, 0x700);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(Heard().empty());
    EXPECT_EQ(Heard().back(), Sound("SOUND_UI_BUILDBUY_EXITBUILDBUYMODE"));
    EXPECT_EQ(BuildModeLayer::s_DefaultTab, "BUTTON_TAB_HOUSE");
    EXPECT_EQ(BuildModeLayer::s_DefaultCategory, kTabletRoof);

    m_Screen.reset();
    // The test's own reference was the last, so neither the game layer nor a handler or node of
    // the screen keeps it alive.
    EXPECT_TRUE(screen.expired());
    // The new screen has no guide and reads the defaults the close has just written.
    Open();
    EXPECT_EQ(ActiveTab(), "BUTTON_TAB_HOUSE");
    EXPECT_EQ(m_Screen->GetCurrentCategory(), kTabletRoof);
    // The factory captures this fixture, so it must not outlive the test.
    m_GameLayer.SetBuildModeLayerFactory(nullptr);
}

TEST_F(BuildModeLayerIPadTest, TransitionsPlayTheirClipAndTheExpandButtonBringsThePanelBack)
{
    Open();
    // The first update started the in-animation of both parts; their clips'
    // ends show them.
    for (int part : {BuildModeLayer::kScreen, BuildModeLayer::kMainPanel})
        EXPECT_EQ(m_Screen->GetTransitionState(part), BuildModeLayer::TransitioningIn);
    // The point lies outside the 1024 by 768 screen, so it is the running transition that blocks
    // it and not a node under the finger. The same point passes once the screen is shown.
    EXPECT_TRUE(m_Screen->BlockInput(2000, 2000)) << "no touch reaches the lot while the screen comes in";
    UpdateWhileTransitioning();
    for (int part : {BuildModeLayer::kScreen, BuildModeLayer::kMainPanel}) {
        EXPECT_EQ(m_Screen->GetTransitionState(part), BuildModeLayer::Shown);
        EXPECT_EQ(m_Screen->GetTransitionTarget(part), BuildModeLayer::Shown);
    }
    EXPECT_FALSE(m_Screen->BlockInput(2000, 2000));

    // A hide while the panel is still coming in plays the whole way out.
    m_Screen->ShowMainPanel();
    Update();
    // Asked for after a single frame of the way in, so the panel's clip is cut short.
    m_Screen->HideMainPanel();
    Update();
    // The second frame matters: a way out that began at 0 instead of the clip's end, or that took
    // the start signal for the end, would be over by now.
    Update();
    EXPECT_EQ(m_Screen->GetTransitionState(BuildModeLayer::kMainPanel), BuildModeLayer::TransitioningOut)
        << "the way out takes more than a frame";
    UpdateWhileTransitioning();
    EXPECT_TRUE(m_Screen->IsHidden());
    m_Screen->ShowMainPanel();
    UpdateWhileTransitioning();
    ASSERT_FALSE(m_Screen->IsHidden());

    // A placement hides the panel (the controller asks the screen), which
    // plays its clip backwards whole; while the placement holds an
    // uncommitted object the expand button only tells so.
    m_Mode->PushState(new TabletHeldState(m_Mode.get(), true, true));
    // The state on top asks for the panel to be hidden, and this update starts that transition.
    Update();
    EXPECT_EQ(m_Screen->GetTransitionState(BuildModeLayer::kMainPanel), BuildModeLayer::TransitioningOut);
    UpdateWhileTransitioning();
    ASSERT_TRUE(m_Screen->IsHidden());
    const int depth = StackDepth();
    Tap("BTN_EXPAND");
    EXPECT_EQ(m_App.Boxes().size(), 1u);
    // The refused press leaves the state, and with it the uncommitted object, on the stack.
    EXPECT_EQ(StackDepth(), depth);
    m_App.ClearBoxes();

    m_Mode->PopState();
    // Nothing uncommitted this time, so the expand button may pop it.
    m_Mode->PushState(new TabletHeldState(m_Mode.get(), false, true));
    UpdateWhileTransitioning();
    ASSERT_TRUE(m_Screen->IsHidden());
    Tap("BTN_EXPAND");
    EXPECT_EQ(StackDepth(), depth - 1);
    // Tap ends with an update, so the way in has already started here.
    EXPECT_EQ(m_Screen->GetTransitionState(BuildModeLayer::kMainPanel), BuildModeLayer::TransitioningIn);
}

// Checks that the parts OnSetup treats as optional really are: each of them is absent from this
// layout.
TEST_F(BuildModeLayerIPadTest, ALayoutOfMenuTabsAloneStillOpensEndsItsTransitionsAndTakesTaps)
{
    // No panel, no category strip, no item scroller: only the four tabs.
    scene2d_new::layouts::LayoutTestLayouts db;
    db.AddLayout("tablet_bare_tab").Set("widget_class", "UIToggle");
    // Has to bear the name in kLayout, since that is the layout OnSetup asks for.
    serialization::Object screen = db.AddLayout("hud_store_home");
    float top = 0.0f;
    for (const char* name : BuildModeLayerIPad::kMenuTabs) {
        serialization::Object tab = db.AddEntity(screen, name, db.MakeSubLayout("tablet_bare_tab"));
        tab.Set("visible", true);
        // Rows of 20 at tops 0, 30, 60 and 90, which leaves gaps of 10, so a tap at one centre
        // hits a single tab.
        tab.Set("rect", db.MakeRect({0, top, 0, 0, 100, top + 20, 0, 0}));
        top += 30.0f;
    }
    const CString bare = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "tablet_bare_layouts.sb");
    // Mounted again: other tests of the program may have cleared the mounts.
    static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
    VFS::GetVFS()->Mount(s_Files, CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(bare, false);
    // Makes sure the cache now gives the bare layout with its four tabs, and not the published one
    // under the same name.
    ASSERT_EQ(scene2d_new::layouts::LayoutCache::GetLayoutCache()->GetLayoutData("hud_store_home")->GetChildren().size(),
              4u);

    Open();
    EXPECT_EQ(ActiveTab(), "BUTTON_TAB_ITEMS");
    EXPECT_EQ(m_Screen->GetCategoryTabs(), nullptr);
    // Nothing to play: the transitions end at once instead of holding every
    // touch back for good.
    EXPECT_FALSE(m_Screen->IsTransitioning());
    EXPECT_FALSE(m_Screen->BlockInput(500, 500));
    Tap("BUTTON_TAB_GARDEN");
    EXPECT_EQ(ActiveTab(), "BUTTON_TAB_GARDEN");
    // The list still fills, off screen.
    m_Screen->OnCategoryClick(kTabletKitchen);
    // OnSetup made a scroller that is not part of the tree, so the list has one to work with.
    EXPECT_EQ(m_Screen->GetList()->GetButtons().size(), 2u);
    Tap("BUTTON_TAB_ITEMS");
    // The tab switch had no strip to populate, so nothing chose a category to fill the list again.
    EXPECT_TRUE(m_Screen->GetList()->GetButtons().empty()) << "a menu tab only empties the list";
    // Without a strip the refresh has nothing to populate, yet it still has to finish and clear
    // its request.
    m_Screen->m_RefreshPending = true;
    Update();
    EXPECT_FALSE(m_Screen->m_RefreshPending);

    m_Screen.reset();
    // The cache outlives this test, so the published layouts are loaded again over the bare ones,
    // once the screen is gone.
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/tablet_published/layouts/layouts.sb", false);
}

// Does without the fixture: it asks which class the factory makes and does not open a catalogue or
// a save.
TEST(BuildModeScreens, TheInstalledFactoryMakesTheTabletScreenOnTabletsOnly)
{
    GameLayer gameLayer;
    for (const bool tablet : {true, false}) {
        // The flag is captured by value, because the factory asks the question later, when a layer
        // is created.
        InstallBuildModeScreens([tablet] { return tablet; });
        const std::shared_ptr<Layer> screen = gameLayer.CreateBuildModeLayer();
        // The cast gives null for any other screen class, so the same line checks both devices.
        EXPECT_EQ(dynamic_cast<BuildModeLayerIPad*>(screen.get()) != nullptr, tablet);
        gameLayer.KillBuildModeLayer();
    }
    // The factory is static and would otherwise stay installed for the tests that run after this
    // one.
    GameLayer::SetBuildModeLayerFactory(nullptr);
}

} // namespace
} // namespace qf::app
