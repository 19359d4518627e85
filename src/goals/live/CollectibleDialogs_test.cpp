// The collectibles' screens over a real save and a collection written by the
// test: the item widget's statuses, lock and badge; the reward dialog's three
// set-ups, its special reward, amount list, trophy button and paying once;
// the browser's rows, rewards, buttons, tabs, reset and paid random unlock
// with its spin, its draw limit and its close.
#include "data/DataTableTestSupport.h"
#include "data/Triggers.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/Random.h"
#include "goals/Collectibles.h"
#include "goals/ui/CollectibleRewardDialog.h"
#include "goals/ui/CollectiblesDialog.h"
#include "goals/ui/CollectiblesThingyWidget.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameCollections.h"
#include "savegame/SaveGameTestSupport.h"
#include "symbols/Tweaks.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "toolkit/UITabList.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include "MessageBoxTestSupport.h"
#include "RecordingDialogsDirector.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Thingy = CollectiblesThingyWidget;
using scene2d_new::layouts::LayoutTestLayouts;

// Names the test hobby in the shipped collections and also the node inside the trophy button's
// layout, so the two must stay equal for the trophy test to find its picture.
constexpr const char* kHobby = "HOBBY_TEST";
constexpr const char* kCollection = "COLLECTION_TEST";
constexpr const char* kBrowserLayout = "test_collectibles_browser";
constexpr const char* kRewardLayout = "test_collectibles_reward_dialog";

// The screens' layouts as small as the tests need them. The item widget
// has a 0.2 s clip for every status clip and special clip.
void RegisterCollectibleLayouts()
{
    // The lambda runs on the first call only, as the initialiser of a static. Later tests in the
    // same process reuse the layouts already loaded, so a layout must not depend on the state of
    // one test.
    static const bool s_Registered = [] {
        LayoutTestLayouts db;
        // Nodes start out visible, so a check that something is hidden proves that the widget or
        // dialog hid it, not that the layout left it out.
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            serialization::Object entity = db.AddEntity(parent, id, content);
            entity.Set("visible", true);
            return entity;
        };
        // Both the text and its second argument start empty: whatever a test later reads from such
        // a node was written by the code under test.
        const auto text = [&db, &shown](serialization::Object parent, const char* id) {
            shown(parent, id, db.MakeText("", ""));
        };
        // Layouts refer to each other by name, and some names are used before their layout is
        // added, such as the panel and the scrollers. That works because the whole database is
        // built before it is saved and loaded at the end.
        db.AddLayout("test_collectibles_button").Set("widget_class", "UIButton");
        db.AddLayout("test_collectibles_thumbnail").Set("widget_class", "Thumbnail");
        serialization::Object box = db.AddLayout("test_collectibles_box");
        box.Set("widget_class", "TextBox");
        // Frames 0 to 4 at 20 frames a second: 4 / 20 = 0.2 s. The tests' update steps are counted
        // from this length.
        db.AddClip(box, "BADGE_RARE", 20.0f, 0, 4);
        text(box, "VALUE");
        // One layout serves for each kind of amount. It holds the text nodes of four kinds, and
        // the entry's own identifier tells a test which of them to read.
        serialization::Object amount = db.AddLayout("test_collectibles_amount");
        text(amount, "TEXT_XP");
        text(amount, "TEXT_ZEBCOINS");
        text(amount, "TEXT_LP");
        text(amount, "TEXT_CURRENCY3");

        serialization::Object thingy = db.AddLayout("test_collectibles_thingy");
        thingy.Set("widget_class", "CollectiblesThingyWidget");
        int frame = 0;
        // Each clip gets five frames of its own: NOT_FOUND has 0 to 4, FOUND 5 to 9, and so on up
        // to BADGE_RARE with 40 to 44. A clip added to the list needs no frame numbers by hand.
        for (const char* clip : { "NOT_FOUND", "FOUND", "JUST_FOUND", "NEW_FOUND", "LOCKED", "UNLOCKED", "UNLOCKING",
                                  "RANDOM", "BADGE_RARE" }) {
            db.AddClip(thingy, clip, 20.0f, frame, frame + 4);
            frame += 5;
        }
        shown(thingy, "THUMBNAIL", db.MakeSubLayout("test_collectibles_thumbnail"));
        text(thingy, "NAME");
        text(thingy, "TEXT_LOCKED");
        shown(thingy, "RARE_ELEMENTS", db.MakeSubLayout("test_collectibles_box"));
        shown(thingy, "BASE", db.MakeFillRect());
        // The same five names are walked by Amounts(); a box added here but not there would go
        // unnoticed by the tests.
        for (const char* id : { "XP_REWARD", "TOWN_VALUE_REWARD", "LP_REWARD", "ZEBCOINS_REWARD", "CURRENCY3" })
            shown(thingy, id, db.MakeSubLayout("test_collectibles_box"));

        // The same widget without its special clips.
        serialization::Object plain = db.AddLayout("test_collectibles_plain_thingy");
        // JUST_FOUND, NEW_FOUND, UNLOCKING and BADGE_RARE are left out on purpose. A random unlock
        // over this widget has no special clip whose end could start the close delay, which is the
        // case the plain row is for.
        plain.Set("widget_class", "CollectiblesThingyWidget");
        for (const char* clip : { "NOT_FOUND", "FOUND", "LOCKED", "UNLOCKED", "RANDOM" })
            db.AddClip(plain, clip, 20.0f, 0, 4);
        serialization::Object plainRow = db.AddLayout("test_collectibles_plain_row");
        plainRow.Set("widget_class", "UIListItem");
        plainRow.Set("default_size", db.MakeSize(400, 60));
        // Two item slots are enough, since the plain row is used with a set of two items.
        for (const char* id : { "ITEM_1", "ITEM_2", "REWARD" })
            shown(plainRow, id, db.MakeSubLayout("test_collectibles_plain_thingy"));

        serialization::Object row = db.AddLayout("test_collectibles_set_row");
        // The row has three item slots, filled by position, so the sets in these tests hold at
        // most three items. The TOP_ITEM and MID_ITEM clips tell the first set's row from a later
        // one.
        row.Set("widget_class", "UIListItem");
        row.Set("default_size", db.MakeSize(400, 60));
        db.AddClip(row, "TOP_ITEM", 20.0f, 0, 4);
        db.AddClip(row, "MID_ITEM", 20.0f, 5, 9);
        for (const char* id : { "ITEM_1", "ITEM_2", "ITEM_3", "REWARD" })
            shown(row, id, db.MakeSubLayout("test_collectibles_thingy"));
        text(row, "REWARD_DESCRIPTION");
        serialization::Object last = db.AddLayout("test_collectibles_final_row");
        // The last row stands for the whole collection: a reward but no item slots. It therefore
        // adds one to the row counts the tests expect, without adding to the spin sequence.
        last.Set("widget_class", "UIListItem");
        last.Set("default_size", db.MakeSize(400, 60));
        db.AddClip(last, "BOT_ITEM", 20.0f, 0, 4);
        shown(last, "REWARD", db.MakeSubLayout("test_collectibles_thingy"));
        text(last, "REWARD_DESCRIPTION");
        text(last, "TIMER");
        serialization::Object tab = db.AddLayout("test_collectibles_tab");
        tab.Set("widget_class", "MAZPanelTab");
        tab.Set("default_size", db.MakeSize(80, 30));

        serialization::Object browser = db.AddLayout(kBrowserLayout);
        browser.Set("widget_class", "CollectiblesDialog");
        browser.Set("default_size", db.MakeSize(480, 320));
        serialization::Object tabs = db.AddEntity(browser, "TABS", db.MakeSubLayout("test_collectibles_scroll_h"));
        tabs.Set("visible", true);
        // The property names the layout from which the tab list makes its tabs; the tabs
        // themselves come from the shipped collections.
        tabs.Set("properties", db.MakeProperties({ { "Tab", "test_collectibles_tab" } }));
        shown(browser, "SCROLL", db.MakeSubLayout("test_collectibles_scroll_v"));
        serialization::Object buy = shown(browser, "BTN_BUY", db.MakeSubLayout("test_collectibles_buy"));
        (void)buy;
        for (const char* id : { "BTN_CONTINUE", "BTN_RESET", "ARROW_ITEMS_RIGHT", "ARROW_ITEMS_LEFT" })
            shown(browser, id, db.MakeSubLayout("test_collectibles_button"));
        for (const char* id : { "TITLE", "TEXT_OK" })
            text(browser, id);
        shown(browser, "BG", db.MakeFillRect());
        db.AddLayout("test_collectibles_scroll_h").Set("widget_class", "ScrollH");
        serialization::Object scroll = db.AddLayout("test_collectibles_scroll_v");
        scroll.Set("widget_class", "ScrollV");
        serialization::Object buyButton = db.AddLayout("test_collectibles_buy");
        buyButton.Set("widget_class", "UIButton");
        text(buyButton, "COST_LIFEPOINTS");
        serialization::Object image = shown(buyButton, "IMAGE", serialization::Object());
        (void)image;

        serialization::Object reward = db.AddLayout(kRewardLayout);
        reward.Set("widget_class", "CollectibleRewardDialog");
        reward.Set("default_size", db.MakeSize(480, 320));
        for (const char* id : { "TITLE", "NAME" })
            text(reward, id);
        // Two panels share one layout. The dialog shows one or the other, and the tests tell the
        // cases apart by which of them is visible.
        for (const char* id : { "REWARD_PANEL", "TEXT_PANEL" })
            shown(reward, id, db.MakeSubLayout("test_collectibles_panel"));
        serialization::Object panel = db.AddLayout("test_collectibles_panel");
        text(panel, "TEXT");
        shown(reward, "REWARD", db.MakeSubLayout("test_collectibles_thingy"));
        shown(reward, "REWARD_SPECIAL", db.MakeSubLayout("test_collectibles_thingy"));
        shown(reward, "ITEMREGION", db.MakeSubLayout("test_collectibles_scroll_h"));
        // These four are templates for the amount list. After an item's or a set's set-up, a node
        // that can still be found under one of these names is a listed amount, and a missing one
        // means there was no such reward.
        for (const char* id : { "XP", "ZEBCOINS", "LIFEPOINTS", "CURRENCY3" })
            shown(reward, id, db.MakeSubLayout("test_collectibles_amount"));
        for (const char* id : { "BTN_CONTINUE", "BTN_SHARE_FACEBOOK", "ARROW_ITEMS_RIGHT", "ARROW_ITEMS_LEFT" })
            shown(reward, id, db.MakeSubLayout("test_collectibles_button"));
        shown(reward, "BTN_TROPHY", db.MakeSubLayout("test_collectibles_trophy"));
        serialization::Object trophy = db.AddLayout("test_collectibles_trophy");
        trophy.Set("widget_class", "UIButton");
        // One picture for each hobby, named by the hobby's symbol. The second one is there so that
        // a test can see the wrong picture being hidden.
        db.AddEntity(trophy, kHobby, db.MakeFillRect());
        db.AddEntity(trophy, "HOBBY_OTHER", db.MakeFillRect());

        // The layouts take the way of real ones: saved as a database file, then loaded into the
        // shared cache, from which the factory calls in the tests create widgets by layout name.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "collectible_dialog_layouts.sb"), false);
        return true;
    }();
    (void)s_Registered;
}

