// The kinds of phase that move a person without walking (teleport,
// reposition onto an interest point), mark the tiles in front of it, and take
// it off the lot: to another scene, to the town map, on a drive or to work.
#include "people/live/ZebLeavingPhases.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "microedition/m3g/Transform.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "worldgrid/GroundLayer.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <vector>

namespace qf::app {

namespace {

// The scene state of build mode.
constexpr int32_t kLeavingBuildModeState = 7;
// The scene-change kind of a fade, and the reasons a person gives for it.
constexpr int32_t kLeavingFadeKind = 2;
constexpr int32_t kLeavingReasonHome = 97;
constexpr int32_t kLeavingReasonTown = 98;
constexpr int32_t kLeavingReasonWork = 99;
constexpr int32_t kLeavingReasonNone = -1;
// A locator this close (squared) to the person is where it already stands.
constexpr float kLeavingSameSpotSquared = 0.001f;
// The tile count of people in bits 12-14 and its largest value.
constexpr uint32_t kLeavingCountMax = ATTRIB_OCCUPANCY_COUNT >> ATTRIB_OCCUPANCY_SHIFT;
// No attribute layer is this many tiles wide: tiles farther ahead than this
// lie on none, so a longer "distance" changes nothing more.
constexpr int32_t kLeavingMaxTilesAhead = kTownGroundTiles;
// The footprints bubble a pee cleaner shows when it finds no point.
constexpr float kLeavingIconSeconds = 1.5f;
constexpr float kLeavingIconDelay = -15.0f;

bool LeavingNotificationShown()
{
    IGameApplication* application = GetApplication();
    const auto& director = application ? application->GetNotificationDirector() : nullptr;
    return director && director->IsDisplayingNotification();
}

bool LeavingInBuildMode(const ZebObject& person)
{
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene && scene->GetSceneState() == kLeavingBuildModeState;
}

// Whether the person may change the scene now: not while actions run
// without animation, only as the player's current person, with no
// notification showing and outside build mode.
bool LeavingGateOpen(const ZebObject& person)
{
    if (person.IsAbstractUpdate())
        return false;
    const ISceneGame* scene = person.GetScene();
    IZebObject* player = scene ? scene->GetPlayerZeb() : nullptr;
    if (!player || player->ToZebObject() != &person)
        return false;
    return !LeavingNotificationShown() && !LeavingInBuildMode(person);
}

bool LeavingIsPlayerPerson(const ZebObject& person)
{
    const ISceneGame* scene = person.GetScene();
    IZebObject* player = scene ? scene->GetPlayerZeb() : nullptr;
    return player && player->ToZebObject() == &person;
}

// ---- reposition ----

// The object the person repositions on: a pee cleaner's station, else the
// target while the person holds it or sits on it.
MapObject* LeavingRepositionObject(ZebObject& person)
{
    if (person.IsType(Symbol(OBJECT_PEE_CLEANER)))
        return person.GetPeeCleanerStation();
    MapObject* target = person.GetZebActionArg1();
    if (target && (person.HasOccupied(target) || person.GetPostureObject() == target))
        return target;
    return nullptr;
}

void LeavingReposition(ZebObject& person, const Phase& phase, bool move)
{
    MapObject* object = LeavingRepositionObject(person);
    const Symbol type = phase.LookupExtra<Symbol>("interest_point_id", Symbol());
    if (type.IsEmpty() || !object) {
        person.FailZebPhase(false);
        return;
    }
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* holder = factory ? factory->GetObjectType(type) : nullptr;
    const int point = object->GetExplicitAppropriateInterestPoint(person.GetPos(), false, &person, holder);
    if (point == -1) {
        if (person.IsType(Symbol(OBJECT_PEE_CLEANER))) {
            GameLayer* layer = GameLayer::GetInstance();
            if (IconLayer* icons = layer ? layer->GetIconLayer() : nullptr)
                icons->AddSpeech(Symbol(ICON_FOOTPRINTS), &person, kLeavingIconSeconds, kLeavingIconDelay);
        }
        person.FailZebPhase(false);
        return;
    }
    const ZebObject::Point3 position = object->GetInterestPoint(point);
    const Tile tile = WorldToTile(position);
    ZebWorld* world = person.GetZebWorld();
    if (move) {
        person.Reposition(position, object->GetInterestPointFacing(point));
        person.m_FacingAngle = float(Facing::FacingToRotation(person.GetFacing()));
        person.SetAnimation(Symbol(person.IsInPool() ? ANIM_POOL_IDLE : ANIM_IDLE), false);
        if (world)
            world->SetAttribute(tile, int(~ATTRIB_DESTINATION_RESERVED), 0);
    } else if (world) {
        world->SetAttribute(tile, int(ATTRIB_KEEP_ALL), int(ATTRIB_DESTINATION_RESERVED));
    }
    person.EndZebPhase(false);
}

// ---- leaving the lot ----

void LeavingGoto(ZebObject& person, const Phase& phase)
{
    const ActionData* data = person.GetCurrentActionData();
    const Symbol destination = data ? data->m_CurrentPhase.GetScene() : phase.GetScene();
    const ZebWorld* world = person.GetZebWorld();
    const bool here = world && destination == world->GetHouseID();
    if (!destination.IsEmpty() && !here) {
        if (LeavingIsPlayerPerson(person)) {
            int32_t reason = kLeavingReasonNone;
            if (destination == Symbol(TOWN)) {
                const Action* action = person.GetAction();
                const bool work = action && (action->IsType(Symbol(ACTION_GOTOWORK)) ||
                                             action->IsType(Symbol(ACTION_GOTOWORK_SCENECHANGE)));
                reason = work ? kLeavingReasonWork : kLeavingReasonTown;
            }
            // Whatever the destination, the game leaves for the town map.
            if (LeavingGateOpen(person))
                person.GetScene()->ChangeSceneWithFade(kLeavingFadeKind, reason, Symbol(TOWN));
        } else {
            if (IPlacedObjectScene* scene = person.GetPlacedObjectScene())
                scene->RemoveObject(&person);
            if (ZebRecord* record = person.GetZebRecord())
                record->SetMapLocation(destination);
        }
    }
    person.EndZebPhase(false);
}

void LeavingLeave(ZebObject& person)
{
    ZebRecord* record = person.GetZebRecord();
    const ActionData* data = person.GetCurrentActionData();
    person.SetZebActionArg1(nullptr);
    if (record && data)
        record->SetMapLocation(data->m_Arg4);
    ISceneGame* scene = person.GetScene();
    if (scene && !scene->IsMapMode() && LeavingGateOpen(person)) {
        // The scene change ends the phase with the lot.
        scene->ChangeSceneWithFade(kLeavingFadeKind, kLeavingReasonHome, record ? record->GetHome() : Symbol());
        return;
    }
    person.ZebStateTransition(Symbol(ZEB_STATE_REMOVE));
}

// The house car of the location is out on a drive from now on.
void LeavingMarkCarDriving(const Symbol& location)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<HouseRecord> house = save ? save->GetHouseRecord(location) : nullptr;
    const Symbol car = house ? house->GetHouseCar() : Symbol();
    if (car.IsEmpty())
        return;
    ObjectRecord record = house->GetFirstObjectRecord(car);
    if (!record.IsValid())
        return;
    serialization::Object state = record.CreateState();
    if (state.IsValid())
        state.Set("driving", true);
}

void LeavingGoForDrive(ZebObject& person, const Phase& phase)
{
    ZebRecord* record = person.GetZebRecord();
    if (!record) {
        person.FailZebPhase(true);
        return;
    }
    const Symbol location = record->GetMapLocation();
    if (location == Symbol(TOWN_DRIVING))
        return;
    const ZebWorld* world = person.GetZebWorld();
    if (world && world->CarIsOutForDrive(location)) {
        person.FailZebPhase(true);
        return;
    }
    record->SetPreviousLocation(location);
    record->SetMapLocation(Symbol(TOWN_DRIVING));
    person.ZebFeedback(Symbol(), phase.GetLoopTimer(person.GetActionArgQuality()));
    const qf::Ref<MapObject> former = person.GetZebActionArg1();
    person.SetZebActionArg1(nullptr);
    person.Serialize(true);
    LeavingMarkCarDriving(location);
    if (!person.IsActive())
        return;
    person.ZebStateTransition(Symbol(ZEB_STATE_REMOVE));
    if (former)
        former->SetRuntimeFlag(MapObject::kRuntimeFlagHidden);
    if (LeavingGateOpen(person))
        person.GetScene()->GotoMap();
}

void LeavingWork(ZebObject& person)
{
    ZebRecord* record = person.GetZebRecord();
    if (!record || !record->GetCareer()) {
        person.FailZebPhase(false);
        return;
    }
    if (record->GetMapLocation() == Symbol(WORK))
        return;
    person.ZebStateTransition(Symbol(ZEB_STATE_REMOVE));
    person.SetupBeingAtWork();
}

} // namespace

