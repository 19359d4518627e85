// Each kind of phase does its own set-up when it begins: it starts a state,
// an animation, a walk or a turn, switches a device, or settles the phase at
// once. A set-up ends in exactly one of three ways: it ends the phase at
// once, fails it, or leaves it running until what it started ends it. The
// kinds without a set-up of their own (PHASE_CHECKLOCK, the PHASE_EVENT_
// kinds, PHASE_FEEDTODDLER, PHASE_GETOLD, PHASE_GET_TODDLER, PHASE_INJECT,
// PHASE_LISTEN, PHASE_TAKEPAINTING, PHASE_WAITFORBISTROTABLE, PHASE_WATCH)
// and any name outside the phase kinds fail, so that the person goes on.
#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "people/live/ActionData.h"
#include "people/live/PosturePhase.h"
#include "savegame/ObjectType.h"
#include "savegame/Persona.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitData.h"
#include "savegame/ZebRecord.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qf::app {

namespace {

ZebObject::PhaseSetupFunction& InstalledPhaseSetup()
{
    static ZebObject::PhaseSetupFunction s_Setup;
    return s_Setup;
}

// The object state a set-animation phase puts the person in: the number of
// the person state it shares its name with.
constexpr int kSetupObjectStateWait = ZEB_STATE_WAIT;
// The model's appearance while the person wears nothing.
constexpr int kSetupNakedAppearance = 3;
// A tile of the pool.
constexpr uint32_t kSetupPoolAttribute = 0x1000000;
// The length of the ageing effect before the ageing itself.
constexpr int kSetupAgingTimerMS = 200;
// A clear throw needs at least this many tiles.
constexpr int kSetupMinimumThrowTiles = 2;
// Where a bin is checked from, before it is turned to the bin's facing.
constexpr float kSetupBinCheckOffset = 100.0f;

// What every case reads, taken once when the set-up begins. Without an
// action: no action, no target, no tile, an empty fourth argument and the
// empty phase; writes into the action record are then skipped.
struct SetupSnapshot {
    ActionData* m_Data = nullptr;
    const Action* m_Action = nullptr;
    Symbol m_ActionId;
    qf::Ref<MapObject> m_Target;
    Tile m_ArgTile = Tile::NotSet;
    Symbol m_Arg4;
    const Phase* m_PhaseCopy = &Phase::DefaultInstance();
    MapObject* m_Player = nullptr;
};

SetupSnapshot TakeSetupSnapshot(const ZebObject& person)
{
    SetupSnapshot snapshot;
    ActionData* data = person.GetCurrentActionData();
    if (data) {
        snapshot.m_Data = data;
        snapshot.m_Action = data->m_Action;
        snapshot.m_ActionId = data->m_Action ? data->m_Action->GetID() : Symbol();
        snapshot.m_Target = data->m_Arg1;
        snapshot.m_ArgTile = data->m_ArgTile;
        snapshot.m_Arg4 = data->m_Arg4;
        snapshot.m_PhaseCopy = &data->m_CurrentPhase;
    }
    if (const ISceneGame* scene = person.GetScene()) {
        if (IZebObject* player = scene->GetPlayerZeb())
            snapshot.m_Player = player->ToZebObject();
    }
    return snapshot;
}

// A world distance truncated to an int; a value beyond the int range is held
// at its end and one that is not a number gives 0.
int SetupTruncate(float value)
{
    if (std::isnan(value))
        return 0;
    const double limited = std::clamp(double(value), double(std::numeric_limits<int>::min()),
                                      double(std::numeric_limits<int>::max()));
    return int(limited);
}

// The turn towards the facing just set: the phase keeps running while a
// turn animation plays and ends at once without one.
void SetupTurn(ZebObject& person)
{
    if (!person.StartAnimatedTurn())
        person.EndZebPhase(false);
}

// ---- state phases ----

bool SetupIsPersonState(const Symbol& state)
{
    const int value = int(state);
    return value >= ZEB_STATE_NONE && value <= ZEB_STATE_BARTENDER;
}

// A posture the person must leave before it can idle.
bool SetupMustStandBeforeIdle(const ZebObject& person)
{
    const Symbol posture = person.GetPosture();
    for (const SymbolConstant blocking : {POSTURE_BATH, POSTURE_NAKED, POSTURE_SHOWER, POSTURE_CROUCHING,
                                          POSTURE_HUGGING, POSTURE_KISSING}) {
        if (posture == Symbol(blocking))
            return true;
    }
    return person.IsType(Symbol(OBJECT_INFANT)) && posture == Symbol(POSTURE_LYING_BED);
}

void SetupIdle(ZebObject& person, const SetupSnapshot& snapshot)
{
    if (!SetupMustStandBeforeIdle(person)) {
        person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
        return;
    }
    // The standing-up phase runs in the idle phase's place; when it ends the
    // machine steps forward to the idle phase again.
    if (snapshot.m_Data)
        --snapshot.m_Data->m_PhaseIndex;
    person.BeginZebPhase(Phase(Symbol(PHASE_POSTURE_STANDING)));
}

void SetupAge(ZebObject& person)
{
    if (person.HasPersistentTimerData(Symbol(EVENT_END_TODDLER_AGING)) ||
        person.HasPersistentTimerData(Symbol(EVENT_TRIGGER_AGING)))
        return;
    person.AddAgeFX();
    person.StartPersistentTimer(Symbol(EVENT_TRIGGER_AGING), TimeValue(kSetupAgingTimerMS, Denomination::kMilliseconds),
                                false);
    person.ZebStateTransition(Symbol(ZEB_STATE_WAIT));
}

// ---- animation phases ----

bool SetupIsWorkAction(const Action* action)
{
    return action && (action->IsType(Symbol(ACTION_GOTOWORK)) || action->IsType(Symbol(ACTION_GOTOWORK_SCENECHANGE)) ||
                      action->IsType(Symbol(ACTION_RUNTOWORK)));
}

void SetupSingleAnimPersonality(ZebObject& person, const SetupSnapshot& snapshot)
{
    ZebRecord* record = person.GetZebRecord();
    const TraitData* traits = TraitData::GetInstance();
    const Persona* persona =
        record && traits ? traits->GetPersona(record->GetTraitKeeper().GetPersona()) : nullptr;
    if (!persona) {
        person.FailZebPhase(true);
        return;
    }
    const Symbol anim = persona->GetAnim(record->IsMale());
    person.PlayZebbishSoundAction(snapshot.m_ActionId, false);
    person.ZebFeedback(anim, TimeValue(TimeValue::NotSet, Denomination::kMilliseconds));
}

void SetupSetAnim(ZebObject& person, const Phase& phase)
{
    person.StateTransition(kSetupObjectStateWait);
    person.SetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    person.SetAnimation(phase.GetAnim(), true);
    person.EndZebPhase(false);
}

// The interest point the person uses on the object: its occupancy lock's,
// else its posture lock's when the object is its posture object, else -1.
int SetupInterestPointOn(const ZebObject& person, const MapObject* object)
{
    for (const OccupiedLock& lock : person.GetOccupiedObjects()) {
        if (lock.m_Object == object)
            return lock.m_Slot;
    }
    const OccupiedLock& posture = person.GetPostureLock();
    if (posture.m_Valid && posture.m_Object == object)
        return posture.m_Slot;
    return -1;
}

void SetupSetSupportAnim(ZebObject& person, const SetupSnapshot& snapshot)
{
    // Without a target there is nothing to animate: no object is touched.
    MapObject* target = snapshot.m_Target.get();
    if (!target) {
        person.FailZebPhase(false);
        return;
    }
    target->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    Symbol anim = snapshot.m_PhaseCopy->GetSupportAnim();
    if (!anim.IsEmpty())
        anim = person.RenameAnimationForVanity(anim, SetupInterestPointOn(person, target));
    target->SetAnim3D(anim, false);
    person.EndZebPhase(false);
}

void SetupTalk(ZebObject& person, const SetupSnapshot& snapshot)
{
    if (MapObject* target = snapshot.m_Target.get()) {
        const auto* type = dynamic_cast<const ObjectType*>(target->GetObjectType());
        person.ZebFeedback(person.GetChatAnimation(type), TimeValue(TimeValue::NotSet, Denomination::kMilliseconds));
    }
    person.PlayZebbishSoundAction(snapshot.m_ActionId, false);
}

void SetupWash(ZebObject& person, const SetupSnapshot& snapshot, const Phase& phase)
{
    MapObject* target = snapshot.m_Target.get();
    const bool leftSide = person.GetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide);
    Symbol anim;
    if (!target) {
        person.FailZebPhase(false);
        return;
    }
    if (target->IsType(Symbol(OBJECT_ABSTRACT_SHOWER))) {
        target->ShowerClose();
        anim = Symbol(ANIM_SHOWER_IDLE);
    } else if (target->IsType(Symbol(OBJECT_ABSTRACT_BATH))) {
        anim = Symbol(leftSide ? ANIM_BATH_LEFT_LOOP : ANIM_BATH_LOOP);
    } else if (target->IsType(Symbol(OBJECT_ABSTRACT_BASIN))) {
        target->BasinStart();
        anim = Symbol(ANIM_WASH_HANDS);
    } else if (target->IsType(Symbol(OBJECT_ABSTRACT_TODDLER_POOL))) {
        anim = Symbol(leftSide ? ANIM_WADING_POOL_LOOP : ANIM_WADING_POOL_MIRROR_LOOP);
    } else {
        person.FailZebPhase(false);
        return;
    }
    person.ZebFeedback(anim, phase.GetLoopTimer(person.GetActionArgQuality()));
}