// One reward as a test writes it. The type is a name that Ship() turns into the stored number, and
// the defaults keep amounts short: { "XP", 50 } needs no symbol, title or description.
struct TestReward {
    const char* m_Type;
    int32_t m_Value = 0;
    const char* m_Symbol = "";
    const char* m_Title = "";
    const char* m_Description = "";
};

// A reward group; the order of its rewards matters, since the dialogs pick the first or the last
// amount and the next Unlock from it.
struct TestGroup {
    const char* m_ID;
    std::vector<TestReward> m_Rewards;
};

// A set lists item ids only. Ship() creates the item records from these ids, so an item must also
// be in kItems to have an object type.
struct TestSet {
    const char* m_ID;
    std::vector<const char*> m_Items;
    std::vector<TestGroup> m_Groups;
};

// Filled by position in braces: id, hobby, sets, collection groups, price, row layout. A test that
// changes the price must write the groups too, as {} when there are none.
struct TestCollection {
    const char* m_ID;
    const char* m_Hobby;
    std::vector<TestSet> m_Sets;
    std::vector<TestGroup> m_Groups = {};
    int32_t m_Price = 100;
    const char* m_SetLayout = "test_collectibles_set_row";
};

// The item types of the test: "ITEM_LOCKED" unlocks with a trigger that is
// never set, at the hobby's level, and the unlock "UNLOCK_SOFA" gives the
// sofa.
const char* const kItems[] = { "ITEM_A1", "ITEM_A2", "ITEM_A3", "ITEM_B1", "ITEM_B2", "ITEM_B3", "ITEM_LOCKED",
                               "ITEM_SOLO" };

