// The developer self-check of the leaderboard's notification choice: each
// row of the data set "social_leaderboard_tests" holds an old rank and
// window, a new leaderboard and the result a tester should see. A row's
// check shows what it expects, then queues the notification the choice
// makes, so that the two can be compared by eye.
#pragma once

#include "qf/serialization/Object.h"
#include "social/LeaderboardKeeper.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class LeaderboardNotificationUnitTest {
public:
    static constexpr const char* kDataPath = "/published/data/social_leaderboard_tests.sb";

    // The row's entries: element k of "new_leaderboard" at position k + 1,
    // except the one at min(size, "new_rank") - 1, which is the player's.
    explicit LeaderboardNotificationUnitTest(const serialization::Object& row);

    // The choice the keeper's update would make for the row.
    LeaderboardNotification GenerateNotification() const;
    // Shows the row's expectation, then queues the notification chosen.
    void RunTest(int32_t number) const;

    const std::vector<LeaderboardEntry>& GetEntries() const { return m_Entries; }

private:
    serialization::Object m_Row;
    std::vector<LeaderboardEntry> m_Entries;
};

// Registers the developer commands once per process: the whole suite, each
// row of the data set, and a background update.
void RegisterLeaderboardSelfCheck();
void RunLeaderboardNotificationTestSuite();
// False when the data set or the row is missing.
bool RunLeaderboardNotificationTest(int32_t index);

} // namespace qf::app
