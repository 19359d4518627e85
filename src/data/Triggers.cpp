// The trigger store over the save game's records.
#include "data/Triggers.h"

#include "game/IAppEngine.h"
#include "game/Time.h"

#include <algorithm>
#include <functional>

namespace qf::app {

Symbol Triggers::s_empty;
std::unique_ptr<Triggers> Triggers::m_Instance;

namespace {

std::shared_ptr<ISaveGame> TriggersCurrentSaveGame()
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    return canvas ? canvas->GetSaveGame() : nullptr;
}

// The save game removes records only by key, first match first. To remove
// some records of a key and keep the rest in their order, every record of
// the key is removed and the kept ones are appended again (so they move to
// the end of the save's records).
void TriggersRewriteKey(ISaveGame& saveGame, Symbol key,
                        const std::function<bool(const ISaveGame::TriggerData&)>& keep)
{
    ISaveGame::TriggerList ofKey;
    for (const ISaveGame::TriggerData& record : saveGame.GetAllTriggers())
        if (record.m_Key == key)
            ofKey.push_back(record);
    for (size_t i = 0; i < ofKey.size(); ++i)
        saveGame.RemoveTrigger(key);
    for (const ISaveGame::TriggerData& record : ofKey)
        if (keep(record))
            saveGame.AddTrigger(record);
}

} // namespace

Triggers& Triggers::Get()
{
    const std::shared_ptr<ISaveGame> current = TriggersCurrentSaveGame();
    if (!m_Instance || !m_Instance->WasReadFrom(current)) {
        m_Instance.reset();
        auto created = std::make_unique<Triggers>();
        created->ReloadTriggers();
        created->CullOldTriggers();
        m_Instance = std::move(created);
    }
    return *m_Instance;
}

bool Triggers::WasReadFrom(const std::shared_ptr<ISaveGame>& saveGame) const
{
    if (!m_ReadFromSaveGame)
        return saveGame == nullptr;
    // What m_SaveGame.lock() == saveGame answers, without taking and
    // dropping a reference: `saveGame` holds the object alive, so sharing
    // its owner means the weak pointer has not expired, and then it locks
    // to the address it was given.
    return saveGame && !m_SaveGame.expired() && !m_SaveGame.owner_before(saveGame) &&
           !saveGame.owner_before(m_SaveGame) && m_SaveGameAddress == saveGame.get();
}

bool Triggers::IsRecordActive(const ISaveGame::TriggerData& record, int64_t now)
{
    return record.m_Start <= now && (now < record.m_End || record.m_End == -1);
}

bool Triggers::HasRecordExpired(const ISaveGame::TriggerData& record, int64_t now)
{
    return record.m_End != -1 && record.m_End < now;
}

const ISaveGame::TriggerData* Triggers::FindActive(Symbol key) const
{
    // A key of integer value 0 finds nothing; its value is worked out only
    // for a key that has an active record, as most keys asked have none.
    for (const ISaveGame::TriggerData& record : m_Records)
        if (record.m_Key == key && IsRecordActive(record, Time::m_Time.NowUTC()))
            return int(key) == 0 ? nullptr : &record;
    return nullptr;
}

bool Triggers::IsActive(Symbol key, Symbol& value)
{
    const ISaveGame::TriggerData* match = FindActive(key);
    if (!match)
        return false;
    value = match->m_Value;
    return true;
}

bool Triggers::IsTriggered(Symbol key, Symbol& value)
{
    const ISaveGame::TriggerData* match = FindActive(key);
    if (!match)
        return false;
    value = match->m_Value;
    if (match->m_Type == ISaveGame::TriggerData::kOneShot) {
        // Only the record that answered is consumed: removing the first
        // record of the key would lose a later one not yet started.
        const ISaveGame::TriggerData consumed = *match;
        if (const std::shared_ptr<ISaveGame> saveGame = TriggersCurrentSaveGame()) {
            bool removed = false;
            TriggersRewriteKey(*saveGame, key, [&](const ISaveGame::TriggerData& record) {
                if (!removed && record == consumed) {
                    removed = true;
                    return false;
                }
                return true;
            });
        }
        ReloadTriggers();
    }
    return true;
}

vnstl::vector<Symbol> Triggers::GetActive()
{
    vnstl::vector<Symbol> keys;
    for (const ISaveGame::TriggerData& record : m_Records)
        if (IsRecordActive(record, Time::m_Time.NowUTC()))
            keys.push_back(record.m_Key);
    return keys;
}

int64_t Triggers::GetEndTime(Symbol key) const
{
    for (const ISaveGame::TriggerData& record : m_Records)
        if (record.m_Key == key)
            return record.m_End;
    return 0;
}

void Triggers::Add(Symbol key, Symbol value, Type type, int64_t start, int64_t end)
{
    if (int(key) == 0)
        return;
    if (const std::shared_ptr<ISaveGame> saveGame = TriggersCurrentSaveGame())
        saveGame->AddTrigger(ISaveGame::TriggerData(key, value, type, start, end));
    ReloadTriggers();
}

void Triggers::AddPermanent(Symbol key)
{
    Add(key, Symbol(), ISaveGame::TriggerData::kLasting, 0, -1);
}

void Triggers::Remove(Symbol key)
{
    if (const std::shared_ptr<ISaveGame> saveGame = TriggersCurrentSaveGame())
        saveGame->RemoveTrigger(key);
    ReloadTriggers();
}

void Triggers::ReloadTriggers()
{
    const std::shared_ptr<ISaveGame> saveGame = TriggersCurrentSaveGame();
    m_Records = saveGame ? saveGame->GetAllTriggers() : ISaveGame::TriggerList();
    m_SaveGame = saveGame;
    m_SaveGameAddress = saveGame.get();
    m_ReadFromSaveGame = saveGame != nullptr;
}

void Triggers::CullOldTriggers()
{
    const int64_t now = Time::m_Time.NowUTC();
    vnstl::vector<Symbol> expiredKeys;
    for (const ISaveGame::TriggerData& record : m_Records)
        if (HasRecordExpired(record, now) && std::find(expiredKeys.begin(), expiredKeys.end(), record.m_Key) == expiredKeys.end())
            expiredKeys.push_back(record.m_Key);
    if (const std::shared_ptr<ISaveGame> saveGame = TriggersCurrentSaveGame()) {
        // Only the expired records go: the first record of an expired key
        // may be a live one.
        for (const Symbol& key : expiredKeys)
            TriggersRewriteKey(*saveGame, key,
                               [now](const ISaveGame::TriggerData& record) { return !HasRecordExpired(record, now); });
    }
    ReloadTriggers();
}

} // namespace qf::app
