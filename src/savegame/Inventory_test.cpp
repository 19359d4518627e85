// The inventory over the save's arrays: one element per type, removals that
// keep the order, saturating quantities, clothing, packs from the content.
#include "savegame/Inventory.h"

#include "data/DataTableTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "store/InventoryPackData.h"
#include "symbols/DataUpdater.h"
#include "symbols/Updatable.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// An inventory of object elements, as a save without a schema for it.
class InventoryOverObjects {
public:
    // Both arrays are created empty with elements of type object, so an element can take whichever
    // fields the inventory sets on it.
    InventoryOverObjects()
    {
        serialization::Object root = m_Database.GetRoot();
        const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
        m_Inventory = Inventory(root.GetOrCreateArray("inventory", objects, 0),
                                root.GetOrCreateArray("clothing", objects, 0));
    }

    Inventory& Get() { return m_Inventory; }
    serialization::Database& GetDatabase() { return m_Database; }

private:
    // Declared before the inventory, whose handles refer to it: members are destroyed in reverse
    // order, so the handles go first.
    serialization::Database m_Database;
    Inventory m_Inventory;
};

// "type:quantity" of every element, in array order.
std::vector<std::string> InventoryContents(const Inventory& inventory)
{
    // Quantities are looked up by type, not by position. If a type had two elements, both entries
    // would show the first one's quantity, but the extra entry would still make the comparison
    // fail.
    std::vector<std::string> contents;
    for (int index = 0; index < inventory.GetObjectCount(); ++index) {
        const Symbol type = inventory.GetInventoryObjectAt(index);
        contents.push_back(std::string(type.c_str()) + ":" + std::to_string(inventory.GetQuantity(type)));
    }
    return contents;
}

