// The UFO countdown and the event actors' arrival and departure.
#include "goals/live/TimeTabler.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/Time.h"
#include "maz/MAZDescription.h"
#include "notifications/IGameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <memory>

namespace qf::app {

namespace {

// A missing engine and a missing scene both come back as null, so callers need a single check for
// the two.
ISceneGame* TimeTablerScene()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSceneGame() : nullptr;
}

IPlacedObjectScene* TimeTablerPlacedScene()
{
    // The cast goes across from one interface to the other and succeeds when the scene's object
    // implements both. A null scene, or one that cannot place objects, gives null.
    return dynamic_cast<IPlacedObjectScene*>(TimeTablerScene());
}

bool TimeTablerTriggered(const Symbol& key)
{
    Symbol value;
    // The zero check comes first, so an empty symbol counts as not triggered without a lookup.
    // IsActive needs somewhere to put the trigger's value, which is dropped here.
    return int(key) != 0 && Triggers::Get().IsActive(key, value);
}

const ObjectType* TimeTablerTypeOf(const ZebRecord& record)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory ? factory->GetObjectType(record.GetObjectType()) : nullptr;
}

} // namespace

TimeTabler* TimeTabler::Get()
{
    static TimeTabler s_Instance;
    return &s_Instance;
}

void TimeTabler::UpdateGameTick(int ms)
{
    ISceneGame* scene = TimeTablerScene();
    IPlacedObjectScene* placed = TimeTablerPlacedScene();
    // The save is looked up (and held) only for a scene that can place the
    // visitor.
    if (!scene || !placed)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    Symbol value;
    // A failed check returns before the count is read or written, so the count pauses instead of
    // restarting: 5000 ms stored stay 5000 while the player is on a lot.
    if (!save || !Triggers::Get().IsTriggered(Symbol(EVENT_ALIEN_UFO_TIMED), value) ||
        !scene->IsMapMode() || placed->FindFirstObjectOfType(Symbol(OBJECT_UFO)))
        return;
    serialization::Object root = save->GetRoot();
    // A save without a count reads as 0, so the first counted tick is already below 1 and brings a
    // UFO at once. With 5000 stored, a tick of 1000 leaves 4000.
    int32_t left = root.Get<int32_t>(kUFOSpawnTimeKey, 0) - ms;
    if (left < 1) {
        // The rate is in seconds and the count in milliseconds: 300 becomes 300000. Time past zero
        // is dropped, not taken off the next round.
        left = Tweaks::TWEAK_UFO_SPAWN_RATE * 1000;
        Vectormath::Aos::Point3 camera(0.0f);
        Vectormath::Aos::Vector3 axis(0.0f);
        if (scene->GetCameraFrame(camera, axis)) {
            // Ahead is against the frame's axis: a camera at (100, 50, 300) with axis (0, 0, 1)
            // gives (100, 50, -1700). The next line then replaces the height with 0.
            const Vectormath::Aos::Point3 ahead = camera - axis * kUFODistance;
            const Vectormath::Aos::Point3 position(ahead.getX(), 0.0f, ahead.getZ());
            placed->CreateObject(Symbol(OBJECT_UFO), position, Random::GetInt(0, 7), Symbol(OBJECT_UFO),
                                 ObjectRecord(), false);
        }
    }
    root.Set<int32_t>(kUFOSpawnTimeKey, left);
}

bool TimeTabler::ShouldEventActorLeave()
{
    const ISceneGame* scene = TimeTablerScene();
    const ZebObject* actor = scene ? scene->FindActiveZebByType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR)) : nullptr;
    const ZebRecord* record = actor ? actor->GetZebRecord() : nullptr;
    const ObjectType* type = record ? TimeTablerTypeOf(*record) : nullptr;
    // An actor whose record or type cannot be found gets an empty symbol, which counts as not
    // triggered, so it is told to leave. Without an actor the answer is false.
    return actor && !TimeTablerTriggered(type ? type->GetUnlockEvent() : Symbol());
}