// Gives each test a loaded save, an object factory and a collectibles table of its own, installed
// in the global instance pointers. A test first ships its collections, then marks finds, and only
// then builds a dialog, since the dialogs read the data in Setup. What SetUp changes globally is
// put back in TearDown.
class CollectibleDialogsTest : public test::SaveGameTest {
public:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
        // looked for here before the save is used.
        ASSERT_FALSE(HasFatalFailure());
        // The save's set-up cleared the file system since the layouts' folder
        // was first mounted.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                             "/layouttest");
        RegisterCollectibleLayouts();
        // Ship() writes into this folder by its disk path, while the table reads the same files
        // back under "/collectibles-test".
        m_DataDir = zt::MakeTempDir("collectibles");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_DataDir.c_str()), "/collectibles-test");
        m_Game = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Game->IsLoaded());
        m_Engine.SetSaveGame(m_Game);
        // A fixed seed makes the random draws the same from run to run. Tests that need other
        // draws seed again themselves.
        Random::Seed(64);
        // The count of wins in a row lives in a singleton and would otherwise carry over from the
        // previous test, where it could refuse an item this test expects to be drawn.
        HobbyRandomUnlockCount::GetInstance().Clear();
        // The tweaks are globals, so their values are kept for TearDown. The tests count on 1000
        // ms of spin and 500 ms of close delay: six items at 150 ms take 900 ms, which fits into
        // the spin.
        m_SpinDuration = Tweaks::COLLECTIBLE_RANDOM_UNLOCK_SPIN_DURATION;
        m_CloseDelay = Tweaks::COLLECTIBLE_RANDOM_UNLOCK_CLOSE_DELAY;
        Tweaks::COLLECTIBLE_RANDOM_UNLOCK_SPIN_DURATION = 1000;
        Tweaks::COLLECTIBLE_RANDOM_UNLOCK_CLOSE_DELAY = 500;

        test::ObjectsDatabaseBuilder types;
        for (const char* id : kItems) {
            serialization::Object type = types.AddType(id);
            // The names follow from the id, for example "icon_ITEM_A1" and "STRING_ITEM_A1", so a
            // wrong item shows up in the expected texts.
            type.Set("inventory_icon_path", (std::string("icon_") + id).c_str());
            type.Set("description", Symbol((std::string("STRING_") + id).c_str()));
            if (std::string(id) == "ITEM_LOCKED")
                type.Set("unlock_event", Symbol("UNLOCK_NEVER_SET"));
        }
        // Links an unlock to an object: a reward with the symbol UNLOCK_SOFA is shown as
        // OBJECT_SOFA because this type names that event. Its description serves as the title when
        // the reward has none.
        serialization::Object sofa = types.AddType("OBJECT_SOFA");
        sofa.Set("unlock_event", Symbol("UNLOCK_SOFA"));
        sofa.Set("inventory_icon_path", "icon_sofa");
        sofa.Set("description", Symbol("STRING_SOFA"));
        // Written by its path on disk and reloaded below as "/tmp/collectible_types.sb", the same
        // file seen through the save test's file system.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/collectible_types.sb", types.Image()));
        // Remembered before the new factory is made, so that TearDown gives back the one that
        // stood there before. The new factory is installed only after its types have loaded.
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/tmp/collectible_types.sb"));
        ObjectFactory::m_Instance = m_Objects.get();

        m_PreviousCollectibles = Collectibles::m_Instance;
        m_Collectibles = std::make_unique<Collectibles>();
        Collectibles::m_Instance = m_Collectibles.get();
    }
    void TearDown() override
    {
        // The global pointer is put back before the object it pointed to is destroyed, so it never
        // dangles. The object factory below follows the same order.
        Collectibles::m_Instance = m_PreviousCollectibles;
        m_Collectibles.reset();
        ObjectFactory::m_Instance = m_PreviousObjects;
        m_Objects.reset();
        Tweaks::COLLECTIBLE_RANDOM_UNLOCK_SPIN_DURATION = m_SpinDuration;
        Tweaks::COLLECTIBLE_RANDOM_UNLOCK_CLOSE_DELAY = m_CloseDelay;
        HobbyRandomUnlockCount::GetInstance().Clear();
        // The engine lets go of the save before the base class takes down what the save was built
        // on.
        m_Engine.SetSaveGame(nullptr);
        test::SaveGameTest::TearDown();
    }

    // Writes the collections: RewardType and Prevalence stored in an order
    // of their own, every item Common but ITEM_A1, which is Rare.
    void Ship(const std::vector<TestCollection>& collections)
    {
        serialization::Database database;
        // This list must stay the same as the stored enum on the next line, because the position
        // of a name here is the number written for a reward. LP is stored as 0, for instance,
        // while the widgets take 4 for it, so a reader that skips the translation by name fails
        // the tests.
        const std::vector<const char*> types = { "LP", "Unlock", "XP", "Zebcoins", "TownValue", "Currency3" };
        test::AddStoredEnum(database, "RewardType", { "LP", "Unlock", "XP", "Zebcoins", "TownValue", "Currency3" });
        test::AddStoredEnum(database, "Prevalence", { "Common", "Rare", "VeryRare", "ExtremelyRare" });
        const auto typeIndex = [&types](const char* name) {
            for (size_t i = 0; i < types.size(); ++i)
                if (std::string(types[i]) == name)
                    return int32_t(i);
            // A misspelt type gets a number outside the stored enum rather than silently becoming
            // another reward.
            return int32_t(99);
        };
        // Items, sets and the collection keep their rewards in the same form, so one writer serves
        // the three. An owner without groups still gets its "reward_groups" array, left empty.
        const auto writeGroups = [&typeIndex](serialization::Object owner, const std::vector<TestGroup>& groups) {
            serialization::Array array = test::ObjectArray(owner, "reward_groups");
            for (const TestGroup& g : groups) {
                serialization::Object group = test::AppendObject(array);
                group.Set("groupid", Symbol(g.m_ID));
                serialization::Array rewards = test::ObjectArray(group, "rewards");
                for (const TestReward& r : g.m_Rewards) {
                    serialization::Object reward = test::AppendObject(rewards);
                    reward.Set<int32_t>("reward_type", typeIndex(r.m_Type));
                    reward.Set<int32_t>("value_data", r.m_Value);
                    reward.Set("symbol_data", Symbol(r.m_Symbol));
                    reward.Set("title", Symbol(r.m_Title));
                    reward.Set("description", Symbol(r.m_Description));
                }
            }
        };
        serialization::Object root = database.GetRoot();
        serialization::Array badges = test::ObjectArray(root, "prevalence_anims");
        serialization::Object badge = test::AppendObject(badges);
        // 1 is the position of Rare in the Prevalence names stored above, and the same 1 is
        // written as the prevalence of ITEM_A1 below. Changing the order of those names means
        // changing both.
        badge.Set<int32_t>("typeid", 1);
        badge.Set("anim", Symbol("BADGE_RARE"));
        badge.Set("text", Symbol("STRING_RARE"));
        serialization::Array array = test::ObjectArray(root, "collections");
        for (const TestCollection& c : collections) {
            serialization::Object collection = test::AppendObject(array);
            collection.Set("collectionid", Symbol(c.m_ID));
            collection.Set("hobby", Symbol(c.m_Hobby));
            collection.Set<int32_t>("random_unlock_lp", c.m_Price);
            // The row layout is chosen by the collection, which lets a test switch to the rows
            // without special clips through its data alone.
            collection.Set("set_item_layout", c.m_SetLayout);
            collection.Set("final_reward_layout", "test_collectibles_final_row");
            collection.Set("tab_text", Symbol("STRING_TAB"));
            collection.Set("overview_title", Symbol("STRING_OVERVIEW"));
            collection.Set("unlock_condition_text", Symbol("STRING_UNLOCK_AT"));
            collection.Set("unlock_button_text", Symbol("STRING_UNLOCK_BUTTON"));
            collection.Set("unlock_msg_confirm_text", Symbol("STRING_UNLOCK_CONFIRM"));
            collection.Set("unlock_msg_no_lp_title", Symbol("STRING_NO_LP_TITLE"));
            collection.Set("unlock_msg_no_lp_body", Symbol("STRING_NO_LP_BODY"));
            // Each text is named after its key, so a dialog's title read as
            // "STRING_new_item_found_title" shows which field it came from.
            for (const char* key : { "new_item_found_title", "item_found_title", "new_item_found_text",
                                     "item_found_text", "collection_complete_title", "collection_complete_text" })
                collection.Set(key, Symbol((std::string("STRING_") + key).c_str()));
            // The item records of the whole collection go into this one list, whichever set they
            // belong to; a set holds the ids alone. An id used in two sets would therefore be
            // written twice here.
            serialization::Array items = test::ObjectArray(collection, "hobby_items");
            serialization::Array sets = test::ObjectArray(collection, "sets");
            for (const TestSet& s : c.m_Sets) {
                serialization::Object set = test::AppendObject(sets);
                set.Set("set_id", Symbol(s.m_ID));
                set.Set("titleid", Symbol("STRING_SET_TITLE"));
                set.Set("textid", Symbol("STRING_SET_TEXT"));
                // The array is created with its final length and filled by index, unlike the
                // object arrays, which grow by appending.
                serialization::Array ids = set.GetOrCreateArray(
                    "items", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(s.m_Items.size()));
                for (size_t i = 0; i < s.m_Items.size(); ++i) {
                    ids.Set(int(i), Symbol(s.m_Items[i]));
                    serialization::Object item = test::AppendObject(items);
                    item.Set("itemid", Symbol(s.m_Items[i]));
                    item.Set("name", Symbol((std::string("STRING_") + s.m_Items[i]).c_str()));
                    item.Set<int32_t>("prevalence", std::string(s.m_Items[i]) == "ITEM_A1" ? 1 : 0);
                    // Two XP amounts and one LP, the same for each item. The repeated type tells
                    // showing from paying: the list shows the last XP, 70, while 50 + 70 = 120 is
                    // paid.
                    writeGroups(item, { { "ITEM_GROUP", { { "XP", 50 }, { "XP", 70 }, { "LP", 5 } } } });
                }
                writeGroups(set, s.m_Groups);
            }
            writeGroups(collection, c.m_Groups);
        }
        // The counter gives each call a file of its own, so a test may ship several times and the
        // table is then reloaded from a new path.
        const std::string name = "collectibles-" + std::to_string(++m_Shipped) + ".sb";
        const std::string image = test::DatabaseImage(database);
        // A failed assertion here ends Ship() but not the test that called it; the checks that
        // follow in the test then run on the collections loaded before.
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(zt::WriteFile(m_DataDir + "/" + name, image));
        ASSERT_TRUE(m_Collectibles->Reload(CString(("/collectibles-test/" + name).c_str())));
    }

    // One collection of the sets A (with an Unlock of the sofa in the
    // middle of its group) and B.
    void ShipTwoSets(std::vector<TestGroup> collectionGroups = { { "DONE", { { "Zebcoins", 500 } } } })
    {
        // SET_A pays XP 10, the sofa's Unlock and LP 3; SET_B pays XP 20 and LP 4 with no Unlock.
        // With the Unlock in the middle, picking the first amount, the last amount and the Unlock
        // give three different results.
        Ship({ { kCollection,
                 kHobby,
                 { { "SET_A",
                     { "ITEM_A1", "ITEM_A2", "ITEM_A3" },
                     { { "A_GROUP", { { "XP", 10 }, { "Unlock", 0, "UNLOCK_SOFA", "", "STRING_SOFA_LINE" }, { "LP", 3 } } } } },
                   { "SET_B", { "ITEM_B1", "ITEM_B2", "ITEM_B3" }, { { "B_GROUP", { { "XP", 20 }, { "LP", 4 } } } } } },
                 std::move(collectionGroups) } });
    }

    void Find(const char* item, int times = 1)
    {
        // Adds to the save's count of finds, so two calls for one item leave it found twice. A
        // browser that is already open is not told; tests build a new one afterwards.
        for (int i = 0; i < times; ++i)
            m_Game->GetCollections().AddFoundCollectible(Symbol(item));
    }
    // Looked up again on each call, so after a second Ship() it gives the newly loaded collection
    // and not the old one.
    Collection TheCollection() const { return m_Collectibles->GetCollection(Symbol(kHobby)); }

    std::shared_ptr<CollectiblesDialog> Browser(const char* selected = "")
    {
        // Yields null when the layout cannot be created, in which case the set-up is skipped and
        // the test's own assertion reports it. A selected item is one the player has just found;
        // the empty default selects none.
        auto dialog =
            UILayoutFactory::CreateLayoutOfType<CollectiblesDialog>(CString(kBrowserLayout));
        if (dialog) {
            dialog->Setup(Symbol(kHobby), Symbol(selected));
            // On the screen, as the notification layer shows it.
            dialog->NotificationDisplaying();
        }
        return dialog;
    }
    static std::shared_ptr<CollectibleRewardDialog> RewardDialog()
    {
        // Stops short of Setup, because the dialog has three forms of it, for an item, a set and a
        // whole collection, and the test picks one.
        auto dialog = UILayoutFactory::CreateLayoutOfType<CollectibleRewardDialog>(CString(kRewardLayout));
        if (dialog)
            dialog->NotificationDisplaying();
        return dialog;
    }
    // The rows of the browser, in order.
    static std::vector<std::shared_ptr<UIListItem>> Rows(CollectiblesDialog& dialog)
    {
        // The row of the final reward is counted along with the sets' rows, so a collection of two
        // sets gives three. Children that are not list items are passed over.
        std::vector<std::shared_ptr<UIListItem>> rows;
        for (const auto& child : dialog.GetItemList()->GetChildren())
            if (auto row = std::dynamic_pointer_cast<UIListItem>(child))
                rows.push_back(row);
        return rows;
    }
    static std::shared_ptr<Thingy> Widget(LayoutWidget& parent, const char* id)
    {
        return parent.GetCastNodeNoCreate<Thingy>(CString(id));
    }
    // The clip a widget's children play; empty when none.
    static std::string ClipOf(const scene2d_new::Group& node)
    {
        // Reads the clip from the first child that has one, so the result speaks for the whole
        // widget only while its children play the same clip.
        for (const auto& child : node.GetChildren())
            if (child->GetClip())
                return child->GetClip()->GetName().c_str();
        return "";
    }
    static bool Visible(LayoutWidget& widget, const char* node)
    {
        // A missing node and a hidden one both give false. Where the difference matters, the tests
        // ask GetNode() directly.
        const LayoutWidget::NodePtr found = widget.GetNode(CString(node));
        return found && found->GetVisible();
    }
    static std::string TextOf(LayoutWidget& widget, const char* node)
    {
        const auto found = widget.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        if (!found)
            return "<missing>";
        const String text = found->GetText();
        // A string ID is preferred, which keeps the expectations free of translated texts.
        // Otherwise the text is narrowed character by character, good enough for the plain digits
        // and letters used here. "<missing>" keeps an absent node apart from an empty one.
        return found->GetStringID() != qf::Symbol() ? found->GetStringID().c_str()
                                                    : std::string(text.begin(), text.end());
    }
    // What the amount boxes of a reward widget show: "NODE=text" of the
    // visible ones.
    static std::string Amounts(Thingy& widget)
    {
        // Visible boxes are joined in a fixed order with a space between them. A comparison with a
        // single "XP_REWARD=1,234" thus also proves that the other four boxes are hidden.
        std::string shown;
        for (const char* id : { "XP_REWARD", "TOWN_VALUE_REWARD", "LP_REWARD", "ZEBCOINS_REWARD", "CURRENCY3" }) {
            const auto box = widget.GetCastNodeNoCreate<TextBox>(CString(id));
            if (box && box->GetVisible() && box->GetTextNode()) {
                const String text = box->GetTextNode()->GetText();
                shown += std::string(shown.empty() ? "" : " ") + id + "=" + std::string(text.begin(), text.end());
            }
        }
        return shown;
    }
    // Drives the dialog's update in steps of `ms` until `done` or `steps`.
    template <class Done>
    static bool UpdateUntil(CollectiblesDialog& dialog, int ms, int steps, Done done)
    {
        // The condition is tested before each step, so a dialog that is already done gets no
        // further update. The longest time driven is ms times steps, 50 * 40 = 2000 ms for
        // example, and running out gives false instead of an endless loop.
        for (int i = 0; i < steps && !done(); ++i)
            dialog.OnUpdate(Timestep(ms));
        return done();
    }

    std::string m_DataDir;
    int m_Shipped = 0;
    TestAppEngine m_Engine;
    // Maps each "widget_class" written in the layouts above to the function that creates it. A
    // class used in a new layout has to be added here as well.
    MessageBoxTestApplication m_App { { { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                                        { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                                        { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> },
                                        { "UIListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem> },
                                        { "MAZPanelTab", &UILayoutFactory::CreateWidgetOfType<MAZPanelTab> },
                                        { "ScrollH", &UILayoutFactory::ScrollerWidgetFactory },
                                        { "ScrollV", &UILayoutFactory::ScrollerWidgetFactory },
                                        { "CollectiblesThingyWidget", &UILayoutFactory::CreateWidgetOfType<Thingy> },
                                        { "CollectiblesDialog",
                                          &UILayoutFactory::CreateWidgetOfType<CollectiblesDialog> },
                                        { "CollectibleRewardDialog",
                                          &UILayoutFactory::CreateWidgetOfType<CollectibleRewardDialog> } },
                                      true };
    // Must stay below m_App: members are initialised in the order of their declaration, and this
    // initialiser already calls it.
    std::shared_ptr<RecordingDialogsDirector> m_Director =
        m_App.SetNotificationDirector(std::make_shared<RecordingDialogsDirector>());
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<SaveGame> m_Game;

private:
    std::unique_ptr<ObjectFactory> m_Objects;
    // Not owned: the instances that were installed before the test, kept only to be put back.
    ObjectFactory* m_PreviousObjects = nullptr;
    std::unique_ptr<Collectibles> m_Collectibles;
    Collectibles* m_PreviousCollectibles = nullptr;
    int32_t m_SpinDuration = 0;
    int32_t m_CloseDelay = 0;
};

// ---- the item widget ----

TEST_F(CollectibleDialogsTest, EveryStatusPlaysItsClipAndKeepsItsSpecialClipForLater)
{
    ShipTwoSets();
    // One row for each status, with the clip that plays at once and the one held back. JUST_FOUND
    // and UNLOCKING start from the look of the state before them, NOT_FOUND and LOCKED, so that
    // the change can be played later. 7 and -1 are no statuses and must leave the widget without a
    // clip.
    struct Case {
        int m_Status;
        const char* m_Clip;
        const char* m_Special;
    } const cases[] = {
        { Thingy::STATUS_NOT_FOUND, "NOT_FOUND", "" }, { Thingy::STATUS_FOUND, "FOUND", "" },
        { Thingy::STATUS_JUST_FOUND, "NOT_FOUND", "JUST_FOUND" }, { Thingy::STATUS_NEW_FOUND, "NEW_FOUND", "" },
        { Thingy::STATUS_LOCKED, "LOCKED", "" }, { Thingy::STATUS_UNLOCKED, "UNLOCKED", "" },
        { Thingy::STATUS_UNLOCKING, "LOCKED", "UNLOCKING" }, { 7, "", "" }, { -1, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Status);
        // A new widget for each case, so a clip or special clip left by the case before cannot
        // satisfy the check.
        const auto widget = UILayoutFactory::CreateLayoutOfType<Thingy>(CString("test_collectibles_thingy"));
        ASSERT_TRUE(widget);
        EXPECT_FALSE(widget->GetVisible());
        // The result says whether a special clip was kept. The expected value is derived from the
        // table: true where the special name is not empty.
        EXPECT_EQ(widget->SetupStatusAnimations(Thingy::Status(c.m_Status), Prevalence::Common),
                  *c.m_Special != '\0');
        EXPECT_EQ(ClipOf(*widget), c.m_Clip);
        EXPECT_EQ(std::string(widget->GetSpecialAnim().c_str()), c.m_Special);
        int ended = 0;
        // The callback belongs to the end of the special clip. Where there is none the call gives
        // false and the callback must never run, so a caller cannot wait for it and has to go on
        // by itself.
        EXPECT_EQ(widget->PlaySpecialAnim([&ended] { ++ended; }), *c.m_Special != '\0');
        for (int step = 0; step < 5; ++step)
            widget->OnUpdate(Timestep(100));
        // Five steps of 100 ms make 500 ms, well past the clip's 0.2 s, so this also catches a
        // callback that runs again on later updates.
        EXPECT_EQ(ended, *c.m_Special != '\0' ? 1 : 0);
    }
}

TEST_F(CollectibleDialogsTest, ANotFoundItemThatIsStillLockedShowsItsLevelAndAFoundOneNeverDoes)
{
    // ITEM_LOCKED waits for an event no test sets, so it stays locked, while ITEM_A1 has no unlock
    // event at all.
    Ship({ { kCollection, kHobby, { { "SET_A", { "ITEM_A1", "ITEM_LOCKED" }, {} } } } });
    struct Case {
        const char* m_Item;
        int m_Status;
        int m_Shown;
    } const cases[] = {
        { "ITEM_LOCKED", Thingy::STATUS_NOT_FOUND, Thingy::STATUS_LOCKED },
        { "ITEM_LOCKED", Thingy::STATUS_FOUND, Thingy::STATUS_FOUND },
        { "ITEM_A1", Thingy::STATUS_NOT_FOUND, Thingy::STATUS_NOT_FOUND },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Item);
        const auto widget = UILayoutFactory::CreateLayoutOfType<Thingy>(CString("test_collectibles_thingy"));
        ASSERT_TRUE(widget);
        // The result is the status really shown, which may differ from the one asked for:
        // NOT_FOUND turns into LOCKED for the locked item, but FOUND stays FOUND even though its
        // event is still unset.
        EXPECT_EQ(widget->SetupStatus(TheCollection(), Symbol(c.m_Item), Thingy::Status(c.m_Status)), c.m_Shown);
        EXPECT_TRUE(widget->GetVisible());
        EXPECT_EQ(std::string(widget->GetItemID().c_str()), c.m_Item);
        EXPECT_EQ(TextOf(*widget, "NAME"), std::string("STRING_") + c.m_Item);
        // The level text is written only for a lock.
        const std::string locked = TextOf(*widget, "TEXT_LOCKED");
        // Searches for the ID inside the text instead of comparing the whole, since the line may
        // hold more than the condition itself.
        EXPECT_EQ(locked.find("STRING_UNLOCK_AT") != std::string::npos, c.m_Shown == Thingy::STATUS_LOCKED)
            << locked;
    }
}

TEST_F(CollectibleDialogsTest, TheRarityBadgePlaysOnTheBadgeAndTheBaseWithItsText)
{
    ShipTwoSets();
    const auto widget = UILayoutFactory::CreateLayoutOfType<Thingy>(CString("test_collectibles_thingy"));
    ASSERT_TRUE(widget);
    // ITEM_A1 is the one item shipped as Rare, and the badge record matches that prevalence; with
    // another item no badge entry would apply.
    widget->SetupNewFound(TheCollection().GetItem(Symbol("ITEM_A1")));
    EXPECT_EQ(ClipOf(*widget), "NEW_FOUND");
    const auto rare = widget->GetCastNodeNoCreate<TextBox>(CString("RARE_ELEMENTS"));
    ASSERT_TRUE(rare);
    EXPECT_TRUE(rare->GetVisible());
    // The badge box plays its own clip beside the widget's NEW_FOUND, so both must be present at
    // the same time.
    EXPECT_EQ(ClipOf(*rare), "BADGE_RARE");
    const String badge = rare->GetTextNode()->GetText();
    EXPECT_NE(std::string(badge.begin(), badge.end()).find("STRING_RARE"), std::string::npos);
    EXPECT_EQ(std::string(widget->GetItemID().c_str()), "ITEM_A1");
}

TEST_F(CollectibleDialogsTest, AnAmountShowsOnlyTheBoxOfItsTypeAndAnUnlockShowsWhatItUnlocks)
{
    ShipTwoSets();
    // These type numbers are the program's own and not the stored positions: LP is 4 here and 0 in
    // the file, TownValue 5 and 4, Currency3 6 and 5.
    struct Case {
        int m_Type;
        const char* m_Shown;
    } const cases[] = {
        { 2, "XP_REWARD=1,234" }, { 3, "ZEBCOINS_REWARD=1,234" }, { 4, "LP_REWARD=1,234" },
        { 5, "TOWN_VALUE_REWARD=1,234" }, { 6, "CURRENCY3=1,234" },
    };
    for (const Case& c : cases) {
        const auto widget = UILayoutFactory::CreateLayoutOfType<Thingy>(CString("test_collectibles_thingy"));
        // 1234 is large enough to show the thousands separator, which a smaller amount would leave
        // untested.
        widget->SetupRewardAmount(c.m_Type, 1234, Symbol("STRING_AMOUNT"));
        EXPECT_EQ(Amounts(*widget), c.m_Shown);
        EXPECT_FALSE(Visible(*widget, "THUMBNAIL"));
        EXPECT_EQ(TextOf(*widget, "NAME"), "STRING_AMOUNT");
    }

    // An object type of the event first; then the free object, which needs
    // a picture and a title; else the widget stays as it was.
    struct Unlock {
        // The first five fields are the reward's data, the last two the expected object and name;
        // an empty m_Shown means the widget must stay hidden. In the first row the sofa wins over
        // the free object and lends its description as the title, and in the second the reward's
        // own title replaces that description. The third falls back to the free object; the fourth
        // has no picture for it, so nothing is shown.
        const char* m_Event;
        const char* m_Picture;
        const char* m_Title;
        const char* m_Free;
        const char* m_Shown;
        const char* m_Name;
    } const unlocks[] = {
        { "UNLOCK_SOFA", "", "", "OBJECT_FREE", "OBJECT_SOFA", "STRING_SOFA" },
        { "UNLOCK_SOFA", "", "STRING_OWN", "", "OBJECT_SOFA", "STRING_OWN" },
        { "UNLOCK_NOTHING", "pic_free", "STRING_FREE", "OBJECT_FREE", "OBJECT_FREE", "STRING_FREE" },
        { "UNLOCK_NOTHING", "", "STRING_FREE", "OBJECT_FREE", "", "" },
        { "", "", "", "", "", "" },
    };
    for (const Unlock& u : unlocks) {
        SCOPED_TRACE(std::string(u.m_Event) + "/" + u.m_Free);
        const auto widget = UILayoutFactory::CreateLayoutOfType<Thingy>(CString("test_collectibles_thingy"));
        widget->SetupRewardUnlock(Symbol(u.m_Event), CString(u.m_Picture), Symbol(u.m_Title), Symbol(u.m_Free));
        EXPECT_EQ(std::string(widget->GetItemID().c_str()), u.m_Shown);
        EXPECT_EQ(widget->GetVisible(), *u.m_Shown != '\0');
        // A widget that shows nothing has no expected name, so the name is compared only for the
        // others.
        if (*u.m_Shown) {
            EXPECT_EQ(TextOf(*widget, "NAME"), u.m_Name);
        }
    }
}

// ---- the reward dialog ----

TEST_F(CollectibleDialogsTest, AFirstFindShowsItsRewardsAndARepeatFindWithoutRepeatableRewardOnlyItsText)
{
    ShipTwoSets();
    // ITEM_A2 is Common, so no rarity badge takes part, and its group holds the three rewards that
    // are counted below.
    const CollectibleItem item = TheCollection().GetItem(Symbol("ITEM_A2"));
    const auto first = RewardDialog();
    ASSERT_TRUE(first);
    first->Setup(TheCollection(), item, Collectibles::DISPLAY_NEW_ITEM);
    EXPECT_EQ(first->GetNotificationType(), 33);
    EXPECT_EQ(first->GetFlags(), 0x168);
    EXPECT_TRUE(Visible(*first, "REWARD_PANEL"));
    EXPECT_FALSE(Visible(*first, "TEXT_PANEL"));
    EXPECT_EQ(TextOf(*first, "TITLE"), "STRING_new_item_found_title");
    // All three entries of the group are kept, both XP amounts included; joining them by type
    // concerns only the list on the screen.
    EXPECT_EQ(first->GetRewards().m_Rewards.size(), 3u);
    EXPECT_EQ(std::string(first->GetOwnerID().c_str()), "ITEM_A2");
    const auto reward = Widget(*first, "REWARD");
    ASSERT_TRUE(reward);
    EXPECT_EQ(ClipOf(*reward), "NEW_FOUND");
    EXPECT_FALSE(Visible(*first, "BTN_TROPHY"));

    const auto repeat = RewardDialog();
    // Flags of 0 mean neither a new item nor the trophy button: the dialog turns to its text panel
    // and takes over no rewards at all, although the item's group has some.
    repeat->Setup(TheCollection(), item, 0);
    EXPECT_FALSE(Visible(*repeat, "REWARD_PANEL"));
    EXPECT_TRUE(Visible(*repeat, "TEXT_PANEL"));
    EXPECT_TRUE(repeat->GetRewards().m_Rewards.empty());
    // No amount is listed: the templates left and nothing came back.
    for (const char* id : { "XP", "ZEBCOINS", "LIFEPOINTS" })
        EXPECT_FALSE(repeat->GetNode(CString(id))) << id;
    // Both balances are read just before the dialog goes away, since removal is the moment of
    // payment. With no rewards it must change neither.
    const int xp = m_Game->GetMetascoreXP();
    const int points = m_Game->GetLifestylePoints();
    repeat->OnNotificationRemoved();
    EXPECT_EQ(m_Game->GetMetascoreXP(), xp);
    EXPECT_EQ(m_Game->GetLifestylePoints(), points);
}

TEST_F(CollectibleDialogsTest, TheAmountListShowsTheLastEntryOfATypeWhileEveryEntryIsPaidOnce)
{
    ShipTwoSets();
    const auto dialog = RewardDialog();
    dialog->Setup(TheCollection(), TheCollection().GetItem(Symbol("ITEM_A2")), Collectibles::DISPLAY_NEW_ITEM);
    // [XP 50, XP 70, LP 5]: 70 XP and 5 LP are listed, in the list's order.
    std::vector<std::string> listed;
    const auto list = dialog->GetNode(CString("ITEMREGION"));
    ASSERT_TRUE(list);
    const auto area = dialog->GetCastNodeNoCreate<Scrollable>(CString("ITEMREGION"));
    ASSERT_TRUE(area);
    // The amounts are not direct children of the dialog: ITEMREGION is a scroller, and the list
    // sits inside it as the scrolled node.
    const auto amounts = std::dynamic_pointer_cast<UIList>(area->GetScrolledNode());
    ASSERT_TRUE(amounts);
    for (const auto& child : amounts->GetChildren()) {
        const std::string id = child->GetIdentifier().c_str();
        const auto entry = std::dynamic_pointer_cast<LayoutWidget>(child);
        ASSERT_TRUE(entry) << id;
        // The entry's identifier names the kind of amount and decides which text node to read.
        // With this group only XP and life points can occur, so two cases are enough.
        listed.push_back(id + "=" + TextOf(*entry, id == "XP" ? "TEXT_XP" : "TEXT_LP"));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{ "XP=70", "LIFEPOINTS=5" }));

    const int xp = m_Game->GetMetascoreXP();
    const int points = m_Game->GetLifestylePoints();
    dialog->OnNotificationRemoved();
    // The second call stands for a removal reported twice. Without the guard behind
    // AreRewardsApplied() it would bring the gain to 240 XP and 10 points instead of 120 and 5.
    dialog->OnNotificationRemoved();
    EXPECT_TRUE(dialog->AreRewardsApplied());
    EXPECT_EQ(m_Game->GetMetascoreXP(), xp + 120);
    EXPECT_EQ(m_Game->GetLifestylePoints(), points + 5);
}

