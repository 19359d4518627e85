// The leaderboard notification self-check over its data set, and its
// developer commands.
#include "social/LeaderboardNotificationUnitTest.h"

#include "notifications/IMessageBoxes.h"
#include "qf/Format.h"
#include "qf/IInputStream.h"
#include "qf/VFS.h"
#include "qf/debug/DebugMenu.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "symbols/ZebSymbol.h"

#include <algorithm>
#include <memory>

namespace qf::app {

namespace {

// The data set, or null when it is missing or does not load.
std::unique_ptr<serialization::Database> LoadSelfCheckData()
{
    VFS* vfs = VFS::GetVFS();
    // A null file system and a file that does not open both leave the stream null, so one check
    // below covers them.
    std::unique_ptr<IInputStream> stream =
        vfs ? vfs->OpenInputStream(CString(LeaderboardNotificationUnitTest::kDataPath)) : nullptr;
    if (!stream)
        return nullptr;
    auto database = std::make_unique<serialization::Database>();
    // On a failed load the unique_ptr frees the half-filled database, and callers have only null
    // to test for.
    if (!database->Load(*stream))
        return nullptr;
    return database;
}

// Callers test IsValid() on the result before they ask for its size.
serialization::Array SelfCheckRows(serialization::Database& database)
{
    return database.GetRoot().GetArray("test_suite");
}

} // namespace

LeaderboardNotificationUnitTest::LeaderboardNotificationUnitTest(const serialization::Object& row) : m_Row(row)
{
    const serialization::Array board = row.GetArray("new_leaderboard");
    const int32_t size = board.IsValid() ? board.Size() : 0;
    const int32_t newRank = row.Get<int32_t>("new_rank", 1);
    // With 5 rows, a new rank of 3 gives index 2, and a rank of 9 gives index 4, the last row. A
    // rank of 0 gives -1, which matches no row, so every entry is then a friend.
    const int32_t playerIndex = std::min(size, newRank) - 1;
    for (int32_t k = 0; k < size; ++k) {
        if (k == playerIndex) {
            // The player's entry takes its position from the rank, not from k + 1, and the board's
            // own row at this index is not read. For 5 rows and rank 9 the positions run 1, 2, 3,
            // 4, 9.
            m_Entries.emplace_back(newRank, std::wstring(), true, nimbox::LeaderboardStat{-1, -1, -1, -1});
            continue;
        }
        const serialization::Object friendRow = board.GetObject(k);
        nimbox::LeaderboardStat stat;
        stat.m_MemberId = friendRow.Get<int32_t>("qtlccid", -1);
        m_Entries.emplace_back(k + 1, std::wstring(friendRow.Get<String>("name", String()).c_str()), false, stat);
    }
}

LeaderboardNotification LeaderboardNotificationUnitTest::GenerateNotification() const
{
    LeaderboardNotificationGenerator generator;
    generator.m_OldPosition = m_Row.Get<int32_t>("old_rank", 1);
    // The default of 1 matches the constructor's, so a row without "new_rank" still agrees with
    // the player's entry in m_Entries.
    generator.m_NewPosition = m_Row.Get<int32_t>("new_rank", 1);
    const int32_t tweak = m_Row.Get<int32_t>("nearby_max_tweak", 0);
    // A missing, zero or negative override falls back to the tweak's limit.
    generator.SetCurrent(m_Entries, tweak > 0 ? tweak : Tweaks::MAX_LEADERBOARD_NEARBY);
    generator.SetSavedWindow(m_Row.GetArray("old_nearby"), m_Row.Get<int32_t>("old_nearby_index", 0));
    return generator.GenerateNotification();
}

void LeaderboardNotificationUnitTest::RunTest(int32_t number) const
{
    // Without a current message box service only the expectation is skipped; the notification is
    // still queued.
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent()) {
        const String text = Format(String(L"Leaderboard Notification Test {0} - {1} - Expected Result: {2}"), number,
                                   m_Row.Get<String>("description", String()),
                                   m_Row.Get<String>("expected_result", String()));
        boxes->ShowMessageText(Symbol(), text, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    }
    LeaderboardKeeper::QueueNotification(GenerateNotification());
}

void RunLeaderboardNotificationTestSuite()
{
    const std::unique_ptr<serialization::Database> database = LoadSelfCheckData();
    if (!database)
        return;
    const serialization::Array rows = SelfCheckRows(*database);
    // Indices start at 0 but testers see numbers from 1, so row 0 is shown as test 1.
    for (int32_t i = 0; rows.IsValid() && i < rows.Size(); ++i)
        LeaderboardNotificationUnitTest(rows.GetObject(i)).RunTest(i + 1);
}

bool RunLeaderboardNotificationTest(int32_t index)
{
    const std::unique_ptr<serialization::Database> database = LoadSelfCheckData();
    if (!database)
        return false;
    const serialization::Array rows = SelfCheckRows(*database);
    // Validity is tested first, then the range: with 4 rows, indices 0 to 3 pass and 4 returns
    // false.
    if (!rows.IsValid() || index < 0 || index >= rows.Size())
        return false;
    LeaderboardNotificationUnitTest(rows.GetObject(index)).RunTest(index + 1);
    return true;
}

void RegisterLeaderboardSelfCheck()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    // Set before the data set is loaded, so a later call adds nothing even if that load fails.
    s_Registered = true;
    // The keeper is looked up when the command runs, not when it is registered, and the command
    // does nothing if there is none.
    debug::DebugMenu::Add("Game/Online Testing/Leaderboard/Background Update", std::function<void()>([] {
                              if (LeaderboardKeeper* keeper = LeaderboardKeeper::GetLatest())
                                  keeper->TryBackgroundUpdate();
                          }));
    debug::DebugMenu::Add("Game/Online Testing/Leaderboard/Testing/All",
                          std::function<void()>([] { RunLeaderboardNotificationTestSuite(); }));
    // The two commands above are registered even when the data set does not load; only the
    // commands for single rows depend on it.
    const std::unique_ptr<serialization::Database> database = LoadSelfCheckData();
    if (!database)
        return;
    const serialization::Array rows = SelfCheckRows(*database);
    for (int32_t i = 0; rows.IsValid() && i < rows.Size(); ++i) {
        const CString path = Format(CString("Game/Online Testing/Leaderboard/Testing/Test {0} - {1}"), i + 1,
                                    StringToCString(rows.GetObject(i).Get<String>("description", String())));
        // The command captures just the index, because the database here is destroyed when this
        // function returns. Each run loads the data set again and checks the index against it,
        // while the menu label keeps the description read at registration.
        debug::DebugMenu::Add(path.c_str(), std::function<void()>([i] { RunLeaderboardNotificationTest(i); }));
    }
}

} // namespace qf::app
