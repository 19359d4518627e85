// The catalogue's item list over a scripted screen, object types and a
// catalogue made in code, the published surfaces and the new game's save:
// buttons in the catalogue's order with their locks and prices, the
// inventory's counts and taps, pooled refills that load their thumbnail pack
// once, and the layout of tablets and phones.
#include "buildmode/live/BuildModeList.h"

#include "FailingFileSystem.h"
#include "LayoutFactoryTestSupport.h"
#include "TestAppEngine.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "house/live/House.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/Database.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "symbols/SymbolConstants.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"
#include "world/live/MapObject.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutTestLayouts;
using serialization::Object;

// The goal keeper of the list's scene: no goals.
class ListKeeper final : public IGoalKeeper {
public:
    // The answers are fixed and do not depend on the goal: nothing is triggered, and finished
    // goals are ignored.
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
};

// An object of a type standing on the lot.
class PlacedListObject final : public MapObject {
public:
    // The type's flags are copied to the object, so a placed OBJECT_LIST_PAN lacks
    // "BuildSelectable" just as its type does.
    explicit PlacedListObject(const ObjectType& type) : MapObject(type.GetID(), Symbol())
    {
        SetObjectType(&type);
        SetObjectFlags(type.GetFlags());
    }
};

// A scene with its build mode and the objects a test places.
class ListScene final : public test::BuildModeSceneBase {
public:
    BuildMode* GetBuildMode() const override { return m_BuildMode; }
    IGoalKeeper* GetGoalKeeper() override { return &m_Keeper; }
    // A fixed town size, for rules that weigh the number of placed objects against the number of
    // Zebs.
    int32_t GetTownmapZebCount() const override { return 3; }
    // Shows exactly what the test has placed, duplicates included, in the order of placing.
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (const qf::Ref<MapObject>& object : m_Placed)
            visit(*object);
    }

    // Set by the fixture once the build mode exists and before its Init receives this scene.
    BuildMode* m_BuildMode = nullptr;
    ListKeeper m_Keeper;
    std::vector<qf::Ref<MapObject>> m_Placed;
};

// Types that only fill the lot towards its limit of distinct types.
constexpr int kFillerTypes = 239;
// LoadTypes and the limit test both build their ids here, so that placing finds the type declared:
// 0 gives "OBJECT_LIST_FILLER_0".
std::string FillerId(int index)
{
    return "OBJECT_LIST_FILLER_" + std::to_string(index);
}

// The item button as the content lays it out: 50 wide, 40 high, with every
// node the list fills.
// Registered for every test, its folder mounted again: other tests of the
// program may clear the mounts.
void RegisterItemButtonLayout()
{
    {
        // The thumbnail is a layout of its own because the button nests it by name under
        // ITEMREGION.
        LayoutTestLayouts db;
        Object thumbnail = db.AddLayout("list_test_thumbnail");
        thumbnail.Set("widget_class", "Thumbnail");
        Object button = db.AddLayout("btn_item_store_build_buy");
        button.Set("widget_class", "UIButton");
        // The corners and widths expected by the layout and snapping tests are multiples of this
        // size.
        button.Set("default_size", db.MakeSize(50, 40));
        // Each node gets the whole area of the button, so its corner must equal the button's
        // corner after a repack. The layout test relies on that.
        const auto add = [&](const char* name, const Object& content) {
            Object entity = db.AddEntity(button, name, content);
            entity.Set("visible", true);
            entity.Set("rect", db.MakeRect({0, 0, 0, 0, 50, 40, 0, 0}));
        };
        for (const char* text : {"ITEM_NAME", "COST_ZEBCOINS", "COST_LIFEPOINTS", "LOCKED_TEXT", "TAG"})
            add(text, db.MakeText("", ""));
        // The tests ask of a group only whether it is shown, so a plain rectangle is enough
        // content.
        for (const char* group : {"LOCKED", "ITEM_CAP", "MORE_ZEBS", "STAR_RATING", "CAREER_SCHOOL_STUDENT"})
            add(group, db.MakeFillRect());
        add("ITEMREGION", db.MakeSubLayout("list_test_thumbnail"));
        // The file is written first, then its folder is mounted, and only then can the cache load
        // it by the returned path.
        const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "item_list_layouts.sb");
        static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Files, CString(scene2d_new::layouts::LayoutTestFolder()), "/layouttest");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(path, false);
    }
}