TEST_F(CollectibleDialogsTest, TheSpecialRewardIsTheUnlockThatPayingGrantsElseTheFirstAmount)
{
    ShipTwoSets({ { "DONE", { { "XP", 5 }, { "Unlock", 0, "UNLOCK_GRANTED" }, { "Unlock", 0, "UNLOCK_SOFA" } } } });
    // Granted before the set-up, because the special reward is chosen there: the first Unlock is
    // passed over as already owned, and the next one, the sofa, is what paying will grant.
    Triggers::Get().AddPermanent(Symbol("UNLOCK_GRANTED"));
    const auto complete = RewardDialog();
    // This form takes the collection alone and stands for its completion; it uses the text panel
    // whatever the rewards are.
    complete->Setup(TheCollection());
    const auto special = Widget(*complete, "REWARD_SPECIAL");
    ASSERT_TRUE(special);
    EXPECT_EQ(std::string(special->GetItemID().c_str()), "OBJECT_SOFA");
    EXPECT_TRUE(Visible(*special, "NAME"));
    EXPECT_EQ(ClipOf(*special), "NEW_FOUND");
    EXPECT_FALSE(Visible(*complete, "REWARD_PANEL"));
    EXPECT_TRUE(Visible(*complete, "TEXT_PANEL"));
    EXPECT_EQ(TextOf(*complete, "NAME"), "STRING_collection_complete_title");
    EXPECT_EQ(TextOf(*complete, "TITLE"), "STRING_CONGRATULATIONS");
    // The collection dialog lists no amounts: its templates stay.
    EXPECT_TRUE(complete->GetNode(CString("XP")));

    // Only amounts: the first on the special reward, its name hidden.
    ShipTwoSets({ { "DONE", { { "Zebcoins", 500 }, { "XP", 9 } } } });
    const auto amounts = RewardDialog();
    // With no Unlock in the group the first amount takes the special place, 500 Zebcoins here and
    // not the 9 XP after it. The name is hidden, as an amount has no object to name.
    amounts->Setup(TheCollection());
    const auto first = Widget(*amounts, "REWARD_SPECIAL");
    EXPECT_EQ(Amounts(*first), "ZEBCOINS_REWARD=500");
    EXPECT_FALSE(Visible(*first, "NAME"));
    EXPECT_EQ(std::string(amounts->GetOwnerID().c_str()), kCollection);

    // A set: its own owner, and its amounts listed.
    const auto set = RewardDialog();
    // Index 1 is SET_B with XP 20 and LP 4: XP, the first amount, becomes the special reward. Life
    // points appear in the list, while the Zebcoins template is gone because the set pays none.
    set->Setup(TheCollection(), CollectibleItemSet(TheCollection().GetSets().GetObject(1)));
    EXPECT_EQ(std::string(set->GetOwnerID().c_str()), "SET_B");
    EXPECT_EQ(Amounts(*Widget(*set, "REWARD_SPECIAL")), "XP_REWARD=20");
    EXPECT_FALSE(set->GetNode(CString("ZEBCOINS")));
    EXPECT_TRUE(set->GetCastNodeNoCreate<LayoutWidget>(CString("LIFEPOINTS")));
}

