// The ad placement data read from a data set built here: zones chosen by
// level, zones kept by server environment, the first ad of an id, content
// updates, unknown types, and the views and zone queries it answers.
#include "store/BurstlyAdData.h"

#include "TestProcess.h"
#include "burstly/BurstlyBaseView.h"
#include "burstly/IBurstlyView.h"
#include "data/DataTableTestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/serialization/Struct.h"
#include "symbols/DataUpdater.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace qf::app {
namespace {

struct ZoneRecord {
    const char* m_Zone;
    const char* m_Environment;
    int m_Min;
    int m_Max;
};
struct AdRecord {
    const char* m_AdID;
    const char* m_Type;
    const char* m_DefaultZone;
    std::vector<ZoneRecord> m_Zones;
};

// A "burstly_ads" image: the stored structs "Ad" and "AdZone" and the enum
// "AdType" with the four names and one this game does not know.
serialization::Database MakeAds(const std::vector<AdRecord>& ads)
{
    using serialization::FieldType;
    serialization::Database database;
    // The names stand in another order than in BurstlyAdData's enum, so loading has to match the
    // types by name for the tests to pass; a reader that took the position would see the first
    // one, Offerwall, as Banner.
    serialization::Array names = database.CreateArray(FieldType(serialization::TYPE_STRING, 0), 5);
    const char* typeNames[] = { "Offerwall", "Banner", "Interstitial", "VNSquared", "Popup" };
    for (int i = 0; i < 5; ++i)
        names.Set(i, typeNames[i]);
    // The enum comes before the struct, because the "type" field refers to it by its index.
    const serialization::Enum types = database.CreateEnumWithArray("AdType", names.GetObjectIndex());
    serialization::Struct adStruct = database.CreateStruct("Ad");
    adStruct.AddField("adid", FieldType(serialization::TYPE_SYMBOL, 0));
    adStruct.AddField("type", FieldType(serialization::TYPE_ENUM, types.GetIndex()));
    adStruct.AddField("zoneid", FieldType(serialization::TYPE_SYMBOL, 0));
    adStruct.AddField("zones", FieldType(serialization::TYPE_OBJECT, 0));
    serialization::Struct zoneStruct = database.CreateStruct("AdZone");
    zoneStruct.AddField("zoneid", FieldType(serialization::TYPE_SYMBOL, 0));
    zoneStruct.AddField("environment", FieldType(serialization::TYPE_SYMBOL, 0));
    zoneStruct.AddField("levelmin", FieldType(serialization::TYPE_INT32, 0));
    zoneStruct.AddField("levelmax", FieldType(serialization::TYPE_INT32, 0));
    serialization::Array array = test::MakeRecords(database.GetRoot(), "ads", int(ads.size()));
    for (size_t a = 0; a < ads.size(); ++a) {
        serialization::Object ad = database.CreateObject(adStruct);
        ad.Set("adid", Symbol(ads[a].m_AdID));
        ad.Set("type", int32_t(types.GetValue(ads[a].m_Type)));
        ad.Set("zoneid", Symbol(ads[a].m_DefaultZone));
        serialization::Array zones = test::MakeRecords(ad, "zones", int(ads[a].m_Zones.size()));
        for (size_t z = 0; z < ads[a].m_Zones.size(); ++z) {
            serialization::Object zone = database.CreateObject(zoneStruct);
            zone.Set("zoneid", Symbol(ads[a].m_Zones[z].m_Zone));
            zone.Set("environment", Symbol(ads[a].m_Zones[z].m_Environment));
            zone.Set("levelmin", int32_t(ads[a].m_Zones[z].m_Min));
            zone.Set("levelmax", int32_t(ads[a].m_Zones[z].m_Max));
            zones.Set(int(z), zone);
        }
        array.Set(int(a), ad);
    }
    return database;
}

void WriteAds(const char* name, const std::vector<AdRecord>& ads)
{
    serialization::Database database = MakeAds(ads);
    test::WriteShippedTable(name, database);
}

// The player's level for the zone choice; none: no save game loaded.
void SetLevel(std::optional<int> level)
{
    // The level is captured by value, so the reader stays usable after this function returns. With
    // no level it returns false and leaves `out` alone, the answer the store code takes as no save
    // game.
    BurstlyAdData::SetLevelReader([level](int& out) {
        if (!level)
            return false;
        out = *level;
        return true;
    });
}

// Gives "-" both for an id that is not in the data and for an ad without a fitting zone; a test
// that must tell them apart asks Find.
std::string Zone(const BurstlyAdData& data, const char* adID)
{
    BurstlyAdData::AdZone zone;
    const BurstlyAdData::AdData* ad = data.Find(Symbol(adID));
    if (!ad || !data.GetAdZone(*ad, zone))
        return "-";
    return zone.m_ZoneID.c_str();
}

class BurstlyAdDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::GetPlatform();
        test::DataSetFolders::Get().Reset();
    }
    // The reader is static and outlives each test's data. Null becomes an empty function, so the
    // next test starts as if no save game were loaded.
    void TearDown() override { BurstlyAdData::SetLevelReader(nullptr); }
};

