// The live person's life cycle: made for a record, initialised, activated,
// updated each frame and game second, deactivated.
#include "people/live/ZebObject.h"

#include "microedition/m3g/Node.h"
#include "qf/math/Saturate.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/Time.h"
#include "people/live/FashionDesignComponent.h"
#include "goals/IGoalKeeper.h"
#include "people/live/DollComponent.h"
#include "people/live/FishyComponent.h"
#include "people/live/GhostComponent.h"
#include "people/live/PathfindComponent.h"
#include "qf/LogBuffer.h"
#include "people/live/ZebActionQueue.h"
#include "people/live/ZebAnimation.h"
#include "people/live/ZebAutonomy.h"
#include "people/live/ZebBuffs.h"
#include "people/live/ZebCareer.h"
#include "people/live/ZebCatchUp.h"
#include "people/live/ZebContextMenu.h"
#include "people/live/ZebMoney.h"
#include "people/live/ZebNeeds.h"
#include "people/live/ZebPersistence.h"
#include "people/live/ZebPhaseMachine.h"
#include "people/live/ZebPhaseSetup.h"
#include "people/live/ZebPools.h"
#include "people/live/ZebPostures.h"
#include "people/live/ZebRelationships.h"
#include "people/live/ZebSeaSickness.h"
// The components of the model, look, spots and interface hooks.
#include "people/live/ZebAppearance.h"
#include "people/live/ZebCompletion.h"
#include "people/live/ZebModels.h"
#include "people/live/ZebOccupancy.h"
#include "people/live/ZebUIHooks.h"
#include "people/live/ZebLoopAnimations.h"
#include "people/live/ZebWalking.h"
#include "people/live/ZebPositioning.h"
#include "people/live/ZebRandomSpots.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "symbols/ZebSymbol.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/Moodgem.h"

#include <algorithm>
#include <utility>

namespace qf::app {

bool g_CheatAIStationaryIdle = false;

namespace {

bool ZebObjectShuttingDown()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine && engine->IsShuttingDown();
}

} // namespace

ZebObject::ZebObject(ISceneGame* scene, std::shared_ptr<ZebRecord> record)
    : MapObject(record ? record->GetObjectType() : Symbol(), record ? record->GetID() : Symbol()),
      m_Scene(scene), m_PlacedScene(dynamic_cast<IPlacedObjectScene*>(scene)), m_ZebRecord(std::move(record))
{
    // A person's type decides its flags once Init has looked it up; until
    // then, and for a type without a definition, a person is a selectable
    // person.
    SetObjectFlags(MapObject::ObjectZeb | MapObject::Selectable);
    // The placed objects below reach a scene's person through the live Zeb.
    IZebObject::InstallFromZebObject([](ZebObject* zeb) -> IZebObject* { return zeb; });
    IZebObject::InstallMealIcon(&ZebObject::GetMealIcon);
    m_PathfindComponent = std::make_unique<PathfindComponent>(GetZebWorld(), this);
    // The components of the action queue, the phases and being away.
    m_ActionQueueComponent = std::make_unique<ZebActionQueue>(*this);
    m_PhaseMachine = std::make_unique<ZebPhaseMachine>(*this);
    m_CatchUp = std::make_unique<ZebCatchUp>(*this);
    m_PhaseSetup = std::make_unique<ZebPhaseSetup>(*this);
    m_Pools = std::make_unique<ZebPools>(*this);
    m_ContextMenu = std::make_unique<ZebContextMenu>(*this);
    m_Persistence = std::make_unique<ZebPersistence>(*this);
    // The components of the body and life reach the person through its
    // public members.
    m_Animation = std::make_unique<ZebAnimation>(*this);
    m_Autonomy = std::make_unique<ZebAutonomy>(*this);
    m_Buffs = std::make_unique<ZebBuffs>(*this);
    m_Career = std::make_unique<ZebCareer>(*this);
    m_Money = std::make_unique<ZebMoney>(*this);
    m_Needs = std::make_unique<ZebNeeds>(*this);
    m_Postures = std::make_unique<ZebPostures>(*this);
    m_Relationships = std::make_unique<ZebRelationships>(*this);
    m_SeaSickness = std::make_unique<ZebSeaSickness>(*this);
    // The components of the model, look, spots and interface hooks.
    m_Appearance = std::make_unique<ZebAppearance>(*this);
    m_Completion = std::make_unique<ZebCompletion>(*this);
    m_Models = std::make_unique<ZebModels>(*this);
    m_Occupancy = std::make_unique<ZebOccupancy>(*this);
    m_UIHooks = std::make_unique<ZebUIHooks>(*this);
    // The components of the movement and the animation phases, which reach
    // the scene through the person's own.
    m_LoopAnimations = std::make_unique<ZebLoopAnimations>(*this, m_Scene);
    m_Walking = std::make_unique<ZebWalking>(*this, m_Scene);
    m_Positioning = std::make_unique<ZebPositioning>(*this);
    m_RandomSpots = std::make_unique<ZebRandomSpots>(*this);
    if (m_ZebRecord) {
        m_ZebRecord->GetTraitKeeper().UpdateModifiers();
        m_ZebRecord->GetMotiveKeeper().ConstructMotiveList();
    }
    // The person builds its own model: DestroyModels unloads it.
    SetModelAssembled(true);
}

