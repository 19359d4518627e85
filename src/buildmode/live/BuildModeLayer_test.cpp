// The build-mode screen's base over a scripted screen: its construction
// order, the tutorial guides and what they restrict, the locks, caps and
// stakes, the construction states and their safe pops, the transitions with
// notifications, input blocking and the construction hints.
#include "buildmode/live/BuildModeLayer.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/states/StatePlacement.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/HelpManager.h"

#include "RecordingHelpManager.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Event.h"
#include "qf/LayerEvents.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "toolkit/GameUIEvents.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::ScriptedBuildModeScreen;
using Guide = HelpGuideWidget::GuideWidget;

// The tests put these ids into the HUD's list or the help table and later look for the same ids in
// the layer's own widget, so each must match the id that the layer's code compares against.
const Symbol kTabGuide("GUIDE_BUILDMODE_TAB");
const Symbol kCategoryGuide("GUIDE_BUILDMODE_CATEGORY");
const Symbol kTypeGuide("GUIDE_BUILDMODE_OBJECT_TYPE");
const Symbol kEndLocksGuide("GUIDE_BUILDMODE_END_PERSISTANT_GOAL_LOCKS");
const Symbol kPulseGuide("GUIDE_BUILDMODE_PULSE_TABS");
const Symbol kHighlightGuide("GUIDE_BUILDMODE_TAB_HIGHLIGHT");
const Symbol kArcToolGuide("GUIDE_BUILDMODE_ARCTOOL_BUTTON");

// A goal keeper whose re-announcement puts the guides a test scripts into
// the HUD's list, as the help does for the active goals' start events.
class AnnouncingKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    Symbol GetMainGoal() const override { return m_Main; }
    void SetReannounceGoals(bool reannounce) override
    {
        m_Reannounce = reannounce;
        // Both settings are logged, so m_Log keeps the order of this call and UpdateGoals; the
        // construction test compares the whole log, and an extra call of either kind would fail
        // it.
        m_Log.push_back(reannounce ? "reannounce" : "quiet");
    }
    void UpdateGoals(int ms) override
    {
        m_Log.push_back("update:" + std::to_string(ms));
        // The help layer is fetched anew on each update. If there is none, the announcement is
        // skipped, but the flag below still falls.
        const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer();
        if (m_Reannounce && help)
            for (const Guide& guide : m_Announced)
                help->GetOrCreateGuideWidget()->AddGuide(guide.m_GuideID, guide.m_Target, guide.m_Category);
        // A request is good for one update. A later update without a new request adds no guides,
        // so nothing is put into the HUD's list twice.
        m_Reannounce = false;
    }

    Symbol m_Main;
    bool m_Reannounce = false;
    // The guides stay here after they are announced, so a second layer built in the same test gets
    // them again unless the test replaces them.
    std::vector<Guide> m_Announced;
    std::vector<std::string> m_Log;
};

// A scene with its build mode, its keeper, the town's Zebs, the tier's
// limit and the garden stakes placed.
class LayerScene final : public test::BuildModeSceneBase {
public:

    BuildMode* GetBuildMode() const override { return m_BuildMode; }
    IGoalKeeper* GetGoalKeeper() override { return &m_Keeper; }
    int32_t GetMaxZebModelsLoaded() const override { return m_TierZebs; }
    int32_t GetTownmapZebCount() const override { return m_TownZebs; }
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        // The output is replaced, not extended, so a reused vector holds only this call's matches.
        // The pointers are borrowed from m_Placed, which holds the references.
        out.clear();
        for (const qf::Ref<MapObject>& object : m_Placed)
            if (object->GetType() == type)
                out.push_back(object.get());
    }

    BuildMode* m_BuildMode = nullptr;
    AnnouncingKeeper m_Keeper;
    // The stake test keeps this 10 and varies only m_TownZebs, so its rows with 12 Zebs are the
    // ones bounded by the tier.
    int32_t m_TierZebs = 10;
    int32_t m_TownZebs = 0;
    std::vector<qf::Ref<MapObject>> m_Placed;
};

// A state that notes its notifications and its end.
class NotedState final : public BuildModeState {
public:
    NotedState(BuildMode* buildMode, const char* name, std::vector<std::string>& log)
        : BuildModeState(buildMode, name), m_Log(log)
    {
    }
    // The entry is written by the destructor, so "popped:" in the log means that the state was
    // destroyed, not just taken off the stack.
    ~NotedState() override { m_Log.push_back(std::string("popped:") + GetName()); }
    void OnNotificationEvent(bool shown) override
    {
        m_Log.push_back(std::string(shown ? "notified:" : "cleared:") + GetName());
    }
    bool DisplayMainUI() const override { return true; }
    bool DisplayMainUiIphone() const override { return true; }
    bool DisplayOverlay() const override { return false; }
    bool CategoriesControlFloorSelect() const override { return false; }
    // This is a reference to the fixture's log, written to even during destruction, so the log has
    // to outlive each state.
    std::vector<std::string>& m_Log;
};