void SetupSpinChange(ZebObject& person)
{
    const Model* model = person.GetModel();
    if (model && model->GetAppearanceState() == kSetupNakedAppearance) {
        person.EndZebPhase(false);
        return;
    }
    person.ZebFeedback(Symbol(ANIM_SPINCHANGE), TimeValue(TimeValue::NotSet, Denomination::kMilliseconds));
}

// ---- facing phases ----

void SetupFacePoint(ZebObject& person, const SetupSnapshot& snapshot, int kind)
{
    const MapObject* object = kind == PHASE_FACE_PLAYER ? snapshot.m_Player : snapshot.m_Target.get();
    if (person.GetPosture() == Symbol(POSTURE_STANDING)) {
        const ZebObject::Point3& own = person.GetPos();
        if (!object) {
            // An unset tile gives no direction: the facing stays.
            if (snapshot.m_ArgTile.IsSet()) {
                const ZebObject::Point3 centre = TileToWorld(snapshot.m_ArgTile);
                person.SetFacingDir(SetupTruncate(centre.getX() - own.getX()),
                                    SetupTruncate(centre.getZ() - own.getZ()));
            }
        } else {
            const float dx = object->GetPos().getX() - own.getX();
            const float dz = object->GetPos().getZ() - own.getZ();
            if (dx * dx + dz * dz > 0.0f)
                person.SetFacingDir(SetupTruncate(dx), SetupTruncate(dz));
        }
        if (kind == PHASE_FACE_AWAY)
            person.SetFacingDir(Facing::ReverseFacing(person.GetFacing()));
    }
    SetupTurn(person);
}

