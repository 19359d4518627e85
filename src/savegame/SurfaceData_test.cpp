// The surface table: types bound by name, description from an earlier super
// surface, lookups falling back to the file's first surface, and the lists.
#include "savegame/SurfaceData.h"

#include "savegame/DefinitionsTestSupport.h"
#include "TestAppEngine.h"
#include "game/Time.h"
#include "save/TestSaveGame.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

// Checks how SurfaceData turns a shipped database into surfaces, and how its lookups and lists
// then answer. The fixture tests describe their input as SurfaceRecord rows, which ShipSurfaces
// writes out as a database and AddDatabase reads back through the published path, so the shipping
// has to come before the load. The expectations then query the loaded table. The last test needs
// no database: it checks the mapping from a buy category to a surface type.
struct SurfaceRecord {
    const char* m_Id;
    // A position in the enum names ShipSurfaces stores, not a Surface value: 1 means "Floor" and 2
    // means "WallExterior".
    int m_StoredType; // -1: no "type" key
    const char* m_Super = "";
    const char* m_Description = "";
    int m_UnlockLevel = 0;
    const char* m_UnlockEvent = "";
    bool m_Abstract = false;
    const char* m_ExtraKey = nullptr; // "extra" with this key naming m_ExtraValue
    const char* m_ExtraValue = "";
};

