// The town map's revenue over a new game with buildable lots written here:
// the countdowns by building, time away, the summary's period limit, the
// rebuild for a building unlocked later and the party boat's seconds.
#include "world/live/TownMapRevenue.h"

#include "savegame/SaveGame.h"
#include "savegame/SaveGameTownTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionTestSupport.h"
#include "game/Time.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

const Symbol kRevenueSchool("OBJECT_MM_SCHOOL");
const Symbol kRevenueSalon("OBJECT_MM_SALON");
const Symbol kRevenuePark("OBJECT_MM_COMMUNITYCENTER");
const Symbol kRevenueBoat(OBJECT_MM_PARTYBOAT);

class TownMapRevenueTest : public test::SaveGameTownTest {
protected:
    CString WriteLots() override
    {
        serialization::Database lots;
        serialization::Object root = lots.GetRoot();
        struct Row {
            const char* m_Array;
            const char* m_Building;
            int m_Zebcoins;
            int m_Seconds;
            int m_XP;
        };
        // A workplace with a two-hour period, a business under the summary's
        // limit and a social building that pays experience only.
        const Row rows[] = {
            { "workplaces", "OBJECT_MM_SCHOOL", 30, 7200, 3 },
            { "businesses", "OBJECT_MM_SALON", 50, 120, 0 },
            { "social", "OBJECT_MM_COMMUNITYCENTER", 0, 600, 5 },
        };
        for (const Row& row : rows) {
            serialization::Object lot = test::ActionDatabaseBuilder::AddElement(root, row.m_Array);
            lot.Set("buildingid", Symbol(row.m_Building));
            lot.Set<int32_t>("revenue_zebcoins", row.m_Zebcoins);
            lot.Set<int32_t>("revenue_time_secs", row.m_Seconds);
            lot.Set<int32_t>("revenue_xp", row.m_XP);
            lot.Set<int32_t>("revenue_currency3", 0);
        }
        EXPECT_TRUE(zt::WriteFile(m_Root + "/tmp/town_revenue_lots.sb", test::DatabaseImage(lots)));
        return CString("/tmp/town_revenue_lots.sb");
    }

    // Moves the fixed clock on by `seconds`.
    void Advance(int64_t seconds)
    {
        m_Now += seconds;
        Time::m_Time.SetFixedNowUTC(m_Now);
    }

    int64_t m_Now = kTownTestNow;
};

TEST_F(TownMapRevenueTest, CountsDownByBuildingAndLightsTheSummaryOnlyForLongPeriods)
{
    m_Game->SetBuildingActive(kRevenueSchool, 0, -1);
    m_Game->SetBuildingActive(kRevenueSalon, 0, -1);
    m_Game->SetBuildingActive(kRevenuePark, 0, -1);

    TownMapRevenue revenue;
    EXPECT_TRUE(revenue.IsDirty());
    revenue.Update();
    EXPECT_FALSE(revenue.IsDirty());

    struct Case {
        const char* m_Name;
        int64_t m_Advance;
        Symbol m_Building;
        int32_t m_TimeLeft;
        bool m_InSummary;
        int32_t m_ReadyKinds;
        bool m_Collectable;
        int32_t m_Summary;
    };
    // The first tick only stamps the revenue clock; then the game is away
    // for an hour, then for two more.
    const Case cases[] = {
        { "fresh workplace", 0, kRevenueSchool, 7200000, true, 0, false, 0 },
        { "fresh business", 0, kRevenueSalon, 120000, false, 0, false, 0 },
        { "an hour away: the workplace", 3600, kRevenueSchool, 3600000, true, 0, false, 1 },
        { "an hour away: the short period is ready but unsummarised", 0, kRevenueSalon, 0, false, 2, true, 1 },
        { "an hour away: the social building is ready", 0, kRevenuePark, 0, true, 1, true, 1 },
        { "three hours: every building is ready", 7200, kRevenueSchool, 0, true, 3, true, 3 },
    };
    for (const Case& c : cases) {
        if (c.m_Advance) {
            Advance(c.m_Advance);
            revenue.Update();
        }
        const TownMapRevenue::RevenueTimeData& entry = revenue.Find(c.m_Building);
        EXPECT_EQ(entry.timeLeft, c.m_TimeLeft) << c.m_Name;
        EXPECT_EQ(entry.inSummary, c.m_InSummary) << c.m_Name;
        EXPECT_TRUE(entry.hasRevenue) << c.m_Name;
        EXPECT_EQ(entry.readyKinds, c.m_ReadyKinds) << c.m_Name;
        EXPECT_EQ(revenue.HasRevenueToBeCollected(c.m_Building), c.m_Collectable) << c.m_Name;
        EXPECT_EQ(revenue.GetSummary(), c.m_Summary) << c.m_Name;
    }
    // The countdown was written back to the save.
    SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked);
    while (walk.MoveNext() && walk.GetId() != kRevenueSchool) {
    }
    EXPECT_EQ(walk.UpdateRewardTimeMillis(0), 0);
}