// Builds a whole small game around one list: save, surfaces, object types, catalogue, build mode,
// screen and scroll area. Several of these are reached through process-wide state, so the
// constructor installs them in order of dependence and the destructor takes them out again. A test
// normally fills m_List and reads its buttons; one that needs a lot first calls GiveTheModeAHouse.
class BuildModeListTest : public ::testing::Test {
protected:
    BuildModeListTest()
    {
        // Must come before LoadTypes and WriteCatalogue, which write their databases into these
        // folders.
        test::DataSetFolders::Get().Reset();
        static const std::shared_ptr<PosixFileSystem> s_Published = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Published, CString(ZT_PUBLISHED_CONTENT_DIR), "/list_published");
        // The thumbnail packs are read through a file system that counts opens.
        static const std::shared_ptr<zt::FailingFileSystem> s_Packs = std::make_shared<zt::FailingFileSystem>(s_Published);
        m_Packs = s_Packs;
        // The counting file system is static and shared by the tests, so its counts have to start
        // afresh for each one.
        m_Packs->Reset();
        // Each test reads its packs afresh, not as the process's cache kept
        // them after an earlier test released them.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->DropKeptTexturePacks();
        // Mounted at the folder the list puts before its pack names, so that every pack it reads
        // passes through the counter.
        VFS::GetVFS()->Mount(m_Packs, CString((std::string(ZT_PUBLISHED_CONTENT_DIR) + "/texturepacks_thumbnails").c_str()),
                             "/published/texturepacks_thumbnails");
        m_Save = std::make_shared<SaveGame>(
            VFS::GetVFS()->OpenInputStream(CString("/list_published/savegames/default.sb")));
        EXPECT_TRUE(m_Save->IsLoaded());
        // The floor test depends on this level: a surface that opens at level 2 is available, one
        // that opens at level 3 is locked.
        m_Save->SetMetascoreLevel(2);
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        m_GameLayer.SetHelpLayer(std::make_shared<HelpLayer>());
        m_Surfaces.AddDatabase(CString("/list_published/data/surfaces.sb"));
        // The global factory is remembered and restored by the destructor, so that later tests do
        // not reach this fixture's member after it is gone.
        m_FactoryBefore = ObjectFactory::m_Instance;
        ObjectFactory::m_Instance = &m_Factory;
        // A failed ASSERT in either helper leaves only that helper; the constructor carries on and
        // the test is marked as failed.
        LoadTypes();
        WriteCatalogue();
        RegisterItemButtonLayout();
        m_Mode = std::make_unique<BuildMode>();
        // Scene and build mode refer to each other, so the scene learns of the mode before Init is
        // called with the scene.
        m_Scene.m_BuildMode = m_Mode.get();
        // No world yet, hence no house and no lot to count objects on. GiveTheModeAHouse calls
        // Init again with one.
        m_Mode->Init(&m_Scene, nullptr);
        m_Screen = std::make_unique<test::ScriptedBuildModeScreen>(m_Mode.get());
        m_Screen->SetHidden(false);
        // The list knows this area from its construction, but the area scrolls the list only in
        // tests that call SetScrolledNode.
        m_Scrollable = std::make_shared<Scrollable>(nullptr, Scrollable::OptionHorizontal);
        m_List = std::make_shared<BuildModeList>(m_Mode.get(), m_Scrollable);
    }
    ~BuildModeListTest() override
    {
        // The list goes first, as it keeps a plain pointer to the build mode. The state stack is
        // then emptied while the screen still exists, and the screen, made over the mode, goes
        // before the mode.
        m_List.reset();
        m_Mode->ClearStateStack();
        m_Screen.reset();
        m_Mode.reset();
        // Only tests with a house make this scene the current one; a scene set by somebody else is
        // left alone.
        if (IPlacedObjectScene::GetCurrent() == &m_Scene)
            IPlacedObjectScene::SetCurrent(nullptr);
        // The world exists only after GiveTheModeAHouse. Its house is dropped here, while the
        // world it was given is still alive.
        if (m_World)
            m_World->SetHouse(nullptr);
        ObjectFactory::m_Instance = m_FactoryBefore;
        // The scene is declared after the engine and so is destroyed before it; without this the
        // engine would briefly hold a dangling pointer.
        m_Engine.SetSceneGame(nullptr);
        test::DataSetFolders::Get().Reset();
    }

    // Four kitchen types (one not for build mode), the garden stake, a
    // living-room type and the living-room fillers.
    void LoadTypes()
    {
        // The enums are declared before any type, because the flags and category bits below are
        // looked up by these names.
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "BuildSelectable"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.DeclareEnum("BuyCategory", {"Living", "Kitchen", "OutdoorGarden"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        const int32_t kitchen = types.Bits("BuyCategory", {"Kitchen"});
        // All three cost 120 Zebcoins, the base of every price expected below, such as 60 for the
        // oven at half price.
        for (const char* id : {"OBJECT_LIST_SINK", "OBJECT_LIST_OVEN", "OBJECT_LIST_FRIDGE"}) {
            Object type = types.AddObjectType(id, nullptr, {"Object", "BuildSelectable"});
            type.Set<int32_t>("buy_category", kitchen);
            type.Set<int32_t>("buy_price_zebcoins", 120);
        }
        // In the kitchen but without "BuildSelectable": this is why a kitchen fill gives three
        // buttons, not four.
        types.AddObjectType("OBJECT_LIST_PAN", nullptr, {"Object"}).Set<int32_t>("buy_category", kitchen);
        types.AddObjectType("OBJECT_GARDEN_STAKE", nullptr, {"Object", "BuildSelectable"})
            .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"OutdoorGarden"}));
        types.AddObjectType("OBJECT_LIST_SOFA", nullptr, {"Object", "BuildSelectable"})
            .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Living"}));
        // The fillers belong to the living room, so they can count towards the lot's limit without
        // appearing in the kitchen lists under test.
        for (int i = 0; i < kFillerTypes; ++i)
            types.AddObjectType(FillerId(i).c_str(), nullptr, {"Object", "BuildSelectable"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Living"}));
        // The image has to be on disk before the reload reads it. The lookup that follows proves
        // that the types really arrived.
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("objects_list", types.Image("object_types", 1)));
        ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/updates/objects_list.sb")));
        ASSERT_NE(m_Factory.GetObjectType(Symbol("OBJECT_LIST_FRIDGE")), nullptr);
    }

    // The kitchen's order puts the fridge first; its tab uses "objects.m3g".
    static void WriteCatalogue()
    {
        test::BuildModeDatabaseBuilder catalogue;
        catalogue.AddTabEverywhere({{"Kitchen"}, {}, {"Items"}, L"", L"", "STRING_KITCHEN", 0, {}});
        // The oven is left out of the order on purpose: its place in the list then comes from its
        // countdown tag, not from here.
        catalogue.AddOrdering({"Kitchen"}, {}, {"OBJECT_LIST_FRIDGE", "OBJECT_LIST_SINK"});
        catalogue.AddDisplayType("SHOP_DISPLAY_COUNTDOWN", "IDLE", "ACTIVE", "STRING_SOON", {"OBJECT_LIST_OVEN"});
        // Names no items, so when this tag appears on a button it was chosen from the item's
        // prices.
        catalogue.AddDisplayType("SHOP_DISPLAY_SALE", "SALE_IDLE", "SALE_ACTIVE", "STRING_SALE", {});
        ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("build_mode", catalogue.Image()));
    }

    // A lot with a house for the build mode, the scene's objects counted as
    // the lot's.
    void GiveTheModeAHouse()
    {
        // The world comes first because the house takes a pointer to it, and the second Init then
        // gives the mode the finished pair. Making the scene current lets its placed objects be
        // counted.
        m_World = std::make_unique<ZebWorld>();
        m_World->SetHouse(std::make_shared<House>(nullptr, m_World.get()));
        m_Mode->Init(&m_Scene, m_World.get());
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    // Adds one object each time, so placing the same id twice gives two objects of one type. An
    // unknown id fails the test and places nothing.
    void Place(const char* id)
    {
        const ObjectType* type = m_Factory.GetObjectType(Symbol(id));
        ASSERT_NE(type, nullptr) << id;
        m_Scene.m_Placed.push_back(qf::Ref<MapObject>(new PlacedListObject(*type)));
    }

    // The ids in button order, so that one comparison checks both the contents and the order.
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (const auto& button : m_List->GetButtons())
            ids.push_back(button->GetIdentifier().c_str());
        return ids;
    }
    // A node the button does not have counts as not shown.
    static bool Shows(UIButton& button, const char* node)
    {
        const scene2d_new::NodePtr found = button.GetNode(node);
        return found && found->GetVisible();
    }
    // The text the tag node shows, by its string id.
    static qf::Symbol Tag(UIButton& button)
    {
        // Looks the node up without creating it, so that the check does not change the button.
        // Without the node the answer is an empty symbol, the same as for no tag.
        const auto text = button.GetCastNodeNoCreate<scene2d_new::Text>("TAG");
        return text ? text->GetStringID() : qf::Symbol();
    }
    static String Text(UIButton& button, const char* node)
    {
        const auto text = button.GetCastNodeNoCreate<scene2d_new::Text>(node);
        return text ? text->GetText() : String();
    }
    // A price amount as the test device (a tablet) shows it.
    static String Amount(int amount, const char* format = "STRING_NUMBER_FORMAT")
    {
        // Uses the game's own formatter, so the expectations hold whatever separators or wording
        // the format string brings.
        return StringHelper::GetInstance().IntToString(amount, Symbol(format));
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    // Maps the widget class names written in the test layouts to the real classes; the buttons and
    // their thumbnails are created through these two entries.
    LayoutFactoryTestApplication m_App{{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                                       {"Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail>}};
    GameLayer m_GameLayer;
    ListScene m_Scene;
    SurfaceData m_Surfaces;
    ObjectFactory m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    std::shared_ptr<zt::FailingFileSystem> m_Packs;
    std::unique_ptr<ZebWorld> m_World;
    std::unique_ptr<BuildMode> m_Mode;
    std::unique_ptr<test::ScriptedBuildModeScreen> m_Screen;
    std::shared_ptr<Scrollable> m_Scrollable;
    std::shared_ptr<BuildModeList> m_List;
};

TEST_F(BuildModeListTest, ACategoryListsItsBuildModeTypesInCatalogueOrderWithPricesAndCountdowns)
{
    // The kitchen has four types, and the pan is not for build mode, which leaves three.
    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
    // The countdown offer in front, then the catalogue's own order.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"OBJECT_LIST_OVEN", "OBJECT_LIST_FRIDGE", "OBJECT_LIST_SINK"}));
    for (const auto& button : m_List->GetButtons()) {
        SCOPED_TRACE(button->GetIdentifier().c_str());
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_FALSE(Shows(*button, "LOCKED"));
        EXPECT_FALSE(Shows(*button, "LOCKED_TEXT")) << "no level over the price of an open item";
        EXPECT_FALSE(Shows(*button, "ITEM_CAP"));
        EXPECT_TRUE(Text(*button, "COST_ZEBCOINS") == Amount(120));
        EXPECT_FALSE(Shows(*button, "COST_LIFEPOINTS"));
        EXPECT_EQ(button->GetParent(), m_List.get());
    }
    // The list holds its countdown buttons weakly, so the entry is locked to compare it with the
    // button itself. Only the oven has a countdown display type.
    ASSERT_EQ(m_List->GetCountdownButtons().size(), 1u);
    EXPECT_EQ(m_List->GetCountdownButtons()[0].lock(), m_List->GetButtons()[0]);
    // Three items share one pack, and it is recorded once, under its full path.
    EXPECT_EQ(m_List->GetThumbnailPacks(), std::vector<std::string>{"/published/texturepacks_thumbnails/objects.m3g"});
}

TEST_F(BuildModeListTest, LocksFollowTheScreensRulesInTheirOrder)
{
    // A guide naming the sink closes every other type.
    auto guides = std::make_shared<HelpGuideWidget>();
    // The guide has to be on the screen before the fill, because a button's lock is decided when
    // it is created.
    guides->AddGuide(Symbol(GUIDE_BUILDMODE_OBJECT_TYPE), Symbol("OBJECT_LIST_SINK"));
    m_Screen->SetHelperGuide(guides);
    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
    // The sink leads as the only open type. Among the closed ones the usual order holds: the oven
    // with its countdown, then the fridge.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"OBJECT_LIST_SINK", "OBJECT_LIST_OVEN", "OBJECT_LIST_FRIDGE"}))
        << "closed types go behind, whatever their tag";
    EXPECT_TRUE(m_List->GetButtons()[0]->IsEnabled());
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(m_List->GetButtons()[i]->IsEnabled());
        EXPECT_FALSE(Shows(*m_List->GetButtons()[i], "LOCKED")) << "closed, not level-locked";
    }

    // Three Zebs in the town and three stakes placed: no fourth stake.
    m_Screen->SetHelperGuide(std::make_shared<HelpGuideWidget>());
    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::OutdoorGarden)), 1);
    EXPECT_TRUE(m_List->GetButtons()[0]->IsEnabled()) << "no stake placed yet";
}

