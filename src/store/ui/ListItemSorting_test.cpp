// The catalogue order over real definitions: object types and surfaces read
// from data (lock, parent, quality, price, position), the build-mode display
// tags in front, the explicit order through ancestors and the filtered types
// at the back. No save is loaded, so the player's level is 0.
#include "store/ui/ListItemSorting.h"

#include "buildmode/ui/BuildModeData.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectType.h"
#include "savegame/SurfaceData.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/UpdatableDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::DataSetFolders;

// Builds one small catalogue in which a broken sorting rule shows up as a wrong list. SetUp loads
// actions, object types, a discount and display tags, with kSortedTypes supplying the types and,
// by its order, their positions. The list tests feed a mixed list to the comparator or to a sort
// and compare the ids joined into one string, so a failure prints the whole order. Surfaces get a
// table of their own inside their test. The action factory and the data folders are shared by the
// process, so TearDown puts the first back and empties the second.
struct SortedType {
    const char* m_Id;
    const char* m_Super;
    int32_t m_Zebcoins;
    int32_t m_LifestylePoints;
    int32_t m_Currency3;
    // Compared with the player's level 0, so 1 and above means locked.
    int32_t m_UnlockLevel;
    int32_t m_Quality; // above 0: the quality is displayed (a use action with a motive)
};

// In data order, which is each type's position.
const SortedType kSortedTypes[] = {
    {"OBJECT_SORT_CHAIRS", nullptr, 0, 0, 0, 0, 0},
    {"OBJECT_SORT_TABLES", nullptr, 0, 0, 0, 5, 0},
    {"OBJECT_SORT_CHAIR_CHEAP", "OBJECT_SORT_CHAIRS", 50, 0, 0, 0, 0},
    {"OBJECT_SORT_CHAIR_DEAR", "OBJECT_SORT_CHAIRS", 80, 0, 0, 0, 0},
    {"OBJECT_SORT_TABLE", "OBJECT_SORT_TABLES", 10, 0, 0, 0, 0},
    {"OBJECT_SORT_LAMP", nullptr, 5, 0, 0, 0, 0},
    {"OBJECT_SORT_LOCKED_2", nullptr, 1, 0, 0, 2, 0},
    {"OBJECT_SORT_LOCKED_1", nullptr, 500, 0, 0, 1, 0},
    {"OBJECT_SORT_RUG_GOOD", nullptr, 1, 0, 0, 0, 3},
    {"OBJECT_SORT_RUG_PLAIN", nullptr, 900, 0, 0, 0, 1},
    {"OBJECT_SORT_SOFA_POINTS", nullptr, 0, 1, 0, 0, 0},
    {"OBJECT_SORT_SOFA_COINS", nullptr, 1, 0, 1, 0, 0},
    {"OBJECT_SORT_LAMP_TWIN", nullptr, 5, 0, 0, 0, 0},
};

class ListItemSortingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataSetFolders::Get().Reset();
        test::ActionDatabaseBuilder actions;
        test::ActionDatabaseBuilder::AddPhase(actions.Add("ACTION_SORT_USE"), "PHASE_SORT_USE")
            .Set("motive", "MOTIVE_SORT_FUN");
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        // The instance is global, so the previous one is kept for TearDown. The swap comes before
        // the object types are loaded, since they name an action that only this factory is sure to
        // hold.
        m_PreviousActions = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Actions;
        m_Factory = std::make_unique<ObjectFactory>();

        test::ObjectsDatabaseBuilder objects;
        for (const SortedType& type : kSortedTypes) {
            serialization::Object entry = objects.AddType(type.m_Id, type.m_Super);
            entry.Set<int32_t>("buy_price_zebcoins", type.m_Zebcoins);
            entry.Set<int32_t>("buy_price_lsp", type.m_LifestylePoints);
            entry.Set<int32_t>("buy_price_currency3", type.m_Currency3);
            entry.Set<int32_t>("unlocked_at_level", type.m_UnlockLevel);
            entry.Set<int32_t>("quality", type.m_Quality);
            // A quality number alone does not display it. The type also needs an action whose
            // phase has a motive, so the types with quality 0 get no action and sort ahead of both
            // rugs.
            if (type.m_Quality > 0) {
                serialization::Array used = entry.GetOrCreateArray(
                    "actions", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 1);
                used.Set(0, Symbol("ACTION_SORT_USE"));
            }
        }
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded("sort_objects", objects.Image()));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/sort_objects.sb")));
        // The plain rug is on sale: 100 Zebcoins for 900.
        test::ModificationsDatabaseBuilder modifications;
        // This makes the rug count as on sale, which gives it tag rank 2 although no display type
        // lists it. The house order uses the current price too, so it compares 100 and not 900.
        modifications.AddModification("OBJECT_SORT_RUG_PLAIN").Set<int32_t>("discount_price_zebcoins", 100);
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded("sort_modifications", modifications.Image()));
        ASSERT_TRUE(m_Factory->GetModificationsDatabase().Reload(CString("/updates/sort_modifications.sb")));

        test::BuildModeDatabaseBuilder catalogue;
        // The lamp is unlocked and moves forward; OBJECT_SORT_LOCKED_1 is listed to show that a
        // locked object type gets nothing from its tag.
        catalogue.AddDisplayType("SHOP_DISPLAY_NEW", "NEW_IDLE", "NEW_SELECTED", "STRING_NEW",
                                 {"OBJECT_SORT_LAMP", "OBJECT_SORT_LOCKED_1", "SURFACE_SORT_NEW"});
        // The surface is locked at level 3 and still has to come first, because surfaces keep
        // their tag when locked.
        catalogue.AddDisplayType("SHOP_DISPLAY_COUNTDOWN", "CD_IDLE", "CD_SELECTED", "STRING_CD",
                                 {"OBJECT_SORT_SOFA_COINS", "SURFACE_SORT_LOCKED_3"});
        // A display type without a rank of its own: its entries get 3, the same as untagged ones,
        // and must not move.
        catalogue.AddDisplayType("SHOP_DISPLAY_HOT", "HOT_IDLE", "HOT_SELECTED", "STRING_HOT",
                                 {"OBJECT_SORT_RUG_GOOD", "SURFACE_SORT_LOOSE"});
        ASSERT_TRUE(DataSetFolders::Get().WriteShipped("build_mode", catalogue.Image()));
        m_Data = std::make_unique<BuildModeData>();
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the object factory is gone before the
        // action factory it was loaded with is replaced.
        m_Data.reset();
        m_Factory.reset();
        ActionFactory::m_Instance = m_PreviousActions;
        DataSetFolders::Get().Reset();
    }

    // The sortable types, in an order unlike every expected one.
    std::vector<const ObjectType*> Shuffled() const
    {
        std::vector<const ObjectType*> types;
        // The two parent types are left out and serve only as ancestors. Twins stand in reverse,
        // LAMP_TWIN before LAMP, so a stable sort that treated them as equal would leave them
        // wrong.
        for (const char* id : {"OBJECT_SORT_RUG_GOOD", "OBJECT_SORT_LOCKED_2", "OBJECT_SORT_LAMP_TWIN",
                               "OBJECT_SORT_TABLE", "OBJECT_SORT_SOFA_COINS", "OBJECT_SORT_CHAIR_DEAR",
                               "OBJECT_SORT_LOCKED_1", "OBJECT_SORT_LAMP", "OBJECT_SORT_RUG_PLAIN",
                               "OBJECT_SORT_SOFA_POINTS", "OBJECT_SORT_CHAIR_CHEAP"}) {
            const ObjectType* type = m_Factory->GetObjectType(Symbol(id));
            // An ASSERT cannot be used in a function that returns a value, so a missing type is
            // reported and then skipped to keep null out of the sorts.
            EXPECT_NE(type, nullptr) << id;
            if (type)
                types.push_back(type);
        }
        return types;
    }

    // The ids without their common prefix.
    static std::string Ids(const std::vector<const ObjectType*>& types)
    {
        std::string ids;
        // "OBJECT_SORT_" is 12 characters long; a shorter id would make substr throw. Each id is
        // followed by a space, hence the space at the end of the expected strings.
        for (const ObjectType* type : types)
            ids += std::string(type->GetID().c_str()).substr(12) + " ";
        return ids;
    }

    ActionFactory m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
    std::unique_ptr<ObjectFactory> m_Factory;
    std::unique_ptr<BuildModeData> m_Data;
};

