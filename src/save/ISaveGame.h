// The save game as the data tables below it reach it: the save's object
// database (where house templates are cloned into), the trigger records and
// the reward rates flag of its "player_data", the house count and the
// number of controllable Zebs. The save game implements it and the layer
// host holds the current one.
#pragma once

#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class ISaveGame {
public:
    // One trigger record of "player_data"'s "triggers": a named flag with a
    // value, a validity window and a one-shot or permanent kind.
    struct TriggerData {
        enum Type : int32_t { kOneShot = 0, kLasting = 1 };

        // The record a search that finds nothing gives: empty key and value,
        // no window, permanent.
        TriggerData() = default;
        TriggerData(const Symbol& key, const Symbol& value, Type type, int64_t start, int64_t end)
            : m_Key(key), m_Value(value), m_Start(start), m_End(end), m_Type(type)
        {
        }
        bool operator==(const TriggerData& other) const
        {
            return m_Key == other.m_Key && m_Value == other.m_Value && m_Start == other.m_Start &&
                   m_End == other.m_End && m_Type == other.m_Type;
        }

        Symbol m_Key;
        Symbol m_Value;
        int64_t m_Start = 0;
        // -1 for no end.
        int64_t m_End = 0;
        Type m_Type = kLasting;
    };
    using TriggerList = vnstl::vector<TriggerData>;

    ISaveGame() = default;
    ISaveGame(const ISaveGame&) = delete;
    ISaveGame& operator=(const ISaveGame&) = delete;
    virtual ~ISaveGame() = default;

    // The save's object database: copies of house templates are made here.
    virtual serialization::Database& GetDatabase() = 0;
    // The root's "player_data", created when missing.
    virtual serialization::Object GetPlayerData();

    // Whether daily rewards use the banded rates.
    virtual bool GetUseNewRewardRates() const = 0;

    // Appends a record to "triggers" (made when the save has none); never
    // replaces one.
    virtual void AddTrigger(const TriggerData& trigger);
    // Removes the first record whose "triggerid" is `key`; nothing when none.
    virtual void RemoveTrigger(const Symbol& key);
    // Every record in array order (elements that are not objects are passed
    // over).
    virtual TriggerList GetAllTriggers() const;
    // Overwrites the first record whose "triggerid" is `key` with `trigger`,
    // its key included, so a record can be renamed; nothing when none has it.
    void ReplaceTrigger(const Symbol& key, const TriggerData& trigger);
    // The first record whose "triggerid" is `key`; the empty record when none
    // has it, so a caller testing the key reads nothing undefined.
    TriggerData GetTrigger(const Symbol& key) const;
    // Writes "triggerid", "payload", "from", "to" and "oneshot" (true exactly
    // for a one-shot record) into `entry`.
    static void WriteTriggerData(serialization::Object& entry, const TriggerData& trigger);
    // Reads an entry: absent times read 0, an absent key or value the empty
    // symbol, and only a true "oneshot" gives a one-shot record.
    static TriggerData ReadTriggerData(const serialization::Object& entry);

    // Writes the save as a new generation of its file; true exactly when one
    // was completed.
    virtual bool Save() = 0;

    // The house count of the town map: the house cost rows less the vacant
    // house lots.
    virtual int GetHouseCount() const = 0;
    // The number of Zebs the player controls.
    virtual int GetControllableZebCount() const = 0;

    // ---- the player's collectible records, as the collections' views
    // read and reset them (the game's save keeps them; none here) ----
    // How many of the item were found; 0 when none.
    virtual int GetCollectibleCount(const Symbol& item) const
    {
        (void)item;
        return 0;
    }
    // The item's count goes to 0.
    virtual void ClearCollectibleCount(const Symbol& item) { (void)item; }
    // The group last applied and the Unlock last granted to an item, a set
    // or a collection; empty when none is recorded.
    virtual Symbol CollectibleGetLastGroup(const Symbol& id) const
    {
        (void)id;
        return Symbol();
    }
    virtual Symbol CollectibleGetLastUnlocked(const Symbol& id) const
    {
        (void)id;
        return Symbol();
    }
    // An id with a record takes the value, even an empty one; an id without
    // one gains a record only for a value that is not empty.
    virtual void CollectibleSetLastGroup(const Symbol& id, const Symbol& group)
    {
        (void)id;
        (void)group;
    }
    virtual void CollectibleSetLastUnlocked(const Symbol& id, const Symbol& unlock)
    {
        (void)id;
        (void)unlock;
    }
    // ---- end collectible records ----

    // The save's time skip in minutes ("server_skip"), which moves the
    // game's local clock; 0 for a save without one.
    virtual int GetServerTimeOffset() const { return 0; }
    // Adds the pending skip increment to the skip and clears it.
    virtual void ApplyServerTimeOffsetIncrement() {}
    // When the save was last written, in UTC seconds ("realtime"); 0 for a
    // save never written.
    virtual int64_t GetLastSaveTime() const { return 0; }

    static const char* const kPlayerDataName;
    static const char* const kTriggersName;

protected:
    // "player_data", or an empty handle when the root has none.
    serialization::Object FindPlayerData() const;
    // The position of the first record whose "triggerid" is `key`; -1 when none.
    static int FindTrigger(const serialization::Array& triggers, const Symbol& key);
};

} // namespace qf::app
