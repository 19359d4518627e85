// The developer's time skip of the game scene: the people catch up with the
// skipped time at once, then the clock, the notification timers and the game
// tick see it.
#include "app/SceneGame.h"

#include "definitions/Action.h"
#include "people/live/ZebObject.h"
#include "savegame/SaveGame.h"

namespace qf::app {

void SceneGame::AdvanceGameTimeCheat(int32_t ms)
{
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame()) {
        // Whole seconds, as the people keep their time stamps.
        const float seconds = float(ms / 1000);
        for (const Symbol& id : save->GetControllableZebIds()) {
            ZebObject* zeb = GetZeb(id);
            if (!zeb)
                continue;
            const Action* action = zeb->GetAction();
            const bool atWork = action && action->IsType(Symbol(ACTION_GOTOWORK));
            if (!zeb->m_InScene && !atWork)
                continue;
            zeb->RestoreRealTimeActionState(seconds);
            zeb->SerializeCurrentActionOnly();
        }
    }
    UpdateGameTime(ms);
}

} // namespace qf::app