void SetupFaceObject(ZebObject& person, const SetupSnapshot& snapshot, int kind)
{
    const MapObject* target = snapshot.m_Target.get();
    if (!target) {
        person.FailZebPhase(false);
        return;
    }
    const int facing = target->GetFacing();
    person.SetFacingDir(kind == PHASE_FACE_AWAY_OBJECT ? Facing::ReverseFacing(facing) : facing);
    SetupTurn(person);
}

void SetupFaceClear(ZebObject& person)
{
    const int facing = person.GetClearFacingDir(false);
    if (facing == -1) {
        person.FailZebPhase(false);
        return;
    }
    person.SetFacingDir(facing);
    SetupTurn(person);
}

void SetupFaceForThrow(ZebObject& person, const SetupSnapshot& snapshot)
{
    int length = 0;
    const int facing = person.GetClearFrisbeeThrowDir(length);
    if (facing == -1 || length < kSetupMinimumThrowTiles) {
        person.FailZebPhase(false);
        return;
    }
    person.SetFacingDir(facing);
    if (snapshot.m_Data)
        snapshot.m_Data->m_ArgIndex = length;
    SetupTurn(person);
}

void SetupFaceCustom(ZebObject& person, const SetupSnapshot& snapshot)
{
    if (snapshot.m_ActionId == Symbol(ACTION_GIVE_TODDLER_BATH)) {
        const ZebObject* toddler = snapshot.m_Target ? snapshot.m_Target->ToZebObject() : nullptr;
        if (!toddler || !toddler->IsType(Symbol(OBJECT_TODDLER))) {
            person.FailZebPhase(false);
            return;
        }
        person.SetFacingDir(toddler->GetFacing());
        person.EndZebPhase(false);
        return;
    }
    if (snapshot.m_ActionId == Symbol(ACTION_CLUB_DANCE)) {
        person.SetFacingDir(Random::GetInt(0, 7));
        person.EndZebPhase(false);
        return;
    }
    if (person.GetPosture() == Symbol(POSTURE_UP_HIGH)) {
        const MapObject* seat = person.GetPostureObject();
        if (!seat) {
            person.FailZebPhase(false);
            return;
        }
        const int facing = seat->GetInterestPointFacing(person.GetPostureLock().m_Slot);
        person.SetFacingDir(seat->IsType(Symbol(OBJECT_ABSTRACT_BED)) ? facing : Facing::ReverseFacing(facing));
        SetupTurn(person);
        return;
    }
    if (snapshot.m_ActionId == Symbol(ACTION_POOL_CLEAN)) {
        const ZebWorld* world = person.GetZebWorld();
        const Tile own = person.GetTilePosition();
        for (int facing = 0; world && facing < 4; ++facing) {
            const Tile next(own.m_X + Facing::GetOffsetX(facing), own.m_Z + Facing::GetOffsetZ(facing), own.m_Floor);
            if (world->GetAttribute(next) & kSetupPoolAttribute) {
                person.SetFacingDir(facing);
                person.EndZebPhase(false);
                return;
            }
        }
        person.FailZebPhase(false);
        return;
    }
    // Any other action faces as it stands; the phase keeps running.
}

