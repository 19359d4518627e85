// The definition tables the content step publishes load as the game reads
// them: surfaces and days with their stored enums in orders of their own,
// locations with fog stages, inventory packs, the audio data's voices.
#include "savegame/DayData.h"
#include "savegame/LocationData.h"
#include "savegame/SaveGameTestSupport.h"
#include "savegame/SurfaceData.h"
#include "sound/AudioData.h"
#include "store/InventoryPackData.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using PublishedDefinitionsTest = test::SaveGameTest;

// A table of ids checks each surface's type and description, then one reference between surfaces
// and the size of one type's list. The types are compared with the program's own enum values, so a
// stored number that was taken over without translation would show up as a wrong type.
TEST_F(PublishedDefinitionsTest, SurfacesLoadWithTypesByName)
{
    SurfaceData data;
    data.AddDatabase(CString("/published/data/surfaces.sb"));
    struct Case {
        const char* m_Id;
        int m_Type;
        const char* m_Description;
    };
    // The last row expects the same type and description as the brick row, and like every other
    // row a surface that is not null.
    const Case cases[] = {
        {"SURFACE_WALL_BRICK", Surface::WallExterior, "STR_SURFACE_WALL"},
        {"SURFACE_WALL_PAPER_BLUE", Surface::WallInterior, "STR_SURFACE_PAPER_BLUE"},
        {"SURFACE_FLOOR_OAK", Surface::Floor, "STR_SURFACE_OAK"},
        {"SURFACE_ROOF_SLATE", Surface::Roof, "STR_SURFACE_SLATE"},
        {"SURFACE_POOL_PAVING_STONE", Surface::PoolPaving, "STR_SURFACE_STONE"},
        {"SURFACE_POOL_INTERIOR_BLUE", Surface::PoolInterior, "STR_SURFACE_POOL_BLUE"},
        {"SURFACE_PAVER_WIDTH_1", Surface::PaverWidth, "STR_SURFACE_PAVER_1"},
        {"SURFACE_NOT_SHIPPED", Surface::WallExterior, "STR_SURFACE_WALL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Id);
        const Surface* surface = data.GetSurface(Symbol(c.m_Id));
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->m_Type, c.m_Type);
        EXPECT_STREQ(surface->m_Description.c_str(), c.m_Description);
    }
    const Surface* roof = data.GetSurface(Symbol("SURFACE_ROOF_SLATE"));
    // Pointers are compared, so the reference must resolve to the very object that a lookup by id
    // returns, not to an equal copy.
    EXPECT_EQ(data.GetReferencedSurface(roof, "top_floor"), data.GetSurface(Symbol("SURFACE_FLOOR_OAK")));
    // Brick, stucco, fieldstone and white siding.
    EXPECT_EQ(data.GetSurfaces(Surface::WallExterior).size(), 4u);
}

TEST_F(PublishedDefinitionsTest, DaysTranslateTheShuffledDayEnum)
{
    DayData days;
    days.LoadDays();
    // The order matters: a day's position gives its expected bit, so Monday is 1 << 0 = 1,
    // Wednesday 1 << 2 = 4 and Sunday 1 << 6 = 64.
    const Symbol weekdays[] = {SYMBOL_DAY_MON, SYMBOL_DAY_TUE, SYMBOL_DAY_WED, SYMBOL_DAY_THU,
                               SYMBOL_DAY_FRI, SYMBOL_DAY_SAT, SYMBOL_DAY_SUN};
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(weekdays[day].c_str());
        EXPECT_EQ(days.GetFlagFromDay(weekdays[day]), 1 << day);
    }
    // With two days in the mask a single description comes back, and it must be Monday's, the
    // lower of the two bits.
    EXPECT_EQ(days.GetSymbolFromFlag("short_description", DayData::Mon | DayData::Sun), Symbol("STR_DAY_SHORT_MON"));
}

TEST_F(PublishedDefinitionsTest, LocationsAndPacksLoad)
{
    LocationData locations(CString("/published/data/locations.sb"));
    const LocationData::Location town = locations.GetLocation(SYMBOL_LOCATION_BRIARCOMBE);
    // A fatal check, so the loop below runs only over a list of the expected length.
    ASSERT_EQ(town.m_FogStages.size(), 4u);
    // Starts at 1 because each stage is compared with the one before it. The comparison is strict,
    // so two stages with the same time fail as well as stages out of order.
    for (size_t stage = 1; stage < town.m_FogStages.size(); ++stage)
        EXPECT_LT(town.m_FogStages[stage - 1].m_Time, town.m_FogStages[stage].m_Time);
    EXPECT_FALSE(town.m_LoadingStrings.empty());
    EXPECT_STRNE(town.m_TownmapSceneId.c_str(), "");

    InventoryPackData::PackContents contents;
    // The pack lookup is static and fills the caller's container, so an empty container afterwards
    // means that nothing was found for the pack.
    InventoryPackData::GetPackTypesAndQuantities(Symbol("INVENTORY_PACK_1"), contents);
    EXPECT_FALSE(contents.empty());
}

TEST_F(PublishedDefinitionsTest, AudioDataCountsTheZebVoices)
{
    AudioData audio;
    audio.AddDatabase("/published/data/audio.sb");
    EXPECT_EQ(audio.GetNumZebVoices(), 4);
}

} // namespace
} // namespace qf::app