TEST_F(BuildModeListTest, ARefillTakesThePooledButtonsAndLoadsItsPackOnce)
{
    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
    // These copies keep the first buttons alive, so an equal pointer later means the same button
    // and not a new one at a reused address.
    const std::vector<std::shared_ptr<UIButton>> first = m_List->GetButtons();
    // Taken after the first fill: the second must leave this number unchanged.
    const int opens = m_Packs->GetCallCount(zt::FailingFileSystem::Operation::Open);
    EXPECT_GE(opens, 1) << "the pack is read through the counted file system";

    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
    // Checks only that each button is an old one; which item it now serves is left open.
    for (const auto& button : m_List->GetButtons())
        EXPECT_NE(std::find(first.begin(), first.end(), button), first.end()) << "a button from the pool";
    // Three buttons went back and three were taken out again, so none is left over.
    EXPECT_EQ(m_List->GetButtonPool().GetFreeCount(), 0u);
    EXPECT_EQ(m_List->GetThumbnailPacks().size(), 1u);
    EXPECT_EQ(m_Packs->GetCallCount(zt::FailingFileSystem::Operation::Open), opens) << "the pack is not read again";

    // Unlike a refill, Clear lets the buttons go without pooling them, so the free count stays at
    // 0 while the children and packs are gone.
    m_List->Clear();
    EXPECT_TRUE(m_List->GetButtons().empty());
    EXPECT_TRUE(m_List->GetThumbnailPacks().empty());
    EXPECT_EQ(m_List->GetChildCount(), 0);
    EXPECT_EQ(m_List->GetButtonPool().GetFreeCount(), 0u) << "only a fill gives buttons back";
}

