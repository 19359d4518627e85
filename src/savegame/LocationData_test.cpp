// The location table: every key optional, later ids replacing earlier ones,
// unknown ids remembered empty, fog stages in file order, and copies out.
#include "savegame/LocationData.h"

#include "savegame/DefinitionsTestSupport.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using FogStage = LocationData::Location::FogStage;

// Ships a small hand-built location table and checks what LocationData makes of it. LocationData
// reads its table in the constructor, so a test that wants content calls ShipLocations first and
// builds the object afterwards; the last test leaves that call out on purpose. Expected values in
// the tests mirror the records written by ShipLocations, so the two have to change together.
class LocationDataTest : public test::DefinitionTablesTest {
public:
    void ShipLocations()
    {
        serialization::Database database;
        serialization::Array array = test::MakeRecords(database.GetRoot(), "locations", 4);
        serialization::Object town = array.GetOrCreateObject(0);
        town.Set("locationid", Symbol("LOCATION_TEST_TOWN"));
        town.Set("cityString", Symbol("STR_FIRST"));
        // The same id as the record before, with another cityString: STR_FIRST must not survive
        // the load.
        serialization::Object replacing = array.GetOrCreateObject(1);
        replacing.Set("locationid", Symbol("LOCATION_TEST_TOWN"));
        replacing.Set("cityString", Symbol("STR_CITY"));
        replacing.Set("townmapSceneId", "townmap_scene");
        replacing.Set<int32_t>("camHardLimit", 70);
        // A negative distance shows that the value is read as a signed number and not held at
        // zero.
        replacing.Set<int32_t>("fogDistEnd", -5);
        serialization::Array stages = test::MakeRecords(replacing, "fogStages", 3);
        // The times include the first and last minute of a day. 0xffeeddcc does not fit a positive
        // int32_t, so the cast makes it -1122868, and the test shows that such a colour keeps all
        // its bits.
        const FogStage values[] = {{0, 0x10203040, 0x01020304}, {720, int32_t(0xffeeddcc), 7}, {1439, 1, 2}};
        for (int i = 0; i < 3; ++i) {
            serialization::Object stage = stages.GetOrCreateObject(i);
            stage.Set<int32_t>("time", values[i].m_Time);
            stage.Set<int32_t>("colour", values[i].m_Colour);
            stage.Set<int32_t>("tint", values[i].m_Tint);
        }
        serialization::Array strings =
            replacing.GetOrCreateArray("loadingStrings", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 2);
        strings.Set(0, Symbol("STR_HINT_1"));
        strings.Set(1, Symbol("STR_HINT_2"));

        serialization::Object single = array.GetOrCreateObject(2);
        single.Set("locationid", Symbol("LOCATION_ONE_STAGE"));
        // This stage sets no tint, which is why the test expects {300, 99, 0} for it.
        serialization::Object stage = test::MakeRecords(single, "fogStages", 1).GetOrCreateObject(0);
        stage.Set<int32_t>("time", 300);
        stage.Set<int32_t>("colour", 99);
        // The fourth element is empty: an empty id, every field at its default.
        Ship("locations", database);
    }
};

TEST_F(LocationDataTest, ReadsLocationsWithTheLaterOfTwoIdsWinning)
{
    ShipLocations();
    LocationData data(CString("/published/data/locations.sb"));
    const LocationData::Location town = data.GetLocation(Symbol("LOCATION_TEST_TOWN"));
    EXPECT_EQ(town.m_CityString, Symbol("STR_CITY"));
    EXPECT_STREQ(town.m_TownmapSceneId.c_str(), "townmap_scene");
    EXPECT_EQ(town.m_CamHardLimit, 70);
    EXPECT_EQ(town.m_FogDistEnd, -5);
    // Neither camSoftLimit nor loadMusic is set in any record, so these two show the defaults of
    // absent keys.
    EXPECT_EQ(town.m_CamSoftLimit, 0);
    EXPECT_EQ(int(town.m_LoadMusic), 0);
    const vnstl::vector<FogStage> stages {{0, 0x10203040, 0x01020304}, {720, int32_t(0xffeeddcc), 7}, {1439, 1, 2}};
    EXPECT_EQ(town.m_FogStages, stages);
    EXPECT_EQ(town.m_LoadingStrings, (vnstl::vector<Symbol> {Symbol("STR_HINT_1"), Symbol("STR_HINT_2")}));

    const LocationData::Location one = data.GetLocation(Symbol("LOCATION_ONE_STAGE"));
    EXPECT_EQ(one.m_FogStages, (vnstl::vector<FogStage> {{300, 99, 0}}));
}

TEST_F(LocationDataTest, UnknownIdsGiveTheSameEmptyLocationAndCopiesChangeNothing)
{
    ShipLocations();
    LocationData data(CString("/published/data/locations.sb"));
    // The second pass asks for an id that the first pass has already made the table remember; both
    // answers must be equally empty.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        const LocationData::Location unknown = data.GetLocation(Symbol("LOCATION_NOWHERE"));
        // The id asked for is not written into the empty location: m_Id stays the empty symbol.
        EXPECT_EQ(unknown.m_Id, Symbol());
        EXPECT_TRUE(unknown.m_FogStages.empty());
        EXPECT_TRUE(unknown.m_LoadingStrings.empty());
        EXPECT_EQ(unknown.m_CamHardLimit, 0);
        EXPECT_STREQ(unknown.m_Hotels.c_str(), "");
    }
    // Emptying the stages and changing the limit in the copy must leave the table's own entry at 3
    // stages and a limit of 70.
    LocationData::Location copy = data.GetLocation(Symbol("LOCATION_TEST_TOWN"));
    copy.m_FogStages.clear();
    copy.m_CamHardLimit = 1;
    EXPECT_EQ(data.GetLocation(Symbol("LOCATION_TEST_TOWN")).m_FogStages.size(), 3u);
    EXPECT_EQ(data.GetLocation(Symbol("LOCATION_TEST_TOWN")).m_CamHardLimit, 70);
}

TEST_F(LocationDataTest, MissingTableGivesEmptyLocations)
{
    // Nothing was shipped here, so construction has to cope with an absent table, and even a town
    // the other tests know comes back empty.
    LocationData data(CString("/published/data/locations.sb"));
    EXPECT_TRUE(data.GetLocation(Symbol("LOCATION_TEST_TOWN")).m_FogStages.empty());
}

} // namespace
} // namespace qf::app