void SetupSnapFaceAway(ZebObject& person)
{
    person.SetFacingDir(Facing::ReverseFacing(person.GetFacing()));
    // The facing angle and the model's turn take the new facing at once, so
    // that no turn is blended.
    person.SnapFacingAngle();
    person.SetAnimation(Symbol(ANIM_IDLE), false);
    person.EndZebPhase(false);
}

// ---- walking phases ----

void SetupWalk(ZebObject& person, const SetupSnapshot& snapshot, const Phase& phase)
{
    MapObject* target = snapshot.m_Target.get();
    if (target && person.GetPostureObject() == target) {
        // Already there.
        person.EndZebPhase(false);
        return;
    }
    if (snapshot.m_ActionId == Symbol(ACTION_SIT_CHAIR) && target && target->IsType(Symbol(OBJECT_ABSTRACT_CHAIR)) &&
        !target->ChairIsSittable(&person, -1)) {
        person.FailZebPhase(false);
        return;
    }
    if (person.GetScene() && person.GetScene()->IsMapMode()) {
        person.EndZebPhase(false);
        return;
    }
    const bool highlight = target && !target->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) &&
                           !target->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) &&
                           !(snapshot.m_Action && snapshot.m_Action->HasFlag(Action::Idle)) &&
                           phase.LookupExtra<bool>("show_highlight", true);
    if (highlight) {
        // The phase machine clears it again when the walk fails.
        target->SetRuntimeFlag(ZebObject::kRuntimeFlagTargetHighlight);
        target->UpdateTint();
    }
    person.ZebWalkTo(target, TileToWorld(snapshot.m_ArgTile));
}

// ---- devices and objects ----

