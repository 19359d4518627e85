// The construction alarms that the town map's buildings ask the scene for.
#include "app/SceneGame.h"

#include "game/Alarm.h"

namespace qf::app {

void SceneGame::CreateWorkplaceAlarm(MapObject* object, float seconds)
{
    Alarm::CreateWorkplaceAlarm(object, seconds);
}

void SceneGame::CreateBusinessAlarm(MapObject* object, float seconds)
{
    Alarm::CreateBusinessAlarm(object, seconds);
}

void SceneGame::CreateHouseAlarm(MapObject* object, float seconds)
{
    Alarm::CreateHouseAlarm(object, seconds);
}

void SceneGame::CancelAlarm(const CString& name)
{
    Alarm::CancelAlarm(name);
}

} // namespace qf::app