TEST_F(TownMapRevenueTest, ABuildingUnlockedAfterTheRebuildJoinsOnTheNextTick)
{
    m_Game->SetBuildingActive(kRevenueSchool, 0, -1);
    TownMapRevenue revenue;
    revenue.Update();
    EXPECT_TRUE(revenue.Find(kRevenueSchool).hasRevenue);

    m_Game->SetBuildingActive(kRevenueSalon, 0, -1);
    revenue.Update();
    EXPECT_TRUE(revenue.IsDirty());
    EXPECT_FALSE(revenue.Find(kRevenueSalon).hasRevenue);
    EXPECT_EQ(revenue.Find(kRevenueSalon).timeLeft, -1);

    revenue.Update();
    EXPECT_FALSE(revenue.IsDirty());
    EXPECT_EQ(revenue.Find(kRevenueSalon).timeLeft, 120000);
    // The earlier building kept its countdown across the rebuild.
    EXPECT_EQ(revenue.Find(kRevenueSchool).timeLeft, 7200000);

    revenue.Clear();
    EXPECT_TRUE(revenue.IsDirty());
    EXPECT_EQ(revenue.Find(kRevenueSchool).timeLeft, -1);
    EXPECT_FALSE(revenue.HasRevenueToBeCollected(kRevenueSchool));
}

TEST_F(TownMapRevenueTest, ThePartyBoatCountsItsSocialGiftInSeconds)
{
    m_Game->SetBuildingActive(kRevenueBoat, -1, -1);
    m_Game->SetBuildingActive(kRevenueSchool, 0, -1);
    m_Game->GetSocialGifts().SetupNextSocialGiftTime();
    const int32_t countdown = m_Game->GetSocialGifts().GetSocialGiftCountdownSeconds();
    ASSERT_GT(countdown, 3600);

    TownMapRevenue revenue;
    revenue.Update();
    Advance(3600);
    revenue.Update();
    const TownMapRevenue::RevenueTimeData& boat = revenue.Find(kRevenueBoat);
    EXPECT_TRUE(boat.hasRevenue);
    EXPECT_TRUE(boat.inSummary);
    EXPECT_EQ(boat.timeLeft, countdown - 3600);
    EXPECT_EQ(boat.readyKinds, 0);
    EXPECT_EQ(revenue.Find(kRevenueSchool).timeLeft, 3600000);

    m_Game->GetSocialGifts().ForceSocialGift();
    revenue.Update();
    EXPECT_EQ(revenue.Find(kRevenueBoat).timeLeft, 0);
    EXPECT_EQ(revenue.Find(kRevenueBoat).readyKinds, int(TownMapRevenue::kReadySocialGift));
    EXPECT_EQ(revenue.GetSummary(), int(TownMapRevenue::kReadySocialGift));
    EXPECT_TRUE(revenue.HasRevenueToBeCollected(kRevenueBoat));
}

} // namespace
} // namespace qf::app