// The first object the person holds that can be switched on, else the
// target.
MapObject* SetupDevice(const ZebObject& person, const SetupSnapshot& snapshot)
{
    for (const OccupiedLock& lock : person.GetOccupiedObjects()) {
        if (lock.m_Object && lock.m_Object->HasObjectFlag(ObjectType::TurnsOn))
            return lock.m_Object;
    }
    return snapshot.m_Target.get();
}

void SetupTurnOn(ZebObject& person, const SetupSnapshot& snapshot, const Phase& phase)
{
    MapObject* device = SetupDevice(person, snapshot);
    if (!device || device->IsBroken()) {
        person.FailZebPhase(false);
        return;
    }
    if (device->IsType(Symbol(OBJECT_ABSTRACT_TV))) {
        device->SetTVChannel(phase.GetChannel());
        device->SetTVAudio(phase.GetSound());
    }
    if (snapshot.m_ActionId == Symbol(ACTION_PLAYZEBS3))
        device->PlayZebs();
    else
        device->TurnOn();
    person.EndZebPhase(false);
}

void SetupTurnOff(ZebObject& person, const SetupSnapshot& snapshot)
{
    // Held so that releasing the last lock on it cannot free it meanwhile.
    const qf::Ref<MapObject> device = SetupDevice(person, snapshot);
    if (device) {
        person.ReleaseOccupiedObject(device.get());
        // A device another person still uses stays on.
        if (device->GetOccupants().empty() || person.GetPostureObject() == device.get())
            device->TurnOff();
    }
    person.EndZebPhase(false);
}

void SetupReleaseOccupied(ZebObject& person, const SetupSnapshot& snapshot, const Phase& phase)
{
    if (phase.LookupExtra<bool>("arg1_only", false)) {
        if (snapshot.m_Target)
            person.ReleaseOccupiedObject(snapshot.m_Target.get());
    } else {
        person.ReleaseOccupiedObjects();
    }
    person.EndZebPhase(false);
}

void SetupBinCheck(ZebObject& person, const SetupSnapshot& snapshot)
{
    const MapObject* target = snapshot.m_Target.get();
    const bool kick = snapshot.m_ActionId == Symbol(ACTION_KICKOVER);
    const bool cleanup = snapshot.m_ActionId == Symbol(ACTION_CLEANUP);
    if (target && (kick || cleanup)) {
        const ZebObject::Vector3 offset =
            Facing::GetFacingOffsetWrong(ZebObject::Vector3(kSetupBinCheckOffset, 0.0f, 0.0f), target->GetFacing());
        const ZebObject::Point3 point = kick ? target->GetPos() + offset : target->GetPos() - offset;
        const ZebWorld* world = person.GetZebWorld();
        const bool walkable = world && world->IsWorldTileWalkable(WorldToTile(point));
        const bool taken = person.GetScene() && person.GetScene()->IsZebAt(point, &person);
        if (!walkable || taken) {
            person.FailZebPhase(false);
            return;
        }
    }
    person.EndZebPhase(false);
}

// ---- money, shops and the rest ----

void SetupCheckMoney(ZebObject& person, const SetupSnapshot& snapshot)
{
    const int cost = person.GetZebcoanCostForAction(snapshot.m_ActionId);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const int money = save ? save->GetMoney() : 0;
    if (money >= cost)
        person.EndZebPhase(false);
    else
        person.FailZebPhase(false);
}

void SetupOpenMAZShop(ZebObject& person, const SetupSnapshot& snapshot)
{
    ISceneGame* scene = person.GetScene();
    if (!scene || !scene->IsInMainGame()) {
        person.FailZebPhase(false);
        return;
    }
    if (!person.IsAbstractUpdate())
        scene->OpenMAZShop(&person, snapshot.m_Target ? snapshot.m_Target->GetID() : Symbol());
}

