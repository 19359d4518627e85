// Inventory packs read from the data set: contents in order, first pack of an
// id, absent packs and counts.
#include "store/InventoryPackData.h"

#include "data/DataTableTestSupport.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

struct PackItem {
    const char* m_Type;
    int m_Count; // -1: no "count" key
};

struct PackRecord {
    const char* m_PackId;
    std::vector<PackItem> m_Items;
};

// Builds the layout that GetPackContents reads: a root array of packs, each with a "packid" and a
// "contents" array of types and counts. The root array is named "inventory_packs" whatever the
// data set is called, because the reader looks it up by that fixed name.
void WriteInventoryPacks(const char* dataSetName, const std::vector<PackRecord>& packs)
{
    serialization::Database database;
    serialization::Array array = test::MakeRecords(database.GetRoot(), "inventory_packs", int(packs.size()));
    for (size_t p = 0; p < packs.size(); ++p) {
        serialization::Object pack = array.GetOrCreateObject(int(p));
        pack.Set("packid", Symbol(packs[p].m_PackId));
        serialization::Array contents = test::MakeRecords(pack, "contents", int(packs[p].m_Items.size()));
        for (size_t i = 0; i < packs[p].m_Items.size(); ++i) {
            serialization::Object item = contents.GetOrCreateObject(int(i));
            item.Set("type", Symbol(packs[p].m_Items[i].m_Type));
            // A negative count leaves the key out, so the reader falls back to its default of 0; a
            // count of 0 would be written explicitly.
            if (packs[p].m_Items[i].m_Count >= 0)
                item.Set("count", int32_t(packs[p].m_Items[i].m_Count));
        }
    }
    test::WriteShippedTable(dataSetName, database);
}

TEST(InventoryPackData, PackContentsInFileOrder)
{
    test::DataSetFolders::Get().Reset();
    // PACK_A appears twice to show that the search stops at the first match, so OBJECT_BED with 9
    // must not turn up. PACK_C lists one type twice.
    WriteInventoryPacks("inventory_packs_test", {
                                                    {"PACK_A", {{"OBJECT_CHAIR", 2}, {"OBJECT_LAMP", -1}}},
                                                    {"PACK_B", {}},
                                                    {"PACK_A", {{"OBJECT_BED", 9}}},
                                                    {"PACK_C", {{"OBJECT_BED", 2000000000}, {"OBJECT_BED", 5}}},
                                                });
    // Created after the table is written, since the constructor loads the data set.
    const InventoryPackData data(CString("inventory_packs_test"));
    using Contents = InventoryPackData::PackContents;
    struct Case {
        const char* m_Name;
        const char* m_Pack;
        Contents m_Expected;
    };
    const Case cases[] = {
        {"first pack of the id, absent count 0", "PACK_A",
         Contents {{Symbol("OBJECT_CHAIR"), 2}, {Symbol("OBJECT_LAMP"), 0}}},
        {"pack without contents", "PACK_B", Contents {}},
        {"repeated type kept as listed", "PACK_C",
         Contents {{Symbol("OBJECT_BED"), 2000000000}, {Symbol("OBJECT_BED"), 5}}},
        {"no such pack", "PACK_Z", Contents {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Starts with an entry that no pack holds, so the comparison also proves that the output
        // is cleared, even for PACK_B and PACK_Z, which add nothing.
        Contents out {{Symbol("LEFT_OVER"), 1}};
        data.GetPackContents(Symbol(c.m_Pack), out);
        EXPECT_EQ(out, c.m_Expected);
    }
    test::DataSetFolders::Get().Reset();
}

TEST(InventoryPackData, MissingDataSetGivesEmptyPacks)
{
    test::DataSetFolders::Get().Reset();
    const InventoryPackData data(CString("inventory_packs_absent"));
    // The clearing comes before the lookup, so this entry must vanish although no pack is found.
    InventoryPackData::PackContents out {{Symbol("LEFT_OVER"), 1}};
    data.GetPackContents(Symbol("INVENTORY_PACK_1"), out);
    EXPECT_TRUE(out.empty());
}

// The inventory asks the game's packs into one list, pack after pack.
TEST(InventoryPackData, TheGamesPacksAreAppended)
{
    test::DataSetFolders::Get().Reset();
    // The static function opens the data set named "inventory_packs" on its first call and keeps
    // that object for later calls. The table therefore has to be in place before the first call
    // below; the other tests here use instances of their own.
    WriteInventoryPacks("inventory_packs", {
                                               {"PACK_A", {{"OBJECT_CHAIR", 2}}},
                                               {"PACK_B", {{"OBJECT_BED", 1}, {"OBJECT_CHAIR", 3}}},
                                           });
    using Contents = InventoryPackData::PackContents;
    // Unlike GetPackContents, the static function keeps what the list already holds, so this pair
    // must stay in front.
    Contents out {{Symbol("HELD"), 1}};
    InventoryPackData::GetPackTypesAndQuantities(Symbol("PACK_A"), out);
    // An unknown pack between two known ones adds nothing and disturbs neither.
    InventoryPackData::GetPackTypesAndQuantities(Symbol("PACK_Z"), out);
    InventoryPackData::GetPackTypesAndQuantities(Symbol("PACK_B"), out);
    // The chairs of the two packs remain separate pairs of 2 and 3, not one of 5, so a caller that
    // wants totals has to add them up.
    EXPECT_EQ(out, (Contents {{Symbol("HELD"), 1},
                              {Symbol("OBJECT_CHAIR"), 2},
                              {Symbol("OBJECT_BED"), 1},
                              {Symbol("OBJECT_CHAIR"), 3}}));
    test::DataSetFolders::Get().Reset();
}

} // namespace
} // namespace qf::app
