// The phone's build-mode screen over the published phone layouts, a
// catalogue and object types made in code and the new game's save, driven by
// scripted taps on its buttons: the drill-down from categories to items and
// back, the inventory's categories, the construction and move tools, the
// catalogue's positions under states and notifications, guides, refresh and
// close.
#include "RecordingNotificationDirector.h"
#include "buildmode/live/BuildModeLayerIPhone.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeListIPhone.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/states/StateBase.h"
#include "buildmode/live/states/StateConstruction.h"
#include "buildmode/live/states/StateFloorConstruction.h"
#include "buildmode/live/states/StateMove.h"
#include "buildmode/live/states/StatePoolConstruction.h"
#include "buildmode/live/BuildModeScreens.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "buildmode/ui/FloorSelectWidget.h"
#include "game/IGameApplication.h"
#include "goals/IGoalKeeper.h"
#include "notifications/INotificationDirector.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/HelpManager.h"

#include "RecordingHelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/LayerEvents.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "toolkit/Scrollable.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "worldview/ui/HUDLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace qf::app {
namespace {

using Guide = HelpGuideWidget::GuideWidget;

const BuyCategory kPhoneKitchen(BuyCategory::Kitchen);
const BuyCategory kPhoneLiving(BuyCategory::Living);
const BuyCategory kPhoneConstruction(BuyCategory::Construction);
const BuyCategory kPhoneFloorConstruction(BuyCategory::FloorConstruction);
const BuyCategory kPhoneMove(BuyCategory::Move);
const BuyCategory kPhoneInventory(BuyCategory::Inventory);

// The published folder of phones, beside the common one.
std::string PhonePublishedDir()
{
    const std::string common = ZT_PUBLISHED_CONTENT_DIR;
    return common.substr(0, common.find_last_of('/')) + "/published_iphone";
}

UILayoutFactory::WidgetPtr MakePhoneScroller(const UILayoutFactory::EntityPtr& entity)
{
    return std::make_shared<Scrollable>(entity, Scrollable::OptionHorizontal);
}

// The game application of the screen: the widget classes its layouts use, a
// director whose message boxes a test reads, and the store pages asked for.
class PhoneApplication final : public IGameApplication {
public:
    PhoneApplication()
        : m_Factory({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                     {"Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail>},
                     {"FloorSelectWidget", &UILayoutFactory::CreateWidgetOfType<FloorSelectWidget>},
                     {"ScrollH", &MakePhoneScroller}}),
          m_Director(std::make_shared<RecordingNotificationDirector>())
    {
        RegisterApplication(this);
    }
    ~PhoneApplication() { DeregisterApplication(this); }
    PhoneApplication(const PhoneApplication&) = delete;
    PhoneApplication& operator=(const PhoneApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    void CreateMTXBuyLayer(const CString& storeName) override { m_StorePages.push_back(storeName.c_str()); }

    UILayoutFactory m_Factory;
    std::shared_ptr<NotificationDirector> m_Director;
    std::vector<std::string> m_StorePages;
};

class PhoneQuietKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
};

class PhoneScene final : public test::BuildModeSceneBase {
public:
    BuildMode* GetBuildMode() const override { return m_BuildMode; }
    IGoalKeeper* GetGoalKeeper() override { return &m_Keeper; }
    BuildMode* m_BuildMode = nullptr;
    PhoneQuietKeeper m_Keeper;
};

// A state that holds an object the player has not paid for yet.
class PhoneUncommittedState final : public BuildModeState {
public:
    explicit PhoneUncommittedState(BuildMode* buildMode) : BuildModeState(buildMode, "uncommitted") {}
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return false; }
    bool CategoriesControlFloorSelect() const override { return false; }
    bool PreventExit() const override { return true; }
};

// The catalogue's idiom: phones read their own tabs.
class PhoneIdiom {
public:
    PhoneIdiom() : m_Before(PlatformSettings::Get().m_Idiom) { PlatformSettings::Get().m_Idiom = 0; }
    ~PhoneIdiom() { PlatformSettings::Get().m_Idiom = m_Before; }
    PhoneIdiom(const PhoneIdiom&) = delete;
    PhoneIdiom& operator=(const PhoneIdiom&) = delete;

private:
    int32_t m_Before;
};

class BuildModeLayerIPhoneTest : public ::testing::Test {
protected:
    BuildModeLayerIPhoneTest()
    {
        test::DataSetFolders::Get().Reset();
        m_ShowedMissingStrings = StringHelper::GetInstance().m_ShowMissingStrings;
        StringHelper::GetInstance().m_ShowMissingStrings = true;
        static const std::shared_ptr<PosixFileSystem> s_Published = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Published, CString(ZT_PUBLISHED_CONTENT_DIR), "/phone_common");
        static const std::shared_ptr<PosixFileSystem> s_Phone = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Phone, CString(PhonePublishedDir().c_str()), "/phone_published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            CString("/phone_published/layouts/layouts.sb"), false);
        m_Save = std::make_shared<SaveGame>(
            VFS::GetVFS()->OpenInputStream(CString("/phone_common/savegames/default.sb")));
        EXPECT_TRUE(m_Save->IsLoaded());
        m_Save->SetMetascoreLevel(2);
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        m_GameLayer.SetHelpLayer(std::make_shared<HelpLayer>());
        m_GameLayer.SetHUDLayer(std::make_unique<HUDLayer>());
        IHelpManager::Register(&m_Help);
        INotificationDirector::Register(&m_Flags);
        m_FactoryBefore = ObjectFactory::m_Instance;
        ObjectFactory::m_Instance = &m_Factory;
        LoadTypes();
        WriteCatalogue();
        m_Mode = std::make_unique<BuildMode>();
        m_Scene.m_BuildMode = m_Mode.get();
        m_Mode->Init(&m_Scene, nullptr);
        m_Mode->Activate();
    }
    ~BuildModeLayerIPhoneTest() override
    {
        m_Screen.reset();
        m_Mode->ClearStateStack();
        m_Mode.reset();
        INotificationDirector::Deregister(&m_Flags);
        IHelpManager::Deregister(&m_Help);
        ObjectFactory::m_Instance = m_FactoryBefore;
        m_Engine.SetSceneGame(nullptr);
        test::DataSetFolders::Get().Reset();
        StringHelper::GetInstance().m_ShowMissingStrings = m_ShowedMissingStrings;
    }