TEST_F(BurstlyAdDataTest, TheFirstZoneThatFitsThePlayersLevelIsChosen)
{
    WriteAds("burstly_ads_levels", {
        { "banded", "Banner", "", { { "A", "any", 1, 10 }, { "B", "any", -1, -1 } } },
        { "from5", "Banner", "", { { "C", "any", 5, -1 } } },
        { "open", "Banner", "", { { "D", "any", -1, -1 }, { "E", "any", 1, 10 } } },
    });
    // One set serves all the cases: the level is read at query time, so changing it needs no new
    // load.
    BurstlyAdData data(CString("burstly_ads_levels"));
    struct Case {
        std::optional<int> level;
        const char* banded;
        const char* from5;
        const char* open;
    };
    // Band edges are inclusive, and the rows sit around them: 5 just reaches "from5" while 4 does
    // not, 11 is one above the 1..10 of zone A and falls through to B, and 0 is one below it.
    // "open" gives D in each row, since its unlimited zone comes first and E is not reached.
    const Case cases[] = {
        { 5, "A", "C", "D" },
        { 11, "B", "C", "D" },
        { 0, "B", "-", "D" },
        { 4, "A", "-", "D" },
        // No save game: a limited zone ends the search; an open one is fine.
        { std::nullopt, "-", "-", "D" },
    };
    for (const Case& c : cases) {
        // -100 merely marks the row without a level in the failure message.
        SCOPED_TRACE(c.level ? *c.level : -100);
        SetLevel(c.level);
        EXPECT_EQ(Zone(data, "banded"), c.banded);
        EXPECT_EQ(Zone(data, "from5"), c.from5);
        EXPECT_EQ(Zone(data, "open"), c.open);
    }
}

TEST_F(BurstlyAdDataTest, TheFirstAdOfAnIdWinsAndAnUpdateOnlyAddsNewIds)
{
    WriteAds("burstly_ads_first", {
        { "pause", "Banner", "", { { "FIRST", "any", -1, -1 } } },
        { "pause", "Banner", "", { { "SECOND", "any", -1, -1 } } },
        // A type this game does not know is no placement.
        { "odd", "Popup", "", { { "ODD", "any", -1, -1 } } },
        { "nozones", "Banner", "", { { "", "any", -1, -1 } } },
    });
    // Both "pause" ads are in one file, so the second is refused by the map at load, not by a
    // later update.
    BurstlyAdData data(CString("burstly_ads_first"));
    EXPECT_EQ(Zone(data, "pause"), "FIRST");
    EXPECT_EQ(data.Find(Symbol("odd")), nullptr);
    // Losing its one zone does not remove the ad: it can be found, but has nothing to choose from.
    ASSERT_NE(data.Find(Symbol("nozones")), nullptr);
    EXPECT_TRUE(data.Find(Symbol("nozones"))->m_Zones.empty()) << "a zone without an id is dropped";

    serialization::Database update = MakeAds({
        { "pause", "Banner", "", { { "UPDATED", "any", -1, -1 } } },
        { "resume", "Interstitial", "", { { "NEW", "any", -1, -1 } } },
    });
    ASSERT_TRUE(update.Save("/published/data/burstly_ads_first_update.sb"));
    // Calls the method directly with a saved file, without going through the updater. "pause" is
    // already in the map and keeps FIRST; "resume" is new and is added.
    data.ApplyDatabaseUpdate(CString("/published/data/burstly_ads_first_update.sb"));
    EXPECT_EQ(Zone(data, "pause"), "FIRST");
    EXPECT_EQ(Zone(data, "resume"), "NEW");

    // A file that cannot be opened leaves the database invalid, and Load returns before it touches
    // the map.
    data.Load(CString("/published/data/no_such_file.sb"));
    EXPECT_EQ(Zone(data, "pause"), "FIRST");
}