// The members are built in their declaration order before the constructor wires them together, and
// the destructor's body unwires them while they all still exist. A new member that registers
// itself somewhere needs its counterpart in both places.
class BuildModeLayerTest : public ::testing::Test {
protected:
    BuildModeLayerTest()
    {
        // The new game's save, with its inventory.
        static const std::shared_ptr<PosixFileSystem> s_Published = std::make_shared<PosixFileSystem>();
        // The file system object is shared by the fixtures, but it is mounted again for each one,
        // and this has to happen before the save is read through the mounted path.
        VFS::GetVFS()->Mount(s_Published, CString(ZT_PUBLISHED_CONTENT_DIR), "/layer_published");
        m_Save = std::make_shared<SaveGame>(
            VFS::GetVFS()->OpenInputStream(CString("/layer_published/savegames/default.sb")));
        // A fatal assertion would have to return from a constructor, which the macro cannot do, so
        // this check only records the failure.
        EXPECT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        // HudGuides dereferences the help layer without a check, so it has to be set before a test
        // touches the HUD's guides.
        m_GameLayer.SetHelpLayer(std::make_shared<HelpLayer>());
        IHelpManager::Register(&m_Help);
        INotificationDirector::Register(&m_Director);
        m_Scene.m_BuildMode = &m_Mode;
        m_Mode.Init(&m_Scene, nullptr);
        // The factory's instance pointer is global. The one found here is kept and put back by the
        // destructor, because m_Factory ends with the fixture and the pointer would otherwise
        // refer to a destroyed object.
        m_FactoryBefore = ObjectFactory::m_Instance;
        ObjectFactory::m_Instance = &m_Factory;
        LoadTypes();
    }
    ~BuildModeLayerTest() override
    {
        // States still on the stack go first, while the scene and m_Log are there for their
        // destructors. The screens are locals of the test bodies and have already ended by now.
        m_Mode.ClearStateStack();
        ObjectFactory::m_Instance = m_FactoryBefore;
        INotificationDirector::Deregister(&m_Director);
        IHelpManager::Deregister(&m_Help);
        m_Engine.SetSceneGame(nullptr);
        // This flag is static and outlives the test that sets it. Left on, it would take the
        // guides away from each layer built later in the same process.
        BuildModeLayer::s_UsedAutoCompleteUntil = false;
    }

