// A town-value milestone as the reward tables hand it to the game scene and
// its dialogs: the town value that grants it and what it gives.
#pragma once

#include <cstdint>

namespace qf::app {

struct TownValueReward {
    // The town value at which it is granted.
    int32_t m_At = 0;
    // Lifestyle points given.
    int32_t m_GiveLsp = 0;
    // Zebcoins given.
    int32_t m_GiveZebcoins = 0;

    bool operator==(const TownValueReward& other) const
    {
        return m_At == other.m_At && m_GiveLsp == other.m_GiveLsp && m_GiveZebcoins == other.m_GiveZebcoins;
    }
};

} // namespace qf::app
