// A save game for tests of the tables below the save game: an empty object
// database whose root holds an empty "player_data".
#pragma once

#include "save/ISaveGame.h"

namespace qf::app {

class TestSaveGame : public ISaveGame {
public:
    TestSaveGame() { GetPlayerData(); }

    serialization::Database& GetDatabase() override { return m_Database; }
    // Counts the saves and answers as told.
    bool Save() override
    {
        ++m_SaveCount;
        return m_SaveResult;
    }

    // Answer as set.
    int GetHouseCount() const override { return m_HouseCount; }
    void SetHouseCount(int count) { m_HouseCount = count; }
    int GetControllableZebCount() const override { return m_ControllableZebCount; }
    void SetControllableZebCount(int count) { m_ControllableZebCount = count; }
    // "use_new_reward_rates" of "player_data", false when absent, as the
    // game's save stores it.
    bool GetUseNewRewardRates() const override { return FindPlayerData().Get<bool>("use_new_reward_rates", false); }
    void SetUseNewRewardRates(bool on) { GetPlayerData().Set("use_new_reward_rates", on); }

    int m_SaveCount = 0;
    bool m_SaveResult = true;

private:
    serialization::Database m_Database;
    int m_HouseCount = 0;
    int m_ControllableZebCount = 0;
};

} // namespace qf::app