// Every gate must pass: a lot rather than the map, a house on it, the actor somewhere else, its
// delay over, no significant action, no departing actor, and somebody at the house. Nothing is
// changed here.
bool TimeTabler::CanSpawnEventActor(ZebObject* actor) const
{
    const ISceneGame* scene = TimeTablerScene();
    const IPlacedObjectScene* placed = TimeTablerPlacedScene();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const ZebRecord* record = actor ? actor->GetZebRecord() : nullptr;
    if (!scene || !placed || !save || !record || scene->IsMapMode())
        return false;
    const ZebWorld* world = placed->GetZebWorld();
    if (!world || !world->GetHouse())
        return false;
    const ObjectType* type = TimeTablerTypeOf(*record);
    // The 64-bit type matters for the conversion to milliseconds below, since a 32-bit product
    // would overflow above 2147483 seconds.
    const int64_t stalkSeconds = type ? type->GetExtraData<int32_t>("stalk_time", 0) : 0;
    const Symbol lot = placed->GetLocation();
    const Symbol location = record->GetMapLocation();
    if (location == lot)
        return false;
    // An actor at HOME skips the delay. From another lot with a stalk time of 600, 599 seconds
    // since the last update refuse and 600 let it come.
    if (location != Symbol(HOME)) {
        const int64_t lastUpdateMs = record->GetZebPersistence().Get<int64_t>("last_update_time", 0);
        if (Time::m_Time.NowUTC() * 1000 - lastUpdateMs < stalkSeconds * 1000)
            return false;
    }
    if (actor->DoingSignificantAction() || ShouldEventActorLeave())
        return false;
    return !save->GetZebsAtHouse(lot).empty();
}

void TimeTabler::TrySpawnEventActor(const ObjectType* actorType)
{
    ISceneGame* scene = TimeTablerScene();
    IPlacedObjectScene* placed = TimeTablerPlacedScene();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!scene || !placed || !save || !actorType)
        return;
    // Departure is handled before arrival, and a call that removes an actor brings none in. An
    // actor that is dead or busy stays where it is.
    if (const ZebObject* active = scene->FindActiveZebByType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR))) {
        const ZebRecord* record = active->GetZebRecord();
        if (ShouldEventActorLeave() && record && !record->IsDead() && !active->DoingSignificantAction()) {
            scene->RemoveEventActor();
            return;
        }
    }
    // This still holds when a departing actor could not be removed above, and keeps a new one from
    // joining it.
    if (ShouldEventActorLeave())
        return;
    const Symbol id = actorType->GetID();
    // The type's id is also the record's id, so a type has one record, which is reused on later
    // visits. It is created before the spawn gates run and stays in the save even if they refuse.
    SaveGame::ZebRecordPointer record = save->GetZebRecord(id);
    if (!record) {
        record = save->CreateZebRecord(id, id);
        if (!record)
            return;
        record->SetMapLocation(Symbol(HOME));
        record->SetHome(Symbol(HOME));
        record->SetFirstName(StringHelper::GetInstance().GetLocalizedString(actorType->m_Description));
        record->SetLastName(String());
        record->SetDead(false);
        MAZDescription look;
        if (scene->GetMAZDescriptionOfType(id, look))
            record->SetMAZDescription(look, MAZDescription::Default);
    }
    // An object that already exists for this id is reused; InitZeb runs only when there is none.
    ZebObject* actor = dynamic_cast<ZebObject*>(scene->GetZeb(id));
    if (!actor)
        actor = dynamic_cast<ZebObject*>(placed->InitZeb(record));
    if (!actor || !CanSpawnEventActor(actor))
        return;
    serialization::Object persistence = record->GetOrCreateZebPersistence();
    persistence.Set("valid", false);
    const int64_t stalkSeconds = actorType->GetExtraData<int32_t>("stalk_time", 0);
    // The stamp is set back by the whole stalk time, so the delay already counts as served: at
    // 1800000000 with 600 seconds it is 1799999400000 ms.
    persistence.Set<int64_t>("last_update_time", (Time::m_Time.NowUTC() - stalkSeconds) * 1000);
    if (IGameLayer* layer = IGameLayer::GetCurrent())
        layer->SendEventToHUD(RefreshEvent(1));
    // With the location set to the lot, the next call is refused by CanSpawnEventActor and does
    // not spawn the actor twice.
    record->SetMapLocation(placed->GetLocation());
    scene->SpawnZeb(id);
}

void TimeTabler::OnSceneLoad()
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!factory)
        return;
    const Symbol actorKind(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR);
    // The match runs from trigger to types, because a type names its unlock event. One trigger can
    // unlock several types, and those that are not event actors are skipped.
    for (const Symbol& trigger : Triggers::Get().GetActive()) {
        const auto types = factory->FindObjectTypes(
            [&trigger](const ObjectType* type) { return type->GetUnlockEvent() == trigger; });
        for (const ObjectType* type : types)
            if (type->IsType(actorKind))
                TrySpawnEventActor(type);
    }
}

} // namespace qf::app
