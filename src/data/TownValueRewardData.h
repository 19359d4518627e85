// The milestones of town value and the gifts each grants, with a cursor that
// remembers how far the player has come in this run.
#pragma once

#include "game/TownValueReward.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"

#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class TownValueRewardData {
public:
    // An empty table: no database, no milestones, cursor 0.
    TownValueRewardData();
    ~TownValueRewardData();
    TownValueRewardData(const TownValueRewardData&) = delete;
    TownValueRewardData& operator=(const TownValueRewardData&) = delete;

    // The game's table, created empty on the first call.
    static TownValueRewardData* GetInstance();

    // Loads the file at `path`, keeps it and takes its "rewards" (ascending
    // by "at"); the cursor starts again at the first.
    void LoadDatabase(const CString& path);

    // The first milestone above `townValue`, moving the cursor past those
    // reached; the sentinel (at the largest int, no gifts) past the last.
    TownValueReward GetNextReward(int townValue);
    // Hands every milestone above `oldValue` and at or below `newValue` to
    // the current game scene, lowest first, moving the cursor past each.
    void OnTownValueIncrease(int oldValue, int newValue);

    int GetCursor() const { return m_Cursor; }
    // Starts the count again (the game data were reset).
    void SetCursor(int cursor) { m_Cursor = cursor; }

    // The record past the last milestone.
    static constexpr TownValueReward kSentinel{2147483647, 0, 0};

private:
    // Past every milestone: the cursor rests on the sentinel.
    bool IsPastLast() const { return m_Cursor >= m_Rewards.Size(); }
    // Moves the cursor past the milestones at or below `townValue`.
    void SkipReached(int townValue);

    std::shared_ptr<serialization::Database> m_Database;
    serialization::Array m_Rewards;
    int m_Cursor = 0;
};

} // namespace qf::app
