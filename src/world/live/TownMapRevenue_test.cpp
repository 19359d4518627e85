// The town map's revenue over a new game with the small town's buildable lots:
// the countdowns by building, time away, the summary's period limit, the
// rebuild for a building unlocked later and the party boat's seconds.
#include "world/live/TownMapRevenue.h"

#include "savegame/SaveGame.h"
#include "savegame/SaveGameTownTestSupport.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

const Symbol kRevenueSchool("OBJECT_MM_SCHOOL");
// Two other households' plots, both vacant in the new game.
const Symbol kRevenueHouse("OBJECT_HOUSE_BRC_LOT_HOUSE_1");
const Symbol kRevenueNewHouse("OBJECT_MM_BRC_NPC_HOUSE_01");
const Symbol kRevenueBoat(OBJECT_MM_PARTYBOAT);

class TownMapRevenueTest : public test::SaveGameTownTest {
protected:
    // The small town's building types and buildable lots: the school pays
    // every two minutes, a house every hour from its house cost row.
    CString TypesPath() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/town-small", "/town-small");
        return CString("/town-small/data/objects.sb");
    }
    CString WriteLots() override { return CString("/town-small/data/buildable_lots.sb"); }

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
    m_Game->SetBuildingActive(kRevenueHouse, 0, 0);
    // Its revenue not yet running, as a newly built house's.
    m_Game->SetBuildingRewardTimeMillis(kRevenueHouse, -1);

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
    // for a minute, then for an hour.
    const Case cases[] = {
        { "fresh workplace", 0, kRevenueSchool, 120000, false, 0, false, 0 },
        { "fresh house", 0, kRevenueHouse, 3600000, true, 0, false, 0 },
        { "a minute away: the workplace", 60, kRevenueSchool, 60000, false, 0, false, 0 },
        { "a minute away: the house", 0, kRevenueHouse, 3540000, true, 0, false, 0 },
        { "two minutes: the short period is ready but unsummarised", 60, kRevenueSchool, 0, false, 3, true, 0 },
        { "an hour away: the house counts the hour at once", 3600, kRevenueHouse, 0, true, 3, true, 3 },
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
    while (walk.MoveNext() && walk.GetId() != kRevenueHouse) {
    }
    EXPECT_EQ(walk.UpdateRewardTimeMillis(0), 0);
}

TEST_F(TownMapRevenueTest, ABuildingUnlockedAfterTheRebuildJoinsOnTheNextTick)
{
    m_Game->SetBuildingActive(kRevenueSchool, 0, -1);
    TownMapRevenue revenue;
    revenue.Update();
    EXPECT_TRUE(revenue.Find(kRevenueSchool).hasRevenue);

    m_Game->SetBuildingActive(kRevenueNewHouse, 0, 0);
    revenue.Update();
    EXPECT_TRUE(revenue.IsDirty());
    EXPECT_FALSE(revenue.Find(kRevenueNewHouse).hasRevenue);
    EXPECT_EQ(revenue.Find(kRevenueNewHouse).timeLeft, -1);

    Advance(30);
    revenue.Update();
    EXPECT_FALSE(revenue.IsDirty());
    EXPECT_EQ(revenue.Find(kRevenueNewHouse).timeLeft, 3570000);
    // The earlier building kept counting across the rebuild.
    EXPECT_EQ(revenue.Find(kRevenueSchool).timeLeft, 90000);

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
    EXPECT_EQ(revenue.Find(kRevenueSchool).timeLeft, 0);

    m_Game->GetSocialGifts().ForceSocialGift();
    revenue.Update();
    EXPECT_EQ(revenue.Find(kRevenueBoat).timeLeft, 0);
    EXPECT_EQ(revenue.Find(kRevenueBoat).readyKinds, int(TownMapRevenue::kReadySocialGift));
    // The new game's home and the school are ready as well, but their short
    // periods stay out of the summary.
    EXPECT_EQ(revenue.GetSummary(), int(TownMapRevenue::kReadySocialGift));
    EXPECT_TRUE(revenue.HasRevenueToBeCollected(kRevenueBoat));
}

} // namespace
} // namespace qf::app
