// The catalogue data over "build_mode" databases built in code: the device's
// tabs only, categories and tab kinds translated by name, orderings where a
// later non-empty entry wins, display tags, thumbnail file names, the unlock
// rules of a tab, and a newer copy read in place.
#include "buildmode/ui/BuildModeData.h"

#include "TestAppEngine.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "data/Triggers.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"
#include "toolkit/UIButton.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Builder = test::BuildModeDatabaseBuilder;

// The builder stores Kitchen and Living in the "category" field, Floors and Roof in
// "category_ext", so the tests reach both halves of a category.
const BuyCategory kKitchen(BuyCategory::Kitchen);
const BuyCategory kLiving(BuyCategory::Living);
const BuyCategory kFloors(BuyCategory::Floors);
const BuyCategory kRoof(BuyCategory::Roof);

// Resets the shared data set folders before and after each test, so that a data set written by one
// test is not there for the next. BuildModeData reads at construction, so a test has to call Ship
// before it creates the object.
class BuildModeDataCatalogue : public testing::Test {
protected:
    void SetUp() override { test::DataSetFolders::Get().Reset(); }
    void TearDown() override { test::DataSetFolders::Get().Reset(); }

    // Writes the builder's image as the shipped "build_mode". ASSERT_TRUE needs a function
    // returning void, and a failure ends this helper, not the test that called it.
    static void Ship(Builder& builder) { ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("build_mode", builder.Image())); }
};

// Two tablet tabs and one phone tab, told apart by every field.
Builder TwoDeviceCatalogue()
{
    Builder builder;
    // The values follow the order of Tab's fields: low names, high names, kinds, icon, thumbnails,
    // title, level, events.
    builder.AddTab("category_tabs_ipad", {{"Kitchen"}, {}, {"Items"}, L"icon_kitchen", L"_kitchen", "STRING_KITCHEN",
                                          3, {"EVENT_A", "EVENT_B"}});
    // The empty thumbnails text gives this tab the plain "objects.m3g", the same name that a
    // category without a tab gets.
    builder.AddTab("category_tabs_ipad", {{}, {"Floors"}, {"House"}, L"icon_floors", L"", "STRING_FLOORS", 0, {}});
    // A second Kitchen tab with its own suffix: a lookup that took the last match would answer
    // "_second" instead of "_kitchen". Its two kinds also test a field with more than one bit.
    builder.AddTab("category_tabs_ipad", {{"Kitchen"}, {}, {"Garden", "Items"}, L"", L"_second", "STRING_AGAIN", 0, {}});
    // The suffix starts with a hyphen, unlike the tablet's underscores, to show that the text is
    // joined as it stands.
    builder.AddTab("category_tabs_iphone", {{"Living"}, {}, {"Garden"}, L"icon_phone", L"-p", "STRING_PHONE", 0, {}});
    return builder;
}

