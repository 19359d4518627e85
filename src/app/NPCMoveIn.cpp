// The neighbour move-in over the save game's houses, Zebs and buildings.
#include "app/NPCMoveIn.h"

#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "definitions/BuildableLotData.h"
#include "qf/LogBuffer.h"

namespace qf::app {

bool MoveInNPCToPendingHouse(SaveGame& save, const Symbol& zebId)
{
    const Symbol houseId = save.GetNPCMoveInHouse();
    const SaveGame::HouseRecordPointer house = houseId == Symbol() ? nullptr : save.GetHouseRecord(houseId);
    const SaveGame::ZebRecordPointer zeb = save.GetZebRecord(zebId);
    if (!house || !zeb) {
        // Only character creation moves a neighbour in, and only with both;
        // without them the town stays as it is rather than half changed.
        log::error.GetStream() << "MoveInNewNPC: " << (house ? "no record of the Zeb " : "no pending move-in house for ")
                               << zebId.c_str() << "\n";
        return false;
    }
    const Symbol townObjectType = house->GetTownObjectType();
    zeb->SetHome(houseId);
    zeb->SetMapLocation(houseId);
    save.SetPlayerZeb(zebId);
    const int storedHouseIndex = save.GetBuildingDataHouseIndex(townObjectType);
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const HouseCost* houseCosts = lots ? lots->GetHouseCosts(storedHouseIndex) : nullptr;
    if (!save.IsBuildingUnlocked(townObjectType)) {
        save.PurgeErroneousZebs(houseId, zebId);
        const BuildableLot* lot = save.GetBuildableLotData(townObjectType);
        save.SetBuildingActive(townObjectType, lot ? lot->m_Index : 0,
                               houseCosts ? houseCosts->m_Index : storedHouseIndex);
    }
    save.SetNPCMoveInHouse(Symbol());
    save.SetNPCWasAdded(true);
    save.AdjustTokenCount(Symbol("OBJECT_ABSTRACT_ZEB"), -1);
    if (AppEngine* engine = AppEngine::GetCanvas())
        engine->SaveWhenSafe();
    return true;
}

} // namespace qf::app
