// Reads the treasure data and draws dig rewards.
#include "data/DigReward.h"

#include "game/ChoiceDistribution.h"
#include "definitions/IObjectType.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Loads the treasure records once, at construction, and answers frequency, timeout and reward
// questions from them. Each question goes through FindEntry, which picks the entry for an object
// type. The times are converted at load, while the chances stay serialized and are read again at
// each reward, so the database has to stay open as long as the entries. A reward is a weighted
// draw whose award type becomes an AwardCode by name, through the file's own enumeration.
DigReward* DigReward::m_Instance = nullptr;

DigReward::DigReward() : m_Database(std::make_shared<serialization::Database>(CString("/published/data/treasure.sb")))
{
    if (!m_Database->IsValid())
        return;
    const serialization::Array entries = m_Database->GetRoot().GetArray("treasureArray");
    const int count = entries.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object record = entries.GetObject(index);
        auto entry = std::make_unique<DigRewardData>();
        entry->m_Frequency = TimeValue(record.Get<int>("frequency_secs", 0), Denomination::kSeconds);
        entry->m_Timeout = TimeValue(record.Get<int>("timeout_secs", 0), Denomination::kSeconds);
        entry->m_ObjectType = record.Get<Symbol>("objectType");
        entry->m_Chances = record.GetArray("chances");
        m_Entries.push_back(std::move(entry));
    }
}

DigReward::~DigReward() = default;

const DigRewardData* DigReward::FindEntry(const IObjectType* type) const
{
    if (!type)
        return nullptr;
    // File order decides: with a pet entry ahead of a dog entry, a dog gets the pet's, so narrower
    // types must stand first in the data.
    for (const auto& entry : m_Entries) {
        if (type->IsType(entry->m_ObjectType))
            return entry.get();
    }
    return nullptr;
}

bool DigReward::GetEntryTime(const IObjectType* type, TimeValue DigRewardData::*time, TimeValue& out) const
{
    const DigRewardData* entry = FindEntry(type);
    if (!entry)
        return false;
    out = entry->*time;
    // Zero is stored in `out` yet reported as absent; a negative time counts as present.
    return out.GetMilliseconds() != 0;
}

bool DigReward::GetFrequency(const IObjectType* type, TimeValue& out)
{
    return GetEntryTime(type, &DigRewardData::m_Frequency, out);
}

bool DigReward::GetTimeout(const IObjectType* type, TimeValue& out)
{
    return GetEntryTime(type, &DigRewardData::m_Timeout, out);
}

int DigReward::CalculateReward(const IObjectType* type, int quality, int& award, Symbol& awardId)
{
    award = 0;
    const DigRewardData* entry = FindEntry(type);
    if (!entry)
        return kAwardNone;
    Random::ChoiceDistribution<serialization::Object> choices;
    const int count = entry->m_Chances.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object chance = entry->m_Chances.GetObject(index);
        const int chanceQuality = chance.Get<int>("quality", -1);
        // A chance without a quality reads as -1 and fits any request; one with quality 2 is
        // skipped when 1 is asked for.
        if (chanceQuality != -1 && chanceQuality != quality)
            continue;
        choices.Add(float(chance.Get<int>("chance", 0)), chance);
    }
    const int slot = choices.GetRandomSlot();
    const serialization::Object chosen = slot < 0 ? serialization::Object() : choices.GetItem(size_t(slot));
    if (!chosen.IsValid())
        return kAwardNone;
    award = chosen.Get<int>("award", 0);
    awardId = chosen.Get<Symbol>("awardid");
    const serialization::Enum awardTypes = m_Database->GetEnum("AwardType");
    // The amount and identifier are already stored by now, so a caller can get kAwardNone together
    // with a nonzero award.
    if (!awardTypes.IsValid())
        return kAwardNone;
    const int awardType = chosen.Get<int>("award_type", 0);
    const char* const names[] = {"Zebcoins", "Lifepoints", "XP", "Object"};
    for (int code = 0; code < 4; ++code) {
        // The names stand in AwardCode order, so index 3, "Object", returns 4; the two lists must
        // change together.
        if (awardType == awardTypes.GetValue(names[code]))
            return code + 1;
    }
    return kAwardNone;
}

} // namespace qf::app