    // Two kitchen types and a sofa, which the inventory also holds.
    void LoadTypes()
    {
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "BuildSelectable"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.DeclareEnum("BuyCategory", {"Living", "Kitchen"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        for (const char* id : {"OBJECT_PHONE_SINK", "OBJECT_PHONE_OVEN"})
            types.AddObjectType(id, nullptr, {"Object", "BuildSelectable"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Kitchen"}));
        types.AddObjectType("OBJECT_PHONE_SOFA", nullptr, {"Object", "BuildSelectable"})
            .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Living"}));
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("objects_phone", types.Image("object_types", 1)));
        ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/updates/objects_phone.sb")));
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_PHONE_SOFA"), 1);
    }

    // The phone's tabs: two furniture categories, two construction tools,
    // the move tool, the inventory's button, the inventory's own tab (never
    // a button) and a garden tab above the player's level.
    static void WriteCatalogue()
    {
        test::BuildModeDatabaseBuilder catalogue;
        const auto tab = [&catalogue](std::vector<const char*> low, std::vector<const char*> high,
                                      std::vector<const char*> kind, const char* title, int32_t level) {
            catalogue.AddTab("category_tabs_iphone", {low, high, kind, L"", L"", title, level, {}});
        };
        tab({"Kitchen"}, {}, {"Items"}, "STRING_PHONE_KITCHEN", 0);
        tab({"Living"}, {}, {"Items"}, "STRING_PHONE_LIVING", 0);
        tab({}, {"Construction"}, {"House"}, "STRING_PHONE_ROOMS", 0);
        tab({}, {"FloorConstruction"}, {"House"}, "STRING_PHONE_FLOORS", 0);
        tab({}, {"PoolConstruction"}, {"House"}, "STRING_PHONE_POOLS", 0);
        tab({}, {"Move"}, {"House"}, "STRING_BUY_CATEGORY_MOVESELL", 0);
        tab({}, {"Inventory"}, {"Items"}, "STRING_PHONE_INVENTORY", 0);
        tab({}, {"Inventory"}, {"Inventory"}, "STRING_INVENTORY", 0);
        tab({"OutdoorGarden"}, {}, {"Garden"}, "STRING_PHONE_GARDEN", 9);
        ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("build_mode", catalogue.Image()));
    }

    // The screen, inserted into the layer stack, which sets it up.
    BuildModeLayerIPhone& Open()
    {
        m_Screen = std::make_shared<BuildModeLayerIPhone>(m_Mode.get());
        m_Screen->OnEvent(LayerInsertEvent());
        Settle();
        return *m_Screen;
    }

    // Frames until the catalogue has come to rest (its clips last a third of
    // a second).
    void Settle()
    {
        for (int frame = 0; frame < 60; ++frame) {
            m_Screen->OnUpdate(Timestep(50));
            if (!m_Screen->IsTransitioning() && !m_Screen->m_RefreshPending)
                return;
        }
        ADD_FAILURE() << "the catalogue never came to rest";
    }

    // A tap on a button of the screen, as the player makes it.
    void Tap(const char* node)
    {
        const std::shared_ptr<UIButton> button = m_Screen->GetCastNode<UIButton>(CString(node));
        ASSERT_NE(button, nullptr) << node;
        button->OnClick();
        Settle();
    }
    // A tap on the category button of that title.
    void Pick(const char* title)
    {
        for (const std::shared_ptr<UIButton>& button : m_Screen->GetCategoryList()->GetButtons())
            if (button->GetIdentifier() == qf::Symbol(title)) {
                button->OnClick();
                Settle();
                return;
            }
        ADD_FAILURE() << "no category button " << title;
    }
    void Notify(bool showing)
    {
        m_Flags.m_Flags = showing ? BuildModeLayer::kHidingNotificationFlag : 0;
        m_Screen->OnEvent(Event(BuildModeLayer::kNotificationChangedEvent));
        Settle();
    }

    // One scripted step: "tap:NODE", "pick:TITLE", "notify:on" or
    // "notify:off", or "hold": a state with an unpaid object is pushed.
    void Run(const std::string& step)
    {
        const size_t colon = step.find(':');
        const std::string kind = step.substr(0, colon);
        const std::string what = colon == std::string::npos ? std::string() : step.substr(colon + 1);
        if (kind == "tap")
            Tap(what.c_str());
        else if (kind == "pick")
            Pick(what.c_str());
        else if (kind == "notify")
            Notify(what == "on");
        else if (kind == "hold") {
            m_Mode->PushState(new PhoneUncommittedState(m_Mode.get()));
            Settle();
        } else
            ADD_FAILURE() << "unknown step " << step;
    }

    std::vector<std::string> Titles(const BuildModeList& list) const
    {
        std::vector<std::string> titles;
        for (const std::shared_ptr<UIButton>& button : list.GetButtons())
            titles.push_back(button->GetIdentifier().c_str());
        return titles;
    }
    bool PanelShows(const char* panel) const
    {
        const scene2d_new::NodePtr node = m_Screen->GetNode(CString(panel));
        return node && node->GetVisible();
    }
    std::string TopState() const
    {
        const BuildModeState* top = m_Mode->CurrentState();
        if (top == nullptr)
            return "none";
        if (dynamic_cast<const StateMove*>(top))
            return "move";
        if (dynamic_cast<const StateFloorConstruction*>(top))
            return "floors";
        if (dynamic_cast<const StatePoolConstruction*>(top))
            return "pools";
        if (dynamic_cast<const StateConstruction*>(top))
            return "rooms";
        if (dynamic_cast<const StateBase*>(top))
            return "base";
        return top->GetName();
    }
    // The save's build-mode lock names a help event whose guides name these
    // categories, as a goal's tab guide leaves them.
    void SetCategoryGuides(const std::vector<BuyCategory>& categories)
    {
        std::vector<Guide> guides;
        for (const BuyCategory& category : categories)
            guides.push_back({Symbol("GUIDE_BUILDMODE_CATEGORY"), Symbol(), category});
        m_Help.SetGuideTable({{Symbol("HELP_EVENT_PHONE_LOCK"), guides}});
        m_Save->GetBuildings().SerializeBuildModeLock(Symbol("HELP_EVENT_PHONE_LOCK"));
    }

    PhoneIdiom m_Idiom;
    bool m_ShowedMissingStrings = false;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    PhoneApplication m_App;
    GameLayer m_GameLayer;
    RecordingHelpManager m_Help;
    test::FlagNotificationDirector m_Flags;
    PhoneScene m_Scene;
    ObjectFactory m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    std::unique_ptr<BuildMode> m_Mode;
    std::shared_ptr<BuildModeLayerIPhone> m_Screen;
};

TEST_F(BuildModeLayerIPhoneTest, SetUpOpensTheCategoryPanelWithOneButtonPerOpenTabInItsLayout)
{
    BuildModeLayerIPhone& screen = Open();
    EXPECT_EQ(screen.GetTransitions().GetSourceState(), BuildModeLayerIPhone::Open());
    EXPECT_TRUE(screen.IsShowingCategories());
    EXPECT_TRUE(PanelShows("CATEGORIES"));
    EXPECT_FALSE(PanelShows("ITEMS"));
    // The inventory's own tab and the locked garden are no buttons.
    EXPECT_EQ(Titles(*screen.GetCategoryList()),
              (std::vector<std::string>{"STRING_PHONE_KITCHEN", "STRING_PHONE_LIVING", "STRING_PHONE_ROOMS",
                                        "STRING_PHONE_FLOORS", "STRING_PHONE_POOLS", "STRING_BUY_CATEGORY_MOVESELL",
                                        "STRING_PHONE_INVENTORY"}));
    EXPECT_EQ(GameLayer::GetHelpLayer()->GetAllowFlags(), 0x800);
    ASSERT_EQ(screen.GetFaders().size(), 3u);
    for (const UINodeFader& fader : screen.GetFaders())
        EXPECT_FLOAT_EQ(fader.GetFadeDuration(), BuildModeLayerIPhone::kFadeDuration);
    const BuildModeLayer::Bounds& bounds = screen.GetInventoryButtonBounds();
    EXPECT_EQ(bounds.m_X | bounds.m_Y | bounds.m_Width | bounds.m_Height, 0) << "flights aim at the corner";
}

TEST_F(BuildModeLayerIPhoneTest, EachKindOfCategoryButtonHasItsOwnLayout)
{
    struct Case {
        BuyCategory m_Category;
        const char* m_Layout;
    };
    const Case cases[] = {
        {kPhoneInventory, "btn_hud_store_category_inventory"},
        {BuyCategory(BuyCategory::Specials), "btn_hud_store_category_specials"},
        {BuyCategory(BuyCategory::BestSellers), "btn_hud_store_category_bestseller"},
        {BuyCategory(BuyCategory::Social), "btn_hud_store_category_social"},
        {kPhoneConstruction, "btn_hud_store_category_action"},
        {kPhoneMove, "btn_hud_store_category_action"},
        {kPhoneFloorConstruction | BuyCategory(BuyCategory::Specials), "btn_hud_store_category_action"},
        {kPhoneKitchen, "btn_hud_store_category"},
        {kPhoneKitchen | BuyCategory(BuyCategory::Specials), "btn_hud_store_category"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Layout);
        EXPECT_EQ(BuildModeListIPhone::CategoryLayoutName(c.m_Category), c.m_Layout);
    }
}

// The catalogue's edge cases as a player taps them: each script runs on a
// freshly opened screen; then the panel shown, the catalogue's position, the
// state on top and the depth of the stack, the category and the list shown.
TEST_F(BuildModeLayerIPhoneTest, ScriptedTapsClimbDownAndBackUpTheCatalogue)
{
    const char* kCategories = "CATEGORIES";
    const char* kItems = "ITEMS";
    const char* kNeither = "";
    struct Case {
        const char* m_Name;
        std::vector<std::string> m_Steps;
        const char* m_Panel;
        const Symbol& m_Position;
        const char* m_Top;
        size_t m_Depth;
        BuyCategory m_Category;
        bool m_Inventory;
        // The item buttons when the item panel shows, else the category
        // buttons.
        std::vector<std::string> m_List;
    };
    const Case cases[] = {
        {"a furniture category shows its items",
         {"pick:STRING_PHONE_KITCHEN"}, kItems, BuildModeLayerIPhone::Open(), "base", 1, kPhoneKitchen, false,
         {"OBJECT_PHONE_SINK", "OBJECT_PHONE_OVEN"}},
        {"back from the items returns to the categories",
         {"pick:STRING_PHONE_KITCHEN", "tap:BTN_HOME"}, kCategories, BuildModeLayerIPhone::Open(), "base", 1,
         BuyCategory::None, false, {}},
        {"the inventory button lists the inventory's categories",
         {"pick:STRING_PHONE_INVENTORY"}, kCategories, BuildModeLayerIPhone::Open(), "base", 1, BuyCategory::None,
         true, {"STRING_PHONE_LIVING"}},
        {"an inventory category lists the stored objects",
         {"pick:STRING_PHONE_INVENTORY", "pick:STRING_PHONE_LIVING"}, kItems, BuildModeLayerIPhone::Open(), "base",
         1, kPhoneLiving, true, {"OBJECT_PHONE_SOFA"}},
        {"back from the inventory's categories returns to the catalogue's",
         {"pick:STRING_PHONE_INVENTORY", "tap:BTN_HOME"}, kCategories, BuildModeLayerIPhone::Open(), "base", 1,
         BuyCategory::None, false, {}},
        {"the move tool hides the catalogue",
         {"pick:STRING_BUY_CATEGORY_MOVESELL"}, kCategories, BuildModeLayerIPhone::Hidden(), "move", 2,
         BuyCategory::None, false, {}},
        {"back ends the move tool and the catalogue returns",
         {"pick:STRING_BUY_CATEGORY_MOVESELL", "tap:BTN_HOME"}, kCategories, BuildModeLayerIPhone::Open(), "base",
         1, BuyCategory::None, false, {}},
        {"a construction category chosen twice runs one tool",
         {"pick:STRING_PHONE_ROOMS", "pick:STRING_PHONE_ROOMS"}, kNeither, BuildModeLayerIPhone::Hidden(), "rooms",
         2, kPhoneConstruction, false, {}},
        {"another construction category ends the first tool",
         {"pick:STRING_PHONE_ROOMS", "pick:STRING_PHONE_FLOORS"}, kNeither, BuildModeLayerIPhone::Hidden(),
         "floors", 2, kPhoneFloorConstruction, false, {}},
        {"the pool category runs the pool tool after the room tool",
         {"pick:STRING_PHONE_ROOMS", "pick:STRING_PHONE_POOLS"}, kNeither, BuildModeLayerIPhone::Hidden(), "pools", 2,
         BuyCategory(BuyCategory::PoolConstruction), false, {}},
        {"back ends a construction tool on the categories",
         {"pick:STRING_PHONE_ROOMS", "tap:BTN_HOME"}, kCategories, BuildModeLayerIPhone::Open(), "base", 1,
         BuyCategory::None, false, {}},
        {"back over an unpaid object keeps it and says so",
         {"hold", "tap:BTN_HOME"}, kCategories, BuildModeLayerIPhone::Hidden(), "uncommitted", 2,
         BuyCategory::None, false, {}},
        {"a notification hides the catalogue",
         {"pick:STRING_PHONE_KITCHEN", "notify:on"}, kItems, BuildModeLayerIPhone::Hidden(), "base", 1,
         kPhoneKitchen, false, {"OBJECT_PHONE_SINK", "OBJECT_PHONE_OVEN"}},
        {"after the notification the catalogue returns to the category it showed",
         {"pick:STRING_PHONE_KITCHEN", "notify:on", "notify:off"}, kItems, BuildModeLayerIPhone::Open(), "base", 1,
         kPhoneKitchen, false, {"OBJECT_PHONE_SINK", "OBJECT_PHONE_OVEN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_PHONE_SOFA"), 1);
        m_Mode->ClearStateStack();
        m_Mode->Activate();
        m_App.m_Director->CloseNotificationOfType(RecordingNotificationDirector::kTypeMessageBox);
        BuildModeLayerIPhone& screen = Open();
        for (const std::string& step : c.m_Steps)
            Run(step);
        const std::string panel = PanelShows(kItems) ? kItems : PanelShows(kCategories) ? kCategories : kNeither;
        if (std::string(c.m_Panel) != kNeither) {
            EXPECT_EQ(panel, c.m_Panel);
        }
        EXPECT_EQ(screen.GetTransitions().GetSourceState(), c.m_Position);
        EXPECT_EQ(TopState(), c.m_Top);
        EXPECT_EQ(m_Mode->GetStateCount(), c.m_Depth);
        EXPECT_EQ(screen.GetCurrentCategory(), c.m_Category);
        EXPECT_EQ(screen.IsInInventory(), c.m_Inventory);
        const bool items = std::string(c.m_Panel) == kItems;
        if (items) {
            EXPECT_EQ(Titles(*screen.GetItemList()), c.m_List);
        } else if (!c.m_List.empty()) {
            EXPECT_EQ(Titles(*screen.GetCategoryList()), c.m_List);
        }
        EXPECT_EQ(Recorded(m_App.m_Director).GetMessageBoxes().size(), c.m_Top == std::string("uncommitted") ? 1u : 0u);
        EXPECT_FALSE(screen.IsClosed());
    }
}

// Whether a text node of the panel shows the string of that id (missing
// strings show their marked ids in these tests).
bool Shows(const std::shared_ptr<LayoutWidget>& panel, const char* node, const char* id)
{
    const auto text = panel ? panel->GetCastNodeNoCreate<scene2d_new::Text>(CString(node)) : nullptr;
    return text && text->GetText() == StringHelper::GetInstance().GetLocalizedString(Symbol(id));
}

TEST_F(BuildModeLayerIPhoneTest, BackFromTheCategoriesLeavesBuildModeAlsoAfterTheMoveTool)
{
    const std::vector<std::vector<std::string>> scripts {
        {"tap:BTN_HOME"},
        {"pick:STRING_BUY_CATEGORY_MOVESELL", "tap:BTN_HOME", "tap:BTN_HOME"},
    };
    for (const std::vector<std::string>& script : scripts) {
        SCOPED_TRACE(script.size());
        m_Mode->Activate();
        // A device without the tablet zoom levels gets the phone screen.
        InstallBuildModeScreens([] { return false; });
        m_Screen = std::dynamic_pointer_cast<BuildModeLayerIPhone>(m_GameLayer.CreateBuildModeLayer());
        GameLayer::SetBuildModeLayerFactory(nullptr);
        ASSERT_NE(m_Screen, nullptr);
        m_Screen->OnEvent(LayerInsertEvent());
        Settle();
        const int saves = m_Engine.GetSaveRequests();
        m_GameLayer.GetHUDLayer()->Hide(HUDLayer::kHideNewZeb | HUDLayer::kHideAllNodes);
        for (const std::string& step : script)
            Run(step);
        EXPECT_TRUE(m_Screen->IsClosed());
        EXPECT_EQ(m_Screen->GetTransitions().GetSourceState(), BuildModeLayerIPhone::Closed());
        EXPECT_FALSE(m_Mode->IsActive()) << "the controller is deactivated, its edits kept";
        EXPECT_EQ(m_GameLayer.GetBuildModeLayer(), nullptr) << "the game layer let the screen go";
        EXPECT_EQ(m_GameLayer.GetHUDLayer()->GetHideFlags(), 0u) << "the whole HUD shows again";
        EXPECT_EQ(GameLayer::GetHelpLayer()->GetAllowFlags(), 0x700);
        EXPECT_EQ(m_Engine.GetSaveRequests(), saves + 1);
        EXPECT_EQ(m_Screen->GetCategoryList()->GetParent(), nullptr) << "the scrollers let their lists go";
    }
}

TEST_F(BuildModeLayerIPhoneTest, OneCategoryGuideOpensItsCategoryAndClosesTheOthers)
{
    SetCategoryGuides({kPhoneKitchen});
    BuildModeLayerIPhone& screen = Open();
    EXPECT_FALSE(screen.IsShowingCategories());
    EXPECT_EQ(screen.GetCurrentCategory(), kPhoneKitchen);
    EXPECT_TRUE(PanelShows("ITEMS"));
    EXPECT_TRUE(Shows(screen.GetCastNode<LayoutWidget>(CString("HEADER")), "CATEGORY_NAME", "STRING_PHONE_KITCHEN"));
    for (const std::shared_ptr<UIButton>& button : screen.GetCategoryList()->GetButtons()) {
        const std::string title = button->GetIdentifier().c_str();
        SCOPED_TRACE(title);
        const bool open = title == "STRING_PHONE_KITCHEN" || title == "STRING_BUY_CATEGORY_MOVESELL" ||
                          title == "STRING_PHONE_INVENTORY";
        EXPECT_EQ(button->IsEnabled(), open);
    }
}

TEST_F(BuildModeLayerIPhoneTest, TwoCategoryGuidesKeepTheCategoryPanel)
{
    SetCategoryGuides({kPhoneKitchen, kPhoneLiving});
    BuildModeLayerIPhone& screen = Open();
    EXPECT_TRUE(screen.IsShowingCategories());
    EXPECT_EQ(screen.GetCurrentCategory(), BuyCategory::None);
    EXPECT_TRUE(Shows(screen.GetCastNode<LayoutWidget>(CString("MAIN_HEADER")), "NAME", "STRING_BUILDMODE_TITLE"));
}

// With more category buttons than the panel shows, two category guides
// centre the panel on the first one open and keep that offset for the way
// back from the items.
TEST_F(BuildModeLayerIPhoneTest, TwoCategoryGuidesCentreTheFirstOpenButtonAndBackReturnsThere)
{
    test::BuildModeDatabaseBuilder catalogue;
    for (int i = 0; i < 24; ++i) {
        const std::string title = "STRING_PHONE_SHELF_" + std::to_string(i);
        catalogue.AddTab("category_tabs_iphone",
                         {{i < 22 ? "Kitchen" : "Living"}, {}, {"Items"}, L"", L"", title.c_str(), 0, {}});
    }
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("build_mode", catalogue.Image()));
    m_Mode->ClearStateStack();
    m_Mode = std::make_unique<BuildMode>();
    m_Scene.m_BuildMode = m_Mode.get();
    m_Mode->Init(&m_Scene, nullptr);
    m_Mode->Activate();
    SetCategoryGuides({kPhoneLiving, kPhoneLiving});

    BuildModeLayerIPhone& screen = Open();
    ASSERT_EQ(screen.GetCategoryList()->GetButtons().size(), 24u);
    const std::shared_ptr<Scrollable> scroller =
        screen.GetCastNode<LayoutWidget>(CString("CATEGORIES"))->GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"));
    ASSERT_NE(scroller, nullptr);
    const float centred = scroller->GetScrollOffset();
    EXPECT_NE(centred, 0.0f) << "the first open button stands in the last column";
    EXPECT_EQ(screen.GetCategoryScrollOffset(), centred);

    scroller->SnapToOffset(50.0f);
    ASSERT_EQ(scroller->GetScrollOffset(), 50.0f);
    Pick("STRING_PHONE_SHELF_22");
    EXPECT_EQ(screen.GetCurrentCategory(), kPhoneLiving);
    scroller->SnapToOffset(0.0f);
    Tap("BTN_HOME");
    EXPECT_TRUE(screen.IsShowingCategories());
    EXPECT_EQ(scroller->GetScrollOffset(), 50.0f) << "where the panel stood when the category was chosen";
}

TEST_F(BuildModeLayerIPhoneTest, ARefreshReopensTheCategoryUnlessAGuideHasClosedIt)
{
    BuildModeLayerIPhone& screen = Open();
    Pick("STRING_PHONE_LIVING");
    screen.m_RefreshPending = true;
    Settle();
    EXPECT_EQ(screen.GetCurrentCategory(), kPhoneLiving);
    EXPECT_TRUE(PanelShows("ITEMS"));

    // Two guides for other categories: the player stays on the categories.
    for (int i = 0; i < 2; ++i)
        screen.GetHelperGuide()->AddGuide(Symbol("GUIDE_BUILDMODE_CATEGORY"), Symbol(), kPhoneKitchen);
    screen.m_RefreshPending = true;
    Settle();
    EXPECT_TRUE(screen.IsShowingCategories());
    EXPECT_EQ(screen.GetCurrentCategory(), BuyCategory::None);
    EXPECT_TRUE(PanelShows("CATEGORIES"));
}

TEST_F(BuildModeLayerIPhoneTest, AConstructionToolShowsItsHintsUntilANotificationFadesThemWithTheButtons)
{
    BuildModeLayerIPhone& screen = Open();
    Pick("STRING_PHONE_ROOMS");
    const std::shared_ptr<LayoutWidget> hint = screen.GetCastNode<LayoutWidget>(CString("PANEL_ROOM_HINT"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(screen.IsShowingRoomHint());
    EXPECT_TRUE(hint->GetVisible());
    EXPECT_TRUE(Shows(hint, "TEXT_1", "STRING_TUTORIAL_BUILD_MODE_TIP10_TEXT"));
    EXPECT_TRUE(Shows(hint, "TEXT_2", "STRING_INSTRUCTIONS_BUILDMODE"));

    Notify(true);
    EXPECT_FALSE(hint->GetVisible());
    for (int frame = 0; frame < 10; ++frame)
        screen.OnUpdate(Timestep(50));
    for (const UINodeFader& fader : screen.GetFaders())
        EXPECT_EQ(fader.GetState(), UINodeFader::FadeHidden);

    Notify(false);
    for (int frame = 0; frame < 10; ++frame)
        screen.OnUpdate(Timestep(50));
    for (const UINodeFader& fader : screen.GetFaders())
        EXPECT_EQ(fader.GetState(), UINodeFader::FadeShown);
    EXPECT_TRUE(hint->GetVisible());
    EXPECT_EQ(TopState(), "rooms") << "the tool runs on under the notification";
}

// Which category buttons play "ATTENTION" when idle.
std::vector<std::string> Pulsing(const BuildModeList& list)
{
    std::vector<std::string> titles;
    for (const std::shared_ptr<UIButton>& button : list.GetButtons())
        for (const scene2d_new::NodePtr& child : button->GetChildren())
            if (child->GetClip() && child->GetClip()->GetName() == qf::Symbol("ATTENTION")) {
                titles.push_back(button->GetIdentifier().c_str());
                break;
            }
    return titles;
}

TEST_F(BuildModeLayerIPhoneTest, GuidesMakeTheCatalogueButtonsPulseAndTheInventoryOnlyItsHighlightedOne)
{
    m_Help.SetGuideTable({{Symbol("HELP_EVENT_PHONE_LOCK"),
                           {{Symbol("GUIDE_BUILDMODE_PULSE_TABS"), Symbol(), BuyCategory()},
                            {Symbol("GUIDE_BUILDMODE_TAB_HIGHLIGHT"), Symbol(), kPhoneLiving}}}});
    m_Save->GetBuildings().SerializeBuildModeLock(Symbol("HELP_EVENT_PHONE_LOCK"));
    m_Save->GetInventory().SetQuantity(Symbol("OBJECT_PHONE_SINK"), 1);
    BuildModeLayerIPhone& screen = Open();
    EXPECT_EQ(Pulsing(*screen.GetCategoryList()),
              (std::vector<std::string>{"STRING_PHONE_KITCHEN", "STRING_PHONE_LIVING", "STRING_PHONE_ROOMS",
                                        "STRING_PHONE_FLOORS", "STRING_PHONE_POOLS"}))
        << "all but the move and inventory buttons";

    Pick("STRING_PHONE_INVENTORY");
    EXPECT_EQ(Titles(*screen.GetCategoryList()), (std::vector<std::string>{"STRING_PHONE_KITCHEN", "STRING_PHONE_LIVING"}));
    EXPECT_EQ(Pulsing(*screen.GetCategoryList()), std::vector<std::string>{"STRING_PHONE_LIVING"});
}

TEST_F(BuildModeLayerIPhoneTest, TheStoreButtonOpensTheCurrencyStore)
{
    Open();
    Tap("MTXSTORE");
    EXPECT_EQ(m_App.m_StorePages, std::vector<std::string>{"Build Mode"});
}

} // namespace
} // namespace qf::app
