// The house shown: its exits, its start marker and its residents.
#include "house/live/House.h"

#include "savegame/HouseRecord.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"

namespace qf::app {

House::House(const Symbol& id, std::shared_ptr<HouseRecord> record) : m_ID(id), m_Record(std::move(record)) {}

House::~House() = default;

MapObject* House::GetExit() const
{
    if (m_Exits.empty())
        return nullptr;
    return m_Exits[size_t(Random::GetInt(0, int(m_Exits.size())))];
}

ObjectRecord House::GetPlayerStartPos() const
{
    if (!m_Record)
        return ObjectRecord();
    const bool atHome = m_ID == Symbol("HOUSE_PLAYER_HOME");
    return m_Record->GetFirstObjectRecord(Symbol(atHome ? "OBJECT_STARTPOS_ATHOME" : "OBJECT_STARTPOS_VISITOR"));
}

void House::CreateInitialNPCs()
{
    if (!m_Scene)
        return;
    // A copy: restoring a person may change who the house lists.
    const std::vector<Symbol> residents = m_Residents;
    for (const Symbol& id : residents)
        m_Scene->RestoreZeb(id);
}

} // namespace qf::app
