// The town map's revenue countdowns, read from and written back to the
// current save's building entries.
#include "world/live/TownMapRevenue.h"

#include "qf/math/Saturate.h"
#include "savegame/SaveGame.h"

#include <algorithm>
#include <climits>

namespace qf::app {

namespace {

// Keeps one entry per unlocked building with the time until its revenue is ready, and folds what
// waits into one summary mask. Init builds the entries by walking the save's unlocked buildings;
// Update runs it first when m_Dirty is set, then moves the timers on by the time since the save's
// last stamp. Clear and the sight of an unlisted building set m_Dirty, so the rebuild falls to the
// following Update. Lookups only read what is already there.
bool RevenueIsPartyBoat(const Symbol& buildingId)
{
    return buildingId == Symbol(OBJECT_MM_PARTYBOAT);
}

} // namespace

void TownMapRevenue::Init()
{
    m_Dirty = false;
    m_Entries.clear();
    for (SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked); walk.MoveNext();) {
        RevenueTimeData& entry = m_Entries[walk.GetId()];
        entry = RevenueTimeData();
        if (const BuildingRevenueData* revenue = walk.GetBuildingRevenueData()) {
            // A building that pays every 120 s gets hasRevenue but not inSummary; from exactly 300
            // s it gets both.
            entry.inSummary = revenue->m_IntervalSeconds >= kSummaryPeriodSeconds;
            entry.hasRevenue = revenue->m_IntervalSeconds > 0;
            walk.ResetTimerIfInvalid();
        } else if (RevenueIsPartyBoat(walk.GetId())) {
            entry.inSummary = true;
            entry.hasRevenue = true;
        }
    }
}

void TownMapRevenue::Update()
{
    if (m_Dirty)
        Init();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;

    // Time away from the game counts: the stamp lives in the save.
    const int64_t elapsed = save->GetRevenue().SetTownRevenueUpdateTimeToNow();
    const int64_t limit = INT_MAX / 1000 + 1;
    // A clock set back counts as 0. The limit is 2147484 s, whose 2147484000 ms lies just past
    // INT_MAX, so a longer absence saturates to INT_MAX instead of wrapping.
    const int32_t step = SaturateToInt32(std::clamp<int64_t>(elapsed, 0, limit) * 1000);

    m_Summary = 0;
    for (SaveGame::BuildingUnlockIterator walk(save, SaveGame::kBuildingUnlocked); walk.MoveNext();) {
        const auto found = m_Entries.find(walk.GetId());
        if (found == m_Entries.end()) {
            // Unlocked since the last rebuild: the next tick picks it up.
            m_Dirty = true;
            continue;
        }
        RevenueTimeData& entry = found->second;
        if (!entry.hasRevenue)
            continue;
        // Cleared on each tick, so a kind goes out once the timer is no longer at 0.
        entry.readyKinds = 0;
        if (RevenueIsPartyBoat(walk.GetId())) {
            entry.timeLeft = save->GetSocialGifts().GetSocialGiftCountdownSeconds();
            if (save->GetSocialGifts().IsSocialGiftAvailable())
                entry.readyKinds = kReadySocialGift;
        } else {
            entry.timeLeft = walk.UpdateRewardTimeMillis(step);
            const BuildingRevenueData* revenue = entry.timeLeft == 0 ? walk.GetBuildingRevenueData() : nullptr;
            if (revenue) {
                if (revenue->m_Currency3 != 0)
                    entry.readyKinds |= kReadyCurrency3;
                if (revenue->m_Zebcoins != 0)
                    entry.readyKinds |= kReadyZebcoins;
                if (revenue->m_XP != 0)
                    entry.readyKinds |= kReadyXP;
            }
        }
        if (entry.inSummary)
            m_Summary |= entry.readyKinds;
    }
}

void TownMapRevenue::Clear()
{
    m_Entries.clear();
    m_Dirty = true;
}

// A reference into m_Entries lasts only until Init or Clear empties the map.
const TownMapRevenue::RevenueTimeData& TownMapRevenue::Find(const Symbol& buildingId) const
{
    // With timeLeft at -1 and no revenue, an unknown building reads as not collectable.
    static const RevenueTimeData s_None;
    const auto found = m_Entries.find(buildingId);
    return found == m_Entries.end() ? s_None : found->second;
}

bool TownMapRevenue::HasRevenueToBeCollected(const Symbol& buildingId) const
{
    const RevenueTimeData& entry = Find(buildingId);
    return entry.hasRevenue && entry.timeLeft == 0;
}

} // namespace qf::app