TEST_F(BurstlyAdDataTest, ViewsAndZoneQueriesFollowThePlacementsType)
{
    WriteAds("burstly_ads_views", {
        { "pause", "Banner", "", { { "BANNER_ZONE", "any", -1, -1 } } },
        { "empty", "Banner", "", {} },
        { "resume", "Interstitial", "", { { "FULL_ZONE", "any", -1, -1 } } },
        { "Offerwall", "Banner", "", { { "WALL_AS_BANNER", "any", -1, -1 } } },
        { "VNSquared", "VNSquared", "SQUARE_DEFAULT", { { "SQUARE_ZONE", "any", -1, -1 } } },
    });
    BurstlyAdData data(CString("burstly_ads_views"));
    // Reaches the object behind the view's handle to read back the zone and context that were set.
    // The cast relies on the handle's m_View pointing to a BurstlyBaseView.
    auto native = [](const std::shared_ptr<burstly::IBurstlyView>& view) {
        return static_cast<burstly::BurstlyBaseView*>(view->GetViewHandle().m_View);
    };
    auto banner = data.CreateBanner(Symbol("pause"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(native(banner)->ZoneID(), "BANNER_ZONE");
    EXPECT_EQ(native(banner)->Context(), "pause");
    EXPECT_EQ(data.CreateBanner(Symbol("empty")), nullptr) << "no default and no zone: no banner";
    // An unknown id and an ad of another type both give a view that SetupAd did not touch, which
    // the empty context shows. That differs from "empty" above, a known banner without zones,
    // which gives null.
    for (const char* unconfigured : { "absent", "resume" }) {
        auto view = data.CreateBanner(Symbol(unconfigured));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(native(view)->Context(), "") << unconfigured;
    }
    auto interstitial = data.CreateInterstitial(Symbol("resume"));
    EXPECT_EQ(native(interstitial)->ZoneID(), "FULL_ZONE");
    EXPECT_EQ(native(data.CreateInterstitial(Symbol("absent")))->Context(), "");

    // A recognisable text shows that a failed query leaves the caller's string as it was.
    std::string zone = "unchanged";
    EXPECT_FALSE(data.GetOfferwallZoneID(zone)) << "the offer wall typed as a banner";
    EXPECT_EQ(zone, "unchanged");
    // The answer is the zone from the list, not the SQUARE_DEFAULT stored beside it.
    EXPECT_TRUE(data.GetVNSquaredZoneID(zone));
    EXPECT_EQ(zone, "SQUARE_ZONE");
}

TEST_F(BurstlyAdDataTest, TheShippedPlacementsAnswerEveryAdTheGameNames)
{
    std::ifstream file(ZT_PUBLISHED_CONTENT_DIR "/data/burstly_ads.sb", std::ios::binary);
    ASSERT_TRUE(file) << "the content step publishes the ad placements";
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("burstly_ads_shipped", bytes));
    BurstlyAdData data(CString("burstly_ads_shipped"));
    const struct {
        const char* adID;
        BurstlyAdData::AdType type;
    } named[] = { { "default", BurstlyAdData::Interstitial }, { "resume", BurstlyAdData::Interstitial },
                  { "pause", BurstlyAdData::Banner }, { "Offerwall", BurstlyAdData::Offerwall },
                  { "VNSquared", BurstlyAdData::VNSquared } };
    for (const auto& ad : named) {
        const BurstlyAdData::AdData* found = data.Find(Symbol(ad.adID));
        ASSERT_NE(found, nullptr) << ad.adID;
        EXPECT_EQ(found->m_Type, ad.type) << ad.adID;
        EXPECT_FALSE(found->m_Zones.empty()) << ad.adID;
    }
    // Levels 3 and 6 get different zones for "pause", so the published data must put a level limit
    // on at least one of them.
    SetLevel(3);
    EXPECT_EQ(Zone(data, "pause"), "zone_pause_newcomer");
    SetLevel(6);
    EXPECT_EQ(Zone(data, "pause"), "zone_pause");
    std::string zone;
    EXPECT_TRUE(data.GetOfferwallZoneID(zone));
    EXPECT_EQ(zone, "zone_offerwall");
    EXPECT_TRUE(data.GetVNSquaredZoneID(zone));
}

// A plain TEST in a child process: the override is set before the platform is asked for, while the
// fixture's SetUp would already have asked. The child also keeps the override away from the other
// tests.
TEST(BurstlyAdDataEnvironment, ZonesOfAnotherServerEnvironmentAreDroppedAtLoad)
{
    zt::RunInChildProcess([] {
        PlatformSettings::Get().m_PropertyOverrides = { { "ServerEnvironment", "live" } };
        Platform::GetPlatform();
        test::DataSetFolders::Get().Reset();
        WriteAds("burstly_ads_env", {
            { "pause", "Banner", "", { { "STAGE", "stage", -1, -1 }, { "ANY_UPPER", "ANY", -1, -1 },
                                       { "LIVE", "live", -1, -1 }, { "ANY", "any", -1, -1 } } },
        });
        BurstlyAdData data(CString("burstly_ads_env"));
        const BurstlyAdData::AdData* ad = data.Find(Symbol("pause"));
        ASSERT_NE(ad, nullptr);
        // STAGE names another environment and ANY_UPPER differs in case from "any", so two of the
        // four remain, in stored order.
        ASSERT_EQ(ad->m_Zones.size(), 2u);
        EXPECT_EQ(std::string(ad->m_Zones[0].m_ZoneID.c_str()), "LIVE");
        EXPECT_EQ(std::string(ad->m_Zones[1].m_ZoneID.c_str()), "ANY");
        EXPECT_EQ(std::string(ad->m_ZoneID.c_str()), "LIVE") << "the first accepted zone is the default";
    });
}

} // namespace
} // namespace qf::app