// Unlocked first; related types together by their parent's position; types
// without a displayed quality, then by quality; then by price from the third
// currency down; equal prices by position.
TEST_F(ListItemSortingTest, TheComparatorOrdersObjectTypesByItsRules)
{
    std::vector<const ObjectType*> types = Shuffled();
    std::stable_sort(types.begin(), types.end(), ListItemSorting::Comparator());
    // The chairs' parent has position 0 and the tables' 1, so a chair at 80 precedes a table at
    // 10. SOFA_COINS comes after SOFA_POINTS because one unit of the third currency outweighs any
    // points. The plain rug precedes the good one on quality, 1 against 3, before price is looked
    // at.
    EXPECT_EQ(Ids(types), "CHAIR_CHEAP CHAIR_DEAR TABLE LAMP LAMP_TWIN SOFA_POINTS SOFA_COINS RUG_PLAIN RUG_GOOD "
                          "LOCKED_1 LOCKED_2 ");
}

// The sort reads each type's house key once: for every pair of the types
// (locked at several levels, with and without parents, qualities, prices in
// each currency, equal prices), the keys order them as the comparator does.
TEST_F(ListItemSortingTest, TheHouseKeysOrderEveryPairAsTheComparatorDoes)
{
    std::vector<const ObjectType*> types;
    for (const SortedType& sorted : kSortedTypes)
        types.push_back(m_Factory->GetObjectType(Symbol(sorted.m_Id)));
    for (const ObjectType* a : types) {
        // Both directions of a pair are visited, and each type also meets itself, where both sides
        // must answer false for a valid less-than.
        for (const ObjectType* b : types) {
            ASSERT_TRUE(a && b);
            // Level 0 must match what the comparator finds by itself without a save; another
            // number would compare orders at two different levels.
            EXPECT_EQ(ListItemSorting::MakeHouseKey(a, 0) < ListItemSorting::MakeHouseKey(b, 0),
                      ListItemSorting::Comparator()(a, b))
                << a->GetID().c_str() << " before " << b->GetID().c_str();
        }
    }
}