TEST_F(BuildModeDataCatalogue, ATabletReadsOnlyItsTabsWithNamesTranslatedAndTheFirstTabOfACategoryWins)
{
    // The expectations below fit the "category_tabs_ipad" entries, so on a phone they would fail
    // for a reason that has nothing to do with the reading.
    ASSERT_TRUE(Platform::GetPlatform()->IsTargetDeviceiPad()) << "the test platform is a tablet";
    Builder builder = TwoDeviceCatalogue();
    Ship(builder);
    const BuildModeData data;
    const std::vector<BuildModeData::CategoryTabData>& tabs = data.GetCategoryTabData();
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].m_Category, kKitchen);
    // The stored enum lists Items second while the program's Items is 8, so equality here shows
    // that the kind was translated by its name.
    EXPECT_EQ(tabs[0].m_BuildCategory, BuildModeData::Items);
    EXPECT_EQ(tabs[0].m_Icon, "icon_kitchen");
    EXPECT_EQ(tabs[0].m_Thumbnails, "_kitchen");
    EXPECT_EQ(tabs[0].m_Title, Symbol("STRING_KITCHEN"));
    EXPECT_EQ(tabs[0].m_UnlockLevel, 3);
    EXPECT_EQ(tabs[0].m_UnlockEvents, (std::vector<Symbol>{Symbol("EVENT_A"), Symbol("EVENT_B")}));
    EXPECT_EQ(tabs[1].m_Category, kFloors);
    EXPECT_EQ(tabs[1].m_BuildCategory, BuildModeData::House);
    // Garden is 1 and Items is 8, so the field must be 9: both names are translated and joined.
    EXPECT_EQ(tabs[2].m_BuildCategory, BuildModeData::Garden | BuildModeData::Items);

    // Addresses are compared, not values, because the getter returns a reference into the tab
    // list. Equal contents in another tab would not pass.
    EXPECT_EQ(&data.GetCategoryTabData(kKitchen), &tabs[0]) << "the first of two tabs of a category";
    EXPECT_EQ(&data.GetCategoryTabData(kFloors), &tabs[1]);
    EXPECT_EQ(&data.GetCategoryTabData(kLiving), &tabs[0]) << "a phone's category: no tab here, the first tab";

    // Kitchen gives "objects" + "_kitchen" + ".m3g". Floors has a tab with an empty text. Living
    // has no tab here and gets the plain name, not the suffix of the first tab that
    // GetCategoryTabData falls back to. Kitchen with Living matches no tab, since the categories
    // must be equal and not merely overlap.
    struct Case {
        BuyCategory m_Category;
        const char* m_File;
    } cases[] = {
        {kKitchen, "objects_kitchen.m3g"},
        {kFloors, "objects.m3g"},
        {kLiving, "objects.m3g"},
        {kKitchen | kLiving, "objects.m3g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_File);
        EXPECT_EQ(data.ThumbnailFile(c.m_Category), c.m_File);
    }
}

TEST_F(BuildModeDataCatalogue, APhoneReadsOnlyItsOwnTabs)
{
    Builder builder = TwoDeviceCatalogue();
    Ship(builder);
    // The simulator's device follows the interface idiom: 0 is a phone.
    const int32_t idiom = PlatformSettings::Get().m_Idiom;
    // The idiom has to be set before the data is constructed, because the constructor picks the
    // device's tabs.
    PlatformSettings::Get().m_Idiom = 0;
    ASSERT_FALSE(Platform::GetPlatform()->IsTargetDeviceiPad());
    const BuildModeData data;
    // The tabs have been read by now, so the setting can go back for the tests that follow; the
    // checks below still expect the phone's tab.
    PlatformSettings::Get().m_Idiom = idiom;
    ASSERT_EQ(data.GetCategoryTabData().size(), 1u);
    EXPECT_EQ(data.GetCategoryTabData()[0].m_Category, kLiving);
    EXPECT_EQ(data.GetCategoryTabData()[0].m_BuildCategory, BuildModeData::Garden);
    EXPECT_EQ(data.ThumbnailFile(kLiving), "objects-p.m3g") << "the text as it stands, no separator added";
    EXPECT_EQ(data.ThumbnailFile(kKitchen), "objects.m3g");
}

TEST_F(BuildModeDataCatalogue, ALaterNonEmptyOrderingWinsAndAnEmptyOneNeverClears)
{
    Builder builder;
    // Three entries for Kitchen: A and B, then C, then nothing. The result is C alone, so a later
    // list replaces the earlier one whole instead of adding to it, and the empty one is passed
    // over.
    builder.AddOrdering({"Kitchen"}, {}, {"OBJECT_A", "OBJECT_B"});
    builder.AddOrdering({"Kitchen"}, {}, {"OBJECT_C"});
    builder.AddOrdering({"Kitchen"}, {}, {});
    builder.AddOrdering({"Living"}, {}, {});
    builder.AddOrdering({}, {"Roof"}, {"SURFACE_R"});
    // The builder declares this name but the program has no such category.
    builder.AddOrdering({"FutureCategory"}, {}, {"OBJECT_UNKNOWN"});
    Ship(builder);
    const BuildModeData data;
    EXPECT_EQ(data.GetItemOrdering(kKitchen), std::vector<Symbol>{Symbol("OBJECT_C")});
    EXPECT_TRUE(data.GetItemOrdering(kLiving).empty());
    EXPECT_EQ(data.GetItemOrdering(kRoof), std::vector<Symbol>{Symbol("SURFACE_R")});
    EXPECT_TRUE(data.GetItemOrdering(kKitchen | kLiving).empty()) << "exactly the category";
    // A name the program lacks translates to no bits: the entry files under None.
    EXPECT_EQ(data.GetItemOrdering(BuyCategory::None), std::vector<Symbol>{Symbol("OBJECT_UNKNOWN")});
    // The three keys are Kitchen, Roof and None. Living's empty entry makes no key, and neither do
    // the lookups above that found nothing.
    EXPECT_EQ(data.GetItemOrderings().size(), 3u);
}