TEST_F(CollectibleDialogsTest, TheTrophyShowsOnlyForARepeatFindInPlayAndOpensTheBrowser)
{
    ShipTwoSets();
    const CollectibleItem item = TheCollection().GetItem(Symbol("ITEM_B1"));
    // The trophy follows its own flag. A new item and a plain repeat find both leave it hidden, so
    // it cannot be derived from the find being new or not.
    struct Case {
        int m_Flags;
        bool m_Trophy;
    } const cases[] = {
        { Collectibles::DISPLAY_NEW_ITEM, false },
        { 0, false },
        { Collectibles::DISPLAY_TROPHY_BUTTON, true },
    };
    for (const Case& c : cases) {
        const auto dialog = RewardDialog();
        dialog->Setup(TheCollection(), item, c.m_Flags);
        EXPECT_EQ(Visible(*dialog, "BTN_TROPHY"), c.m_Trophy) << c.m_Flags;
        if (!c.m_Trophy)
            continue;
        // The button carries a picture for each hobby, and just the one of this collection may
        // show.
        EXPECT_TRUE(Visible(*dialog, kHobby));
        EXPECT_FALSE(Visible(*dialog, "HOBBY_OTHER"));
        dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_TROPHY"))->OnClick();
        EXPECT_TRUE(dialog->IsClosing());
        // Compares the whole record of opened dialogs, so a second dialog opened by the same click
        // would fail the test too.
        EXPECT_EQ(m_Director->m_Dialogs, (std::vector<std::string>{ std::string("HobbyCollectiblesDialog ") + kHobby + " " }));
    }
}