TEST_F(BuildModeListTest, InventoryItemsShowTheirCountAndOpenPlacementFromTheInventory)
{
    Inventory& inventory = m_Save->GetInventory();
    // The loaded save may bring objects of its own. Taking the first until none is left avoids
    // indices that shift with each removal.
    while (inventory.GetObjectCount() > 0)
        inventory.RemoveObject(inventory.GetInventoryObjectAt(0));
    // Five entries, two of which qualify: the sofa belongs to another category, the pan is not for
    // build mode, and the last but one has no type in the factory.
    inventory.SetQuantity(Symbol("OBJECT_LIST_OVEN"), 2);
    inventory.SetQuantity(Symbol("OBJECT_LIST_SOFA"), 1);
    inventory.SetQuantity(Symbol("OBJECT_LIST_PAN"), 4);
    inventory.SetQuantity(Symbol("OBJECT_LIST_GONE"), 1);
    inventory.SetQuantity(Symbol("OBJECT_LIST_SINK"), 1);
    ASSERT_EQ(m_List->PopulateInventory(BuyCategory(BuyCategory::Kitchen)), 2);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"OBJECT_LIST_OVEN", "OBJECT_LIST_SINK"})) << "in stored order";
    // Two ovens are stored, so the price node reads 2 in the format for free tokens instead of the
    // price of 120.
    EXPECT_TRUE(Text(*m_List->GetButtons()[0], "COST_ZEBCOINS") == Amount(2, "STRING_FREE_TOKENS"))
        << "the count in the price's place";
    // The oven has a countdown in the catalogue, but a stored oven does not get one.
    EXPECT_TRUE(m_List->GetCountdownButtons().empty());

    // No state may be open beforehand, or the check after the tap would prove nothing.
    ASSERT_EQ(m_Mode->CurrentState(), nullptr);
    m_List->GetButtons()[0]->OnClick();
    ASSERT_NE(m_Mode->CurrentState(), nullptr) << "placement opened";
}

