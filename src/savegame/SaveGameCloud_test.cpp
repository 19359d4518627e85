// The save game's bookkeeping for the online services: the last upload, the
// online data, the clock values, the clean-up of the downloaded files and the
// progress values read out of another database.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameTestSupport.h"
#include "network/s3/SavegameFileInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace qf::app {
namespace {

using test::SaveGameTest;

// Drives a SaveGame through its cloud and clock parts and checks what can be read back from the
// database. Some calls go through the SaveGame itself and others through GetCloud or GetClock, so
// both ways must reach the same stored values. Records are often removed or written straight into
// the root first, which fixes the field names and the values read when a field is absent. The last
// test passes a whole database to the static readers, as is done with a downloaded save.
TEST_F(SaveGameTest, LastUploadDiffersUntilRecordedThenMatches)
{
    SaveGame game;
    struct Case {
        s3::SavegameFileInfo m_Info;
        bool m_Differs;
    };
    // Nothing recorded: the missing time reads -1, so even an empty MD5 differs.
    for (const Case& c : { Case { { "abc", 5 }, true }, Case { { "", 0 }, true } })
        EXPECT_EQ(game.GetCloud().CheckLastUploadedInfo(c.m_Info), c.m_Differs) << c.m_Info.m_MD5;

    // The cases below change one part at a time: the time by one second, then the last digit of
    // the MD5. Each alone must count as a difference.
    const s3::SavegameFileInfo uploaded { "0123abcd", 1700000000 };
    game.GetCloud().SetLastUploadedInfo(uploaded);
    const Case cases[] = {
        { uploaded, false },
        { { "0123abcd", 1700000001 }, true },
        { { "0123abce", 1700000000 }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(game.GetCloud().CheckLastUploadedInfo(c.m_Info), c.m_Differs) << c.m_Info.m_MD5 << " " << c.m_Info.m_UploadTime;

    SaveGame downloaded;
    // Written by the static setter through the database and checked through the other save's own
    // GetCloud, which shows that both use the same root fields.
    SaveGameCloud::SetLastUploadedInfoInDb(downloaded.GetDatabase(), uploaded);
    EXPECT_FALSE(downloaded.GetCloud().CheckLastUploadedInfo(uploaded));
}

TEST_F(SaveGameTest, OnlineDataAndClockValues)
{
    SaveGame game;
    // Removed first, so the check below sees the default whatever a new save starts with.
    game.GetRoot().Unset("online_data");
    EXPECT_TRUE(game.ShouldShowCloudsaveUpdateDialog()) << "absent reads true";
    game.GetCloud().CloudsaveUpdateDialogDismissed();
    EXPECT_FALSE(game.ShouldShowCloudsaveUpdateDialog());
    // The dialog calls have already made "online_data" again, so this covers a link missing from
    // an existing object.
    EXPECT_EQ(game.GetCloud().GetSavegameDownloadUrl(), "");
    game.GetCloud().SetSavegameDownloadUrl("https://example.invalid/d");
    game.GetCloud().SetSavegameHeadersUrl("https://example.invalid/h");
    EXPECT_EQ(game.GetCloud().GetSavegameDownloadUrl(), "https://example.invalid/d");
    EXPECT_EQ(game.GetCloud().GetSavegameHeadersUrl(), "https://example.invalid/h");
    // Both links were filled above, so the empty results below come from the clearing and not from
    // the defaults.
    game.GetCloud().ClearOnlineCache();
    EXPECT_EQ(game.GetCloud().GetSavegameDownloadUrl(), "");
    EXPECT_EQ(game.GetCloud().GetSavegameHeadersUrl(), "");
    game.GetRoot().Unset("login_data");
    EXPECT_TRUE(game.GetCloud().GetLoginData().IsValid()) << "made on first use";

    // The offset starts at 90 and the steps collect apart from it: 20 + 10 = 30 is pending, and
    // applying gives 90 + 30 = 120 and leaves 0 pending.
    game.GetRoot().Set<int32_t>("server_skip", 90);
    game.GetClock().AdjustServerTimeOffsetIncrement(20);
    game.GetClock().AdjustServerTimeOffsetIncrement(10);
    game.ApplyServerTimeOffsetIncrement();
    EXPECT_EQ(game.GetServerTimeOffset(), 120);
    EXPECT_EQ(game.GetClock().GetServerTimeOffsetIncrement(), 0);
    // Steps that add up past the 32-bit range stay at its end.
    game.GetClock().AdjustServerTimeOffsetIncrement(2000000000);
    // The sum would be 4000000000, above the largest 32-bit value of 2147483647, so the increment
    // is held there.
    game.GetClock().AdjustServerTimeOffsetIncrement(2000000000);
    EXPECT_EQ(game.GetClock().GetServerTimeOffsetIncrement(), std::numeric_limits<int32_t>::max());
    // The second place that can overflow: 120 is still in the offset, and adding the full
    // increment to it must stop at the same end.
    game.ApplyServerTimeOffsetIncrement();
    EXPECT_EQ(game.GetServerTimeOffset(), std::numeric_limits<int32_t>::max());
    game.SetGameTimeAbsolute(4321);
    EXPECT_EQ(game.GetGameTimeAbsolute(), 4321);
    // Bit 40 lies outside 32 bits, so a time cut to that width anywhere on the way would read back
    // as 0. The 1 is widened before the shift for the same reason.
    game.SetOriginTime(int64_t(1) << 40);
    EXPECT_EQ(game.GetOriginTime(), int64_t(1) << 40);
}

TEST_F(SaveGameTest, CleanUpDeletesWhatExistsAndClearsTheFlag)
{
    // Asserted, because without the file the check that it is gone would pass and prove nothing.
    ASSERT_TRUE(zt::WriteFile(m_Root + "/savegames/downloaded.confirm", ""));
    SaveGame::CleanUpCloudsaveDownloadFiles();
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/savegames/downloaded.confirm"));
    // Static like the clean-up itself: the flag belongs to no single SaveGame, so none is made
    // here.
    EXPECT_FALSE(SaveGame::IsLoadedFromDownloadedCopy());
    // Nothing there: nothing fails.
    SaveGame::CleanUpCloudsaveDownloadFiles();
}

TEST_F(SaveGameTest, ValuesOfAnotherDatabaseAreReadFromItsRoot)
{
    SaveGame other;
    serialization::Object root = other.GetRoot();
    // Set before the values are read because the progress readers take their key from this field;
    // the numbers below are stored plainly and need a key that doesn't change them.
    root.Set<int32_t>("synchronization", 0);
    root.Set<int32_t>("townmap_zeb_count", 6);
    // The numbers all differ, so a reader that used the wrong object or field name would return a
    // visibly wrong value.
    root.GetObject("player_data").Set<int32_t>("money", 777);
    root.GetObject("player_data").Set<int32_t>("lifeStylePoints", 12);
    root.GetObject("player_data").Set<int32_t>("currency3", 3);
    root.GetObject("player_data").Set<int32_t>("townmapValue", 900);
    root.GetObject("metascore").Set<int32_t>("level", 4);
    root.GetObject("metascore").Set<int32_t>("xp", 55);
    serialization::Database& database = other.GetDatabase();
    // A key of 0 leaves the stored values as they are.
    EXPECT_EQ(SaveGame::GetMoneyFromDb(database), 777);
    EXPECT_EQ(SaveGameCloud::GetLifestylePointsFromDb(database), 12);
    EXPECT_EQ(SaveGameCloud::GetCurrency3FromDb(database), 3);
    EXPECT_EQ(SaveGameCloud::GetMetascoreLevelFromDb(database), 4);
    EXPECT_EQ(SaveGame::GetMetascoreXPFromDb(database), 55);
    EXPECT_EQ(SaveGameCloud::GetTownmapZebCountFromDb(database), 6);
    EXPECT_EQ(SaveGameCloud::GetTownmapValueFromDb(database), 900);
    // A database that no SaveGame has filled: with neither the root field nor "player_data" to
    // find, both readers must fall back to 0.
    serialization::Database empty;
    EXPECT_EQ(SaveGameCloud::GetTownmapZebCountFromDb(empty), 0);
    EXPECT_EQ(SaveGameCloud::GetTownmapValueFromDb(empty), 0);
}

} // namespace
} // namespace qf::app
