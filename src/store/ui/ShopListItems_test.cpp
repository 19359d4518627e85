// The shops' list items: hidden labels until a setter gives them a value,
// the lock, the remove button, meal and seed values, pictures and the model
// shops' item panel.
#include "store/ui/ObjectSpecWidget.h"
#include "store/ui/ShopBrowseListItem.h"
#include "store/ui/StoreListItem.h"

#include "TestStringTable.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "data/MealFactory.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectType.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/TextBox.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

using test::DataSetFolders;

// Builds shop list items out of bare nodes, drives them through their setters and reads the result
// back from the same nodes by identifier. MakeItem attaches the named children, a test calls a
// setter or Setup, and Shown and Text report what became of a label. The base fixture loads the
// number and price patterns that the expected texts are worked out from. The derived fixture adds
// object types and one meal, and swaps its own factories in behind the ObjectFactory and
// MealFactory instance pointers until TearDown puts the earlier ones back.
std::shared_ptr<scene2d_new::Node> Named(std::shared_ptr<scene2d_new::Node> node, const char* id)
{
    node->SetIdentifier(qf::Symbol(id));
    return node;
}

// The text child is attached here because Text below reads a label through GetTextNode and answers
// "?" when there is none.
std::shared_ptr<TextBox> Box(const char* id)
{
    auto box = std::make_shared<TextBox>(nullptr);
    box->SetIdentifier(qf::Symbol(id));
    box->AppendChild(std::make_shared<scene2d_new::Text>(nullptr));
    return box;
}

// An item with every special node, in the order a layout attaches them.
template <class Item>
std::shared_ptr<Item> MakeItem(bool withTime2First = false)
{
    auto item = std::make_shared<Item>(Symbol("ITEM"), nullptr);
    // The loop below still adds its own TIME2, so the children then run TIME2, TIME, TIME2. A
    // lookup of TIME2 is expected to find the earlier of the two.
    if (withTime2First)
        item->AppendChild(Box("TIME2"));
    // Order matters for the time labels: without the flag TIME is attached before TIME2, and the
    // first test depends on that.
    for (const char* id : {"TIME", "TIME2", "XP", "COST_ZEBCOINS", "COST_LIFEPOINTS", "INVENTORY", "LOCKED", "NAME",
                           "ZEBCOINS"})
        item->AppendChild(Box(id));
    item->AppendChild(Named(std::make_shared<scene2d_new::Group>(), "BASE_REWARD"));
    item->AppendChild(Named(std::make_shared<scene2d_new::Group>(), "ITEMREGION"));
    item->AppendChild(Named(std::make_shared<scene2d_new::Group>(), "CAREER_SCHOOL_STUDENT"));
    item->AppendChild(Named(std::make_shared<UIButton>(nullptr), "REMOVE"));
    return item;
}

// A missing node fails the test here as well as giving false; otherwise an EXPECT_FALSE on a
// misspelt identifier would pass unnoticed.
bool Shown(LayoutWidget& item, const char* id)
{
    const auto node = item.GetNode(CString(id));
    EXPECT_TRUE(node) << id;
    return node && node->GetVisible();
}

// Returns "?" for a missing box or text node, which keeps that case apart from a label whose text
// is empty. Characters are narrowed one by one, so the result is faithful for ASCII text only,
// which the strings loaded here are.
std::string Text(LayoutWidget& item, const char* id)
{
    const auto box = item.GetCastNodeNoCreate<TextBox>(CString(id));
    if (!box || !box->GetTextNode())
        return "?";
    const String text = box->GetTextNode()->GetText();
    return std::string(text.begin(), text.end());
}

class ShopListItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests that clear the file system's mounts may have run before: the
        // texts are read from the layout test folder.
        const char* folder = scene2d_new::layouts::LayoutTestFolder();
        std::shared_ptr<IFileSystem> mounted;
        // Mounts only when the path does not already resolve to the test folder, so running
        // several of these tests does not pile up a mount for each.
        if (std::string(VFS::GetVFS()->GetFileSystemPath("/layouttest", mounted).c_str()) != folder)
            VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder), "/layouttest");
        // Patterns this plain let the expected texts be worked out by hand: level 7 gives "Level
        // 7" and a reward of 30 gives "+30".
        test::LoadTestStringTable({{"STRING_NUMBER_FORMAT", "{0}"},
                                   {"STRING_LEVEL_NUM", "Level {0}"},
                                   {"STRING_HUD_ZEBCOINS", "{0}Z"},
                                   {"STRING_HUD_LIFEPOINTS", "{0}LP"},
                                   {"STRING_FREE", "free"},
                                   {"STRING_FORMAT_POSITIVE", "+{0}"},
                                   {"STRING_FORMAT_NEGATIVE", "-{0}"},
                                   {"STRING_SHOP_TEST_CAKE", "Cake"}},
                                  "shop_list_items_strings.sb");
    }
};

TEST_F(ShopListItems, EveryLabelStartsHiddenAndTheFirstTimeLabelIsKept)
{
    for (const bool time2First : {false, true}) {
        SCOPED_TRACE(time2First ? "TIME2 attached first" : "TIME attached first");
        const auto item = MakeItem<StoreListItem>(time2First);
        for (const char* id : {"TIME", "TIME2", "XP", "COST_ZEBCOINS", "COST_LIFEPOINTS", "INVENTORY", "LOCKED",
                               "BASE_REWARD", "REMOVE"})
            EXPECT_FALSE(Shown(*item, id)) << id;
        // The item region is no value label, so it is visible from the start, and a new item can
        // be pressed without a SetLocked call.
        EXPECT_TRUE(Shown(*item, "ITEMREGION"));
        EXPECT_TRUE(item->IsEnabled());

        item->SetTime(90);
        // Whichever came first is the label; the other stays hidden for good.
        const auto first = item->GetCastNodeNoCreate<TextBox>(CString(time2First ? "TIME2" : "TIME"));
        const auto second = item->GetCastNodeNoCreate<TextBox>(CString(time2First ? "TIME" : "TIME2"));
        EXPECT_TRUE(first->GetVisible());
        EXPECT_FALSE(second->GetVisible());
        EXPECT_TRUE(Shown(*item, "BASE_REWARD"));
    }
}

TEST_F(ShopListItems, OnlyValuesAboveZeroShowWithTheRewardFrame)
{
    struct Case {
        int m_XP;
        int m_Seconds;
        bool m_XPShown;
        bool m_TimeShown;
    };
    // Zero and negative values must both leave their label hidden. The frame follows either value:
    // {15, 0} shows XP and the frame but no time.
    const Case cases[] = {{0, 0, false, false}, {-5, -1, false, false}, {15, 0, true, false}, {0, 60, false, true},
                          {15, 60, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_XP << " XP, " << c.m_Seconds << " s");
        // A new item for each case, so that a label shown by an earlier case cannot carry over.
        const auto item = MakeItem<StoreListItem>();
        item->SetXP(c.m_XP);
        item->SetTime(c.m_Seconds);
        EXPECT_EQ(Shown(*item, "XP"), c.m_XPShown);
        EXPECT_EQ(Shown(*item, "TIME"), c.m_TimeShown);
        EXPECT_EQ(Shown(*item, "BASE_REWARD"), c.m_XPShown || c.m_TimeShown);
        // 15 is the one positive XP in the table, hence the literal; the text of a hidden label is
        // not checked.
        if (c.m_XPShown) {
            EXPECT_EQ(Text(*item, "XP"), "15");
        }
    }
}

TEST_F(ShopListItems, ALockedItemShowsItsLevelAndCannotBePressedUntilUnlocked)
{
    const auto item = MakeItem<StoreListItem>();
    // The level is put into "Level {0}", and the lock also disables the item as a button.
    item->SetLocked(true, 7);
    EXPECT_TRUE(Shown(*item, "LOCKED"));
    EXPECT_EQ(Text(*item, "LOCKED"), "Level 7");
    EXPECT_FALSE(item->IsEnabled());
    item->SetLocked(false, 0);
    EXPECT_FALSE(Shown(*item, "LOCKED"));
    EXPECT_TRUE(item->IsEnabled());
}