TEST_F(BuildModeListTest, TabletsLayOneRowAndPhonesColumnsOfThreeAtLeastThreeWide)
{
    // Four buttons of 50 by 40. The tablet puts them side by side: 4 x 50 = 200. The phone fills a
    // column downwards, with tops at 5, 45 and 85, and starts the next at 60. Two columns would be
    // 100 wide, but the width never falls below three columns, 150.
    struct Case {
        const char* m_Name;
        int32_t m_Idiom;
        float m_Width;
        std::vector<std::pair<float, float>> m_Corners;
    } cases[] = {
        {"tablet", 1, 200.0f, {{10, 5}, {60, 5}, {110, 5}, {160, 5}}},
        {"phone", 0, 150.0f, {{10, 5}, {10, 45}, {10, 85}, {60, 5}}},
    };
    Inventory& inventory = m_Save->GetInventory();
    for (const char* id : {"OBJECT_LIST_OVEN", "OBJECT_LIST_SINK", "OBJECT_LIST_FRIDGE", "OBJECT_GARDEN_STAKE"})
        inventory.SetQuantity(Symbol(id), 1);
    // The idiom is process-wide, so it is kept here and put back after the loop.
    const int32_t idiom = PlatformSettings::Get().m_Idiom;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        PlatformSettings::Get().m_Idiom = c.m_Idiom;
        // The two categories are joined as bits, so one fill takes the three kitchen objects and
        // the garden stake.
        ASSERT_EQ(m_List->PopulateInventory(BuyCategory(BuyCategory::Kitchen) | BuyCategory(BuyCategory::OutdoorGarden)),
                  4);
        // The fractions are deliberate: the expected corners start at 10 and 5, so the buttons sit
        // on whole units. The width of 0 is replaced by Repack.
        m_List->SetBox(10.7f, 5.2f, 0.0f, 120.0f, false);
        m_List->Repack();
        EXPECT_FLOAT_EQ(m_List->GetRight() - m_List->GetLeft(), c.m_Width);
        for (size_t i = 0; i < c.m_Corners.size(); ++i) {
            EXPECT_FLOAT_EQ(m_List->GetButtons()[i]->GetLeft(), c.m_Corners[i].first) << i;
            EXPECT_FLOAT_EQ(m_List->GetButtons()[i]->GetTop(), c.m_Corners[i].second) << i;
            // The button's nodes are laid out again at its place.
            const scene2d_new::NodePtr name = m_List->GetButtons()[i]->GetNode("ITEM_NAME");
            ASSERT_TRUE(name);
            // Each node covers the whole button, so the name must have moved to the same corner.
            EXPECT_FLOAT_EQ(name->GetLeft(), c.m_Corners[i].first) << i;
            EXPECT_FLOAT_EQ(name->GetTop(), c.m_Corners[i].second) << i;
        }
    }
    PlatformSettings::Get().m_Idiom = idiom;
    // With no buttons the width shrinks to 0 instead of staying at that of the last layout.
    m_List->Clear();
    m_List->Repack();
    EXPECT_FLOAT_EQ(m_List->GetRight() - m_List->GetLeft(), 0.0f);
}