IPlacedObjectScene* ZebObject::GetPlacedObjectScene() const
{
    return IPlacedObjectScene::GetCurrentFor(m_PlacedScene);
}

ZebObject::~ZebObject()
{
    // The registry is the process's own: a stale entry would outlive the
    // person even at shutdown.
    if (IZebObject::Find(GetID()) == this)
        IZebObject::Register(GetID(), nullptr);
    if (ZebObjectShuttingDown())
        return;
    // What the person owns goes in this order: the components may still ask
    // the person about its queue and locks while they go.
    m_FashionComponent.reset();
    m_CreatureComponent.reset();
    m_LoopAnimations->ResetRandomAnim();
    m_ShellAction.reset();
    m_Moodgem.reset();
    m_OccupiedObjects.clear();
    m_SupportController.reset();
    m_PathfindComponent.reset();
    m_ActionQueue.clear();
    m_Support.reset();
    m_ZebRecord.reset();
}

void ZebObject::Init(const Symbol& id, const Symbol& type)
{
    SetID(id);
    MapObject::Init(type, Point3(0.0f, 0.0f, 0.0f), 0, id);
    if (!GetTypeDefinition())
        SetObjectFlags(GetObjectFlags() | MapObject::ObjectZeb | MapObject::Selectable);
    else
        SetObjectFlags(GetObjectFlags() | MapObject::ObjectZeb);

    m_CreatureComponent.reset();
    if (IsType(Symbol(OBJECT_SPECIAL_ZEB))) {
        if (m_ZebRecord)
            m_ZebRecord->SetDead(true);
    } else if (IsType(Symbol(OBJECT_ABSTRACT_GHOST))) {
        m_CreatureComponent = std::make_unique<GhostComponent>(this);
    } else if (IsType(Symbol(OBJECT_ABSTRACT_DOLL))) {
        m_CreatureComponent = std::make_unique<DollComponent>(this);
    } else if (IsType(Symbol("OBJECT_ABSTRACT_AUTONOMOUS_FISH"))) {
        m_CreatureComponent = std::make_unique<FishyComponent>();
    }
    m_FashionComponent = std::make_unique<FashionDesignComponent>(this);

    ResetZeb(nullptr);

    m_ActionQueue.clear();
    if (m_ZebRecord)
        DeserializeActions(m_ZebRecord->GetZebPersistence(), true);
    // Restored actions begin on activation; a person without any idles.
    if (m_ActionQueue.empty()) {
        const ActionFactory* factory = ActionFactory::GetInstance();
        m_ActionQueue.push_back(
            std::make_shared<ActionData>(factory ? factory->GetAction(Symbol(ACTION_IDLE)) : nullptr));
        BeginZebAction();
    }
}