TEST_F(ShopListItems, TheRemoveButtonShowsAndTakesItsHandler)
{
    const auto item = MakeItem<StoreListItem>();
    int clicks = 0;
    // The handler counts by reference into clicks, so the count proves that OnClick reaches the
    // function given to SetRemove.
    item->SetRemove(true, [&clicks](const UIButton*, uint32_t) { ++clicks; }, Symbol());
    EXPECT_TRUE(Shown(*item, "REMOVE"));
    const auto remove = item->GetCastNodeNoCreate<UIButton>(CString("REMOVE"));
    ASSERT_TRUE(remove);
    remove->OnClick();
    EXPECT_EQ(clicks, 1);
    item->SetRemove(false, ButtonMethod(), Symbol());
    EXPECT_FALSE(Shown(*item, "REMOVE"));

    // A layout without the button is left alone.
    auto bare = std::make_shared<StoreListItem>(Symbol("BARE"), nullptr);
    // The bare item has no children at all, so SetRemove must cope with finding no button. The
    // count stays at the 1 from the click above, as the handler must not run merely by being
    // handed over.
    bare->SetRemove(true, [&clicks](const UIButton*, uint32_t) { ++clicks; }, Symbol());
    EXPECT_EQ(clicks, 1);
}

class ShopBrowseListItemSetup : public ShopListItems {
protected:
    void SetUp() override
    {
        ShopListItems::SetUp();
        DataSetFolders::Get().Reset();
        m_Factory = std::make_unique<ObjectFactory>();
        // Kept before the pointer is overwritten, so that TearDown can hand the process its
        // earlier factory back.
        m_PreviousFactory = ObjectFactory::m_Instance;
        ObjectFactory::m_Instance = m_Factory.get();
        test::ObjectsDatabaseBuilder objects;
        // The concrete types below name these as parents, which is what marks them as a meal or as
        // seeds.
        objects.AddType("OBJECT_ABSTRACT_MEAL").Set("abstract", true);
        objects.AddType("OBJECT_ABSTRACT_SEEDS").Set("abstract", true);
        serialization::Object cake = objects.AddType("OBJECT_SHOP_TEST_CAKE", "OBJECT_ABSTRACT_MEAL");
        cake.Set("description", Symbol("STRING_SHOP_TEST_CAKE"));
        cake.Set<int32_t>("buy_price_zebcoins", 40);
        cake.Set("inventory_icon_path", CString("no_pack_holds_this.png"));
        cake.Set("action_icon_path", CString("nor_this.png"));
        serialization::Object seed = objects.AddType("OBJECT_SHOP_TEST_SEED", "OBJECT_ABSTRACT_SEEDS");
        // A seed carries its growing and reward values in its own "extra" object, whereas the
        // cake's come from the meal record added below.
        serialization::Object extra = seed.GetOrCreateObject("extra");
        extra.Set<int32_t>("time_to_maturity", 3600);
        extra.Set<int32_t>("harvest_xp", 12);
        extra.Set<int32_t>("sale_reward", 30);
        // Has neither "extra" nor a price, to cover Setup on a seed type without values.
        objects.AddType("OBJECT_SHOP_TEST_BARE_SEED", "OBJECT_ABSTRACT_SEEDS");
        // The image has to be written before Reload can read it; the name is given here without
        // the extension and comes back as shop_item_objects.sb under /updates.
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded("shop_item_objects", objects.Image()));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/shop_item_objects.sb")));

        m_PreviousMeals = MealFactory::m_Instance;
        MealFactory::m_Instance = &m_Meals;
        serialization::Database meals;
        serialization::Object meal = meals.GetRoot().GetOrCreateObject("meal");
        // The object id is the link between the meal record and the cake type.
        meal.Set("object_id", Symbol("OBJECT_SHOP_TEST_CAKE"));
        meal.Set<int32_t>("time_to_cook", 120);
        meal.Set<int32_t>("cook_xp", 8);
        // Negative on purpose: "-{0}" already supplies the sign, so the label must read "-5" and
        // not "--5".
        meal.Set<int32_t>("sale_reward", -5);
        m_Meals.AddMeal(meal);
    }

    // The instance pointers go back first, so that ObjectFactory::m_Instance never points at a
    // factory that reset has destroyed. The meal factory is a member and must likewise be out of
    // use before the fixture ends.
    void TearDown() override
    {
        MealFactory::m_Instance = m_PreviousMeals;
        ObjectFactory::m_Instance = m_PreviousFactory;
        m_Factory.reset();
        DataSetFolders::Get().Reset();
    }

    const ObjectType* Type(const char* id) const { return m_Factory->GetObjectType(Symbol(id)); }

    std::unique_ptr<ObjectFactory> m_Factory;
    ObjectFactory* m_PreviousFactory = nullptr;
    MealFactory m_Meals;
    MealFactory* m_PreviousMeals = nullptr;
};

