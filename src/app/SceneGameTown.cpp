// What the town's roads and cars ask of the game scene.
#include "app/SceneGame.h"

#include "people/live/ZebObject.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"

namespace qf::app {

// Goes through the save's controllable ids in order and keeps each one whose object in m_Zebs has
// the given action id.
std::vector<IPlacedObjectScene::DrivingZeb> SceneGame::GetZebsWithAction(const Symbol& action) const
{
    std::vector<DrivingZeb> found;
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!save)
        return found;
    for (const Symbol& id : save->GetControllableZebIds()) {
        ZebObject* zeb = m_Zebs.Get(id);
        // The null test comes first because an id can lack an object in m_Zebs, and the action is
        // read through that pointer.
        if (!zeb || zeb->GetZebActionID() != action)
            continue;
        const ZebRecord* record = zeb->GetZebRecord();
        // A person without a record is still listed, with a default Symbol for both previous
        // location and home.
        found.push_back(DrivingZeb{zeb, record ? record->GetPreviousLocation() : Symbol(),
                                   record ? record->GetHome() : Symbol()});
    }
    return found;
}

} // namespace qf::app