void ZebObject::ResetZeb(MapObject* spawnObject)
{
    // The one change of state outside the transition: the transition below
    // must not undo a state that was never set up.
    m_ZebState = Symbol(ZEB_STATE_NONE);
    m_TimeInState = 0;

    m_Posture = IsType(Symbol(OBJECT_TODDLER)) ? Symbol(POSTURE_SITTING_FLOOR) : Symbol(POSTURE_STANDING);
    m_TargetPosture = m_Posture;
    // Forgotten, not released: the caller has released them or never held
    // them.
    m_PostureLock = OccupiedLock();
    m_CarryLock = OccupiedLock();

    if (spawnObject) {
        if (spawnObject->IsType(Symbol(OBJECT_ABSTRACT_SIDE_CHAIR))) {
            const int point = spawnObject->GetWalkableInterestPoint();
            SetPos(spawnObject->GetInterestPoint(point));
            SetFacingDir(spawnObject->GetInterestPointFacing(point));
            m_Posture = Symbol(POSTURE_SITTING_CHAIR);
            m_TargetPosture = m_Posture;
            if (OccupySpecialObject(m_PostureLock, spawnObject, false))
                RepositionForChairSitting();
        } else if (spawnObject->IsType(Symbol(OBJECT_DANCEFLOOR))) {
            const ObjectType* floorType = spawnObject->GetTypeDefinition();
            const Action* dance = floorType && !floorType->m_Actions.empty() ? floorType->m_Actions.front() : nullptr;
            if (dance)
                QueueZebAction(dance->GetID(), spawnObject, Tile::NotSet, Symbol(), -1);
        } else if (IsType(Symbol(OBJECT_INFANT)) && spawnObject->IsType(Symbol(OBJECT_ABSTRACT_COT))) {
            // A baby lies in its cot standing, as the cot's animations
            // expect.
            m_Posture = Symbol(POSTURE_STANDING);
            m_TargetPosture = m_Posture;
            OccupySpecialObject(m_PostureLock, spawnObject, false);
        }
    }

    // The tweak is downloadable data: its milliseconds are kept to 32 bits.
    const int32_t cooldownMs = SaturateToInt32(std::max<int64_t>(int64_t(Tweaks::AUTONOMY_COOLDOWN) * 1000, 0));
    m_NeedCheckTimer = Random::GetInt(0, cooldownMs);

    m_Running = false;
    m_ConversationPartner = Symbol();
    m_PreviousConversationPartner = Symbol();
    m_FeedbackAnim = Symbol();
    m_FeedbackIsTimed = true;
    m_StateDeadline = -1;
    m_ActionLength = 0;
    m_CurrentAnim = Symbol(ANIM_IDLE);

    const ZebWorld* world = GetZebWorld();
    if (m_Scene && m_Scene->IsHouseMode() && world && m_ZebRecord && world->GetHouseID() == m_ZebRecord->GetHome())
        SetFlag(MapObject::Selectable);

    ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    m_LastUpdateTime = Time::Get().NowUTC_unsafe() * 1000;

    if (m_ZebRecord) {
        if (m_ZebRecord->HasAppearanceChanged()) {
            if (IPlacedObjectScene* scene = GetPlacedObjectScene())
                scene->CompleteEvent(Symbol(GOAL_CHANGECLOTHES));
        }
        m_ZebRecord->ResetCachedAppearance();
    }
}