void RunSetup(ZebObject& person, const Phase& phase)
{
    const int kind = int(phase.GetID());
    if (kind < PHASE_AGE || kind > PHASE_SWAPACTIONS) {
        person.FailZebPhase(false);
        return;
    }
    const SetupSnapshot snapshot = TakeSetupSnapshot(person);
    MapObject* target = snapshot.m_Target.get();
    ISceneGame* scene = person.GetScene();

    // The posture phases and the change of posture by the table's steps.
    if (IsPosturePhase(kind) || kind == PHASE_POSTURE_CHANGE) {
        person.PerformPhasePosture(phase);
        return;
    }
    switch (kind) {
    // State and ageing phases.
    case PHASE_SUPPORTANIM:
        person.ZebStateTransition(Symbol(ZEB_STATE_SUPPORT));
        return;
    case PHASE_GETOCCUPIED:
        person.ZebStateTransition(Symbol(ZEB_STATE_GETOCCUPIED));
        return;
    case PHASE_CHANGESTATE: {
        // A name that is no person state would leave the person in a state
        // without a handler.
        const Symbol state = snapshot.m_PhaseCopy->GetStateChange();
        if (!SetupIsPersonState(state)) {
            person.FailZebPhase(false);
            return;
        }
        person.ZebStateTransition(state);
        return;
    }
    case PHASE_IDLE:
        SetupIdle(person, snapshot);
        return;
    case PHASE_AGE:
        SetupAge(person);
        return;

    // Animation phases.
    case PHASE_LOOPANIM:
        person.BeginLoopAnim(snapshot.m_ActionId, phase);
        return;
    case PHASE_RANDOMANIM:
        person.BeginRandomAnim(snapshot.m_ActionId, phase);
        return;
    case PHASE_SINGLEANIM:
        if (SetupIsWorkAction(snapshot.m_Action) && person.IsWearingWorkClothes()) {
            person.EndZebPhase(false);
            return;
        }
        person.PerformPhaseFeedback(snapshot.m_ActionId, phase);
        return;
    case PHASE_SINGLEANIM_PERSONALITY:
        SetupSingleAnimPersonality(person, snapshot);
        return;
    case PHASE_SETANIM:
        SetupSetAnim(person, phase);
        return;
    case PHASE_SETSUPPORTANIM:
        SetupSetSupportAnim(person, snapshot);
        return;
    case PHASE_TALK:
        SetupTalk(person, snapshot);
        return;
    case PHASE_WASH:
        SetupWash(person, snapshot, phase);
        return;
    case PHASE_SPINCHANGE_NAKED:
        SetupSpinChange(person);
        return;
    case PHASE_SPAWNFX:
        person.SpawnTransientEffect(phase.LookupExtra<Symbol>("fx", Symbol()),
                                    phase.LookupExtra<Symbol>("locator", Symbol()));
        person.EndZebPhase(false);
        return;

    // Facing phases.
    case PHASE_FACE:
    case PHASE_FACE_AWAY:
    case PHASE_FACE_PLAYER:
        SetupFacePoint(person, snapshot, kind);
        return;
    case PHASE_FACE_OBJECT:
    case PHASE_FACE_AWAY_OBJECT:
        SetupFaceObject(person, snapshot, kind);
        return;
    case PHASE_FACE_CLEAR:
        SetupFaceClear(person);
        return;
    case PHASE_FACEFORTHROWFRISBEE:
        SetupFaceForThrow(person, snapshot);
        return;
    case PHASE_FACE_CUSTOM:
        SetupFaceCustom(person, snapshot);
        return;
    case PHASE_SNAP_FACE_AWAY:
        SetupSnapFaceAway(person);
        return;

    // Walking phases.
    case PHASE_WALK_TO:
        person.ZebWalkTo(nullptr, TileToWorld(snapshot.m_ArgTile));
        return;
    case PHASE_WALK:
        SetupWalk(person, snapshot, phase);
        return;

    // Devices and objects.
    case PHASE_TURNON:
        SetupTurnOn(person, snapshot, phase);
        return;
    case PHASE_TURNOFF:
        SetupTurnOff(person, snapshot);
        return;
    case PHASE_TURNAUTO:
        if (!target) {
            person.FailZebPhase(true);
            return;
        }
        target->SetAutoLight(true);
        person.EndZebPhase(false);
        return;
    case PHASE_CHOOSE_STATION:
        if (!target) {
            person.FailZebPhase(true);
            return;
        }
        target->SetStereoChannels(phase.GetStation2D(), phase.GetStation3D());
        person.EndZebPhase(false);
        return;
    case PHASE_DANCEFLOOR_REGISTER:
    case PHASE_DANCEFLOOR_UNREGISTER:
        if (!target) {
            person.FailZebPhase(false);
            return;
        }
        if (kind == PHASE_DANCEFLOOR_REGISTER)
            target->DancefloorAddZeb(person.GetID());
        else
            target->DancefloorRemoveZeb(person.GetID());
        person.EndZebPhase(false);
        return;
    case PHASE_RELEASEOCCUPIED:
        SetupReleaseOccupied(person, snapshot, phase);
        return;
    case PHASE_GARDENING_PLANT:
        if (!target) {
            person.FailZebPhase(false);
            return;
        }
        target->PlantSeed(snapshot.m_Arg4, &person);
        person.EndZebPhase(false);
        return;
    case PHASE_BINCHECK:
        SetupBinCheck(person, snapshot);
        return;

    // Searches.
    case PHASE_CHOOSE_RANDOMSPOT:
    case PHASE_CHOOSE_RANDOMOBJECT:
    case PHASE_FINDADULT:
    case PHASE_FINDDANCEFLOORRADIO:
    case PHASE_FINDGLASS:
    case PHASE_FINDHIDINGPLACE:
    case PHASE_FINDOBJECT:
    case PHASE_FINDSEAT:
    case PHASE_FINDZEB:
    case PHASE_FINDSITFLOORTV:
    case PHASE_FINDSITOBJECTTV:
    case PHASE_FINDSPOTINROOM:
    case PHASE_FINDDROPSPOTINFRONT:
    case PHASE_FINDWALKTOSPOT:
        person.BeginSearchPhase(phase);
        return;

    // Money, shops and other phases.
    case PHASE_CHECKMONEY:
        SetupCheckMoney(person, snapshot);
        return;
    case PHASE_CHANGEZEB:
        if (target && scene)
            scene->SwitchPlayer(target->GetID(), false);
        person.EndZebPhase(false);
        return;
    case PHASE_SHOP:
    case PHASE_SHOP_CARS:
        if (!person.IsAbstractUpdate() && scene)
            scene->OpenShop(target);
        person.EndZebPhase(false);
        return;
    case PHASE_OPENMAZSHOP:
        SetupOpenMAZShop(person, snapshot);
        return;
    case PHASE_TRIGGER_AI:
        if (scene)
            scene->NotifyAIHandler(phase.GetEvent(), snapshot.m_ActionId, &person, target);
        person.EndZebPhase(false);
        return;
    case PHASE_COMPETE:
        return;
    case PHASE_HAILCARANDWAIT:
        person.FailZebPhase(true);
        return;

    // Partners, loops and flow control.
    case PHASE_CLEARARGS:
        person.PerformPhaseClearArgs();
        return;
    case PHASE_ENDACTION:
        person.PerformPhaseEndAction();
        return;
    case PHASE_ENDSUPPORTANIM:
        person.PerformPhaseEndSupportAnim();
        return;
    case PHASE_INJECTACTION:
        person.PerformPhaseInjectAction();
        return;
    case PHASE_INTERUPT:
        person.PerformPhaseInterrupt();
        return;
    case PHASE_JUMPTO_IF_SEATED_CONVERSATION:
        person.PerformPhaseJumpIfSeatedConversation(phase);
        return;
    case PHASE_SYNC:
        person.PerformPhaseSync(phase);
        return;
    case PHASE_WAKEZEB:
        person.PerformPhaseWakeZeb();
        return;
    case PHASE_WAIT_FOR_FACING:
        person.PerformPhaseWaitForFacing();
        return;
    case PHASE_DOLOOP:
        person.PerformPhaseDoLoop(phase);
        return;
    case PHASE_ENDLOOP:
        person.PerformPhaseEndLoop();
        return;
    case PHASE_SWAPARG4:
        person.PerformPhaseSwapArg4();
        return;
    case PHASE_SWAPACTIONS:
        person.PerformPhaseSwapActions();
        return;

    // Payment, consumable, inventory, message-box, sub-action and
    // multiplayer phases.
    case PHASE_PAYMONEY:
        person.PerformPhasePayMoney();
        return;
    case PHASE_CHECKHAPPY:
        person.PerformPhaseCheckHappy();
        return;
    case PHASE_USECONSUMABLE:
        person.PerformPhaseUseConsumable();
        return;
    case PHASE_CHECKINVENTORY_OR_PURCHASE:
        person.PerformPhaseCheckInventoryOrPurchase();
        return;
    case PHASE_MSGBOX:
        person.PerformPhaseMsgBox();
        return;
    case PHASE_INVOKESUBACTION:
        person.PerformPhaseInvokeSubAction(snapshot.m_PhaseCopy->GetInjectAction(), nullptr);
        return;
    case PHASE_CHECKFORMULTIPLAYER:
        person.PerformPhaseCheckForMultiplayer();
        return;

    // Teleports, tile occupation, repositioning and leaving the lot.
    case PHASE_GOFORDRIVE:
    case PHASE_GOTO:
    case PHASE_LEAVE:
    case PHASE_OCCUPYTILE:
    case PHASE_REPOSITION:
    case PHASE_REPOSITION_CHECK:
    case PHASE_TELEPORT:
    case PHASE_WORK:
        person.BeginLeavingPhase(phase);
        return;

    // Pools, the pee cleaner and stairs.
    case PHASE_USE_STAIRS:
    case PHASE_FINDDUNKSPOT:
    case PHASE_FINDPOOLCLEANSPOT:
    case PHASE_FINDLEAVEPOOL:
    case PHASE_PEE_CLEANER_CLEAN:
    case PHASE_START_RETURN_TO_PEE_CLEANER_STATION:
    case PHASE_CHECK_PEE_CLEANER_AT_STATION:
    case PHASE_CHECK_PEE_CLEANER_IN_FRONT_OF_STATION:
        person.BeginPoolPhase(phase);
        return;

    // Bartending.
    case PHASE_BARTENDER_AUTONOMY:
    case PHASE_BARTENDER_BREAKWAIT:
    case PHASE_BARTENDER_DO:
        person.BeginBartendingPhase(phase);
        return;

    // Hobby mini-games.
    case PHASE_MINIGAME_OBJECT_COLLECTED:
    case PHASE_DIVE_NORMAL:
    case PHASE_DIVE_SPECIAL:
    case PHASE_AWARD_DIVING_MEDAL:
    case PHASE_CHOOSE_DOLL_ENTRANCE:
    case PHASE_CHOOSE_DOLL_ESCAPE:
    case PHASE_FINDGHOSTOBJECT:
    case PHASE_CHOOSE_MINIGAME_OBJECT:
    case PHASE_SPAWN_HOBBYZEB:
        person.BeginMinigamePhase(phase);
        return;

    // No set-up: PHASE_CHECKLOCK, the PHASE_EVENT_ kinds, PHASE_FEEDTODDLER,
    // PHASE_GETOLD, PHASE_GET_TODDLER, PHASE_INJECT, PHASE_LISTEN,
    // PHASE_TAKEPAINTING, PHASE_WAITFORBISTROTABLE, PHASE_WATCH.
    default:
        person.FailZebPhase(false);
        return;
    }
}

} // namespace

void ZebObject::BeginZebPhaseSpecificActions(const Phase& phase)
{
    // An installed set-up (tests script one) replaces the kinds' own.
    if (InstalledPhaseSetup()) {
        InstalledPhaseSetup()(*this, phase);
        return;
    }
    RunSetup(*this, phase);
}

void ZebObject::InstallPhaseSetup(PhaseSetupFunction setup)
{
    InstalledPhaseSetup() = std::move(setup);
}

} // namespace qf::app