TEST_F(ShopBrowseListItemSetup, TypesShowTheirNamePriceAndMealOrSeedValues)
{
    struct Case {
        const char* m_Type;
        const char* m_Time; // "-" hidden
        const char* m_XP;
        const char* m_SaleReward;
        const char* m_Price;
    };
    // The cake takes 8 and -5 from its meal and 40 from its own price. The seed takes 12 and 30
    // from "extra" and, having no price, reads "free". The bare seed shows neither time nor XP.
    const Case cases[] = {
        {"OBJECT_SHOP_TEST_CAKE", "shown", "8", "-5", "40"},
        {"OBJECT_SHOP_TEST_SEED", "shown", "12", "+30", "free"},
        {"OBJECT_SHOP_TEST_BARE_SEED", "-", "-", "", "free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        const ObjectType* type = Type(c.m_Type);
        ASSERT_NE(type, nullptr);
        const auto item = MakeItem<ShopBrowseListItem>();
        item->Setup(type);
        EXPECT_EQ(item->GetObjectType(), type);
        // The time is compared only as shown or hidden, so its format is not fixed by this test.
        EXPECT_EQ(Shown(*item, "TIME") ? "shown" : "-", std::string(c.m_Time));
        EXPECT_EQ(Shown(*item, "XP") ? Text(*item, "XP") : "-", std::string(c.m_XP));
        EXPECT_EQ(Text(*item, "COST_ZEBCOINS"), c.m_Price);
        // Reads the text alone, without asking whether the label is visible; for the bare seed it
        // must still be empty.
        EXPECT_EQ(Text(*item, "ZEBCOINS"), c.m_SaleReward);
        EXPECT_FALSE(Shown(*item, "CAREER_SCHOOL_STUDENT"));
    }
    const auto cake = MakeItem<ShopBrowseListItem>();
    cake->Setup(Type("OBJECT_SHOP_TEST_CAKE"));
    EXPECT_EQ(Text(*cake, "NAME"), "Cake");
    // Neither picture is in a loaded pack: the thumbnail stays empty.
    EXPECT_FALSE(cake->GetThumbnail().GetIcon() && cake->GetThumbnail().GetIcon()->GetVisible());
}

TEST_F(ShopListItems, TheItemPanelWritesItsValuesAsTheyAre)
{
    auto panel = std::make_shared<ObjectSpecWidget>(nullptr);
    // TIME2 comes before TIME here, so a panel that took the first time label it met, as the list
    // item does, would fail the checks below.
    for (const char* id : {"XP", "TIME2", "TIME"})
        panel->AppendChild(Box(id));
    auto name = std::make_shared<scene2d_new::Text>(nullptr);
    name->SetIdentifier(qf::Symbol("TEXT_NAME"));
    panel->AppendChild(name);
    // Unlike the list item, which hides a zero, the panel must write it out as "0".
    panel->Setup(Symbol("STRING_SHOP_TEST_CAKE"), 0, 0);
    EXPECT_EQ(name->GetText(), String(L"Cake"));
    EXPECT_EQ(Text(*panel, "XP"), "0");
    // The panel writes TIME; TIME2 is not the panel's.
    panel->Setup(Symbol("STRING_SHOP_TEST_CAKE"), 3, 90);
    EXPECT_EQ(Text(*panel, "XP"), "3");
    // The expected time comes from the same helper, so the test checks which label is written and
    // not how a timer is formatted.
    const String ninety = StringHelper::GetInstance().TimerStringShort(90);
    EXPECT_EQ(Text(*panel, "TIME"), std::string(ninety.begin(), ninety.end()));
    EXPECT_EQ(Text(*panel, "TIME2"), "");
}

} // namespace
} // namespace qf::app