class SurfaceDataTest : public test::DefinitionTablesTest {
public:
    // Ships "surfaces" with the stored enum "SurfaceType" in an order of its
    // own: Roof, Floor, WallExterior, PoolInterior, Mystery (unknown here),
    // PoolPaving, WallInterior, PaverWidth.
    void ShipSurfaces(const char* name, const std::vector<SurfaceRecord>& records)
    {
        serialization::Database database;
        // Stored type numbers are positions in this list, so the loader has to go through the
        // names. "Mystery" at 4 matches no known type and loads as -1, and so does a 9, which lies
        // past the eight names.
        test::AddStoredEnum(database, "SurfaceType",
                            {"Roof", "Floor", "WallExterior", "PoolInterior", "Mystery", "PoolPaving",
                             "WallInterior", "PaverWidth"});
        serialization::Array array = test::MakeRecords(database.GetRoot(), "surfaces", int(records.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            const SurfaceRecord& record = records[i];
            serialization::Object entry = array.GetOrCreateObject(int(i));
            entry.Set("surfaceid", Symbol(record.m_Id));
            // A negative type leaves the key out instead of storing -1, so the test sees what the
            // loader does without it.
            if (record.m_StoredType >= 0)
                entry.Set<int32_t>("type", record.m_StoredType);
            // Empty strings leave their keys out as well, so a record without a super or
            // description really lacks it.
            if (*record.m_Super)
                entry.Set("super", Symbol(record.m_Super));
            if (*record.m_Description)
                entry.Set("description", Symbol(record.m_Description));
            entry.Set<int32_t>("unlock_level", record.m_UnlockLevel);
            if (*record.m_UnlockEvent)
                entry.Set("unlock_event", Symbol(record.m_UnlockEvent));
            entry.Set("abstract", record.m_Abstract);
            // The price follows from the record's position, so a wrong pairing of surface and
            // record shows up: position 6 must load with a price of 60.
            entry.Set<int32_t>("price_zebcoins", 10 * int32_t(i));
            if (record.m_ExtraKey)
                entry.GetOrCreateObject("extra").Set(record.m_ExtraKey, Symbol(record.m_ExtraValue));
        }
        Ship(name, database);
    }

    // Turns a list into its ids as strings, so that one comparison checks both the members and
    // their order.
    static std::vector<std::string> SurfaceIds(const SurfaceData::SurfaceList& list)
    {
        std::vector<std::string> ids;
        for (const Surface* surface : list)
            ids.push_back(surface->m_Id.c_str());
        return ids;
    }
};

TEST_F(SurfaceDataTest, LoadsTypesByNameAndDescriptionsFromEarlierSupers)
{
    // The order of the rows matters here: WALL_RED comes after the super it names and can take its
    // description, while ROOF_LATE_SUPER comes before ROOF_BASE.
    ShipSurfaces("surfaces", {
                                 {"WALL_BASE", 2, "", "STR_WALL", 0, "", true},
                                 {"WALL_RED", 2, "WALL_BASE"},
                                 {"ROOF_LATE_SUPER", 0, "ROOF_BASE"},
                                 {"ROOF_BASE", 0, "", "STR_ROOF"},
                                 {"ODD", 4},
                                 {"UNTYPED", -1},
                                 {"FLOOR_OAK", 1, "", "STR_OAK", 3, "", false, "top_floor", "ROOF_BASE"},
                                 {"BEYOND_NAMES", 9},
                             });
    SurfaceData data;
    data.AddDatabase(CString("/published/data/surfaces.sb"));
    // The static accessor must hand out this very table once it is loaded.
    ASSERT_EQ(SurfaceData::GetSurfaceData(), &data);

    struct Case {
        const char* m_Id;
        int m_Type;
        const char* m_Description;
        int m_Index;
    };
    // A super that cannot be found yet differs from having none: ROOF_LATE_SUPER gets the
    // description of the first surface, while ODD, UNTYPED and BEYOND_NAMES name no super and keep
    // an empty one.
    const Case cases[] = {
        {"WALL_BASE", Surface::WallExterior, "STR_WALL", 0},
        {"WALL_RED", Surface::WallExterior, "STR_WALL", 1},
        // Its super comes later: the first surface's description instead.
        {"ROOF_LATE_SUPER", Surface::Roof, "STR_WALL", 2},
        {"ROOF_BASE", Surface::Roof, "STR_ROOF", 3},
        {"ODD", -1, "", 4},
        // No "type": stored 0, "Roof" in this file.
        {"UNTYPED", Surface::Roof, "", 5},
        {"FLOOR_OAK", Surface::Floor, "STR_OAK", 6},
        {"BEYOND_NAMES", -1, "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Id);
        const Surface* surface = data.GetSurface(Symbol(c.m_Id));
        ASSERT_NE(surface, nullptr);
        // A non-null result does not prove that the id was found, since GetSurface falls back to
        // the first surface; this comparison does.
        EXPECT_EQ(surface->m_Id, Symbol(c.m_Id));
        EXPECT_EQ(surface->m_Type, c.m_Type);
        EXPECT_STREQ(surface->m_Description.c_str(), c.m_Description);
        EXPECT_EQ(surface->m_Index, c.m_Index);
        EXPECT_EQ(surface->m_Price, (CurrencyValue{10 * c.m_Index, 0, 0}));
    }
}

TEST_F(SurfaceDataTest, LookupsFallBackToTheFirstSurfaceOfTheFile)
{
    // With nothing loaded there is no first surface to fall back to, so lookups give null, both
    // before any load and after loading a path that was never shipped.
    SurfaceData empty;
    EXPECT_EQ(empty.GetSurface(Symbol("ANY")), nullptr);
    empty.AddDatabase(CString("/published/data/absent.sb"));
    EXPECT_EQ(empty.GetSurface(Symbol("ANY")), nullptr);
    EXPECT_EQ(empty.GetReferencedSurface(nullptr, "top_floor"), nullptr);

    // ZED appears at both ends: if the second one were appended instead of taking the first one's
    // place, the fallback would still carry the description of the old element.
    ShipSurfaces("surfaces", {
                                 {"ZED", 1},
                                 {"ALPHA", 1, "", "", 0, "", false, "top_floor", "MIDDLE"},
                                 {"MIDDLE", 1, "", "", 0, "", false, "top_floor", "NOT_LOADED"},
                                 {"ZED", 2, "", "STR_SECOND_ZED"},
                             });
    SurfaceData data;
    data.AddDatabase(CString("/published/data/surfaces.sb"));
    const Surface* first = data.GetSurface(Symbol("ZED"));
    ASSERT_NE(first, nullptr);
    // The later element of an id replaces the earlier one in place.
    EXPECT_STREQ(first->m_Description.c_str(), "STR_SECOND_ZED");
    // An unknown id and an empty symbol both end at the fallback, the very same object as the
    // lookup of ZED.
    EXPECT_EQ(data.GetSurface(Symbol("NOT_LOADED")), first);
    EXPECT_EQ(data.GetSurface(Symbol()), first);

    const Surface* alpha = data.GetSurface(Symbol("ALPHA"));
    struct Case {
        const char* m_Name;
        const Surface* m_Surface;
        const char* m_Key;
        const char* m_Expected;
    };
    // The extra key is resolved by a second lookup with the same fallback. MIDDLE names
    // NOT_LOADED, which is absent, so the result is ZED; a surface without the key is returned
    // itself, as ALPHA is for "bottom_floor".
    const Case cases[] = {
        {"key names a loaded surface", alpha, "top_floor", "MIDDLE"},
        {"key absent: the surface itself", alpha, "bottom_floor", "ALPHA"},
        {"key names a missing surface", data.GetSurface(Symbol("MIDDLE")), "top_floor", "ZED"},
        {"surface without extra", first, "top_floor", "ZED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const Surface* referenced = data.GetReferencedSurface(c.m_Surface, c.m_Key);
        ASSERT_NE(referenced, nullptr);
        EXPECT_STREQ(referenced->m_Id.c_str(), c.m_Expected);
    }
}

TEST_F(SurfaceDataTest, ListsSkipAbstractSurfacesAndKeepFileOrder)
{
    ShipSurfaces("surfaces", {
                                 {"W_ABSTRACT", 2, "", "", 0, "", true},
                                 {"W_PLAIN", 2},
                                 {"F_LEVEL3", 1, "", "", 3},
                                 {"W_EVENT", 2, "", "", 0, "EVENT_SURFACE_TEST_NEVER_SET"},
                                 {"W_LEVEL3", 2, "", "", 3},
                                 {"F_EVENT", 1, "", "", 3, "EVENT_SURFACE_TEST_NEVER_SET"},
                                 {"F_ABSTRACT_EVENT", 1, "", "", 3, "EVENT_SURFACE_TEST_NEVER_SET", true},
                             });
    SurfaceData data;
    data.AddDatabase(CString("/published/data/surfaces.sb"));
    using Ids = std::vector<std::string>;
    // Lists by type leave out abstract surfaces and those whose unlock event has not happened, but
    // an unlock level does not keep a surface out: W_LEVEL3 is listed, W_EVENT is not.
    EXPECT_EQ(SurfaceIds(data.GetSurfaces(Surface::WallExterior)), (Ids {"W_PLAIN", "W_LEVEL3"}));
    EXPECT_EQ(SurfaceIds(data.GetSurfaces(Surface::Floor)), (Ids {"F_LEVEL3"}));
    EXPECT_EQ(SurfaceIds(data.GetSurfaces(Surface::Reserved)), Ids {});
    // Lists by level want exactly that level and do not look at whether the event has happened, so
    // W_EVENT is in for 0, and the level 3 list holds none of the level 0 surfaces.
    EXPECT_EQ(SurfaceIds(data.GetSurfacesUnlockedAtLevel(0)), (Ids {"W_PLAIN", "W_EVENT"}));
    EXPECT_EQ(SurfaceIds(data.GetSurfacesUnlockedAtLevel(3)), (Ids {"F_LEVEL3", "W_LEVEL3", "F_EVENT"}));

    // The list starts with W_PLAIN to show that the call appends to what the caller passes and
    // does not clear it.
    SurfaceData::SurfaceList byEvent {data.GetSurface(Symbol("W_PLAIN"))};
    data.GetSurfacesByUnlockEvent(Symbol("EVENT_SURFACE_TEST_NEVER_SET"), byEvent);
    EXPECT_EQ(SurfaceIds(byEvent), (Ids {"W_PLAIN", "W_EVENT", "F_EVENT"}));
    SurfaceData::SurfaceList withEvent;
    data.GetSurfacesWithUnlockEvent(withEvent);
    // W_PLAIN and the level-only surfaces have no event and stay out; F_ABSTRACT_EVENT has one but
    // is abstract.
    EXPECT_EQ(SurfaceIds(withEvent), (Ids {"W_EVENT", "F_EVENT"}));
}

TEST_F(SurfaceDataTest, ListingDoesNotUseUpAOneShotUnlock)
{
    ShipSurfaces("surfaces", {{"W_PLAIN", 2}, {"W_EVENT", 2, "", "", 0, "EVENT_SURFACE_TEST_ONE_SHOT"}});
    SurfaceData data;
    data.AddDatabase(CString("/published/data/surfaces.sb"));
    // The clock is pinned at 1000, between the 0 and the 2000 given to the trigger below, so the
    // result does not depend on the real time.
    Time::m_Time.SetFixedNowUTC(1000);
    TestAppEngine engine;
    auto save = std::make_shared<TestSaveGame>();
    save->AddTrigger(ISaveGame::TriggerData(Symbol("EVENT_SURFACE_TEST_ONE_SHOT"), Symbol(),
                                            ISaveGame::TriggerData::kOneShot, 0, 2000));
    engine.SetSaveGame(save);
    using Ids = std::vector<std::string>;
    // The second pass is the actual check: if listing consumed the one-shot trigger, W_EVENT would
    // be missing from it.
    for (int listing = 0; listing < 2; ++listing) {
        SCOPED_TRACE(listing);
        EXPECT_EQ(SurfaceIds(data.GetSurfaces(Surface::WallExterior)), (Ids {"W_PLAIN", "W_EVENT"}));
    }
    // The fixed time is static state and would carry over into later tests. The checks above are
    // EXPECTs, which do not leave the test early, so this line is reached even when they fail.
    Time::m_Time.ClearFixedNowUTC();
}

TEST(Surface, TypeFromBuyCategoryNeedsExactlyOneSurfaceBit)
{
    struct Case {
        const char* m_Name;
        BuyCategory m_Category;
        Surface::SurfaceType m_Expected;
    };
    // Reserved stands for every category that is not exactly one surface. Floors and Roof each map
    // to a type of their own, but both together give Reserved, so the mapping must not settle for
    // the first bit it recognizes.
    const Case cases[] = {
        {"walls exterior", BuyCategory::WallsExterior, Surface::WallExterior},
        {"walls interior", BuyCategory::WallsInterior, Surface::WallInterior},
        {"floors", BuyCategory::Floors, Surface::Floor},
        {"roof", BuyCategory::Roof, Surface::Roof},
        {"pool paving", BuyCategory::PoolPaving, Surface::PoolPaving},
        {"pool interior", BuyCategory::PoolInterior, Surface::PoolInterior},
        {"paver width", BuyCategory::PaverWidth, Surface::PaverWidth},
        {"pool mask", BuyCategory::PoolMask, Surface::Reserved},
        {"two surface bits", BuyCategory(0, BuyCategory::Floors | BuyCategory::Roof), Surface::Reserved},
        {"low half", BuyCategory::Pool, Surface::Reserved},
        {"none", BuyCategory::None, Surface::Reserved},
        {"construction", BuyCategory::Construction, Surface::Reserved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(Surface::SurfaceTypeFromBuyCategory(c.m_Category), c.m_Expected);
    }
}

} // namespace
} // namespace qf::app
