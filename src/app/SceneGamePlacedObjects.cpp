// What the placed objects' life cycle and timers ask of the scene: its
// people, the station's pee cleaner and the baby-arrived notification.
#include "app/SceneGame.h"

#include "game/Alarm.h"
#include "people/live/ZebObject.h"

namespace qf::app {

// The id is looked up among all the people the scene knows, active or not; an id without a person
// does nothing.
void SceneGame::KillZebWithID(const Symbol& id)
{
    if (ZebObject* zeb = m_Zebs.Get(id))
        KillZeb(zeb);
}

// The predicate accepts everyone, so being active is the one condition. The vector is rebuilt
// element by element because a vector of ZebObject pointers does not convert to one of interface
// pointers.
std::vector<IZebObject*> SceneGame::GetActiveZebObjects() const
{
    std::vector<ZebObject*> active = m_Zebs.CollectActive([](ZebObject*) { return true; });
    return std::vector<IZebObject*>(active.begin(), active.end());
}

// The scene adds its own location here; the other alarm calls pass on just what they were given.
void SceneGame::CreateBabyAlarm(MapObject* object, const TimeValue& delay)
{
    Alarm::CreateBabyAlarm(object, GetLocation(), delay);
}

void SceneGame::CancelBabyAlarmFor(MapObject* object)
{
    Alarm::CancelBabyAlarmFor(object);
}

void SceneGame::CreateWakeupAlarm(ZebObject* zeb, float seconds)
{
    Alarm::CreateWakeupAlarm(zeb, seconds);
}

void SceneGame::CreateBakingAlarm(ZebObject* zeb, const Symbol& messageId, float seconds)
{
    Alarm::CreateBakingAlarm(zeb, messageId, seconds);
}

void SceneGame::CreateGardeningAlarm(ZebObject* zeb, const Symbol& messageId, float seconds)
{
    Alarm::CreateGardeningAlarm(zeb, messageId, seconds);
}

void SceneGame::CancelActionAlarmFor(ZebObject* zeb)
{
    Alarm::CancelActionAlarmFor(zeb);
}

} // namespace qf::app