// Runs a table of step lists, each on a fresh inventory, and compares the whole contents
// afterwards. Comparing type, quantity and position together also catches stray elements and
// changes of order.
TEST(Inventory, QuantityOperationsKeepOneElementPerType)
{
    using Contents = std::vector<std::string>;
    const Symbol a("OBJECT_A");
    const Symbol b("OBJECT_B");
    const Symbol c("OBJECT_C");
    struct Case {
        const char* m_Name;
        // The steps capture the symbols above by reference, which is sound because they run before
        // this test body ends.
        std::function<void(Inventory&)> m_Steps;
        Contents m_Expected;
    };
    const Case cases[] = {
        {"adjust creates with the delta", [&](Inventory& i) { i.AdjustQuantity(a, 3); }, Contents {"OBJECT_A:3"}},
        {"adjust back to 0 removes",
         [&](Inventory& i) {
             // 3 - 3 gives 0, which is below 1, so the element is removed instead of staying with
             // a zero count.
             i.AdjustQuantity(a, 3);
             i.AdjustQuantity(a, -3);
         },
         Contents {}},
        {"negative adjust on an absent type adds nothing", [&](Inventory& i) { i.AdjustQuantity(a, -1); },
         Contents {}},
        {"adjust twice sums in one element",
         [&](Inventory& i) {
             // The second change to the first type finds its element again, giving 2 + 5 = 7 in
             // place, so that type still comes before the one added in between.
             i.AdjustQuantity(a, 2);
             i.AdjustQuantity(b, 1);
             i.AdjustQuantity(a, 5);
         },
         Contents {"OBJECT_A:7", "OBJECT_B:1"}},
        {"reading an absent type creates nothing",
         [&](Inventory& i) {
             // Both reads go through the search alone, so the expected contents stay empty.
             EXPECT_EQ(i.GetQuantity(a), 0);
             EXPECT_FALSE(i.HasObjectType(a));
         },
         Contents {}},
        {"set creates, set 0 removes",
         [&](Inventory& i) {
             // The first type is created and removed again, the second stays at 2, and setting the
             // third to 0 must not create it.
             i.SetQuantity(a, 5);
             i.SetQuantity(b, 2);
             i.SetQuantity(a, 0);
             i.SetQuantity(c, 0);
         },
         Contents {"OBJECT_B:2"}},
        {"set keeps a negative value", [&](Inventory& i) { i.SetQuantity(a, -4); }, Contents {"OBJECT_A:-4"}},
        {"removing the first keeps the order",
         [&](Inventory& i) {
             // The last removal names a type that is not held and must leave the other two
             // elements alone.
             i.AdjustQuantity(a, 1);
             i.AdjustQuantity(b, 2);
             i.AdjustQuantity(c, 3);
             i.RemoveObject(a);
             i.RemoveObject(Symbol("OBJECT_NOT_HELD"));
         },
         Contents {"OBJECT_B:2", "OBJECT_C:3"}},
        {"get object type creates at quantity 0",
         [&](Inventory& i) { EXPECT_TRUE(i.GetObjectType(a).IsValid()); }, Contents {"OBJECT_A:0"}},
        {"quantities saturate at the top",
         [&](Inventory& i) {
             // 2147483646 + 5 is 2147483651, above the 32-bit maximum, so the stored count stops
             // at 2147483647.
             i.SetQuantity(a, INT_MAX - 1);
             i.AdjustQuantity(a, 5);
             // The first call creates the element at the maximum; the second sums to 4294967294
             // and has to stay there.
             i.AdjustQuantity(b, INT_MAX);
             i.AdjustQuantity(b, INT_MAX);
         },
         Contents {"OBJECT_A:2147483647", "OBJECT_B:2147483647"}},
        {"a huge negative delta removes without wrapping",
         [&](Inventory& i) {
             // The exact sum is -4294967295. Wrapped to 32 bits it would be 1, and the element
             // would wrongly survive, so this pair of values tells a 64-bit sum from a 32-bit one.
             i.SetQuantity(a, INT_MIN + 1);
             i.AdjustQuantity(a, INT_MIN);
             // 2 plus the minimum is -2147483646, which fits in 32 bits and is removed simply for
             // being below 1.
             i.AdjustQuantity(b, 2);
             i.AdjustQuantity(b, INT_MIN);
         },
         Contents {}},
    };
    // The loop variable hides the symbol of the same name, but the steps captured the symbol
    // earlier and still use it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        InventoryOverObjects inventory;
        c.m_Steps(inventory.Get());
        EXPECT_EQ(InventoryContents(inventory.Get()), c.m_Expected);
    }
}

// Checks that a part is identified by all three symbols and that adding the same combination again
// leaves the array unchanged.
TEST(Inventory, ClothingIsAddedOnce)
{
    InventoryOverObjects inventory;
    const Symbol hat("PARTTYPE_HAT");
    const Symbol cap("PART_CAP");
    inventory.Get().AddClothing(hat, cap, Symbol("COLOR_RED"));
    inventory.Get().AddClothing(hat, cap, Symbol("COLOR_RED"));
    inventory.Get().AddClothing(hat, cap, Symbol("COLOR_BLUE"));
    EXPECT_TRUE(inventory.Get().HasClothing(hat, cap, Symbol("COLOR_RED")));
    EXPECT_TRUE(inventory.Get().HasClothing(hat, cap, Symbol("COLOR_BLUE")));
    // The same symbols with part type and part swapped must not match, so each one is compared
    // with its own field.
    EXPECT_FALSE(inventory.Get().HasClothing(cap, hat, Symbol("COLOR_RED")));
    // Three additions leave two elements: the repeated red one is skipped, while the blue one
    // differs in colour and is appended.
    EXPECT_EQ(inventory.GetDatabase().GetRoot().GetArray("clothing").Size(), 2);
}

