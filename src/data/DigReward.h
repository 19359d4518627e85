// The treasure that pets dig up and the prizes of the town map: per object
// type how often it turns up, how long it stays, and a weighted choice of
// rewards, read once from the shipped treasure data.
#pragma once

#include "game/TimeValue.h"
#include "qf/serialization/Array.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class IObjectType;

struct DigRewardData {
    // Empty when the entry names none.
    Symbol m_ObjectType;
    TimeValue m_Frequency;
    TimeValue m_Timeout;
    // The chance objects, read at every reward.
    serialization::Array m_Chances;
};

class DigReward {
public:
    // The reward codes of CalculateReward.
    enum AwardCode { kAwardNone = 0, kAwardZebcoins = 1, kAwardLifepoints = 2, kAwardXP = 3, kAwardObject = 4 };

    // Loads "/published/data/treasure.sb"; without it there are no entries.
    DigReward();
    ~DigReward();
    DigReward(const DigReward&) = delete;
    DigReward& operator=(const DigReward&) = delete;

    // The frequency of the first entry, in file order, that `type` is (the
    // type or an ancestor): stored in `out`, true when it is not zero. False
    // with `out` untouched when no entry matches.
    bool GetFrequency(const IObjectType* type, TimeValue& out);
    // The same with the timeout.
    bool GetTimeout(const IObjectType* type, TimeValue& out);
    // Chooses a reward among the chances of the first matching entry that
    // allow `quality`; the award code, with the amount and the identifier.
    int CalculateReward(const IObjectType* type, int quality, int& award, Symbol& awardId);

    size_t GetEntryCount() const { return m_Entries.size(); }

    // The game's dig rewards; null until the start-up creates them.
    static DigReward* m_Instance;

private:
    const DigRewardData* FindEntry(const IObjectType* type) const;
    // The frequency or timeout (`time`) of the first matching entry.
    bool GetEntryTime(const IObjectType* type, TimeValue DigRewardData::*time, TimeValue& out) const;

    // Kept open: the chance objects are read from it at every reward.
    std::shared_ptr<serialization::Database> m_Database;
    vnstl::vector<std::unique_ptr<DigRewardData>> m_Entries;
};

} // namespace qf::app