TEST_F(ListItemSortingTest, SpecificOrderPutsTagsAndTheOrderingFirstAndTheFilteredLast)
{
    // An empty function, which the sort tests before calling, so it picks nothing.
    const std::function<bool(const ObjectType*)> none;
    // Picks a countdown type and an untagged one. Tag rank still counts among the types at the
    // back, so the sofa with rank 0 comes before the chair with rank 3.
    const std::function<bool(const ObjectType*)> disabled = [](const ObjectType* type) {
        return type->GetID() == Symbol("OBJECT_SORT_SOFA_COINS") || type->GetID() == Symbol("OBJECT_SORT_CHAIR_CHEAP");
    };
    struct Case {
        const char* m_What;
        // A type takes the place of the nearest listed id among itself and its ancestors. In the
        // second case both chairs get place 3 through OBJECT_SORT_CHAIRS, and their prices, 50 and
        // 80, decide between them.
        std::vector<Symbol> m_Ordering;
        std::function<bool(const ObjectType*)> m_Filter;
        const char* m_Order;
    };
    const Case cases[] = {
        // Countdown, new, sale; the locked new type and an unranked tag
        // stay among the rest.
        {"tags only", {}, none,
         "SOFA_COINS LAMP RUG_PLAIN CHAIR_CHEAP CHAIR_DEAR TABLE LAMP_TWIN SOFA_POINTS RUG_GOOD LOCKED_1 LOCKED_2 "},
        // The chairs through their unlocked parent; the table's parent is
        // locked and the locked type too: both sort with the unordered.
        {"an ordering through ancestors",
         {Symbol("OBJECT_SORT_LAMP_TWIN"), Symbol("OBJECT_SORT_LOCKED_1"), Symbol("OBJECT_SORT_TABLES"),
          Symbol("OBJECT_SORT_CHAIRS")},
         none,
         "SOFA_COINS LAMP RUG_PLAIN LAMP_TWIN CHAIR_CHEAP CHAIR_DEAR TABLE SOFA_POINTS RUG_GOOD LOCKED_1 LOCKED_2 "},
        {"a type listed itself", {Symbol("OBJECT_SORT_RUG_GOOD"), Symbol("OBJECT_SORT_CHAIR_DEAR")}, none,
         "SOFA_COINS LAMP RUG_PLAIN RUG_GOOD CHAIR_DEAR CHAIR_CHEAP TABLE LAMP_TWIN SOFA_POINTS LOCKED_1 LOCKED_2 "},
        // Whatever their tag.
        {"filtered to the back", {}, disabled,
         "LAMP RUG_PLAIN CHAIR_DEAR TABLE LAMP_TWIN SOFA_POINTS RUG_GOOD LOCKED_1 LOCKED_2 SOFA_COINS CHAIR_CHEAP "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // The sort rearranges the list in place, so each case starts from a new mixed one.
        std::vector<const ObjectType*> types = Shuffled();
        ListItemSorting::SortWithSpecificOrder(c.m_Ordering, c.m_Filter, types, *m_Data);
        EXPECT_EQ(Ids(types), c.m_Order);
    }
}

TEST_F(ListItemSortingTest, TagRanks)
{
    struct Case {
        const char* m_Tag;
        int m_Rank;
    } cases[] = {
        {"SHOP_DISPLAY_COUNTDOWN", 0}, {"SHOP_DISPLAY_NEW", 1}, {"SHOP_DISPLAY_SALE", 2},
        {"SHOP_DISPLAY_HOT", 3},       {"", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListItemSorting::GetTagRank(Symbol(c.m_Tag)), c.m_Rank) << c.m_Tag;
}

struct SortedSurface {
    const char* m_Id;
    const char* m_Super;
    int32_t m_Zebcoins;
    int32_t m_UnlockLevel;
};

TEST_F(ListItemSortingTest, SurfacesTaggedFirstLockedOnesIncludedThenByTheirRules)
{
    const SortedSurface records[] = {
        {"SURFACE_SORT_BASE_A", "", 0, 0},
        {"SURFACE_SORT_BASE_B", "", 0, 0},
        {"SURFACE_SORT_A_DEAR", "SURFACE_SORT_BASE_A", 100, 0},
        {"SURFACE_SORT_A_CHEAP", "SURFACE_SORT_BASE_A", 50, 0},
        {"SURFACE_SORT_A_TWIN", "SURFACE_SORT_BASE_A", 50, 0},
        {"SURFACE_SORT_B_ONE", "SURFACE_SORT_BASE_B", 1, 0},
        {"SURFACE_SORT_LOOSE", "", 1, 0},
        {"SURFACE_SORT_LOCKED_3", "", 0, 3},
        {"SURFACE_SORT_LOCKED_2", "", 0, 2},
        // A super id that names no surface counts as none.
        {"SURFACE_SORT_UNKNOWN_SUPER", "SURFACE_SORT_NOT_THERE", 0, 0},
        {"SURFACE_SORT_NEW", "", 999, 0},
    };
    serialization::Database database;
    serialization::Array array = test::MakeRecords(database.GetRoot(), "surfaces", int(std::size(records)));
    // The record's place in the array becomes the surface's position, which settles A_CHEAP before
    // A_TWIN at the same price of 50.
    for (size_t i = 0; i < std::size(records); ++i) {
        serialization::Object entry = array.GetOrCreateObject(int(i));
        entry.Set("surfaceid", Symbol(records[i].m_Id));
        if (*records[i].m_Super)
            entry.Set("super", Symbol(records[i].m_Super));
        entry.Set<int32_t>("price_zebcoins", records[i].m_Zebcoins);
        entry.Set<int32_t>("unlock_level", records[i].m_UnlockLevel);
    }
    test::WriteShippedTable("sort_surfaces", database);
    // The comparator looks up super surfaces through SurfaceData::GetSurfaceData(), so the
    // grouping expected below holds only while that returns this table. It has to outlive the
    // sort.
    SurfaceData surfaces;
    surfaces.AddDatabase(CString("/published/data/sort_surfaces.sb"));
    std::vector<const Surface*> sorted;
    for (const char* id : {"SURFACE_SORT_LOOSE", "SURFACE_SORT_UNKNOWN_SUPER", "SURFACE_SORT_LOCKED_2",
                           "SURFACE_SORT_LOCKED_3", "SURFACE_SORT_B_ONE", "SURFACE_SORT_A_TWIN", "SURFACE_SORT_A_DEAR",
                           "SURFACE_SORT_A_CHEAP", "SURFACE_SORT_NEW"}) {
        const Surface* surface = surfaces.GetSurface(Symbol(id));
        // An unknown id is answered with the table's first surface, so a null check alone would
        // miss a misspelt id.
        ASSERT_TRUE(surface != nullptr && surface->m_Id == Symbol(id)) << id;
        sorted.push_back(surface);
    }
    ListItemSorting::SortSurfacesWithTagsInfront(sorted, *m_Data);
    std::string ids;
    for (const Surface* surface : sorted)
        ids += std::string(surface->m_Id.c_str()).substr(13) + " ";
    // The unranked tag of the loose surface changes nothing.
    EXPECT_EQ(ids, "LOCKED_3 NEW A_CHEAP A_TWIN A_DEAR B_ONE UNKNOWN_SUPER LOOSE LOCKED_2 ");
}

} // namespace
} // namespace qf::app