TEST(Inventory, EmptyHandlesAndForeignArraysAnswerNothing)
{
    // The default constructor leaves both handles empty, so the changes below have no array to
    // append to and must pass without effect.
    Inventory none;
    none.AdjustQuantity(Symbol("OBJECT_A"), 3);
    none.SetQuantity(Symbol("OBJECT_A"), 3);
    none.AddClothing(Symbol("A"), Symbol("B"), Symbol("C"));
    EXPECT_EQ(none.GetQuantity(Symbol("OBJECT_A")), 0);
    EXPECT_FALSE(none.GetObjectType(Symbol("OBJECT_A")).IsValid());
    // An empty symbol converts to 0, which is how this test recognises the empty answer.
    EXPECT_EQ(int(none.GetInventoryObjectAt(0)), 0);

    // A damaged save whose "inventory" holds numbers.
    serialization::Database database;
    serialization::Array numbers =
        database.GetRoot().GetOrCreateArray("inventory", serialization::FieldType(serialization::TYPE_INT32, 0), 2);
    Inventory damaged(numbers, serialization::Array());
    // The numbers cannot carry an "objectid", so the type is not found, and the attempt to add it
    // must leave the array at its two elements.
    damaged.AdjustQuantity(Symbol("OBJECT_A"), 3);
    EXPECT_EQ(numbers.Size(), 2);
    EXPECT_EQ(damaged.GetQuantity(Symbol("OBJECT_A")), 0);
    // -1 and 5 lie on either side of the valid positions 0 and 1, so the range check answers
    // before an element is read.
    EXPECT_EQ(int(damaged.GetInventoryObjectAt(-1)), 0);
    EXPECT_EQ(int(damaged.GetInventoryObjectAt(5)), 0);
}

// Packs can arrive from the network: a count below 1 gives nothing and takes
// nothing away.
TEST(Inventory, APackCountBelowOneAddsNothing)
{
    test::DataSetFolders::Get().Reset();
    serialization::Database packs;
    serialization::Array array = test::MakeRecords(packs.GetRoot(), "inventory_packs", 1);
    serialization::Object pack = array.GetOrCreateObject(0);
    pack.Set("packid", Symbol("PACK_BAD"));
    // The first type is listed twice, once with -2 and once with 1, to show that a bad entry is
    // skipped by itself and does not stop the later ones.
    const struct {
        const char* m_Type;
        int32_t m_Count;
    } items[] = {{"OBJECT_A", -2}, {"OBJECT_B", 0}, {"OBJECT_C", INT_MIN}, {"OBJECT_A", 1}, {"OBJECT_D", 2}};
    serialization::Array contents = test::MakeRecords(pack, "contents", int(std::size(items)));
    for (int index = 0; index < int(std::size(items)); ++index) {
        serialization::Object item = contents.GetOrCreateObject(index);
        item.Set("type", Symbol(items[index].m_Type));
        item.Set("count", items[index].m_Count);
    }
    test::WriteShippedTable("inventory_packs", packs);
    // The game's packs are read by one loader for the whole process: it is
    // made now and told of the new copy, and given the content's back after.
    InventoryPackData::PackContents made;
    // What this call returns is not checked; it is made for its effect on the loader, which has to
    // exist before the lookup below.
    InventoryPackData::GetPackTypesAndQuantities(Symbol("PACK_BAD"), made);
    Updatable* owner = DataUpdater::s_Updatables[CString("inventory_packs")];
    // Stops the test here if nothing is registered under that name, since the pointer is used on
    // the next line.
    ASSERT_NE(owner, nullptr);
    owner->ApplyDatabaseUpdate(CString("/published/data/inventory_packs.sb"));

    InventoryOverObjects inventory;
    // Starting counts are given to two types with negative entries, so that a pack which took
    // objects away would show up in the result.
    inventory.Get().AdjustQuantity(Symbol("OBJECT_A"), 3);
    inventory.Get().AdjustQuantity(Symbol("OBJECT_C"), 1);
    inventory.Get().TriggerPack(Symbol("PACK_BAD"));
    // 3 + 1 = 4 for the first type, as its -2 is skipped; the third keeps its 1; the last is new
    // with 2. The zero entry leaves no element at all.
    EXPECT_EQ(InventoryContents(inventory.Get()),
              (std::vector<std::string> {"OBJECT_A:4", "OBJECT_C:1", "OBJECT_D:2"}));
    // The mounts are replaced before the update below, so that the same path now leads to the
    // published content. Later tests in this process would otherwise read the bad pack.
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    owner->ApplyDatabaseUpdate(CString("/published/data/inventory_packs.sb"));
    test::DataSetFolders::Get().Reset();
}