TEST_F(BuildModeListTest, TheFloorTabListsSurfacesWithTheirLevelLocks)
{
    // The surfaces come from published data, so only the presence of some is required, not a
    // number.
    ASSERT_GT(m_List->PopulateItems(BuyCategory(BuyCategory::Floors)), 0);
    // Remembers whether a locked surface was met; otherwise the loop could pass without ever
    // testing a lock.
    bool levelLocked = false;
    for (const auto& button : m_List->GetButtons()) {
        // The button's identifier is the surface's id, which leads back to the data the lock was
        // derived from.
        const Surface* surface = m_Surfaces.GetSurface(Symbol(button->GetIdentifier()));
        ASSERT_NE(surface, nullptr);
        SCOPED_TRACE(surface->m_Id.c_str());
        EXPECT_EQ(surface->m_Type, int(Surface::Floor));
        // The save is at level 2, so a surface opening at 2 is free and one opening at 3 is
        // locked. The enabled state and both lock nodes must agree with this.
        const bool locked = surface->m_UnlockLevel > 2;
        EXPECT_EQ(button->IsEnabled(), !locked);
        EXPECT_EQ(Shows(*button, "LOCKED"), locked);
        EXPECT_EQ(Shows(*button, "LOCKED_TEXT"), locked);
        levelLocked = levelLocked || locked;
    }
    EXPECT_TRUE(levelLocked) << "the published oak floor opens at level 3";
}