void ZebObject::Activate(const Point3& position, int facing, MapObject* spawnObject)
{
    SetPos(position);
    SetFacingDir(facing);
    m_FacingAngle = float(Facing::FacingToRotation(facing));
    m_Support = spawnObject;

    if (m_ZebRecord) {
        const int64_t saved = m_ZebRecord->GetZebObject().Get<int64_t>("last_update_time", 0);
        m_LastUpdateTime = std::max(saved, m_LastUpdateTime);
    }
    // The time away: a clock moved back gives nothing.
    const int64_t now = Time::Get().NowUTC_unsafe() * 1000;
    if (now > m_LastUpdateTime)
        UpdateMotives(SaturateToInt32(now - m_LastUpdateTime));
    m_LastUpdateTime = now;

    LoadZebModelsGameThread();
    ResetZeb(spawnObject);

    const Symbol animation = m_CurrentAnim;
    m_CurrentAnim = Symbol();
    SetAnimation(animation, true);

    if (m_ZebRecord) {
        if (const ZebWorld* world = GetZebWorld())
            m_ZebRecord->SetMapLocation(world->GetHouseID());
    }

    Symbol opening;
    if (auto* ghost = dynamic_cast<GhostComponent*>(m_CreatureComponent.get()))
        opening = ghost->GetRunaroundAction(this);
    else if (auto* doll = dynamic_cast<DollComponent*>(m_CreatureComponent.get()))
        opening = doll->GetRunaroundAction(this);
    else if (IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        opening = Symbol(ACTION_PERSONALITY);
    if (int(opening) != 0) {
        QueueZebAction(opening, nullptr, Tile::NotSet, Symbol(), -1);
        BeginZebAction();
    }
    // The one line that says who entered the lot, where, and doing what.
    log::info.GetStream() << "Zeb " << GetID().c_str() << " activated at " << GetPos().getX() << ","
                          << GetPos().getY() << "," << GetPos().getZ() << " doing " << GetZebActionID().c_str() << "\n";
}

void ZebObject::RestoreZeb()
{
    LoadZebModelsGameThread();
    ResetZeb(nullptr);
    Deserialize();
    const Symbol animation = m_CurrentAnim;
    m_CurrentAnim = Symbol();
    SetAnimation(animation, true);
    TryShowBusyBar();
}

void ZebObject::Deactivate()
{
    m_Active = false;
    m_InScene = false;

    if (GetZebActionID() == ACTION_LEAVEAREA) {
        const Symbol arg4 = m_ActionQueue.front()->m_Arg4;
        const Symbol destination = int(arg4) != 0 ? arg4 : (m_ZebRecord ? m_ZebRecord->GetHome() : Symbol());
        if (m_ZebRecord)
            m_ZebRecord->SetMapLocation(destination);
        m_QueueChanged = true;
        m_ActionQueue.erase(m_ActionQueue.begin());
        Serialize(true);
    }
    if (GetZebActionID() == ACTION_GOTOWORK)
        SetupBeingAtWork();
    if (GetZebActionID() == ACTION_GOFORDRIVE) {
        RestoreRealTimeActionState(1.0f);
        Serialize(true);
    }
    // The save writes what an active person writes.
    m_Active = true;
    Serialize(false);
    m_Active = false;

    ClearActionQueue();
    m_DelayedSound = Symbol();
    StopSoundIfLooping();
    StopSound();

    if (m_PostureLock.m_Valid) {
        if (m_PostureLock.m_Object)
            m_PostureLock.m_Object->OccupiedRelease(m_PostureLock);
        m_PostureLock = OccupiedLock();
    }
    for (const OccupiedLock& lock : m_OccupiedObjects) {
        if (lock.m_Object)
            lock.m_Object->OccupiedRelease(lock);
    }
    m_OccupiedObjects.clear();
    ReleaseCarryObject(Symbol(ANIM_IDLE));
    RemoveFX(Symbol(FX_FIRE));
    RemoveFX(Symbol(FX_STINK));

    if (!m_KeepModelOnDeactivation)
        DestroyModels();
    m_KeepModelOnDeactivation = false;

    RemovePathfindOccupiedFootprint();
    if (m_PathfindComponent)
        m_PathfindComponent->Cancel();
    m_Moodgem.reset();
    m_Support.reset();
    if (IZebObject::Find(GetID()) == this)
        IZebObject::Register(GetID(), nullptr);
    ReloadGoalPrompt();
}

void ZebObject::Update(int frameMS)
{
    m_FailuresThisFrame = 0;

    if (GetAction()) {
        // Unsigned, as the length may be unset (negative) and the posture
        // change runs past it: the sum wraps rather than overflows.
        m_PhaseElapsedTime = int32_t(uint32_t(m_PhaseElapsedTime) + uint32_t(frameMS));
        if (GetZebPhaseID() != PHASE_POSTURE_CHANGE && uint32_t(m_PhaseElapsedTime) > uint32_t(m_PhaseLength))
            m_PhaseElapsedTime = m_PhaseLength;
        // A significant action never idles in the idle state. The state is
        // asked first: the answer of the queries is the same, and a person
        // walking, animating or waiting never pays for them.
        if (m_ZebState == ZEB_STATE_IDLE && DoingSignificantAction())
            EndZebPhase(false);
    }

    if (m_TimeInState <= kTimeInStateLimit - 1)
        m_TimeInState += frameMS;

    UpdateFacing(frameMS);

    if (!IsAbstractUpdate() && m_DelayedSoundCountdown >= 0 && int(m_DelayedSound) != 0) {
        m_DelayedSoundCountdown -= frameMS;
        if (m_DelayedSoundCountdown <= 0)
            PlaySound(m_DelayedSound);
    }

    UpdateState(frameMS);

    if (GetRuntimeFlag(kRuntimeFlagRefreshTint)) {
        SetRuntimeFlag(kRuntimeFlagRefreshTint, false);
        UpdateTint();
    }
    if (m_Active && GetModel())
        GetModel()->CalculateZebBoundingBox();
    if (m_Moodgem) {
        if (!IsPlayerZeb())
            m_Moodgem->SetVisible(false);
        m_Moodgem->UpdateAnim(frameMS);
    }
    UpdatePersistentTimersOnUpdate(frameMS);
}

void ZebObject::UpdateState(int frameMS)
{
    // One switch on the state's number: every frame of every person passes
    // here, and comparing symbols one by one made a symbol of each state.
    switch (int(m_ZebState)) {
    case ZEB_STATE_IDLE:
        ZebUpdateIdle(frameMS);
        break;
    case ZEB_STATE_CHANGEPOSTURE:
        ZebUpdateChangePosture(frameMS);
        break;
    case ZEB_STATE_WALKING:
        ZebUpdateWalking(frameMS);
        break;
    case ZEB_STATE_FACING_ANIMATION:
        ZebUpdateFacingAnimation(frameMS);
        break;
    case ZEB_STATE_FEEDBACK:
        ZebUpdateFeedback(frameMS);
        break;
    case ZEB_STATE_GETATTENTION:
        ZebUpdateGetAttention(frameMS);
        break;
    case ZEB_STATE_GETOCCUPIED:
        ZebUpdateGetOccupied(frameMS);
        break;
    case ZEB_STATE_LISTEN:
        ZebUpdateListen(frameMS);
        break;
    case ZEB_STATE_HIDE:
        ZebUpdateHide();
        break;
    case ZEB_STATE_WAITFORPOSTURE:
        ZebUpdateWaitForPosture(frameMS);
        break;
    case ZEB_STATE_WAIT:
        ZebUpdateWait(frameMS);
        break;
    case ZEB_STATE_SEASICK:
        ZebUpdateSeaSickness(frameMS);
        break;
    case ZEB_STATE_SUPPORT:
        ZebUpdateSupport(frameMS);
        break;
    case ZEB_STATE_LOOPANIM:
        ZebUpdateLoopAnim(frameMS);
        break;
    case ZEB_STATE_RANDOMANIM:
        ZebUpdateRandomAnim(frameMS);
        break;
    case ZEB_STATE_BARTENDER:
        ZebUpdateBartender(frameMS);
        break;
    default:
        // ZEB_STATE_NONE and ZEB_STATE_REMOVE have nothing to do.
        break;
    }
}

void ZebObject::ZebUpdateHide()
{
    SetRuntimeFlag(kRuntimeFlagHidden, true);
    // Without a deadline the person stays hidden until other code ends the
    // phase.
    if (m_StateDeadline != -1 && Time::Get().NowUTC() >= m_StateDeadline)
        EndZebPhase(false);
}

void ZebObject::UpdateGameTick(int tickMS)
{
    MapObject::UpdateGameTick(tickMS);
    m_FailuresThisFrame = 0;
    if (m_Active) {
        UpdateMotives(tickMS);
        if (m_ZebRecord && m_ZebRecord->BuffsEnabled()) {
            UpdateExistingBuffs(tickMS);
            CheckForNewBuffs();
            m_Buffs->ForgetCompletedEvents();
        }
        m_RegularAutonomousActionTimer += tickMS;
        m_LastUpdateTime = Time::Get().NowUTC() * 1000;
        SetAbstractUpdate(false);
    } else if (!IsModelLoadStarted()) {
        ProcessActionsOnInactiveZeb();
    }
    if (m_Active && IsType(Symbol(OBJECT_ABSTRACT_GHOST))) {
        if (m_Scene)
            m_Scene->AdvertiseEvent(Symbol(EVENT_GHOST), this, nullptr, 96);
    }
}

void ZebObject::ProcessActionsOnInactiveZeb()
{
    if (!m_ZebRecord || IsType(Symbol(OBJECT_SPECIAL_ZEB)) || m_ZebRecord->IsDead())
        return;
    serialization::Object saved = m_ZebRecord->GetZebPersistence();
    DeserializeActions(saved, true);
    if (!IsValidBackgroundAction(GetAction()))
        return;
    const float elapsed = float(Time::Get().NowUTC() - m_LastUpdateTime / 1000);
    RestoreRealTimeActionState(elapsed);
    SerializeActions(saved);
}

void ZebObject::StartPlayerBehaviour()
{
    m_PlayerBehaviour = true;
    // The gem is enabled first: a disabled gem is not placed.
    if (m_Moodgem) {
        m_Moodgem->SetEnabled(true);
        m_Moodgem->SetVisible(IsInView());
    }
    ForceUpdateModel();
    if (m_ZebRecord)
        m_ZebRecord->SetTimeoutDelay(2500);
    KillAutonomousActions();
    ReloadGoalPrompt();
    if (!IsHidden())
        PlaySound(Symbol(SOUND_ZEBBISH_SWITCHTO));
}

void ZebObject::StartNPCBehaviour()
{
    m_PlayerBehaviour = false;
    if (m_Moodgem)
        m_Moodgem->SetEnabled(false);
    SetWalkToMarkerVisible(false);
    m_NeedCheckTimer = 0;
}

void ZebObject::HideForIntro(bool hide)
{
    if (m_StateDeadline == -1 && !hide)
        m_StateDeadline = m_LastUpdateTime / 1000;
    ZebStateTransition(Symbol(ZEB_STATE_HIDE));
}

void ZebObject::SetType(const Symbol& type)
{
    MapObject::SetType(type);
    if (m_ZebRecord)
        m_ZebRecord->SetObjectType(type);
}

bool ZebObject::MeetsCondition(const Symbol& condition) const
{
    const Action* action = GetAction();
    if (action && action->IsType(condition))
        return true;
    return MapObject::MeetsCondition(condition);
}

bool ZebObject::IsPlayerZeb() const
{
    return m_Scene && m_Scene->GetPlayerZeb() == this;
}

bool ZebObject::IsControllable() const { return IsType(Symbol(OBJECT_ABSTRACT_ZEB)); }

bool ZebObject::ShouldAffectRoomLighting() const
{
    return m_Posture != POSTURE_LYING_BED && !IsType(Symbol(OBJECT_PEE_CLEANER));
}

Symbol ZebObject::CanLeaveScene() const
{
    if (IsBabysitting())
        return Symbol(STRING_BABYSITTER_MSG);
    SaveGame* save = m_ZebRecord ? m_ZebRecord->GetSaveGame() : nullptr;
    if (save && m_ZebRecord->IsAdult()) {
        const Symbol location = m_ZebRecord->GetMapLocation();
        if (save->GetAdultCountAtHouse(location) == 1 && save->GetBuildings().GetBabyConstructionHouse() == location)
            return Symbol(STRING_BABYBUILDING_MSG);
    }
    return Symbol();
}

DollComponent* ZebObject::GetDollComponent() const { return dynamic_cast<DollComponent*>(m_CreatureComponent.get()); }

void ZebObject::ReloadGoalPrompt() const
{
    IGoalKeeper* keeper = m_Scene ? m_Scene->GetGoalKeeper() : IGoalKeeper::GetCurrent();
    if (keeper)
        keeper->ReloadGoalUseObjectPrompt();
}

// ---- The person's record, state and identity ----

bool ZebObject::IsAdult() const
{
    return m_ZebRecord && m_ZebRecord->IsAdult();
}

void ZebObject::GetParents(Symbol& parent1, Symbol& parent2) const
{
    parent1 = Symbol();
    parent2 = Symbol();
    if (m_ZebRecord)
        m_ZebRecord->GetParentIDs(parent1, parent2);
}

} // namespace qf::app
