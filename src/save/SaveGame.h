// The save game as far as the data tables need it: a real object database
// whose root holds "player_data", the trigger records kept there, the reward
// rates flag, and the house count (set by its user until the game's houses
// exist). The database is also where house templates are cloned into.
#pragma once

#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class SaveGame {
public:
    // One trigger record of "player_data"'s "triggers".
    struct TriggerData {
        enum Type : int { kOneShot = 0, kLasting = 1 };

        TriggerData() = default;
        TriggerData(const Symbol& key, const Symbol& value, int64_t start, int64_t end, Type type)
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
        int64_t m_End = -1;
        Type m_Type = kLasting;
    };
    using TriggerList = vnstl::vector<TriggerData>;

    // A save with an empty "player_data".
    SaveGame();
    SaveGame(const SaveGame&) = delete;
    SaveGame& operator=(const SaveGame&) = delete;

    // The save's object database: copies of house templates are made here.
    serialization::Database& GetDatabase() { return m_Database; }
    // The root's "player_data", created when missing.
    serialization::Object GetPlayerData();

    // "use_new_reward_rates" of "player_data"; false when absent.
    bool GetUseNewRewardRates() const;
    void SetUseNewRewardRates(bool on);

    // Appends a record ("triggerid", "payload", "from", "to", "oneshot") to
    // "triggers"; never replaces one.
    void AddTrigger(const TriggerData& trigger);
    // Removes the first record whose "triggerid" is `key`; nothing when none.
    void RemoveTrigger(const Symbol& key);
    // Every record in array order: a missing "from" or "to" reads 0, a
    // missing "oneshot" false (lasting). Elements that are not objects are
    // passed over.
    TriggerList GetAllTriggers() const;

    // The number of the player's house lots that are not vacant.
    int GetHouseCount() const { return m_HouseCount; }
    void SetHouseCount(int count) { m_HouseCount = count; }

    static const char* const kPlayerDataName;
    static const char* const kTriggersName;

private:
    serialization::Object FindPlayerData() const;

    // Reading never changes the database, but its handles are not const.
    mutable serialization::Database m_Database;
    int m_HouseCount = 0;
};

} // namespace qf::app