void ZebLeavingPhases::Begin(const Phase& phase)
{
    // Held: leaving the scene may drop the scene's reference to the person.
    const qf::Ref<ZebObject> self(&m_Person);
    switch (int(phase.GetID())) {
    case PHASE_TELEPORT:
        PerformPhaseTeleport(phase.LookupExtra<Symbol>("locator_id", Symbol()));
        m_Person.EndZebPhase(false);
        return;
    case PHASE_OCCUPYTILE:
        PerformPhaseOccupyTile();
        return;
    case PHASE_REPOSITION:
    case PHASE_REPOSITION_CHECK:
        LeavingReposition(m_Person, phase, int(phase.GetID()) == PHASE_REPOSITION);
        return;
    case PHASE_GOTO:
        LeavingGoto(m_Person, phase);
        return;
    case PHASE_LEAVE:
        LeavingLeave(m_Person);
        return;
    case PHASE_GOFORDRIVE:
        LeavingGoForDrive(m_Person, phase);
        return;
    case PHASE_WORK:
        LeavingWork(m_Person);
        return;
    default:
        m_Person.FailZebPhase(false);
        return;
    }
}

void ZebLeavingPhases::PerformPhaseTeleport(const Symbol& locatorId)
{
    MapObject* target = m_Person.GetZebActionArg1();
    if (target && locatorId.IsEmpty()) {
        const int point =
            target->GetAppropriateInterestPoint(m_Person.GetPos(), false, &m_Person, m_Person.GetTypeDefinition());
        // Without a usable point the person stays where it is.
        if (point == -1)
            return;
        m_Person.SetPos(target->GetInterestPoint(point));
        m_Person.SetFacingDir(target->GetInterestPointFacing(point));
        m_Person.ClearOverrideFacingAngle();
        return;
    }
    ZebObject* partner = target ? target->ToZebObject() : nullptr;
    const ZebWorld* world = m_Person.GetZebWorld();
    if (!world)
        return;
    const std::vector<::m3g::Transform> locators = world->GetTeleportLocators();
    // A lot without locators has nowhere to send the person.
    if (locators.empty())
        return;
    const int count = int(locators.size());
    int index = Random::GetInt(0, count);
    ZebObject::Vector3 at = locators[size_t(index)].GetTranslation();
    const ZebObject::Vector3 offset = at - ZebObject::Vector3(m_Person.GetPos());
    if (dot(offset, offset) < kLeavingSameSpotSquared) {
        // The second draw is taken as it comes, even the same spot again.
        index = Random::GetInt(0, count);
        at = locators[size_t(index)].GetTranslation();
    }
    const float angle = float(Facing::RotationFromTransform(locators[size_t(index)]));
    m_Person.SetPos(ZebObject::Point3(at));
    m_Person.SetOverrideFacingAngle(angle);
    if (partner) {
        partner->SetPos(ZebObject::Point3(at));
        partner->SetOverrideFacingAngle(angle);
    }
}

void ZebLeavingPhases::PerformPhaseOccupyTile()
{
    const Phase& phase = m_Person.GetZebPhase();
    const bool set = phase.LookupExtra<bool>("set", false);
    const int32_t distance = std::min(phase.LookupExtra<int32_t>("distance", 1), kLeavingMaxTilesAhead);
    if (ZebWorld* world = m_Person.GetZebWorld()) {
        for (int32_t k = distance; k >= 1; --k) {
            const Tile tile = m_Person.GetTilePositionInFront(k);
            uint32_t count = (world->GetAttribute(tile) & ATTRIB_OCCUPANCY_COUNT) >> ATTRIB_OCCUPANCY_SHIFT;
            // The count is three bits wide: a full tile stays full rather
            // than read as free, and an empty one stays empty.
            if (set && count < kLeavingCountMax)
                ++count;
            else if (!set && count > 0)
                --count;
            world->SetAttribute(tile, int(~ATTRIB_OCCUPANCY_COUNT), int(count << ATTRIB_OCCUPANCY_SHIFT));
        }
    }
    m_Person.EndZebPhase(false);
}

} // namespace qf::app