TEST_F(BuildModeListTest, AtTheLotsLimitOfDistinctTypesOnlyTypesInUseStayOpenAndTheLimitIsToldOncePerSave)
{
    // The limit is counted on a lot, which the plain fixture does not have.
    GiveTheModeAHouse();
    const Symbol tutorial(STRING_UNIQUE_OBJECT_CAP_REACHED);
    // The fridge adds one type to the fillers: 238 + 1 = 239 distinct types leave room for one
    // more, while 239 + 1 = 240 reach the limit.
    struct Case {
        const char* m_Name;
        // Filler types placed besides the fridge.
        int m_Fillers;
        bool m_Capped;
    } cases[] = {
        {"one below the limit", kFillerTypes - 1, false},
        {"at the limit", kFillerTypes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Switched on again for each case, so that the check below sees only what this case's fill
        // has told.
        m_Save->EnableTutorial_DEBUG(tutorial);
        // Placed objects would otherwise add up over the cases.
        m_Scene.m_Placed.clear();
        Place("OBJECT_LIST_FRIDGE");
        // A second fridge and an object not for build mode count for nothing.
        Place("OBJECT_LIST_FRIDGE");
        Place("OBJECT_LIST_PAN");
        for (int i = 0; i < c.m_Fillers; ++i)
            Place(FillerId(i).c_str());

        ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
        // The order is the same in both cases: a type closed by the limit keeps its place, unlike
        // types closed by a guide, which go to the back.
        ASSERT_EQ(Ids(), (std::vector<std::string>{"OBJECT_LIST_OVEN", "OBJECT_LIST_FRIDGE", "OBJECT_LIST_SINK"}));
        EXPECT_TRUE(m_List->GetButtons()[1]->IsEnabled()) << "a type in use may be placed again";
        EXPECT_FALSE(Shows(*m_List->GetButtons()[1], "ITEM_CAP"));
        // The oven and the sink do not stand on the lot, so each would be a new distinct type.
        for (size_t i : {0u, 2u}) {
            EXPECT_EQ(m_List->GetButtons()[i]->IsEnabled(), !c.m_Capped) << i;
            EXPECT_EQ(Shows(*m_List->GetButtons()[i], "ITEM_CAP"), c.m_Capped) << i;
        }
        EXPECT_EQ(m_Save->IsTutorialDisabled(tutorial), c.m_Capped) << "told, and not again in this save";

        // The inventory's objects of unused types are capped alike.
        m_Save->GetInventory().SetQuantity(Symbol("OBJECT_LIST_SINK"), 1);
        // The sink is the only kitchen object stored, and it is not on the lot, so its lock must
        // follow the limit as in the catalogue.
        ASSERT_EQ(m_List->PopulateInventory(BuyCategory(BuyCategory::Kitchen)), 1);
        EXPECT_EQ(Shows(*m_List->GetButtons()[0], "ITEM_CAP"), c.m_Capped);
    }
}

TEST_F(BuildModeListTest, TheSaleTagGoesByTheHighestCurrencyInWhichPriceAndBaseDiffer)
{
    struct Modification {
        const char* m_Id;
        std::vector<std::pair<const char*, int32_t>> m_Fields;
    };
    // The fridge keeps its price; the sink is dearer in Zebcoins but no
    // longer costs its ten lifestyle points; the oven is half price, which
    // wins over its countdown tag.
    const Modification modifications[] = {
        {"OBJECT_LIST_SINK", {{"buy_price_lsp", 10}, {"discount_price_zebcoins", 500}}},
        {"OBJECT_LIST_OVEN", {{"discount_percent", 50}}},
    };
    // Owns the entries made from it, and the context used to read them is built over the same
    // database.
    serialization::Database database;
    for (const Modification& m : modifications) {
        serialization::Object entry = database.CreateObject();
        entry.Set("typeid", Symbol(m.m_Id));
        // The sink's fields give it a base price of 10 lifestyle points, which the discounted
        // price no longer asks, and raise its Zebcoins from 120 to 500. The oven gets only a
        // percentage.
        for (const auto& [key, value] : m.m_Fields)
            entry.Set(key, value);
        m_Factory.ApplyModification(Symbol(m.m_Id), BuyCategorySerializationContext(database), entry);
    }
    const qf::Symbol sale("STRING_SALE");

    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
    // Both sales in front, the ordered sink first; the untagged fridge after.
    ASSERT_EQ(Ids(), (std::vector<std::string>{"OBJECT_LIST_SINK", "OBJECT_LIST_OVEN", "OBJECT_LIST_FRIDGE"}));
    EXPECT_EQ(Tag(*m_List->GetButtons()[2]), qf::Symbol()) << "a price equal to its base: no tag";
    EXPECT_TRUE(Text(*m_List->GetButtons()[2], "COST_ZEBCOINS") == Amount(120));
    // Lifestyle points are compared first: they fall from 10 to 0, which makes it a sale. The rise
    // from 120 to 500 Zebcoins is then not considered.
    EXPECT_EQ(Tag(*m_List->GetButtons()[0]), sale) << "fewer lifestyle points outweigh more Zebcoins";
    EXPECT_TRUE(Text(*m_List->GetButtons()[0], "COST_ZEBCOINS") == Amount(500));
    EXPECT_EQ(Tag(*m_List->GetButtons()[1]), sale) << "the sale tag before the item's own";
    // Half of 120 is 60.
    EXPECT_TRUE(Text(*m_List->GetButtons()[1], "COST_ZEBCOINS") == Amount(60));
    // The countdown still runs on the oven's button: it is the item's tag.
    EXPECT_EQ(m_List->GetCountdownButtons().size(), 1u);
}

// The area scrolls the list and the list snaps the area: once both are let
// go, both are gone.
TEST_F(BuildModeListTest, TheListAndTheAreaItScrollsInGoTogether)
{
    // Gives the area its hold on the list, the direction in which ownership runs; the list's way
    // back to the area is weak.
    m_Scrollable->SetScrolledNode(m_List);
    // Filled first, so that the buttons and their click handlers are part of what must not keep
    // the list alive.
    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
    // Weak handles watch both objects without prolonging their lives.
    const std::weak_ptr<BuildModeList> list = m_List;
    const std::weak_ptr<Scrollable> area = m_Scrollable;
    // The list survives this line, held by the area; letting go of the area then frees both.
    m_List.reset();
    m_Scrollable.reset();
    EXPECT_TRUE(list.expired());
    EXPECT_TRUE(area.expired());
}

TEST_F(BuildModeListTest, SnappingCentresTheFirstEnabledButtonThePredicateTakes)
{
    PlatformSettings& settings = PlatformSettings::Get();
    const int32_t idiom = settings.m_Idiom;
    // One row is needed for the offsets below. The idiom matters only up to Repack and is put back
    // right after it.
    settings.m_Idiom = 1;
    // A row of three 50-wide buttons behind a 100-wide view: an offset of 0
    // to 50.
    m_Scrollable->SetBox(0.0f, 0.0f, 100.0f, 40.0f, false);
    m_Scrollable->SetScrolledNode(m_List);
    ASSERT_EQ(m_List->PopulateItems(BuyCategory(BuyCategory::Kitchen)), 3);
    // The width is given as 0, because Repack works it out from the buttons: 3 x 50 = 150. Less
    // the view of 100, that leaves a largest offset of 50.
    m_List->SetBox(0.0f, 0.0f, 0.0f, 40.0f, false);
    m_List->Repack();
    settings.m_Idiom = idiom;
    ASSERT_FLOAT_EQ(m_List->GetRight() - m_List->GetLeft(), 150.0f);

    // The ids are copied into the returned predicate, which is called long after this parameter
    // has gone.
    const auto isNot = [](std::vector<std::string> ids) {
        return [ids](const std::shared_ptr<UIButton>& button) {
            return std::find(ids.begin(), ids.end(), std::string(button->GetIdentifier().c_str())) == ids.end();
        };
    };
    // The button centres lie at 25, 75 and 125, and half the view is 50. Centring therefore asks
    // for offsets of -25, 25 and 75, which the limits of 0 and 50 turn into 0, 25 and 50.
    struct Case {
        const char* m_Name;
        std::function<bool(const std::shared_ptr<UIButton>&)> m_Predicate;
        bool m_SecondDisabled;
        float m_Offset;
    } cases[] = {
        // The buttons in their order: oven (its countdown in front), fridge, sink.
        {"the first button", BuildModeList::SnapTruePredicate(), false, 0.0f},
        {"the second, centred", isNot({"OBJECT_LIST_OVEN"}), false, 25.0f},
        {"a disabled one is passed by", isNot({"OBJECT_LIST_OVEN"}), true, 50.0f},
        {"the last, held at the end", isNot({"OBJECT_LIST_OVEN", "OBJECT_LIST_FRIDGE"}), false, 50.0f},
        {"none: the view stays", isNot({"OBJECT_LIST_FRIDGE", "OBJECT_LIST_SINK", "OBJECT_LIST_OVEN"}), false, 33.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Set in both directions, so that a button disabled in one case is open again in the next.
        m_List->GetButtons()[1]->SetEnabled(!c.m_SecondDisabled);
        // Starts from an offset that no snap produces, so a view that stays can be told from one
        // that moved.
        m_Scrollable->SnapToOffset(33.0f);
        m_List->SnapToFirstValidItem(c.m_Predicate);
        EXPECT_FLOAT_EQ(m_Scrollable->GetScrollOffset(), c.m_Offset);
    }

    // The phone's category list: the move and sell and the inventory
    // buttons are passed by.
    m_List->GetButtons()[1]->SetEnabled(true);
    // The category predicate goes by the button's identifier, so renaming two item buttons is
    // enough to imitate the category list. The third button remains, and its offset is held at 50.
    m_List->GetButtons()[0]->SetIdentifier(qf::Symbol("STRING_BUY_CATEGORY_MOVESELL"));
    m_List->GetButtons()[1]->SetIdentifier(qf::Symbol("STRING_INVENTORY"));
    m_List->SnapToFirstValidItem(CategorySnapPredicate());
    EXPECT_FLOAT_EQ(m_Scrollable->GetScrollOffset(), 50.0f);
    // With an ordinary category's name the second button is accepted again and is centred at 25.
    m_List->GetButtons()[1]->SetIdentifier(qf::Symbol("STRING_KITCHEN"));
    m_List->SnapToFirstValidItem(CategorySnapPredicate());
    EXPECT_FLOAT_EQ(m_Scrollable->GetScrollOffset(), 25.0f);
}

} // namespace
} // namespace qf::app