// ---- the browser ----

TEST_F(CollectibleDialogsTest, TheBrowserOffersTheRandomUnlockUntilTheCollectionIsCompleteThenTheReset)
{
    ShipTwoSets();
    // Five of the six items: one find short of complete, the last state in which the random unlock
    // is offered.
    for (const char* item : { "ITEM_A1", "ITEM_A2", "ITEM_A3", "ITEM_B1", "ITEM_B2" })
        Find(item);
    auto browser = Browser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->GetNotificationType(), 32);
    EXPECT_EQ(Rows(*browser).size(), 3u);
    EXPECT_TRUE(Visible(*browser, "BTN_BUY"));
    EXPECT_FALSE(Visible(*browser, "BTN_RESET"));
    // One widget for each of the six items, whether found or not; the final reward's row takes no
    // part in the spin.
    EXPECT_EQ(browser->GetSpinSequence().size(), 6u);
    EXPECT_EQ(TextOf(*browser, "TITLE"), "STRING_OVERVIEW");
    // The rows: items found or not, the set rows' and last row's clips.
    const auto rows = Rows(*browser);
    EXPECT_EQ(ClipOf(*rows[0]), "TOP_ITEM");
    EXPECT_EQ(ClipOf(*rows[1]), "MID_ITEM");
    EXPECT_EQ(ClipOf(*rows[2]), "BOT_ITEM");
    EXPECT_FALSE(Visible(*rows[2], "TIMER"));
    // Slots follow the set's order: the second row is SET_B, so ITEM_2 is the found ITEM_B2 and
    // ITEM_3 the missing ITEM_B3.
    EXPECT_EQ(ClipOf(*Widget(*rows[1], "ITEM_2")), "FOUND");
    EXPECT_EQ(ClipOf(*Widget(*rows[1], "ITEM_3")), "NOT_FOUND");

    Find("ITEM_B3");
    // A new browser, because the one above read the finds when it was set up.
    browser = Browser();
    EXPECT_FALSE(Visible(*browser, "BTN_BUY"));
    EXPECT_TRUE(Visible(*browser, "BTN_RESET"));

    // The reset empties the collection and offers the random unlock again.
    browser->GetCastNodeNoCreate<UIButton>(CString("BTN_RESET"))->OnClick();
    // The click takes effect at once, with no question in between, and is visible both in the save
    // and on the buttons of the open browser.
    EXPECT_FALSE(Collectibles::IsItemFound(Symbol("ITEM_A1")));
    EXPECT_TRUE(Visible(*browser, "BTN_BUY"));
    EXPECT_FALSE(Visible(*browser, "BTN_RESET"));
    // Still three: the rows were rebuilt in place of the old ones and not added to them.
    EXPECT_EQ(Rows(*browser).size(), 3u);
}

