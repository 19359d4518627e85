// The player's level table (experience and lifestyle points per level), the
// lifestyle-point price of skipping hours of waiting, and the daily reward
// that the town's value pays, read once from the shipped metascore data.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/vnstl.h"

#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class MetascoreData {
public:
    struct DailyRewardData {
        int m_Threshold = 0;
        float m_Rate = 0.0f;
    };

    MetascoreData();
    ~MetascoreData();
    MetascoreData(const MetascoreData&) = delete;
    MetascoreData& operator=(const MetascoreData&) = delete;

    // Loads "/published/data/metascore.sb" and keeps it open.
    void LoadMetascoreData();

    // The number of levels.
    unsigned int GetMaxLevel() const;
    // The experience of entry `level`; 0 past the table.
    int GetXPAmountForLevel(unsigned int level) const;
    // The lifestyle points of entry `level`, the last entry's past the table;
    // 0 without levels.
    int GetLSPForLevel(unsigned int level) const;
    // The price of `hours`, the last price past the list; 0 without prices.
    int GetLPCostForHours(unsigned int hours) const;
    // The daily reward of a town value: the town value times the tuning
    // value DAILY_REWARD_PERCENTAGE, or with the save game's new reward
    // rates the marginal bands of the rates (0 without rates).
    int GetDailyRewardForTownValue(int townValue) const;

    // The game's table; null until the start-up creates it.
    static MetascoreData* GetInstance() { return m_Instance; }
    static MetascoreData* m_Instance;

private:
    std::shared_ptr<serialization::Database> m_Database;
    serialization::Array m_Levels;
    serialization::Array m_HourPriceArray;
    vnstl::vector<int> m_HourPrices;
    // Expected ascending by threshold.
    vnstl::vector<DailyRewardData> m_DailyRewardRates;
};

} // namespace qf::app