using InventorySaveGameTest = test::SaveGameTest;

TEST_F(InventorySaveGameTest, NewGameInventoryTakesPacksFromTheContent)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    game.Init(true);
    Inventory& inventory = game.GetInventory();
    // A new game may already hold objects, so the checks below count from this number instead of
    // from zero.
    const int before = inventory.GetObjectCount();
    inventory.AdjustQuantity(Symbol("OBJECT_CHAIR_WOOD"), 1);
    inventory.TriggerPack(Symbol("INVENTORY_PACK_1"));
    inventory.TriggerPack(Symbol("INVENTORY_PACK_UNDEFINED"));
    // One chair was added by hand and the pack brings the other two, joining the element that is
    // already there.
    EXPECT_EQ(inventory.GetQuantity(Symbol("OBJECT_CHAIR_WOOD")), 3);
    EXPECT_EQ(inventory.GetQuantity(Symbol("OBJECT_LAMP_FLOOR")), 1);
    EXPECT_EQ(inventory.GetQuantity(Symbol("OBJECT_PLANT_POT")), 1);
    // Chair, lamp and plant pot are the three new elements; the undefined pack adds none.
    EXPECT_EQ(inventory.GetObjectCount(), before + 3);
    // Reading the save root gives the same size, which shows that the inventory works on the
    // save's own array.
    EXPECT_EQ(game.GetRoot().GetArray("inventory").Size(), before + 3);
    inventory.RemoveObject(Symbol("OBJECT_CHAIR_WOOD"));
    // The chair was the first element added, at this position. Removing it moves the lamp down
    // into its place.
    EXPECT_EQ(inventory.GetInventoryObjectAt(before), Symbol("OBJECT_LAMP_FLOOR"));
}

// The template's clothing array held object counts: a part bought on a new
// game was paid for and kept nowhere. Bought parts are kept and written.
TEST_F(InventorySaveGameTest, ClothingBoughtOnANewGameIsKeptAcrossASave)
{
    const Symbol hair("Hair");
    const Symbol part("hair_bun");
    const Symbol colour("red");
    // The part is added and checked before the save is loaded again, so a failure here is told
    // apart from one in writing or reading.
    WriteGeneration([&](SaveGame& game) {
        game.GetInventory().AddClothing(hair, part, colour);
        EXPECT_TRUE(game.GetInventory().HasClothing(hair, part, colour));
    });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetInventory().HasClothing(hair, part, colour));
    EXPECT_FALSE(loaded->GetInventory().HasClothing(hair, part, Symbol("blue")));
    // Exactly one element means the purchase was stored once and that the new game brought no
    // clothing elements of its own.
    EXPECT_EQ(loaded->GetRoot().GetArray("clothing").Size(), 1);
}

// A save of the old layout whose clothing array holds elements (which no
// purchase wrote) is read as it stands.
TEST(Inventory, AClothingArrayWithElementsIsKeptAndAMissingOneIsMade)
{
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    const serialization::Array numbers =
        root.GetOrCreateArray("clothing", serialization::FieldType(serialization::TYPE_INT32, 0), 2);
    // Two numbers make the array non-empty, so the same handle comes back even though its elements
    // cannot hold a part's symbols.
    EXPECT_EQ(Inventory::TakeClothingArray(root), numbers);
    serialization::Database empty;
    serialization::Object emptyRoot = empty.GetRoot();
    // The root has no clothing field, so one is created. The objects handle stays empty, as
    // clothing works without it.
    Inventory made(serialization::Array(), Inventory::TakeClothingArray(emptyRoot));
    made.AddClothing(Symbol("Hair"), Symbol("hair_bun"), Symbol("red"));
    EXPECT_TRUE(made.HasClothing(Symbol("Hair"), Symbol("hair_bun"), Symbol("red")));
}

} // namespace
} // namespace qf::app
