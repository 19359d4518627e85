// Sponsors: telemetry codes and the sponsors of clothing by name and colour.
#include "data/SponsorshipData.h"

#include "DataTableTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qf::app::SponsorshipData;
using qf::app::Symbol;
namespace serialization = qf::serialization;
namespace test = qf::app::test;

// Writes a sponsor file whose records include duplicates and entries to be skipped, then checks
// both lookups against it. The two lists treat duplicates in opposite ways, and the data covers
// both: the last code of a sponsor counts, but the first clothing entry for a name and colour.
TEST(SponsorshipData, CodesSkipEmptyNullAndZeroAndClothingMatchesNameAndColour)
{
    test::DataSetFolders::Get().Reset();
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    struct SponsorRecord {
        const char* m_Type;
        int m_Code;
    };
    // SYMBOL_NULL carries a code other than 0, so storing it by mistake would show up in the
    // lookup. SPONSOR_TEST_C appears twice, with 15 and then 16, to show which one stays.
    const SponsorRecord sponsorRecords[] = {
        {"SPONSOR_TEST_A", 11}, {"SPONSOR_TEST_B", 0}, {"SYMBOL_NULL", 13}, {"", 14},
        {"SPONSOR_TEST_C", 15}, {"SPONSOR_TEST_C", 16},
    };
    // The 6 here and in the loop must match the length of sponsorRecords, as the 3 further down
    // must match clothingRecords.
    serialization::Array sponsors = test::MakeRecords(root, "sponsors", 6);
    for (int index = 0; index < 6; ++index) {
        sponsors.GetOrCreateObject(index).Set("typeid", sponsorRecords[index].m_Type);
        sponsors.GetOrCreateObject(index).Set("zorb_code", sponsorRecords[index].m_Code);
    }
    struct ClothingRecord {
        const char* m_Name;
        const char* m_Color;
        const char* m_Sponsor;
    };
    // The first and third entries share name and colour but name different sponsors. The second
    // differs from the first only in colour, so a match on the name alone would give the wrong
    // sponsor for blue.
    const ClothingRecord clothingRecords[] = {
        {"CLOTHING_TEST_TEE", "COLOR_TEST_RED", "SPONSOR_TEST_A"},
        {"CLOTHING_TEST_TEE", "COLOR_TEST_BLUE", "SPONSOR_TEST_C"},
        {"CLOTHING_TEST_TEE", "COLOR_TEST_RED", "SPONSOR_TEST_B"},
    };
    serialization::Array clothing = test::MakeRecords(root, "clothing", 3);
    for (int index = 0; index < 3; ++index) {
        clothing.GetOrCreateObject(index).Set("name", clothingRecords[index].m_Name);
        clothing.GetOrCreateObject(index).Set("color", clothingRecords[index].m_Color);
        clothing.GetOrCreateObject(index).Set("sponsor", clothingRecords[index].m_Sponsor);
    }
    test::WriteShippedTable("sponsors", database);

    SponsorshipData data;
    data.LoadSponsorshipData();
    const std::pair<const char*, int> codes[] = {
        {"SPONSOR_TEST_A", 11}, {"SPONSOR_TEST_B", 0}, {"SYMBOL_NULL", 0}, {"", 0},
        {"SPONSOR_TEST_C", 16}, // a later code replaces an earlier one
        {"SPONSOR_TEST_UNKNOWN", 0},
    };
    // A skipped sponsor and an unknown one both answer 0, so callers cannot tell them apart.
    for (const auto& [sponsor, code] : codes)
        EXPECT_EQ(data.GetSponsorshipTelemetryCode(Symbol(sponsor)), code) << sponsor;

    // The last two lookups each match an entry in one field only, the name or the colour, and must
    // find no sponsor.
    const ClothingRecord lookUps[] = {
        {"CLOTHING_TEST_TEE", "COLOR_TEST_RED", "SPONSOR_TEST_A"}, // the first entry wins
        {"CLOTHING_TEST_TEE", "COLOR_TEST_BLUE", "SPONSOR_TEST_C"},
        {"CLOTHING_TEST_TEE", "COLOR_TEST_GREEN", ""},
        {"CLOTHING_TEST_HAT", "COLOR_TEST_RED", ""},
    };
    for (const ClothingRecord& c : lookUps)
        EXPECT_EQ(data.GetClothingSponsor(Symbol(c.m_Name), Symbol(c.m_Color)), Symbol(c.m_Sponsor)) << c.m_Color;
}

TEST(SponsorshipData, WithoutItsFileThereAreNoSponsors)
{
    // The reset removes the sponsor file written by other tests, so the load finds nothing and has
    // to leave both tables empty.
    test::DataSetFolders::Get().Reset();
    SponsorshipData data;
    data.LoadSponsorshipData();
    EXPECT_EQ(data.GetSponsorshipTelemetryCode(Symbol("SPONSOR_TEST_A")), 0);
    EXPECT_EQ(data.GetClothingSponsor(Symbol("CLOTHING_TEST_TEE"), Symbol("COLOR_TEST_RED")), Symbol());
}

} // namespace