TEST_F(CollectibleDialogsTest, ARowsRewardFollowsItsSetsStatus)
{
    ShipTwoSets();
    for (const char* item : { "ITEM_A1", "ITEM_A2", "ITEM_A3" })
        Find(item);
    // A complete set shows the Unlock recorded for it.
    m_Game->CollectibleSetLastGroup(Symbol("SET_A"), Symbol("A_GROUP"));
    // The save remembers which group and which Unlock completed the set. A finished set shows this
    // record, so its row keeps naming what the player received.
    m_Game->CollectibleSetLastUnlocked(Symbol("SET_A"), Symbol("UNLOCK_SOFA"));
    auto browser = Browser();
    auto rows = Rows(*browser);
    const auto complete = Widget(*rows[0], "REWARD");
    EXPECT_EQ(ClipOf(*complete), "UNLOCKED");
    EXPECT_EQ(std::string(complete->GetItemID().c_str()), "OBJECT_SOFA");
    EXPECT_EQ(TextOf(*rows[0], "REWARD_DESCRIPTION"), "STRING_SOFA_LINE");
    // An incomplete set with no Unlock left shows its last amount.
    const auto open = Widget(*rows[1], "REWARD");
    EXPECT_EQ(ClipOf(*open), "LOCKED");
    // The row takes the last amount, LP 4 of SET_B, where the reward dialog takes the first, XP
    // 20.
    EXPECT_EQ(Amounts(*open), "LP_REWARD=4");
    EXPECT_FALSE(Visible(*rows[1], "REWARD_DESCRIPTION"));

    // Incomplete with an Unlock not yet granted: that Unlock.
    m_Game->GetCollections().ClearCollectibleCount(Symbol("ITEM_A3"));
    browser = Browser();
    rows = Rows(*browser);
    EXPECT_EQ(std::string(Widget(*rows[0], "REWARD")->GetItemID().c_str()), "OBJECT_SOFA");
    EXPECT_EQ(ClipOf(*Widget(*rows[0], "REWARD")), "LOCKED");
    // Once granted, its last amount.
    Triggers::Get().AddPermanent(Symbol("UNLOCK_SOFA"));
    browser = Browser();
    // With its one Unlock granted, SET_A's group [XP 10, Unlock, LP 3] is treated like a group
    // without any, and its last amount is left to show.
    EXPECT_EQ(Amounts(*Widget(*Rows(*browser)[0], "REWARD")), "LP_REWARD=3");
}

TEST_F(CollectibleDialogsTest, TheSelectedItemIsJustFoundAndItsCompletedSetUnlocksWhenTheDialogIsIn)
{
    ShipTwoSets();
    for (const char* item : { "ITEM_A1", "ITEM_A2", "ITEM_A3" })
        Find(item);
    // Naming ITEM_A3 as selected makes the difference: it is already found and its set complete,
    // yet the rows first show the state before the find, so the player can watch both change.
    auto browser = Browser("ITEM_A3");
    const auto rows = Rows(*browser);
    const auto item = Widget(*rows[0], "ITEM_3");
    EXPECT_EQ(ClipOf(*item), "NOT_FOUND");
    EXPECT_EQ(std::string(item->GetSpecialAnim().c_str()), "JUST_FOUND");
    EXPECT_EQ(ClipOf(*Widget(*rows[0], "REWARD")), "LOCKED");
    EXPECT_EQ(std::string(Widget(*rows[0], "REWARD")->GetSpecialAnim().c_str()), "UNLOCKING");
    // The special clips wait for the end of the dialog's entrance; started in Setup they would run
    // while it is still coming in. One call starts the item's and the reward's clip together.
    browser->OnTransitionInEnded();
    EXPECT_EQ(ClipOf(*item), "JUST_FOUND");
    EXPECT_EQ(ClipOf(*Widget(*rows[0], "REWARD")), "UNLOCKING");
}

TEST_F(CollectibleDialogsTest, TabsNameEveryCollectionAndAnotherTabShowsItsCollection)
{
    // The two collections differ in their number of sets and items, so the row and spin counts
    // below reveal which one is on the screen: 1 + 1 = 2 rows for the first, 2 + 1 = 3 for the
    // other.
    Ship({ { kCollection, kHobby, { { "SET_A", { "ITEM_A1", "ITEM_A2" }, {} } } },
           { "COLLECTION_OTHER", "HOBBY_OTHER", { { "SET_B", { "ITEM_B1" }, {} }, { "SET_C", { "ITEM_B2" }, {} } } } });
    auto browser = Browser();
    ASSERT_EQ(browser->GetTabs()->GetItemCount(), 2u);
    EXPECT_TRUE(browser->GetTabs()->HasItem(Symbol(kHobby)));
    EXPECT_TRUE(browser->GetTabs()->HasItem(Symbol("HOBBY_OTHER")));
    EXPECT_EQ(Rows(*browser).size(), 2u);
    browser->OnTabSelected(Symbol("HOBBY_OTHER"));
    EXPECT_EQ(std::string(browser->GetHobby().c_str()), "HOBBY_OTHER");
    EXPECT_EQ(Rows(*browser).size(), 3u);
    // Two items, one in each set. The sequence has to be rebuilt with the rows, or the spin would
    // light widgets of the collection shown before.
    EXPECT_EQ(browser->GetSpinSequence().size(), 2u);
    // A hobby no collection names: an empty browser (no collection names
    // the last row's layout either).
    browser->OnTabSelected(Symbol("HOBBY_NONE"));
    EXPECT_EQ(Rows(*browser).size(), 0u);
    EXPECT_TRUE(browser->GetSpinSequence().empty());
}

TEST_F(CollectibleDialogsTest, TheRandomUnlockAsksForThePriceAndRefusesOnePointLess)
{
    // The price of 250 differs from the default 100, so the checks prove that it comes from the
    // data. The hobby's long name is needed for the purchase label, which is cut.
    Ship({ { kCollection, "HOBBY_FASHION_DESIGNER", { { "SET_A", { "ITEM_A1", "ITEM_A2" }, {} } }, {}, 250 } });
    // Built by hand, since the Browser() helper is tied to the usual test hobby.
    auto browser = UILayoutFactory::CreateLayoutOfType<CollectiblesDialog>(CString(kBrowserLayout));
    browser->Setup(Symbol("HOBBY_FASHION_DESIGNER"), Symbol());
    EXPECT_EQ(TextOf(*browser, "COST_LIFEPOINTS"), "250");
    // One point below the price: the refusal must come at 249 and, further down, acceptance at
    // exactly 250.
    m_Game->SetLifestylePoints(249);
    browser->GetCastNodeNoCreate<UIButton>(CString("BTN_BUY"))->OnClick();
    ASSERT_EQ(m_App.Boxes().size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::LayoutOf(*m_App.Boxes()[0]), MessageBox::kBuyNoLayout);
    EXPECT_EQ(MessageBoxTestApplication::TextID(*m_App.Boxes()[0], "TITLE"), Symbol("STRING_NO_LP_TITLE"));
    // The purchase label keeps its first 20 characters.
    ASSERT_TRUE(MessageBoxTestApplication::Click(*m_App.Boxes()[0], "BTN_BUY"));
    // "Unlk " takes 5 characters and leaves 15 for the hobby, so HOBBY_FASHION_DESIGNER ends after
    // its first D.
    EXPECT_EQ(m_App.GetStorePages(), (std::vector<std::string>{ "Unlk HOBBY_FASHION_D" }));
    EXPECT_EQ(browser->GetRandomUnlockState(), CollectiblesDialog::kIdle);
    EXPECT_EQ(m_Game->GetLifestylePoints(), 249);
    // Boxes pile up in the recorder; without this the count of 1 below would be wrong and index 0
    // would be the old refusal.
    m_App.ClearBoxes();

    m_Game->SetLifestylePoints(250);
    browser->TryUnlockRandomItem();
    ASSERT_EQ(m_App.Boxes().size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::LayoutOf(*m_App.Boxes()[0]), MessageBox::kYesNoLayout);
    ASSERT_TRUE(MessageBoxTestApplication::Click(*m_App.Boxes()[0], "BTN_YES"));
    EXPECT_EQ(browser->GetRandomUnlockState(), CollectiblesDialog::kSpinning);
}