TEST_F(BuildModeDataCatalogue, OrderingKeysCompareTheHighWordAsSignedFirst)
{
    const BuildModeData::CategoryOrder less;
    // Read as a signed number 0x80000000 is -2147483648 and comes before 0; read as unsigned it
    // would come after.
    EXPECT_TRUE(less(BuyCategory(0, 0x80000000u), BuyCategory(0xffffffffu, 0))) << "a negative high word first";
    EXPECT_TRUE(less(BuyCategory(0x80000000u, 1), BuyCategory(0x80000001u, 1))) << "then the low word, unsigned";
    // A key must not be less than itself: std::map takes two keys as equal when neither is less
    // than the other.
    EXPECT_FALSE(less(BuyCategory(5, 1), BuyCategory(5, 1)));
}

// A button that shows its state clips.
class RecordingButton : public UIButton {
public:
    // The button is made without a layout entity, so it has no children until a test appends one.
    RecordingButton() : UIButton(std::shared_ptr<scene2d_new::layouts::LayoutEntity>()) {}
    // Gives the empty symbol for a state without a clip, so a clip that was never set shows up as
    // a mismatch. In these tests state 0 is the idle look and state 1 the selected one.
    qf::Symbol Clip(int state) const
    {
        const auto found = m_StateAnimations.find(state);
        return found != m_StateAnimations.end() ? found->second : qf::Symbol();
    }
};

