// The revenue that the town's unlocked buildings earn: per building the time
// left until its revenue can be collected and what then waits, and a summary
// of what is ready across the town. The scene updates it every game second
// and clears it when it ends; new unlocks are picked up on the next tick.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <unordered_map>

namespace qf::app {

class TownMapRevenue {
public:
    // What waits when the countdown reaches 0.
    enum ReadyKind : int32_t {
        kReadyXP = 1,
        kReadyZebcoins = 2,
        kReadyCurrency3 = 4,
        kReadySocialGift = 8,
    };
    // Periods shorter than this earn but never light the summary.
    static constexpr int32_t kSummaryPeriodSeconds = 300;

    struct RevenueTimeData {
        // Milliseconds for a building, seconds for the party boat.
        int32_t timeLeft = -1;
        bool inSummary = false;
        bool hasRevenue = false;
        int32_t readyKinds = 0;
    };

    TownMapRevenue() = default;
    virtual ~TownMapRevenue() = default;

    // Rebuilds the entries from the current save's unlocked buildings.
    void Init();
    // One game tick: counts every unlocked building down by the time since
    // the save's last revenue update and works out the summary.
    virtual void Update();
    // Forgets every entry; the next Update rebuilds them.
    virtual void Clear();
    // The building's entry, or a shared default one.
    const RevenueTimeData& Find(const Symbol& buildingId) const;
    bool HasRevenueToBeCollected(const Symbol& buildingId) const;
    int32_t GetSummary() const { return m_Summary; }
    bool IsDirty() const { return m_Dirty; }

private:
    std::unordered_map<Symbol, RevenueTimeData> m_Entries;
    int32_t m_Summary = 0;
    bool m_Dirty = true;
};

} // namespace qf::app
