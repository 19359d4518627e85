// The recording scene's list of milestones.
#include "RecordingSceneGame.h"

#include "savegame/ObjectRecord.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

namespace qf::app {

// Keeps a copy of each reward beside the town value it came with, in call order, and answers every
// request for an object with null.
void RecordingSceneGame::OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward)
{
    m_ReceivedRewards.push_back(ReceivedReward { newTownValue, reward });
}

MapObject* RecordingSceneGame::CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool)
{
    return nullptr;
}

} // namespace qf::app