TEST_F(BuildModeDataCatalogue, DisplayTagsTakeTheSaleFirstThenTheFirstTypeListingTheItem)
{
    Builder builder;
    // OBJECT_B stands in this type and in the next, so its tag shows which of the two wins.
    builder.AddDisplayType("SHOP_DISPLAY_NEW", "NEW_IDLE", "NEW_SELECTED", "STRING_NEW", {"OBJECT_A", "OBJECT_B"});
    builder.AddDisplayType("SHOP_DISPLAY_HOT", "HOT_IDLE", "HOT_SELECTED", "STRING_HOT", {"OBJECT_B", "OBJECT_C"});
    // This type lists no items, so it can be reached through the sale flag and not through an
    // item.
    builder.AddDisplayType("SHOP_DISPLAY_SALE", "SALE_IDLE", "SALE_SELECTED", "STRING_SALE", {});
    Ship(builder);
    const BuildModeData data;
    // OBJECT_C appears with and without a sale to show that the sale overrides its own type.
    // OBJECT_NONE is in no list: on sale it still gets the sale tag, otherwise it gets the empty
    // symbol and the button must stay as it was.
    struct Case {
        const char* m_Item;
        bool m_OnSale;
        const char* m_Tag;
        const char* m_Idle;
        const char* m_Label;
    } cases[] = {
        {"OBJECT_A", false, "SHOP_DISPLAY_NEW", "NEW_IDLE", "STRING_NEW"},
        {"OBJECT_B", false, "SHOP_DISPLAY_NEW", "NEW_IDLE", "STRING_NEW"},
        {"OBJECT_C", false, "SHOP_DISPLAY_HOT", "HOT_IDLE", "STRING_HOT"},
        {"OBJECT_C", true, "SHOP_DISPLAY_SALE", "SALE_IDLE", "STRING_SALE"},
        {"OBJECT_NONE", true, "SHOP_DISPLAY_SALE", "SALE_IDLE", "STRING_SALE"},
        {"OBJECT_NONE", false, "", "KEPT", "STRING_KEPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Item) + (c.m_OnSale ? " on sale" : ""));
        EXPECT_EQ(data.GetDisplayTag(Symbol(c.m_Item), c.m_OnSale), Symbol(c.m_Tag));
        auto button = std::make_shared<RecordingButton>();
        auto tag = std::make_shared<scene2d_new::Text>(std::shared_ptr<scene2d_new::layouts::LayoutEntity>());
        tag->SetIdentifier(qf::Symbol("TAG"));
        // The text node has to be a child of the button before a string is set by the name "TAG",
        // both here and in SetupItemDisplay.
        button->AppendChild(tag);
        // The button starts with a look of its own, so that one left alone can be told from one
        // that was given empty values.
        button->SetStateAnimation(0, qf::Symbol("KEPT"));
        button->SetStringID("TAG", Symbol("STRING_KEPT"));
        data.SetupItemDisplay(Symbol(c.m_Item), button, c.m_OnSale);
        EXPECT_EQ(button->Clip(0), qf::Symbol(c.m_Idle));
        EXPECT_EQ(tag->GetStringID(), qf::Symbol(c.m_Label));
    }
    // This button has no "TAG" child, so the label has nowhere to go; the clips must be set all
    // the same.
    auto button = std::make_shared<RecordingButton>();
    data.SetupItemDisplay(Symbol("OBJECT_C"), button, false);
    EXPECT_EQ(button->Clip(1), qf::Symbol("HOT_SELECTED")) << "the selected state's clip";
    // A null button is accepted; the call has nothing to show for it and just has to return.
    data.SetupItemDisplay(Symbol("OBJECT_C"), nullptr, false);
}

// Both functions are static, so the test needs neither a fixture nor a data set.
TEST(BuildModeDataTabNames, KindsAndTabButtonNamesMapBothWays)
{
    struct Case {
        int m_Kind;
        const char* m_Symbol;
    } cases[] = {
        {BuildModeData::Garden, "BUTTON_TAB_GARDEN"},     {BuildModeData::House, "BUTTON_TAB_HOUSE"},
        {BuildModeData::Inventory, "BUTTON_TAB_INVENTORY"}, {BuildModeData::Items, "BUTTON_TAB_ITEMS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Symbol);
        EXPECT_EQ(BuildModeData::CategoryToSymbol(BuildModeData::BuildModeCategory(c.m_Kind)), Symbol(c.m_Symbol));
        EXPECT_EQ(BuildModeData::SymbolToCategory(Symbol(c.m_Symbol)), c.m_Kind);
    }
    // 3 is Garden and House together and 0 is no kind at all; neither is a single bit, so neither
    // has a button name.
    EXPECT_EQ(BuildModeData::CategoryToSymbol(BuildModeData::BuildModeCategory(3)), Symbol(SYMBOL_NULL));
    EXPECT_EQ(BuildModeData::CategoryToSymbol(BuildModeData::BuildModeCategory(0)), Symbol(SYMBOL_NULL));
    // Names of no known tab fall back to Items, so the way from symbol to kind is not one to one.
    EXPECT_EQ(BuildModeData::SymbolToCategory(Symbol("BUTTON_TAB_BUILDMODE")), BuildModeData::Items);
    EXPECT_EQ(BuildModeData::SymbolToCategory(Symbol()), BuildModeData::Items);
}

TEST_F(BuildModeDataCatalogue, ANewerCopyIsReadInPlaceAndABrokenOneChangesNothing)
{
    {
        // No data set has been written yet. The object must still construct and answer its getters
        // with empty results; the block ends its life before the shipped copy is written.
        const BuildModeData none;
        EXPECT_TRUE(none.GetCategoryTabData().empty());
        EXPECT_EQ(none.ThumbnailFile(kKitchen), "objects.m3g");
        EXPECT_EQ(none.GetDisplayTag(Symbol("OBJECT_A"), false), Symbol());
        EXPECT_TRUE(none.GetItemOrdering(kKitchen).empty());
    }
    Builder shipped;
    shipped.AddTabEverywhere({{"Kitchen"}, {}, {"Items"}, L"", L"_old", "STRING_OLD", 0, {}});
    shipped.AddGardenUnlock(4, 2);
    Ship(shipped);
    // Not const, unlike in the other tests, because the update below needs the non-const
    // GetDatabase.
    BuildModeData data;
    ASSERT_EQ(data.GetGardenUnlocks().size(), 1u);
    EXPECT_EQ(data.GetGardenUnlocks()[0].m_Level, 4);
    EXPECT_EQ(data.GetGardenUnlocks()[0].m_Plots, 2);

    // The newer copy puts a Roof tab in front, changes Kitchen's suffix, adds an ordering and has
    // no garden unlocks. Anything kept from the old copy would therefore show in the counts or
    // values below.
    Builder newer;
    newer.AddTabEverywhere({{}, {"Roof"}, {"House"}, L"", L"_roof", "STRING_ROOF", 0, {}});
    newer.AddTabEverywhere({{"Kitchen"}, {}, {"Items"}, L"", L"_new", "STRING_NEW", 0, {}});
    newer.AddOrdering({"Kitchen"}, {}, {"OBJECT_A"});
    // Version 2 is above the shipped image's default of 1, which makes this copy the newer one.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("build_mode_new", newer.Image(2)));
    // The update goes through the database that `data` holds, and the same object must show the
    // new contents without being constructed again.
    data.GetDatabase().ApplyDatabaseUpdate(DataUpdater::GetUpdatePath("build_mode_new"));
    ASSERT_EQ(data.GetCategoryTabData().size(), 2u);
    EXPECT_EQ(data.ThumbnailFile(kKitchen), "objects_new.m3g");
    EXPECT_EQ(data.GetItemOrdering(kKitchen), std::vector<Symbol>{Symbol("OBJECT_A")});
    EXPECT_TRUE(data.GetGardenUnlocks().empty()) << "every collection is read anew";

    // These bytes cannot be loaded as a database, so Reload must report failure and leave the two
    // tabs of version 2 in place.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("build_mode_bad", std::string("not a database")));
    EXPECT_FALSE(data.GetDatabase().Reload(DataUpdater::GetUpdatePath("build_mode_bad")));
    EXPECT_EQ(data.GetCategoryTabData().size(), 2u) << "a copy that does not load changes nothing";
}

// A tab's unlock rules over a save at a level, an object factory with one
// kitchen type and the trigger store of that save.
class BuildModeDataTabUnlock : public BuildModeDataCatalogue {
protected:
    void SetUp() override
    {
        // The base class resets the folders first; done after the writes below, it would take away
        // the objects catalogue.
        BuildModeDataCatalogue::SetUp();
        test::ObjectsDatabaseBuilder objects;
        objects.AddType("OBJECT_ABSTRACT_KITCHEN").Set("abstract", true);
        // The one type with a buy category: it makes Kitchen a category with something to buy and
        // leaves Living without.
        serialization::Object sink = objects.AddType("OBJECT_SINK", "OBJECT_ABSTRACT_KITCHEN");
        sink.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Kitchen"}));
        // ShouldUnlockTab takes no arguments, so the factory, the save and the triggers set up
        // here reach it through shared state and must exist before a test asks.
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("objects_catalogue", objects.Image(1)));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(DataUpdater::GetUpdatePath("objects_catalogue")));
        m_Save = std::make_shared<SaveGame>();
        // Level 5 is the edge that the cases test: a tab for level 5 opens and one for level 6
        // does not.
        m_Save->SetMetascoreLevel(5);
        m_Engine.SetSaveGame(m_Save);
        Triggers::Get().AddPermanent(Symbol("EVENT_DONE"));
    }
    void TearDown() override
    {
        // Taken back so that the event does not count as triggered in a later test.
        Triggers::Get().Remove(Symbol("EVENT_DONE"));
        // The factory goes before the base class resets the folders that its database was read
        // from.
        m_Factory.reset();
        BuildModeDataCatalogue::TearDown();
    }

    // Declared first and so destroyed last, after the factory and this fixture's hold on the save.
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<ObjectFactory> m_Factory;
};

