// The trigger records and flags that every save game keeps in its object database.
#include "save/ISaveGame.h"

#include "qf/serialization/Array.h"

namespace qf::app {

const char* const ISaveGame::kPlayerDataName = "player_data";
const char* const ISaveGame::kTriggersName = "triggers";

serialization::Object ISaveGame::GetPlayerData()
{
    return GetDatabase().GetRoot().GetOrCreateObject(kPlayerDataName);
}

serialization::Object ISaveGame::FindPlayerData() const
{
    // Reading never changes the database, but its handles are not const.
    return const_cast<ISaveGame*>(this)->GetDatabase().GetRoot().GetObject(kPlayerDataName);
}

bool ISaveGame::GetUseNewRewardRates() const
{
    return FindPlayerData().Get<bool>("use_new_reward_rates", false);
}

void ISaveGame::SetUseNewRewardRates(bool on)
{
    GetPlayerData().Set("use_new_reward_rates", on);
}

void ISaveGame::AddTrigger(const TriggerData& trigger)
{
    serialization::Object record = GetDatabase().CreateObject();
    record.Set("triggerid", trigger.m_Key);
    record.Set("payload", trigger.m_Value);
    record.Set<int64_t>("from", trigger.m_Start);
    record.Set<int64_t>("to", trigger.m_End);
    record.Set("oneshot", trigger.m_Type == TriggerData::kOneShot);

    serialization::Array triggers =
        GetPlayerData().GetOrCreateArray(kTriggersName, serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    const int count = triggers.Size();
    triggers.Resize(count + 1);
    triggers.Set(count, record);
}

void ISaveGame::RemoveTrigger(const Symbol& key)
{
    serialization::Array triggers = FindPlayerData().GetArray(kTriggersName);
    for (int i = 0; i < triggers.Size(); ++i) {
        const serialization::Object record = triggers.GetObject(i);
        if (record.IsValid() && Symbol(record.GetSymbol("triggerid")) == key) {
            triggers.RemoveAtIndex(i);
            return;
        }
    }
}

ISaveGame::TriggerList ISaveGame::GetAllTriggers() const
{
    TriggerList result;
    const serialization::Array triggers = FindPlayerData().GetArray(kTriggersName);
    for (int i = 0; i < triggers.Size(); ++i) {
        const serialization::Object record = triggers.GetObject(i);
        if (!record.IsValid())
            continue;
        TriggerData trigger;
        trigger.m_Key = record.GetSymbol("triggerid");
        trigger.m_Value = record.GetSymbol("payload");
        trigger.m_Start = record.Get<int64_t>("from", 0);
        trigger.m_End = record.Get<int64_t>("to", 0);
        trigger.m_Type = record.Get<bool>("oneshot", false) ? TriggerData::kOneShot : TriggerData::kLasting;
        result.push_back(trigger);
    }
    return result;
}

} // namespace qf::app
