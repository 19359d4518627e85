// Named progress flags ("triggers") kept as records of the current save game:
// a key active during a time window, with an optional value, consumed by the
// first query that finds it when it is one-shot. A cached copy of the records
// answers queries; every change goes to the save game, then the copy is reread.
#pragma once

#include "qf/vnstl.h"
#include "save/ISaveGame.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class Triggers {
public:
    using Type = ISaveGame::TriggerData::Type;

    // The instance, rebuilt (reread, then culled) when the current save game
    // of the game layer host is another one than it was read from.
    static Triggers& Get();

    // Whether a record of `key` is active now: stores its value in `value`
    // and, when it is one-shot, removes exactly that record from the save.
    // False, `value` untouched, for a key of integer value 0 or no active record.
    bool IsTriggered(Symbol key, Symbol& value);
    // The same question without consuming anything: for asking whether
    // something is unlocked, which must answer the same every time.
    bool IsActive(Symbol key, Symbol& value);
    // The keys of all records active now, in record order, once per record.
    vnstl::vector<Symbol> GetActive();
    // The end of the first record of `key`; 0 when there is none.
    int64_t GetEndTime(Symbol key) const;

    // Appends a record; nothing for a key of integer value 0 or without a save.
    void Add(Symbol key, Symbol value, Type type, int64_t start, int64_t end);
    // A lasting record without value, from 0 and without end.
    void AddPermanent(Symbol key);
    // Removes the first record of `key`.
    void Remove(Symbol key);
    // Rereads the cached records from the current save game.
    void ReloadTriggers();
    // Removes exactly the records that have expired, keeping the order of
    // the others of their keys.
    void CullOldTriggers();

    // The cached records, in save order.
    const ISaveGame::TriggerList& GetRecords() const { return m_Records; }

    // Active at `now`: start <= now and (now < end or end = -1).
    static bool IsRecordActive(const ISaveGame::TriggerData& record, int64_t now);
    // Expired at `now`: end != -1 and end < now.
    static bool HasRecordExpired(const ISaveGame::TriggerData& record, int64_t now);

    // The value slot for callers that do not need the value.
    static Symbol s_empty;

private:
    // The first active record of `key` at the current time, or null.
    const ISaveGame::TriggerData* FindActive(Symbol key) const;
    // Whether the records were read from `saveGame` (null included).
    bool WasReadFrom(const std::shared_ptr<ISaveGame>& saveGame) const;

    ISaveGame::TriggerList m_Records;
    // The save game the records were read from, by identity: a weak pointer,
    // so that a new save game at the address of a destroyed one is not taken
    // for it.
    std::weak_ptr<ISaveGame> m_SaveGame;
    // The address m_SaveGame was made from, compared only while it lives.
    const ISaveGame* m_SaveGameAddress = nullptr;
    bool m_ReadFromSaveGame = false;

    static std::unique_ptr<Triggers> m_Instance;
};

} // namespace qf::app