TEST_F(BuildModeDataTabUnlock, EventsUnlockAloneAndOtherwiseTheLevelAndAPurchasableTypeDo)
{
    // Checks the set-up itself: without this type the case "level reached and a type" would fail
    // although the rule is right.
    ASSERT_NE(m_Factory->GetObjectType(Symbol("OBJECT_SINK")), nullptr);
    struct Case {
        const char* m_Name;
        BuyCategory m_Category;
        int32_t m_Level;
        std::vector<const char*> m_Events;
        bool m_Unlocked;
    };
    // The rows that events open ask for level 99, above the save's 5, so the event alone can have
    // opened them; the untriggered row asks for level 0, so the event alone can have locked it.
    // The second row uses Living, which has no type to buy, to show that a triggered event
    // bypasses that rule too. The rows without events go on to the level and the type.
    const Case cases[] = {
        {"the null event", kKitchen, 99, {"EVENT_NOT_YET", nullptr}, true},
        {"a triggered event", kLiving, 99, {"EVENT_NOT_YET", "EVENT_DONE"}, true},
        {"untriggered events lock whatever the level", kKitchen, 0, {"EVENT_NOT_YET"}, false},
        {"level reached and a type", kKitchen, 5, {}, true},
        {"level not reached", kKitchen, 6, {}, false},
        {"no purchasable type", kLiving, 0, {}, false},
        {"a surface tab needs no type", kFloors, 5, {}, true},
        {"a tool tab needs no type", BuyCategory(BuyCategory::Construction), 1, {}, true},
        {"a surface tab needs the level", kFloors, 6, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        BuildModeData::CategoryTabData tab;
        tab.m_Category = c.m_Category;
        tab.m_UnlockLevel = c.m_Level;
        for (const char* event : c.m_Events)
            tab.m_UnlockEvents.push_back(event != nullptr ? Symbol(event) : Symbol());
        EXPECT_EQ(tab.ShouldUnlockTab(), c.m_Unlocked);
    }
}

TEST_F(BuildModeDataTabUnlock, AskingNeverUsesUpAOneShotUnlock)
{
    // A one-shot trigger can be used up by a query that consumes it. The second check below would
    // then fail.
    Triggers::Get().Add(Symbol("EVENT_ONCE"), Symbol(), Triggers::Type::kOneShot, 0, -1);
    BuildModeData::CategoryTabData tab;
    tab.m_UnlockEvents = {Symbol("EVENT_ONCE")};
    EXPECT_TRUE(tab.ShouldUnlockTab());
    EXPECT_TRUE(tab.ShouldUnlockTab()) << "the tab stays open at the next rebuild";
    // The fixture's TearDown removes EVENT_DONE alone, so this test takes back its own trigger.
    Triggers::Get().Remove(Symbol("EVENT_ONCE"));
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

// Binary mode keeps the bytes from being translated as text. A file that cannot be opened gives an
// empty string, which the test below reports.
std::string PublishedCatalogueBytes()
{
    std::ifstream file(std::string(ZT_PUBLISHED_CONTENT_DIR) + "/data/build_mode.sb", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(BuildModeDataCatalogue, ThePublishedCatalogueHasTabsOfEveryKindAndTheSaleTag)
{
    const std::string bytes = PublishedCatalogueBytes();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("build_mode", bytes));
    const BuildModeData data;
    ASSERT_TRUE(data.GetDatabase().IsValid());
    // Collects the kinds of all tabs with OR; the check after the loop needs all four bits, 1 + 2
    // + 4 + 8 = 15.
    int32_t kinds = 0;
    for (const BuildModeData::CategoryTabData& tab : data.GetCategoryTabData()) {
        SCOPED_TRACE(tab.m_Title.c_str());
        // A category whose names are all unknown to the program translates to no bits and is false
        // here.
        EXPECT_TRUE(bool(tab.m_Category)) << "every category name is the program's";
        kinds |= tab.m_BuildCategory;
    }
    EXPECT_EQ(kinds, BuildModeData::Garden | BuildModeData::House | BuildModeData::Inventory | BuildModeData::Items);
    EXPECT_EQ(data.GetCategoryTabData().front().m_Category, BuyCategory(BuyCategory::Specials));
    EXPECT_EQ(data.GetDisplayTag(Symbol("OBJECT_COUCH_BASIC"), true), Symbol(SHOP_DISPLAY_SALE));
    // The sale flag alone decides the tag checked above, whatever the item. This line shows that
    // the data also holds a display type for that tag, and that it comes first.
    EXPECT_EQ(data.GetDisplayTypes().front().m_DisplayTypeId, Symbol(SHOP_DISPLAY_SALE));
    EXPECT_FALSE(data.GetItemOrdering(BuyCategory(BuyCategory::Kitchen)).empty());
    EXPECT_FALSE(data.GetGardenUnlocks().empty());
}

} // namespace
} // namespace qf::app