    // A chair family under an abstract parent, a table, the garden stake and
    // a storable lamp that is not selectable in build mode.
    void LoadTypes()
    {
        // The definitions are written once per process by this static initialiser; later fixtures
        // mount the same folder and load the same file into their own factory.
        static const std::string s_Folder = [] {
            test::DefinitionsDatabaseBuilder types;
            types.DeclareEnum("ObjectFlags", {"Object", "BuildSelectable"});
            types.DeclareEnum("FootprintFlags", {"Static", "None"});
            types.DeclareEnum("BuyCategory", {"Living", "Kitchen", "OutdoorGarden"});
            types.DeclareEnum("BuyCategoryExt", {"Floors"});
            // The parent is here so that a guide that names OBJECT_LAYER_CHAIR can be checked
            // against its child OBJECT_LAYER_CHAIR_WOOD.
            types.AddObjectType("OBJECT_LAYER_CHAIR", nullptr, {"Object"}).Set<bool>("abstract", true);
            types.AddObjectType("OBJECT_LAYER_CHAIR_WOOD", "OBJECT_LAYER_CHAIR", {"Object", "BuildSelectable"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Living"}));
            types.AddObjectType("OBJECT_LAYER_TABLE", nullptr, {"Object", "BuildSelectable"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Kitchen"}));
            // The lamp carries the Living category but not BuildSelectable, so the inventory test
            // can tell the two conditions apart: a stored lamp must not count for Living.
            types.AddObjectType("OBJECT_LAYER_LAMP", nullptr, {"Object"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Living"}));
            types.AddObjectType("OBJECT_GARDEN_STAKE", nullptr, {"Object", "BuildSelectable"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"OutdoorGarden"}));
            const std::string folder = zt::MakeTempDir("layer-types");
            zt::WriteFile(folder + "/objects.sb", types.Image("object_types", 1));
            return folder;
        }();
        static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Files, CString(s_Folder.c_str()), "/layer_types");
        // A fatal failure returns from this function only, and the constructor goes on to its end;
        // GoogleTest then leaves out the test body.
        ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/layer_types/objects.sb")));
        ASSERT_NE(Type("OBJECT_GARDEN_STAKE"), nullptr);
    }

    const ObjectType* Type(const char* id) const { return m_Factory.GetObjectType(Symbol(id)); }

    HelpGuideWidget& HudGuides() { return *GameLayer::GetHelpLayer()->GetOrCreateGuideWidget(); }

    std::vector<Guide> Guides(const HelpGuideWidget& widget) const { return widget.GetGuides(); }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    MessageBoxTestApplication m_App {true, true};
    GameLayer m_GameLayer;
    RecordingHelpManager m_Help;
    test::FlagNotificationDirector m_Director;
    LayerScene m_Scene;
    BuildMode m_Mode;
    ObjectFactory m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    std::vector<std::string> m_Log;
};

// Order counts: the same guides in another sequence are not the same list. The length check comes
// first, as the loop reads b by the length of a.
bool SameGuides(const std::vector<Guide>& a, const std::vector<Guide>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_GuideID != b[i].m_GuideID || a[i].m_Target != b[i].m_Target || !(a[i].m_Category == b[i].m_Category))
            return false;
    return true;
}

// The HUD's stale guides go, the goals announce theirs again, the save's
// lock gives the layer its guides, and the HUD's tab guide makes them
// persistent: all before the screen is first shown.
TEST_F(BuildModeLayerTest, ConstructionClearsTheHudAnnouncesTheGoalsAndBuildsTheGuides)
{
    // This guide is not among the announced ones, so the comparison of the HUD's list fails if
    // construction adds guides without clearing the old ones.
    HudGuides().AddGuide(Symbol("GUIDE_STALE"), Symbol());
    // The lock is stored as the id of a help event, and the guide table below turns that id into
    // the Kitchen category guide.
    m_Save->GetBuildings().SerializeBuildModeLock(Symbol("HELP_EVENT_LOCKED"));
    m_Scene.m_Keeper.m_Main = Symbol("GOAL_LAYER_MAIN");
    m_Scene.m_Keeper.m_Announced = {{kTabGuide, Symbol("BUTTON_TAB_HOUSE"), BuyCategory()},
                                    {kHighlightGuide, Symbol("TAB_FLOORS"), BuyCategory(BuyCategory::Floors)}};
    // Without goal definitions the main goal names no help event: the
    // empty event's guides are set up and become the lock.
    m_Help.SetGuideTable({{Symbol("HELP_EVENT_LOCKED"), {{kCategoryGuide, Symbol(), BuyCategory(BuyCategory::Kitchen)}}},
                          {Symbol(), {{kPulseGuide, Symbol(), BuyCategory()}}}});

    // Construction alone has to do the work: neither an event nor an update is sent to the layer
    // before the checks.
    ScriptedBuildModeScreen layer(&m_Mode);
    EXPECT_EQ(m_Mode.GetLayer(), &layer);
    EXPECT_EQ(m_Scene.m_Keeper.m_Log, (std::vector<std::string> {"reannounce", "update:0"}));
    EXPECT_TRUE(SameGuides(Guides(HudGuides()), m_Scene.m_Keeper.m_Announced)) << "the stale guide is gone";
    // The order shows the three sources: the Kitchen guide comes from the stored lock, the pulse
    // guide from the empty event, and the highlight guide from the HUD's list. The HUD's tab guide
    // is not copied.
    const std::vector<Guide> expected {{kCategoryGuide, Symbol(), BuyCategory(BuyCategory::Kitchen)},
                                       {kPulseGuide, Symbol(), BuyCategory()},
                                       {kHighlightGuide, Symbol("TAB_FLOORS"), BuyCategory(BuyCategory::Floors)}};
    EXPECT_TRUE(SameGuides(Guides(*layer.GetHelperGuide()), expected));
    // The lock has moved from HELP_EVENT_LOCKED to the empty symbol, the key of the second table
    // row.
    EXPECT_EQ(m_Save->GetBuildings().DeserializeBuildModeLock(), Symbol());
    EXPECT_TRUE(layer.ShouldPulseTabs());
    EXPECT_EQ(layer.GetHelpGuideCategoryTab(), BuyCategory(BuyCategory::Kitchen));
    // Nothing shows yet: both parts wait for their in-transition.
    for (int part : {BuildModeLayer::kScreen, BuildModeLayer::kMainPanel}) {
        // The state is the phase a part is in and the target is what was asked for, so Hidden with
        // TransitioningIn is a request that waits for UpdateTransitions.
        EXPECT_EQ(layer.GetTransitionState(part), BuildModeLayer::Hidden);
        EXPECT_EQ(layer.GetTransitionTarget(part), BuildModeLayer::TransitioningIn);
    }
    EXPECT_EQ(layer.GetConstructionState(), nullptr);
}

// The queries over scripted HUD guides: what each guide list enables,
// names and pulses.
TEST_F(BuildModeLayerTest, GuidesRestrictCategoriesAndTypesAndNameTheTabs)
{
    const BuyCategory kitchen(BuyCategory::Kitchen);
    const BuyCategory living(BuyCategory::Living);
    const BuyCategory bathroom(BuyCategory::Bathroom);
    const BuyCategory move(BuyCategory::Move);
    const BuyCategory inventory(BuyCategory::Inventory);
    // The category lists go to one overload of IsDisabled and the type lists to the other. A row
    // checks only what it lists, so a category missing from both lists is left open by the test.
    struct Case {
        const char* what;
        std::vector<Guide> tabGuides;
        std::vector<BuyCategory> enabled;
        std::vector<BuyCategory> disabled;
        std::vector<const char*> enabledTypes;
        std::vector<const char*> disabledTypes;
        Symbol menuTab;
        BuyCategory categoryTab;
        bool pulse;
    };
    // In the second row the two guides open Kitchen and Bathroom singly, yet both bits combined
    // count as disabled. Move and Inventory stay open though no guide names them, and the first
    // category guide gives the tab. In the third row a guide for OBJECT_LAYER_CHAIR admits its
    // child OBJECT_LAYER_CHAIR_WOOD and closes the table, while the Kitchen category itself stays
    // open.
    const Case cases[] = {
        {"no guides", {}, {kitchen, living, bathroom, move, inventory}, {},
         {"OBJECT_LAYER_CHAIR_WOOD", "OBJECT_LAYER_TABLE"}, {}, Symbol(), BuyCategory::None, false},
        {"two category guides",
         {{kTabGuide, Symbol("BUTTON_TAB_ITEMS"), BuyCategory()},
          {kCategoryGuide, Symbol(), kitchen},
          {kCategoryGuide, Symbol(), bathroom},
          {kPulseGuide, Symbol(), BuyCategory()}},
         {kitchen, bathroom, move, inventory}, {living, kitchen | bathroom}, {"OBJECT_LAYER_TABLE"}, {},
         Symbol("BUTTON_TAB_ITEMS"), kitchen, true},
        {"a parent type guide",
         {{kTabGuide, Symbol("BUTTON_TAB_ITEMS"), BuyCategory()}, {kTypeGuide, Symbol("OBJECT_LAYER_CHAIR"), living}},
         {kitchen, living}, {}, {"OBJECT_LAYER_CHAIR_WOOD", "OBJECT_LAYER_CHAIR"}, {"OBJECT_LAYER_TABLE"},
         Symbol("BUTTON_TAB_ITEMS"), BuyCategory::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tab guide's goal event names the guides below.
        m_Help.SetGuideTable({{Symbol(), c.tabGuides}});
        // Only the first guide, the tab guide, goes to the HUD; the others can reach the layer
        // through the table alone. The first row has no guides, so element 0 must not be read
        // there.
        m_Scene.m_Keeper.m_Announced = c.tabGuides.empty() ? std::vector<Guide> {} : std::vector<Guide> {c.tabGuides[0]};
        // The previous row's layer may have stored a lock in this same save. Ending it keeps one
        // row's guides out of the next.
        m_Save->GetBuildings().EndPersistantBuildModeLocks();
        // Each row needs a new layer, because the constructor is what takes up the guides set
        // above.
        ScriptedBuildModeScreen layer(&m_Mode);
        for (const BuyCategory& category : c.enabled)
            EXPECT_FALSE(layer.IsDisabled(category)) << category.GetBits();
        for (const BuyCategory& category : c.disabled)
            EXPECT_TRUE(layer.IsDisabled(category)) << category.GetBits();
        for (const char* type : c.enabledTypes)
            EXPECT_FALSE(layer.IsDisabled(Type(type))) << type;
        for (const char* type : c.disabledTypes)
            EXPECT_TRUE(layer.IsDisabled(Type(type))) << type;
        EXPECT_EQ(layer.GetHelpGuideMenuTab(), c.menuTab);
        EXPECT_EQ(layer.GetHelpGuideCategoryTab(), c.categoryTab);
        EXPECT_EQ(layer.ShouldPulseTabs(), c.pulse);
        HudGuides().ClearGuides();
    }
}

// The save's persistent locks apply the layer's guides without a tab guide
// until a guide ends them; the auto-complete cheat ends every guide.
TEST_F(BuildModeLayerTest, PersistentLocksApplyUntilEndedAndTheCheatEndsEveryGuide)
{
    // The keeper announces nothing in this test, so there is no tab guide at first and the
    // restriction seen below can come only from the stored lock.
    m_Save->GetBuildings().SerializeBuildModeLock(Symbol("HELP_EVENT_LOCKED"));
    m_Help.SetGuideTable({{Symbol("HELP_EVENT_LOCKED"), {{kCategoryGuide, Symbol(), BuyCategory(BuyCategory::Kitchen)}}}});
    ScriptedBuildModeScreen layer(&m_Mode);
    layer.OnEvent(LayerInsertEvent());
    ASSERT_EQ(layer.m_Setups, 1);
    EXPECT_TRUE(layer.IsDisabled(BuyCategory(BuyCategory::Living))) << "the locks apply";

    // A goal change brings the guide that ends the locks; without a tab
    // guide nothing restricts the catalogue any more, and nothing refreshes.
    HudGuides().AddGuide(kEndLocksGuide, Symbol());
    layer.OnEvent(Event(EventGoalChanged));
    EXPECT_FALSE(m_Save->GetBuildings().UsingPersistantBuildModeLocks());
    EXPECT_FALSE(layer.IsDisabled(BuyCategory(BuyCategory::Living)));
    EXPECT_EQ(layer.m_Refreshes, 0);

    // A tab guide applies them again and refreshes the screen.
    m_Help.SetGuideTable({{Symbol(), {{kCategoryGuide, Symbol(), BuyCategory(BuyCategory::Kitchen)}}}});
    HudGuides().AddGuide(kTabGuide, Symbol("BUTTON_TAB_ITEMS"));
    // The help table does not name this guide, so finding it below in the layer's widget, with its
    // BTN_ACCEPT target, shows that it was carried over from the HUD's list.
    HudGuides().AddGuide(kArcToolGuide, Symbol("BTN_ACCEPT"));
    HudGuides().AddGuide(kHighlightGuide, Symbol("TAB_KITCHEN"), BuyCategory(BuyCategory::Kitchen));
    layer.OnEvent(Event(EventGoalChanged));
    EXPECT_EQ(layer.m_Refreshes, 1);
    EXPECT_TRUE(layer.IsDisabled(BuyCategory(BuyCategory::Living)));
    ASSERT_NE(layer.GetHelperGuide()->GetGuide(kArcToolGuide), nullptr);
    EXPECT_EQ(layer.GetHelperGuide()->GetGuide(kArcToolGuide)->m_Target, Symbol("BTN_ACCEPT"));
    // The highlighted category pulses, on phones only.
    const Platform* platform = Platform::GetPlatform();
    // The expected value is worked out from the device that runs the test, and a missing platform
    // counts as a phone. Living carries no highlight guide and must not pulse on either.
    const bool phone = !(platform && platform->IsTargetDeviceiPad());
    EXPECT_EQ(layer.ShouldPulseCategory(BuyCategory(BuyCategory::Kitchen)), phone);
    EXPECT_FALSE(layer.ShouldPulseCategory(BuyCategory(BuyCategory::Living)));

    // After the cheat no guide applies and none is rebuilt.
    BuildModeLayer::s_UsedAutoCompleteUntil = true;
    EXPECT_TRUE(layer.GetHelperGuide()->GetGuides().empty());
    EXPECT_FALSE(layer.IsDisabled(BuyCategory(BuyCategory::Living)));
    EXPECT_FALSE(layer.UpdateHelperGuide());
    EXPECT_TRUE(layer.GetHelperGuide()->GetGuides().empty());
}

TEST_F(BuildModeLayerTest, OneGardenStakePerTownZebAndNeverPastTheTiersLimit)
{
    ScriptedBuildModeScreen layer(&m_Mode);
    struct Case {
        int32_t townZebs;
        int stakes;
        bool needsMore;
    };
    // The limit is the smaller of the Zebs in town and the tier's 10, and the answer turns true
    // when the stakes reach it. With 3 Zebs, 2 stakes leave room and 3 do not. With 12 Zebs the
    // tier decides, so 9 leave room and 10 do not. With no Zebs, 0 stakes are already at the
    // limit.
    const Case cases[] = {
        {3, 2, false},
        {3, 3, true},
        {12, 9, false},
        {12, 10, true},
        {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.townZebs) + " Zebs, " + std::to_string(c.stakes) + " stakes");
        m_Scene.m_TownZebs = c.townZebs;
        // One layer and one scene serve the whole table, so the previous row's stakes must go
        // before this row's are placed.
        m_Scene.m_Placed.clear();
        for (int i = 0; i < c.stakes; ++i)
            m_Scene.m_Placed.emplace_back(new MapObject(Symbol("OBJECT_GARDEN_STAKE"), Symbol()));
        EXPECT_EQ(layer.NeedsMoreZebs(Type("OBJECT_GARDEN_STAKE")), c.needsMore);
        // Other types never need Zebs; nor does no type.
        EXPECT_FALSE(layer.NeedsMoreZebs(Type("OBJECT_LAYER_TABLE")));
        EXPECT_FALSE(layer.NeedsMoreZebs(nullptr));
    }
    // m_Scene is declared before m_Factory and is therefore destroyed after it. Clearing here
    // drops the last row's map objects while the factory still exists.
    m_Scene.m_Placed.clear();
}

TEST_F(BuildModeLayerTest, LocksCapsAndTheInventory)
{
    ScriptedBuildModeScreen layer(&m_Mode);
    // Surfaces lock by the player's level.
    Surface surface;
    surface.m_Id = Symbol("SURFACE_LAYER_TILES");
    // The two levels stand on either side of the boundary: one above the player's level is locked,
    // and an unlock level equal to the player's is open.
    surface.m_UnlockLevel = m_Save->GetMetascoreLevel() + 1;
    EXPECT_TRUE(layer.IsLocked(&surface));
    surface.m_UnlockLevel = m_Save->GetMetascoreLevel();
    EXPECT_FALSE(layer.IsLocked(&surface));

    // A cap set lists what may still be used; no set caps nothing.
    const std::unordered_set<Symbol> used {Symbol("SURFACE_LAYER_TILES"), Symbol("OBJECT_LAYER_TABLE")};
    Surface other;
    other.m_Id = Symbol("SURFACE_LAYER_OTHER");
    // The set holds the ids already in use, as BuildModeList passes it once the cap is reached:
    // what is in it may be used again, and what is not in it is closed.
    EXPECT_FALSE(BuildModeLayer::IsSurfaceCapLimited(&surface, &used));
    EXPECT_TRUE(BuildModeLayer::IsSurfaceCapLimited(&other, &used));
    EXPECT_FALSE(BuildModeLayer::IsSurfaceCapLimited(&other, nullptr));
    EXPECT_FALSE(BuildModeLayer::IsObjectCapLimited(Type("OBJECT_LAYER_TABLE"), &used));
    EXPECT_TRUE(BuildModeLayer::IsObjectCapLimited(Type("OBJECT_LAYER_CHAIR_WOOD"), &used));
    EXPECT_FALSE(BuildModeLayer::IsObjectCapLimited(Type("OBJECT_LAYER_CHAIR_WOOD"), nullptr));

    // The inventory counts only selectable types of the category, and
    // types that exist.
    Inventory& inventory = m_Save->GetInventory();
    // Neither of these two may count for Living: the first id has no type in the definitions, and
    // the lamp's type is not selectable. Only the chair added later turns the answer.
    inventory.AdjustQuantity(Symbol("OBJECT_LAYER_GONE"), 1);
    inventory.AdjustQuantity(Symbol("OBJECT_LAYER_LAMP"), 1);
    EXPECT_FALSE(layer.HasInventoryItem(BuyCategory(BuyCategory::Living)));
    inventory.AdjustQuantity(Symbol("OBJECT_LAYER_CHAIR_WOOD"), 1);
    EXPECT_TRUE(layer.HasInventoryItem(BuyCategory(BuyCategory::Living)));
    // A mask of two categories is met by an item of either one. Kitchen alone stays false, as the
    // chair does not carry that bit.
    EXPECT_TRUE(layer.HasInventoryItem(BuyCategory(BuyCategory::Living) | BuyCategory(BuyCategory::Kitchen)));
    EXPECT_FALSE(layer.HasInventoryItem(BuyCategory(BuyCategory::Kitchen)));
}

// A construction state is popped with every state above it and nothing
// below; a stack that runs out first forgets it, so a later safe pop takes
// one state, not the whole stack.
TEST_F(BuildModeLayerTest, ConstructionStatesPopWithWhatIsAboveAndNeverMore)
{
    ScriptedBuildModeScreen layer(&m_Mode);
    // The states are handed over as raw pointers and the test deletes none of them; popping
    // destroys them, as their log entries show.
    auto state = [this](const char* name) { return new NotedState(&m_Mode, name, m_Log); };
    m_Mode.PushState(state("base"));
    // This call does two things: it puts the state on the mode's stack, on top of "base", and
    // remembers it as the mark that a safe pop goes back to.
    layer.PushConstructionState(state("construction"));
    EXPECT_EQ(m_Mode.GetStateCount(), 2u);
    m_Mode.PushState(state("resize"));
    // Three states stand here. The pop starts at the top and ends with the remembered one, so
    // "resize" goes, then "construction", and "base" is left.
    layer.SafePopState();
    EXPECT_EQ(m_Log, (std::vector<std::string> {"popped:resize", "popped:construction"}));
    EXPECT_EQ(m_Mode.GetStateCount(), 1u);
    EXPECT_EQ(layer.GetConstructionState(), nullptr);

    // Without one remembered, a safe pop takes the top state alone.
    m_Log.clear();
    m_Mode.PushState(state("other"));
    layer.SafePopState();
    EXPECT_EQ(m_Log, (std::vector<std::string> {"popped:other"}));
    EXPECT_EQ(m_Mode.GetStateCount(), 1u);

    // The remembered state already went with a cleared stack.
    layer.PushConstructionState(state("gone"));
    m_Mode.ClearStateStack();
    m_Log.clear();
    // The stack is empty, so the remembered state cannot be found, yet it must still be forgotten.
    // If it were kept, the safe pop below would look for it in vain and take both "first" and
    // "second" instead of "second" alone.
    layer.PopConstructionState();
    EXPECT_EQ(layer.GetConstructionState(), nullptr);
    m_Mode.PushState(state("first"));
    m_Mode.PushState(state("second"));
    layer.SafePopState();
    EXPECT_EQ(m_Log, (std::vector<std::string> {"popped:second"}));
    EXPECT_EQ(m_Mode.GetStateCount(), 1u);
}

// Requests overwrite the transitions; a notification with the hiding flag
// hides the screen and tells the top state; input is blocked over the panel
// and during transitions; taps are ignored while hidden or transitioning.
TEST_F(BuildModeLayerTest, TransitionsNotificationsInputAndTaps)
{
    ScriptedBuildModeScreen layer(&m_Mode);
    m_Mode.PushState(new NotedState(&m_Mode, "top", m_Log));
    layer.SetBlockedArea({0, 0, 100, 50});
    EXPECT_TRUE(layer.IsHidden());
    EXPECT_FALSE(layer.BlockInput(10, 10)) << "a hidden panel blocks nothing";
    // A tap that is accepted pushes a placement state, so the stack's size tells whether this one
    // was ignored.
    layer.OnObjectClick(Type("OBJECT_LAYER_TABLE"), false);
    EXPECT_EQ(m_Mode.GetStateCount(), 1u) << "no placement while hidden";

    // One update is enough to bring the parts in here; later in this test, with m_PlayInSteps set,
    // it takes two.
    layer.UpdateTransitions();
    EXPECT_FALSE(layer.IsHidden());
    EXPECT_TRUE(layer.BlockInput(10, 10));
    // The area's right edge is exclusive: with a width of 100 and a height of 50, the point (99,
    // 49) is still inside and (100, 10) is not.
    EXPECT_TRUE(layer.BlockInput(99, 49));
    EXPECT_FALSE(layer.BlockInput(100, 10));

    // A hide overwrites whatever played: the whole out-animation from shown.
    layer.HideMainPanel();
    // The state is set to where the animation starts, not to its result, so a panel just told to
    // hide reads Shown until updates play it out.
    EXPECT_EQ(layer.GetTransitionState(BuildModeLayer::kMainPanel), BuildModeLayer::Shown);
    EXPECT_EQ(layer.GetTransitionTarget(BuildModeLayer::kMainPanel), BuildModeLayer::TransitioningOut);
    layer.ShowMainPanel();
    EXPECT_EQ(layer.GetTransitionState(BuildModeLayer::kMainPanel), BuildModeLayer::Hidden);
    EXPECT_EQ(layer.GetTransitionTarget(BuildModeLayer::kMainPanel), BuildModeLayer::TransitioningIn);
    layer.UpdateTransitions();

    struct Case {
        int32_t flags;
        BuildModeLayer::BuildModeTransition state;
        BuildModeLayer::BuildModeTransition target;
        std::string told;
        int refreshes;
    };
    // The rows depend on their order. The first hides the screen; the second, without the hiding
    // flag, brings it back and refreshes it. It leaves an in-transition waiting, which the steps
    // after the loop play.
    const Case cases[] = {
        {BuildModeLayer::kHidingNotificationFlag, BuildModeLayer::Shown, BuildModeLayer::TransitioningOut,
         "notified:top", 0},
        {0x20, BuildModeLayer::Hidden, BuildModeLayer::TransitioningIn, "cleared:top", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        m_Log.clear();
        // The counter keeps growing over the rows, so each row compares only its own increase.
        const int refreshes = layer.m_Refreshes;
        m_Director.m_Flags = c.flags;
        layer.OnEvent(Event(BuildModeLayer::kNotificationChangedEvent));
        EXPECT_EQ(layer.GetTransitionState(BuildModeLayer::kScreen), c.state);
        EXPECT_EQ(layer.GetTransitionTarget(BuildModeLayer::kScreen), c.target);
        EXPECT_EQ(m_Log, std::vector<std::string> {c.told});
        EXPECT_EQ(layer.m_Refreshes - refreshes, c.refreshes);
    }

    // While the screen plays its in-transition every touch stays with it.
    layer.m_PlayInSteps = true;
    layer.UpdateTransitions();
    EXPECT_TRUE(layer.IsTransitioning());
    EXPECT_TRUE(layer.BlockInput(200, 200));
    layer.OnObjectClick(Type("OBJECT_LAYER_TABLE"), false);
    EXPECT_EQ(m_Mode.GetStateCount(), 1u) << "no placement while the screen comes in";
    layer.UpdateTransitions();
    EXPECT_FALSE(layer.IsTransitioning());
    EXPECT_FALSE(layer.BlockInput(200, 200));
    layer.OnObjectClick(Type("OBJECT_LAYER_TABLE"), false);
    ASSERT_EQ(m_Mode.GetStateCount(), 2u);
    // The same tap that was ignored while the panel was hidden and while the screen came in now
    // puts a placement state on top. It stays there until the fixture's destructor clears the
    // stack.
    EXPECT_NE(dynamic_cast<StatePlacement*>(m_Mode.CurrentState()), nullptr);
}

TEST_F(BuildModeLayerTest, RefreshesOnlyAsTheControllersScreenAndGivesConstructionHints)
{
    ScriptedBuildModeScreen layer(&m_Mode);
    // A pending refresh has to be kept, not lost, while the mode has another layer or none. The
    // first update leaves the count at 0; once this layer is set again, the next one refreshes and
    // clears the flag.
    layer.m_RefreshPending = true;
    m_Mode.SetLayer(nullptr);
    layer.OnUpdate(Timestep(16));
    EXPECT_EQ(layer.m_Refreshes, 0);
    EXPECT_EQ(layer.m_Shows[BuildModeLayer::kMainPanel], 1) << "transitions play all the same";
    m_Mode.SetLayer(&layer);
    layer.OnUpdate(Timestep(16));
    EXPECT_EQ(layer.m_Refreshes, 1);
    EXPECT_FALSE(layer.m_RefreshPending);

    struct Case {
        BuyCategory category;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {BuyCategory(BuyCategory::FloorConstruction), "STRING_INSTRUCTIONS_BUILDMODE_FLOORS_NOROOMS",
         "STRING_INSTRUCTIONS_BUILDMODE_FLOORS2_NOROOMS"},
        {BuyCategory(BuyCategory::PoolConstruction), "STRING_INSTRUCTIONS_BUILDMODE_POOL",
         "STRING_INSTRUCTIONS_BUILDMODE_POOL2"},
        {BuyCategory(BuyCategory::Construction), "STRING_TUTORIAL_BUILD_MODE_TIP10_TEXT",
         "STRING_INSTRUCTIONS_BUILDMODE"},
        {BuyCategory(BuyCategory::Kitchen), "UNTOUCHED_1", "UNTOUCHED_2"},
    };
    for (const Case& c : cases) {
        // Both symbols are passed in with a value of their own, so the Kitchen row can show that a
        // category without hints leaves them as they were.
        Symbol first("UNTOUCHED_1");
        Symbol second("UNTOUCHED_2");
        layer.GetConstructionHints(c.category, first, second);
        EXPECT_EQ(first, Symbol(c.first)) << c.first;
        EXPECT_EQ(second, Symbol(c.second)) << c.second;
    }

    // The exterior categories only zoom out.
    layer.SetMode(BuyCategory(BuyCategory::Roof));
    EXPECT_TRUE(layer.IsCurrentCategoryZoomOutOnly());
    layer.SetMode(BuyCategory(BuyCategory::Floors));
    EXPECT_FALSE(layer.IsCurrentCategoryZoomOutOnly());
}

} // namespace
} // namespace qf::app
