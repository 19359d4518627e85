// The game scene's answers to a person's career: its work notifications, which
// the scene's alarms keep.
#include "app/SceneGame.h"

#include "game/Alarm.h"

namespace qf::app {

void SceneGame::CreateStartWorkAlarm(ZebObject* zeb, float seconds)
{
    if (zeb)
        Alarm::CreateStartWorkAlarm(zeb, seconds);
}

void SceneGame::CancelWorkAlarm(ZebObject* zeb)
{
    if (zeb)
        Alarm::CancelWorkAlarmFor(zeb);
}

} // namespace qf::app
