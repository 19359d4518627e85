// The trigger records and flags that every save game keeps in its object database.
#include "save/ISaveGame.h"

#include "qf/serialization/Array.h"

namespace qf::app {

// Keeps triggers as objects in one array inside the save's player data and converts them to and
// from TriggerData. Adding goes through GetPlayerData, which creates the player data object when
// it is absent; lookup, replacement, removal and listing go through FindPlayerData, which only
// fetches it. Access by key rests on FindTrigger's scan from the front, so among records with
// equal keys the earliest is the one read, replaced or removed.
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

// Invalid entries are skipped but still counted, so the result is a true array position that
// callers can pass to GetObject or RemoveAtIndex. Returns -1 when no entry matches.
int ISaveGame::FindTrigger(const serialization::Array& triggers, const Symbol& key)
{
    const int count = triggers.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = triggers.GetObject(index);
        if (entry.IsValid() && Symbol(entry.GetSymbol("triggerid")) == key)
            return index;
    }
    return -1;
}

// The field names and types must stay in step with ReadTriggerData. The type is reduced to one
// bool, so anything but kOneShot reads back as kLasting.
void ISaveGame::WriteTriggerData(serialization::Object& entry, const TriggerData& trigger)
{
    entry.Set("triggerid", trigger.m_Key);
    entry.Set("payload", trigger.m_Value);
    entry.Set<int64_t>("from", trigger.m_Start);
    entry.Set<int64_t>("to", trigger.m_End);
    entry.Set("oneshot", trigger.m_Type == TriggerData::kOneShot);
}

ISaveGame::TriggerData ISaveGame::ReadTriggerData(const serialization::Object& entry)
{
    TriggerData trigger;
    trigger.m_Key = entry.GetSymbol("triggerid");
    trigger.m_Value = entry.GetSymbol("payload");
    // A record without times reads as 0 for both, and one without the flag as kLasting.
    trigger.m_Start = entry.Get<int64_t>("from", 0);
    trigger.m_End = entry.Get<int64_t>("to", 0);
    trigger.m_Type = entry.Get<bool>("oneshot", false) ? TriggerData::kOneShot : TriggerData::kLasting;
    return trigger;
}

// Keys are not checked for duplicates: adding a key twice leaves two records, and the later one is
// found only once the earlier is removed.
void ISaveGame::AddTrigger(const TriggerData& trigger)
{
    serialization::Array triggers =
        GetPlayerData().GetOrCreateArray(kTriggersName, serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    // The old size is also the new record's index: with 2 records the array grows to 3 and index 2
    // is filled.
    const int count = triggers.Size();
    triggers.Resize(count + 1);
    triggers.GetOrCreateObject(count);
    serialization::Object entry = triggers.GetObject(count);
    // An array of another element type (a damaged save) takes no record.
    if (!entry.IsValid()) {
        // Drops the slot just added, so a failed add leaves the count as it was.
        triggers.Resize(count);
        return;
    }
    WriteTriggerData(entry, trigger);
}

// An unknown key changes nothing. The record takes the key inside trigger, so it is renamed when
// that differs from the one searched for.
void ISaveGame::ReplaceTrigger(const Symbol& key, const TriggerData& trigger)
{
    const serialization::Array triggers = FindPlayerData().GetArray(kTriggersName);
    const int index = FindTrigger(triggers, key);
    if (index < 0)
        return;
    serialization::Object entry = triggers.GetObject(index);
    WriteTriggerData(entry, trigger);
}

// An unknown key gives a default-constructed TriggerData.
ISaveGame::TriggerData ISaveGame::GetTrigger(const Symbol& key) const
{
    const serialization::Array triggers = FindPlayerData().GetArray(kTriggersName);
    const int index = FindTrigger(triggers, key);
    return index < 0 ? TriggerData() : ReadTriggerData(triggers.GetObject(index));
}

void ISaveGame::RemoveTrigger(const Symbol& key)
{
    serialization::Array triggers = FindPlayerData().GetArray(kTriggersName);
    const int index = FindTrigger(triggers, key);
    if (index >= 0)
        triggers.RemoveAtIndex(index);
}

// Copies the records in array order, duplicates included; invalid entries are left out, so
// positions in the list can differ from those in the array.
ISaveGame::TriggerList ISaveGame::GetAllTriggers() const
{
    TriggerList result;
    const serialization::Array triggers = FindPlayerData().GetArray(kTriggersName);
    const int count = triggers.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = triggers.GetObject(index);
        if (entry.IsValid())
            result.push_back(ReadTriggerData(entry));
    }
    return result;
}

} // namespace qf::app