TEST_F(CollectibleDialogsTest, TheSpinLightsEveryItemOnceThenTheWonItemIsRecordedAndPaidAfterTheCloseDelay)
{
    ShipTwoSets();
    // One item is found beforehand, so a win can be either a first find or a repeat, and the last
    // check covers both.
    Find("ITEM_A1");
    m_Game->SetLifestylePoints(300);
    auto browser = Browser();
    // Skips the question and the test of the balance, which have a test of their own, and starts
    // the draw directly. The winner is fixed here, before the spin begins.
    browser->DoUnlockRandomItem();
    ASSERT_EQ(browser->GetRandomUnlockState(), CollectiblesDialog::kSpinning);
    ASSERT_TRUE(browser->GetChosen());
    const Symbol won = browser->GetChosen()->GetItemID();
    // Continue is blocked while the unlock runs, so the dialog cannot be left between the draw and
    // the payment.
    EXPECT_FALSE(browser->GetNode(CString("BTN_CONTINUE"))->IsEnabled());
    // One widget lights per 150 ms step, each once.
    std::vector<std::shared_ptr<Thingy>> lit;
    // A copy, so the widgets can be compared by position while the dialog goes on.
    const auto sequence = browser->GetSpinSequence();
    for (int step = 0; step < 6; ++step) {
        browser->OnUpdate(Timestep(150));
        EXPECT_EQ(browser->GetSpinCursor(), size_t(step + 1));
        // The cursor has moved on to step + 1, so the widget just lit is the one at step.
        EXPECT_EQ(ClipOf(*sequence[size_t(step)]), "RANDOM");
    }
    // The spin lasts its second; then the won item is shown just found.
    ASSERT_TRUE(UpdateUntil(*browser, 50, 10, [&] { return browser->GetRandomUnlockState() == CollectiblesDialog::kWon; }));
    // After 900 ms of lighting, 100 ms of the spin remain, two of these steps. Winning alone costs
    // nothing yet: the balance stays at 300 until the dialog closes.
    EXPECT_EQ(m_Game->GetLifestylePoints(), 300);
    EXPECT_FALSE(browser->IsClosing());
    // The special clip (0.2 s) ends, then the close delay (0.5 s) runs.
    ASSERT_TRUE(UpdateUntil(*browser, 50, 40, [&] { return browser->IsClosing(); }));
    // The clip and the delay take 0.2 + 0.5 = 0.7 s, about 14 steps of 50 ms out of the 40
    // allowed. Then the default price is gone: 300 - 100 = 200.
    EXPECT_EQ(m_Game->GetLifestylePoints(), 200);
    // ITEM_A1 began with one find and would now have two; any other item has its first.
    EXPECT_EQ(m_Game->GetCollections().GetCollectibleCount(won), won == Symbol("ITEM_A1") ? 2 : 1);
}

TEST_F(CollectibleDialogsTest, WithoutSpinTimeSpecialClipOrCloseDelayTheRandomUnlockStillCloses)
{
    // One item skips the spin; so does a spin time of 0 or less. Widgets
    // without the special clips never end one: the close delay starts at
    // once. A close delay of 0 or less closes on the next update.
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Items;
        int32_t m_Spin;
        int32_t m_Close;
        const char* m_Layout;
    } const cases[] = {
        { "one item", { "ITEM_SOLO" }, 1000, 500, "test_collectibles_set_row" },
        { "no spin time", { "ITEM_A1", "ITEM_A2" }, 0, 500, "test_collectibles_set_row" },
        { "negative spin time", { "ITEM_A1", "ITEM_A2" }, -5, 500, "test_collectibles_set_row" },
        { "no special clip", { "ITEM_A1", "ITEM_A2" }, 300, 500, "test_collectibles_plain_row" },
        { "no close delay", { "ITEM_A1", "ITEM_A2" }, 300, 0, "test_collectibles_set_row" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Shipped anew for each case with a price of 10. The tweaks are set afterwards but before
        // the browser exists, and TearDown restores them whatever the last case left.
        Ship({ { kCollection, kHobby, { { "SET_A", c.m_Items, {} } }, {}, 10, c.m_Layout } });
        Tweaks::COLLECTIBLE_RANDOM_UNLOCK_SPIN_DURATION = c.m_Spin;
        Tweaks::COLLECTIBLE_RANDOM_UNLOCK_CLOSE_DELAY = c.m_Close;
        // Exactly the price, so the balance of 0 below shows that it was paid once and in full.
        m_Game->SetLifestylePoints(10);
        const auto finds = [&] {
            int total = 0;
            for (const char* item : c.m_Items)
                total += m_Game->GetCollections().GetCollectibleCount(Symbol(item));
            return total;
        };
        // The cases share one save, and ITEM_A1 or ITEM_A2 may have been won in an earlier one.
        // Comparing sums before and after avoids relying on a count of zero.
        const int before = finds();
        auto browser = Browser();
        browser->DoUnlockRandomItem();
        // 20 steps of 100 ms allow 2 s. The longest way through, 300 ms of spin, a 200 ms clip and
        // 500 ms of delay, needs about half of that, so a failure means the unlock is stuck and
        // not merely slow.
        EXPECT_TRUE(UpdateUntil(*browser, 100, 20, [&] { return browser->IsClosing(); }));
        EXPECT_EQ(m_Game->GetLifestylePoints(), 0);
        EXPECT_EQ(finds(), before + 1);
    }
}

TEST_F(CollectibleDialogsTest, TheSameItemIsWonAtMostTwiceInARowAndAcceptedAfterFiftyRefusals)
{
    // AddItem answers whether a drawn item is accepted, counted for each hobby separately; on
    // false the caller draws again.
    HobbyRandomUnlockCount& count = HobbyRandomUnlockCount::GetInstance();
    const Symbol hobby(kHobby);
    const Symbol other("HOBBY_OTHER");
    EXPECT_TRUE(count.AddItem(hobby, Symbol("A")));
    EXPECT_TRUE(count.AddItem(hobby, Symbol("A")));
    // Another hobby keeps its own count.
    EXPECT_TRUE(count.AddItem(other, Symbol("A")));
    EXPECT_FALSE(count.AddItem(hobby, Symbol("A")));
    // A different item breaks the row, which is why A is accepted again right after it.
    EXPECT_TRUE(count.AddItem(hobby, Symbol("B")));
    EXPECT_TRUE(count.AddItem(hobby, Symbol("A")));
    // Starts the next row from zero. With i counted from 0, draws 0 and 1 are accepted, 2 to 49
    // refused, and 50 and 51 accepted again.
    count.Clear();
    // Drawn on its own: accepted twice, refused up to the 50th in a row,
    // accepted from the 51st.
    for (int i = 0; i < 52; ++i)
        EXPECT_EQ(count.AddItem(hobby, Symbol("A")), i < 2 || i >= 50) << i;

    // In the browser a collection of one item is won a third time after the
    // refusals, instead of drawing for ever.
    Ship({ { kCollection, kHobby, { { "SET_A", { "ITEM_SOLO" }, {} } }, {}, 0 } });
    // Forgets the long row of A above, so the first two runs are plain wins and the third is the
    // one that depends on the refusals giving way. The price of 0 keeps the balance out of it.
    count.Clear();
    for (int run = 0; run < 3; ++run) {
        auto browser = Browser();
        browser->DoUnlockRandomItem();
        // The choice is made inside DoUnlockRandomItem, so no update is needed. On the third run a
        // draw without a limit would never come back from that call.
        ASSERT_TRUE(browser->GetChosen()) << run;
        EXPECT_EQ(browser->GetChosen()->GetItemID(), Symbol("ITEM_SOLO"));
    }
}

TEST_F(CollectibleDialogsTest, AThirdWinInARowOfTheSameItemIsRedrawn)
{
    ShipTwoSets();
    HobbyRandomUnlockCount& count = HobbyRandomUnlockCount::GetInstance();
    // Several seeds, because a single one might not draw ITEM_B2 at all and would then prove
    // nothing about the redraw.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        count.Clear();
        // Two wins entered by hand, after clearing what the previous seed left, so the next
        // ITEM_B2 would be the third in a row and has to be refused.
        ASSERT_TRUE(count.AddItem(Symbol(kHobby), Symbol("ITEM_B2")));
        ASSERT_TRUE(count.AddItem(Symbol(kHobby), Symbol("ITEM_B2")));
        // Seeded just before the browser is built and the item drawn, so the result depends on
        // this seed and not on the draws of the round before.
        Random::Seed(seed);
        auto browser = Browser();
        browser->DoUnlockRandomItem();
        ASSERT_TRUE(browser->GetChosen());
        EXPECT_NE(browser->GetChosen()->GetItemID(), Symbol("ITEM_B2")) << seed;
    }
}

} // namespace
} // namespace qf::app
