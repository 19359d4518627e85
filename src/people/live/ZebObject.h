// The live person of a scene: a placed object made for a save record while
// the person is in the scene. It keeps the action queue and runs the current
// action through its phases, its person state with the per-frame handler of
// that state, its posture and occupancy locks, its model loading and the
// components of special creatures. The record keeps what lasts.
//
// The sources are split by concern: ZebObject.cpp (life cycle, updates),
// ZebModels.cpp (model loading and view), ZebActionQueue.cpp and
// ActionData*.cpp (the queue), ZebPhaseMachine.cpp (the phase machine and
// the state transition), PhaseTimings.cpp and ZebCompletion.cpp (lengths
// and completion), ZebObjectQueries.cpp (what the person does, the person's
// own answers over its queue), ZebOccupancy.cpp
// (locks, carried objects, support), ZebWalking.cpp and
// PathfindComponent.cpp (walks), ZebPhaseSetup.cpp (each kind of
// phase), ZebAnimation.cpp and ZebLoopAnimations.cpp (animations),
// ZebPostures.cpp, ZebPositioning.cpp, ZebRandomSpots.cpp,
// ZebNeeds.cpp, ZebAutonomy.cpp; the sections below name the
// other slices.
#pragma once

#include "game/TimeValue.h"
#include "maz/MAZDescription.h"
#include "people/IZebObject.h"
#include "people/OccupiedLock.h"
#include "people/live/ActionData.h"
#include "symbols/ZebSymbol.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace m3g {
class Node;
}

namespace qf::serialization {
class Object;
}

namespace qf::app {

class Buff;
class CircularContextMenu;
class DollComponent;
class FashionDesignComponent;
class IPlacedObjectScene;
class ISceneGame;
class MinigameComponent;
class Moodgem;
class PathfindComponent;
// The person's components of the action queue, the phases and being away.
class ZebActionQueue;
class ZebCatchUp;
class ZebContextMenu;
class ZebPersistence;
class ZebPhaseMachine;
class ZebPhaseSetup;
class ZebPools;
// The components of the person's body and life.
class ZebAnimation;
class ZebAutonomy;
class ZebBuffs;
class ZebCareer;
class ZebMoney;
class ZebNeeds;
class ZebPostures;
class ZebRelationships;
class ZebSeaSickness;
// The components of the person's model, look, spots and interface hooks.
class ZebAppearance;
class ZebCompletion;
class ZebModels;
class ZebOccupancy;
class ZebUIHooks;
// The components of the person's movement and its animation phases.
class ZebLoopAnimations;
class ZebWalking;
class ZebPositioning;
class ZebRandomSpots;

// A developer switch: people idle where they stand.
extern bool g_CheatAIStationaryIdle;

class ZebObject : public MapObject, public IZebObject {
public:
    using ActionQueue = std::vector<std::shared_ptr<ActionData>>;

    // An animation request: the symbol and whether the model blends into it.
    struct Animation {
        Symbol m_Anim;
        bool m_Blend = true;
    };

    ZebObject(ISceneGame* scene, std::shared_ptr<ZebRecord> record);
    // Releases what the person owns; unless the game is shutting down, also
    // leaves the registry of live people.
    ~ZebObject() override;

    ISceneGame* GetScene() const { return m_Scene; }
    // The person's scene as placed objects reach it: its own scene when that
    // scene places objects, else the registered scene (a person a test or a
    // tool makes without a scene). Null while no scene is registered: a
    // scene that has ended answers no more, also to the people it
    // deactivates as it ends.
    IPlacedObjectScene* GetPlacedObjectScene() const;
    // The record is GetZebRecord (the placed object's GetRecord is its object
    // record); the shared pointer to it:
    const std::shared_ptr<ZebRecord>& GetRecordRef() const { return m_ZebRecord; }
    const std::shared_ptr<ZebRecord>& GetRecordPointer() const { return m_ZebRecord; }

    // ---- Life cycle (ZebObject.cpp) ----
    // First set-up of a person made for a record: components, the saved
    // queue restored, or ACTION_IDLE begun.
    virtual void Init(const Symbol& id, const Symbol& type);
    using MapObject::Init;
    // Brings the person into the scene at the position, on a special object
    // (a chair, a dance floor, a cot) when given.
    virtual void Activate(const Point3& position, int facing, MapObject* spawnObject);
    // Rebuilds a person whose model was kept or reloaded and resumes its
    // saved live state.
    void RestoreZeb() override;
    // Resets the per-activation state.
    virtual void ResetZeb(MapObject* spawnObject);
    // Takes the person out of the scene, saving first.
    virtual void Deactivate();
    void Update(int frameMS) override;
    void UpdateGameTick(int tickMS) override;
    // Advances the saved background actions of a person who is away.
    virtual void ProcessActionsOnInactiveZeb();
    bool IsActive() const override { return m_Active; }
    virtual void StartPlayerBehaviour();
    virtual void StartNPCBehaviour();
    virtual void HideForIntro(bool hide);
    void SetType(const Symbol& type) override;
    bool MeetsCondition(const Symbol& condition) const override;
    bool IsPlayerZeb() const override;
    // A human, not a pet or creature.
    virtual bool IsControllable() const;
    virtual bool ShouldAffectRoomLighting() const;
    // The string id that explains why the person may not leave, or empty.
    virtual Symbol CanLeaveScene() const;
    DollComponent* GetDollComponent() const;
    MinigameComponent* GetCreatureComponent() const { return m_CreatureComponent.get(); }
    FashionDesignComponent* GetFashionComponent() const { return m_FashionComponent.get(); }
    void SetMotivesEnabled(bool enabled) { m_MotivesEnabled = enabled; }
    bool AreMotivesEnabled() const { return m_MotivesEnabled; }
    void Render2D() override {}
    void SetKeepModelOnDeactivation(bool keep) { m_KeepModelOnDeactivation = keep; }
    // Asks the goal keeper to refresh its use-object prompts (after a model
    // load, a change of age or of the player's person).
    void ReloadGoalPrompt() const;

    // ---- view, camera and models (ZebModels.cpp: the component ZebModels) ----
    // Shown unless hidden or above the storey in view (stairs that span it
    // show the person on them).
    void UpdateInView() override;
    Point3 GetCameraFollowPosition() const override;
    void UpdateModel() override;
    virtual void ForceUpdateModel();
    void UpdateAnim3D(int frameMS) override;
    void DestroyModels() override;
    // The override angle while one is active, else the eased facing angle
    // (ZebPositioning.cpp).
    float GetFacingAngle() const override;
    // The model-loading runtime flag is set.
    bool IsLoading() const { return GetRuntimeFlag(kRuntimeFlagZebLoading); }
    // Loading in halves: prepared on the game thread, built on the loader's
    // worker, finished on the game thread.
    void PrepareBackgroundLoadParams() override;
    void LoadZebModelsBackgroundThread() override;
    void FinishThreadedLoad() override;
    virtual void LoadZebModelsGameThread();
    // The three loading steps on the calling thread, for a person placed at
    // once.
    void LoadZebModelsInCallingThread();
    bool IsModelLoadStarted() const;
    bool IsModelLoaded() const;
    Moodgem* GetMoodgem() const { return m_Moodgem.get(); }
    ZebModels& GetModels() const { return *m_Models; }
    // ---- end view, camera and models ----

    // ---- The action queue (ZebActionQueue.cpp: the component ZebActionQueue) ----
    // Queues a command: replaces the waiting action, begins it at once when
    // the person idles. An undefined action queues nothing.
    virtual void QueueZebAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                int arg6);
    // The same from the test houses' drivers and the context menu.
    void QueueZebAction(const Symbol& action, IMapObject* object) override;
    void QueueZebAction(const Symbol& action, IMapObject* object, const Symbol& argument, int value) override;
    // Queues right behind the current action (the queue may then hold
    // three).
    virtual void QueueZebActionAtFront(const Symbol& action, MapObject* arg1, const Tile& argTile,
                                       const Symbol& arg4, int arg6);
    // Puts the action in front of the current one and begins it.
    virtual void InterruptWithAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                                     int arg6);
    void BeginZebAction();
    // Ends the current action and begins the next; the queue is never left
    // empty.
    virtual void EndZebAction();
    // Asks the current action to stop at the next safe point.
    virtual void Interrupt();
    // Ends the current action at once (call with 0).
    void ActuallyInterruptImmediately(int depth);
    virtual void CancelCurrentActionWith(MapObject* object);
    void CancelQueuedActions();
    virtual void CancelQueuedActionsWith(MapObject* object);
    // Empties the queue without ending any entry and releases the locks.
    virtual void ClearActionQueue();
    void RemoveQueuedAction(int index);
    void KillAutonomousActions();
    void BeginShellAction();
    // alreadyReported: the same object's lack of actions was reported less
    // than 10 seconds ago.
    virtual void HandleNoAvailableActions(MapObject* object, bool& alreadyReported);
    virtual void ResetNoAvailableActions();
    bool HasNoAvailableActions() const;
    const ActionQueue& GetActionQueue() const { return m_ActionQueue; }
    // The current entry; null with an empty queue.
    ActionData* GetCurrentActionData() const { return m_ActionQueue.empty() ? nullptr : m_ActionQueue.front().get(); }
    const std::shared_ptr<ActionData>& GetShellAction() const { return m_ShellAction; }

    // ---- The phase machine (ZebPhaseMachine.cpp: the component ZebPhaseMachine) ----
    void BeginZebPhase(const Phase& phase);
    void EndZebPhase(bool holdNext = false);
    void FailZebPhase(bool quiet);
    bool JumpToLabeledPhase(const Symbol& label);
    void InjectPhase(const Symbol& phaseId);
    bool ContinueNextPhaseDoLoop(bool onlySetIndex);
    bool IsPhaseConditionalSatisfied(const Symbol& condition) const;
    bool OnErrorResumeNextEnabled() const;
    bool AllowAbstractUpdateOfLoop() const;
    int GetWaitPhaseWait(const Symbol& actionId, const Phase& phase) const;
    int GetWaitPhaseTimeOut(const Symbol& actionId) const;
    void ZebUpdateWait(int frameMS);
    void OnPhaseMsgBoxDismissed(const Symbol& tutorialId);
    // The only way the person state changes: the old state's exit, the
    // common step, the new state's entry.
    void ZebStateTransition(const Symbol& newState);
    ZebPhaseMachine& GetPhaseMachine() const { return *m_PhaseMachine; }

    // ---- completion (ZebCompletion.cpp: the component ZebCompletion) ----
    // The completed milliseconds of the current action; sets total.
    int64_t GetCurrentActionCompletionMS(int64_t& total, int depth);
    float GetCurrentActionTimeLeft();
    int64_t GetCurrentActionTimeLeftMS() override;
    // A fraction from 0 to 1.
    float GetCurrentActionCompletionPercentage(int depth) const override;
    ZebCompletion& GetCompletion() const { return *m_Completion; }
    // ---- end completion ----

    // ---- What the person does (ZebObjectQueries.cpp: the person's own
    // answers, read from its action queue and record; no state of their
    // own) ----
    const Action* GetAction() const override;
    Symbol GetZebActionID() const override;
    const Phase& GetZebPhase() const;
    Symbol GetZebPhaseID() const override;
    MapObject* GetZebActionArg1() const override;
    void SetZebActionArg1(MapObject* object);
    // Arg1 when it is a person.
    ZebObject* GetZebActionArg1ZebObject() const;
    IZebObject* GetZebActionArg1Zeb() const override;
    Tile GetZebActionArgTile() const;
    Symbol GetZebActionArg4() const override;
    Symbol GetZebActionQualityObjectType() const;
    bool IsCurrentActionPlatinum() const override;
    Symbol GetCurrentShellActionID() const override;
    bool IsDoingSupportAction() const override;
    bool IsPerformingHiddenAction() const;
    bool IsInBartendingState() const override;
    virtual bool IsIdle() const;
    virtual bool DoingSignificantAction() const;
    bool IsBusy() const override;
    bool IsPerformingUsefulAction() const override;
    bool IsLearning() const override;
    static bool IsValidBackgroundAction(const Action* action);
    virtual bool IsActionInQueue(const Symbol& type) const;
    bool IsObjectInActionQueue(const IMapObject* object) const override;
    Symbol GetCurrentActionID() const;
    Symbol GetCurrentActionIDForUI() const override;
    const Action* GetActionForDisplay(int depth) const;
    virtual IZebObject* GetActionAssociatedZeb() const;
    MapObject* GetSwapArgMapObject() const;
    MapObject* GetMapObjectForQuality() const;
    int GetActionArgQuality() const;
    ZebObject* GetSerializedActionArg1Zeb() const;

    // ---- occupancy, carried objects, support (ZebOccupancy.cpp: the component
    // ZebOccupancy) ----
    bool SetOccupied(MapObject* object, int slot, bool checkWalkable);
    bool OccupySpecialObject(OccupiedLock& lock, MapObject* object, bool appropriate);
    bool OccupyPostureObject(MapObject* object, bool appropriate) override;
    void OccupyCarryObject(MapObject* object);
    void ReleasePostureObject() override;
    void ReleaseOccupiedObject(MapObject* object);
    void ReleaseOccupiedObjects();
    void ReleaseCarryObject(const Symbol& animation);
    OccupiedLock GetOccupiedObject(const MapObject* object) const;
    virtual bool HasOccupied(const MapObject* object) const;
    void SetSupportNode(const Symbol& locator);
    void SetupSwingSupportModels(const Symbol& first, const Symbol& second);
    void ZebUpdateGetOccupied(int frameMS);
    void ZebUpdateSupport(int frameMS);
    const OccupiedLock& GetPostureLock() const { return m_PostureLock; }
    const OccupiedLock& GetCarryLock() const { return m_CarryLock; }
    const std::vector<OccupiedLock>& GetOccupiedObjects() const { return m_OccupiedObjects; }
    MapObject* GetPostureObject() const override { return m_PostureLock.m_Valid ? m_PostureLock.m_Object : nullptr; }
    ZebOccupancy& GetOccupancy() const { return *m_Occupancy; }
    // ---- end occupancy ----

    // ---- walking: the path follower's use (ZebWalking.cpp: the component
    // ZebWalking, which keeps the walk's gait) ----
    // Starts the walk of the current walk phase towards an interest point of
    // target, or towards point without one.
    virtual void ZebWalkTo(MapObject* target, const Point3& point);
    virtual void ZebUpdateWalking(int frameMS);
    float GetMovementSpeed() const;
    void SelectMovementAnim();
    Symbol GetMovementAnim(int walkSpeedFlag) const;
    int GetZebPathFlags() const;
    void StartOneShotMovementAnim(const Symbol& anim);
    virtual void RedirectPath(const Tile& tile);
    virtual void InvalidatePathfinding();
    virtual void SetWalkToMarkerVisible(bool show);
    bool ZebCanWalkTo(const Point3& point) const override;
    virtual bool ZebCanWalkTo(MapObject* object) const;
    // Sends the person off the lot through one of the house's exits.
    void QueueLeaveArea(const Symbol& destination);
    PathfindComponent* GetPathfindComponent() const { return m_PathfindComponent.get(); }
    ZebWalking& GetWalking() const { return *m_Walking; }
    // ---- end walking ----

    // ---- phase set-up: each kind of phase does its own (ZebPhaseSetup.cpp: the
    // component ZebPhaseSetup, which owns the search, flow-control, payment,
    // leaving, bartending and mini-game phases) ----
    virtual void BeginZebPhaseSpecificActions(const Phase& phase);
    ZebPhaseSetup& GetPhaseSetup() const { return *m_PhaseSetup; }
    using PhaseSetupFunction = std::function<void(ZebObject& person, const Phase& phase)>;
    static void InstallPhaseSetup(PhaseSetupFunction setup);
    // Operations of other concerns that the set-up calls: the ageing effect
    // (ZebBuffs.cpp) and the transient effect (ZebMoney.cpp).
    virtual void AddAgeFX();
    virtual void SpawnTransientEffect(const Symbol& type, const Symbol& locator);
    // ---- end phase set-up ----

    // ---- animation selection (ZebAnimation.cpp) ----
    // Renames, varies, records and plays the request.
    virtual void SetAnimation(const Animation& request, bool force);
    void SetAnimation(const Symbol& anim, bool force) { SetAnimation(Animation{anim, true}, force); }
    Symbol RenameAnimation(const Symbol& anim) const;
    Symbol RenameAnimationForVanity(const Symbol& anim, int slot) const;
    virtual uint32_t GetAnimationVariationFlags(bool otherGender) const;
    virtual Symbol GetChatAnimation(const ObjectType* partnerType) const;
    // The interest point this person holds on the object (an occupied lock
    // first, then the posture lock); -1 without one.
    int GetSlotHeldOn(const MapObject* object) const;
    // The gender the variation flags use: the record's, male without one.
    bool IsMaleForAnimation() const;
    ZebAnimation& GetAnimationSelection() const { return *m_Animation; }
    // ---- end animation selection ----

    // ---- loop, random and feedback animations, triggers and voices
    // (ZebLoopAnimations.cpp: the component ZebLoopAnimations, which keeps
    // the loop's stages and the random phase's choices) ----
    // Loop stages: 0 intro, 1 loop, 2 outro, 3 finished.
    virtual bool BeginLoopAnim(const Symbol& anim, const Phase& phase);
    virtual void ZebUpdateLoopAnim(int frameMS);
    virtual Symbol LoopAnimGetAnimForStage(const Phase& phase, int stage, int sequenceIndex) const;
    virtual void BeginRandomAnim(const Symbol& anim, const Phase& phase);
    virtual void SetRandomAnim();
    virtual void ZebUpdateRandomAnim(int frameMS);
    virtual void ZebFeedback(const Symbol& anim, TimeValue duration);
    virtual void ZebUpdateFeedback(int frameMS);
    virtual Symbol GetAnimationForFeedback(const Action* action, const Phase& phase) const;
    void PlayDivingAnimations(const Symbol& medal);
    virtual void BeginVocalisation(const Symbol& sound);
    void PlayZebbishSoundAction(const Symbol& action, bool unused);
    void OnAnimTrigger(const Symbol& trigger) override;
    void PlaySound(const Symbol& sound) override;
    ZebLoopAnimations& GetLoopAnimations() const { return *m_LoopAnimations; }
    // ---- end loop, random and feedback animations ----

    // ---- postures (ZebPostures.cpp, PostureData.cpp) ----
    // The set-up of the posture phases.
    virtual void PerformPhasePosture(const Phase& phase);
    // One posture step.
    virtual void ZebStateTransitionChangePosture();
    virtual void ZebUpdateChangePosture(int frameMS);
    virtual void ZebUpdateWaitForPosture(int frameMS);
    void ProcessPostureEvent(const Symbol& event);
    void SetPostureModel();
    virtual void RepositionForChairSitting();
    // The work-clothes mark a posture step sets (ZebCareer.cpp); undressing
    // is the appearance's (ZebAppearance.cpp).
    virtual void SetWearingWorkClothes(bool on);
    // Runtime flag: the spin costume change has switched to the posture
    // model (the bit that starting an animation clears).
    static constexpr uint32_t kRuntimeFlagSpinChangeSwitched = 0x10000;
    ZebPostures& GetPostures() const { return *m_Postures; }
    // ---- end postures ----

    // ---- positioning and facing (ZebPositioning.cpp: the component
    // ZebPositioning, which turns the eased facing angle) ----
    // Moves the person to the position with the facing, keeping the rooms'
    // lists of people right.
    void Reposition(const Point3& position, int facing) override;
    void SnapToWalkableLocation();
    bool RepositionFromInterestPoint(const Tile& relative, int ipFacing, MapObject* object, bool entering);
    virtual void RepositionForUpHigh();
    virtual void RepositionToObject(MapObject* object);
    virtual void SnapFacingAngle();
    virtual void UpdateFacing(int frameMS);
    void UpdateInterpolatedTurn(int frameMS);
    virtual bool StartAnimatedTurn();
    virtual void ZebUpdateFacingAnimation(int frameMS);
    bool SetFacingFromSpecificInterestPoint(MapObject* object, int slot);
    virtual bool SetFacingFromInterestPoint(MapObject* object);
    // A facing, and the clear length in tiles.
    virtual int GetClearFrisbeeThrowDir(int& length) const;
    // A facing, or -1.
    virtual int GetClearFacingDir(bool allowDiagonal) const;
    ZebPositioning& GetPositioning() const { return *m_Positioning; }
    // ---- end positioning ----

    // ---- random walk targets (ZebRandomSpots.cpp: the component
    // ZebRandomSpots): each writes the current action's target tile ----
    void WalkToRandomSpotCloseBy();
    void WalkToRandomSpotInRoom();
    void WalkToRandomSpotOutside();
    void WalkToRandomSpotNearHouse(bool leaveRoom, bool teleportIfNeeded);
    ZebRandomSpots& GetRandomSpots() const { return *m_RandomSpots; }
    // ---- end random walk targets ----

    // ---- needs (ZebNeeds.cpp) ----
    virtual void UpdateMotives(int ms);
    virtual void SetMotiveLevel(const Symbol& motive, float level);
    // Adds a change after the trait and buff modifiers.
    void AdjustMotiveLevel(const Symbol& motive, float change);
    void UpdateMotivesForPhaseDoLoop(const Phase& phase, TimeValue elapsed);
    // The average the person would have had it been ticking since its last
    // tick.
    float GetPredictedMotiveAverage() const;
    bool IsHousebound() const override;
    bool IsSleeping() const;
    void MaybeInspireOnLoad() override;
    ZebNeeds& GetNeeds() const { return *m_Needs; }
    // ---- end needs ----

    // ---- autonomy (ZebAutonomy.cpp: the component ZebAutonomy; its tables
    // in Autonomy.cpp) ----
    virtual void ZebUpdateIdle(int frameMS);
    // Chooses and queues an action of the person's own.
    void DoAutonomy();
    // A pet goes to the object that called it over.
    void QueueAutonomousActionFor(MapObject* object);
    // Whether this person can start a chat with the other
    // (ZebRelationships.cpp).
    virtual bool IsZebTalkableTo(ZebObject* other) const;
    ZebAutonomy& GetAutonomy() const { return *m_Autonomy; }
    // ---- end autonomy ----

    // ---- saved state (ZebPersistence.cpp: the component ZebPersistence) ----
    // Writes the live state into the record's "zeb_persistence"; without
    // force, only for an active person at the loaded house or away on a
    // background action.
    virtual void Serialize(bool force);
    void Serialize() override { Serialize(false); }
    // The queue and its timers alone, into the record's save object.
    virtual void SerializeCurrentActionOnly();
    // Restores the queue, the shell action and the phase timers; inactive:
    // the person is not in the scene, so no target object is looked up.
    // True when a valid saved queue was read.
    virtual bool DeserializeActions(const serialization::Object& object, bool inactive);
    virtual void SerializeActions(serialization::Object& object);
    // Restores the live state when the saved state passes
    // ValidateSerialisation; otherwise leaves the person as it is.
    void Deserialize() override;
    // Whether the saved state may be restored.
    bool ValidateSerialisation(const serialization::Object& object) const;
    bool IsPersistenceValid(const Symbol& place) const override;
    // The saved "valid" mark alone (false when missing).
    virtual bool IsPersistenceMarkedValid() const;
    // A restored person in its work clothes (ZebCareer.cpp).
    virtual void PutOnWorkClothes();
    // ---- end saved state ----

    // ---- catch-up after a resume (ZebCatchUp.cpp: the component ZebCatchUp) ----
    // Catches up that many seconds of real time; true when it stopped to
    // wait for a partner with time left (the scene calls it again).
    bool RestoreRealTimeActionState(float seconds) override;
    // The finishing step after all passes.
    virtual void PostRestoreRealTimeActionState(float seconds);
    // Undresses a person in a pool, dresses one out of it after a walk.
    virtual void UpdateNakedState(const Action* action);
    // Poses the model (and its attached model) where the animation would
    // be after ms; returns the time posed.
    int AbstractExecuteAnimation(int ms, const Symbol& animation) override;
    ZebCatchUp& GetCatchUp() const { return *m_CatchUp; }
    // ---- end catch-up ----

    // ---- payment phases (ZebPaymentPhases.cpp, a part of the phase set-up) ----
    // Runs the action in place of the current one, the object as its target.
    void PerformPhaseInvokeSubAction(const Symbol& actionId, MapObject* object);
    // Plays the phase's feedback animation for the action and applies the
    // action's one-off effects.
    virtual void PerformPhaseFeedback(const Symbol& actionId, const Phase& phase);
    // The answer to a consumable's purchase box (ZebMoney.cpp).
    virtual void BuyConsumableConfirmed(bool confirmed);
    // ---- end payment phases ----

    // ---- context menu (ZebContextMenu.cpp: the component ZebContextMenu) ----
    // A tap on this person by the actor (the menu is the component's).
    CreateContextMenuResult CreateContextMenu(ZebObject* actor, bool probe) override;
    ZebContextMenu& GetContextMenu() const { return *m_ContextMenu; }
    // ---- end context menu ----

    // ---- interface hooks (ZebUIHooks.cpp: the component ZebUIHooks) ----
    // The busy bar over the person and the person it acts on.
    virtual void TryShowBusyBar();
    // The progress panel of the action the player cares about (a helper
    // shows its leader's).
    void DisplayActionProgressPanel() override;
    // Taps on the person's world icons: the hobby wait icon, a pet's
    // treasure, and the stop of the fashion-design slot machine with its
    // result.
    void WaitIconTapped();
    virtual bool IsWaitingForTreasureTap() const;
    virtual void DigUpTreasureIconTapped();
    void FashionDesignIconTapped(int result);
    // Finishes the current action at once (the progress dialog's quick
    // completion, false; the fed toddler's own completion, true). It
    // charges nothing.
    void CompleteCurrentActionForUI(bool nested) override;
    // Completes the current action as cancelled and reports the cancel.
    void CancelCurrentActionForUI() override;
    void InterruptWithActionForUI(const Symbol& action) override
    {
        InterruptWithAction(action, nullptr, Tile::NotSet, Symbol(), -1);
    }
    // Where the censor patch sits and how large it is.
    Point3 GetCensorPosition() const;
    float GetCensorScale() const;
    // Quick completion runs at most this many passes over its participants.
    static constexpr int kMaxQuickCompletePasses = 11;
    ZebUIHooks& GetUIHooks() const { return *m_UIHooks; }
    // ---- end interface hooks ----

    // ---- buffs (ZebBuffs.cpp: the component ZebBuffs) ----
    // The events the person completed since the last buff pass, which the
    // buffs' conditions read; kept once each.
    void CompleteEvent(const Symbol& event) override;
    bool HasCompletedEvent(const Symbol& event) const override;
    // The buff pass of the game tick: the held buffs timed, chained and
    // ended, then the buffs of the person's kind whose conditions hold
    // started.
    virtual void UpdateExistingBuffs(int ms);
    virtual void CheckForNewBuffs();
    // Starts the buff unless its resolution is already triggered: its
    // immediate motive changes, the buffs it excludes removed, its custom
    // effects and its trigger event. A buff the data lacks starts nothing.
    virtual void ActivateBuff(const Symbol& buff);
    // The particle effects and walk of a buff that ended.
    void DeactivateBuffCustomEffects(const Symbol& buff);
    void AddStinkFX();
    // The ageing timers, before the placed object's own handling.
    void OnPersistentTimerComplete(const Symbol& timer) override;
    // The particle effects of the held buffs, again after a model change.
    virtual void ReapplyBuffFX();
    // The effects of snuggling and of a wedding, which their animations
    // start.
    virtual void AddSnuggleFX();
    virtual void AddWeddingFX();
    ZebBuffs& GetBuffs() const { return *m_Buffs; }
    // ---- end buffs ----

    // ---- sea sickness (ZebSeaSickness.cpp) ----
    // Accepts only standing, idle adults and tweens outside pools.
    virtual bool StartSeaSickness();
    virtual void StartVomit();
    // The handler of the sea-sick person state.
    virtual void ZebUpdateSeaSickness(int frameMS);
    ZebSeaSickness& GetSeaSickness() const { return *m_SeaSickness; }
    // ---- end sea sickness ----

    // ---- relationships and company (ZebRelationships.cpp) ----
    // Applies the effect toward the other person `count` times (once for a
    // count below 2), each amount truncated to a whole number.
    void ApplyRelationshipEffect(const ActionRelationshipEffect& effect, IZebObject* other, int count) override;
    // Moves friendship and romance with the other and follows the state the
    // new levels lead to; amounts that are not finite count 0.
    void AdjustRelationshipLevels(ZebObject* other, float friendship, float romance);
    // Events, goals, watchers and the milestone reward of a new state, then
    // the record takes it; nothing without another person.
    void OnRelationshipStateChange(ZebObject* other, const Symbol& oldState, const Symbol& newState);
    // The answer to another person's finished action on this one; true when
    // the chosen effect asks the caller to respond.
    bool RespondToAction(const Symbol& action, ZebObject* actor);
    void RespondToAction(const Symbol& action, IZebObject* actor) override;
    // The target is a person and the two sit on chairs at the same point.
    bool IsSeatedConversation() const;
    // The actions either person may do with the other, by their actor flags.
    void GetAppropriateZebToZebActions(std::vector<const Action*>& out, ZebObject* other) const;
    uint32_t GetActorFlags() const override;
    virtual bool IsMarried() const;
    // True with the refusal text when the two cannot move in together.
    bool GetAskToMoveInFailMessage(ZebObject* other, String& text) const;
    ActionRelationshipEffect GetRelationshipEffect(const Symbol& actionId, const Symbol& targetId) const override;
    virtual void ChangeRelationshipState(ZebObject* other, const Symbol& newState);
    virtual bool RespondToEvent(const Symbol& event, MapObject* source, MapObject* target);
    // The two people's conversation partners, and this one's cleared.
    virtual void SetConversation(ZebObject* a, ZebObject* b);
    virtual void ClearConversation();
    // The states of getting another's attention and of listening.
    virtual void ZebUpdateGetAttention(int frameMS);
    virtual void ZebUpdateListen(int frameMS);
    bool IsBabysitting() const override;
    bool NeedsToTakeCareOfBabyInCot() const override;
    int CheckXPRequirements(int xp, IMapObject* placedObject) const override;
    ZebRelationships& GetRelationships() const { return *m_Relationships; }
    // ---- end relationships and company ----

    // ---- careers and work (ZebCareer.cpp: the component ZebCareer) ----
    // The go-to-work flags of the shift at the current game minute.
    static constexpr int kWorkTimeEarly = 1;
    static constexpr int kWorkTimeOnTime = 2;
    static constexpr int kWorkTimeLate = 4;
    static constexpr int kWorkTimeNone = 8;
    // The object record's value: the UTC second until which the go-to-work
    // reminder rests.
    static constexpr const char* kGoToWorkMessageKey = "gotowork_message";
    // One of the flags above; none without a career, with the workplace
    // locked, after a day's work, on a day off or with hours that are no
    // time of day.
    int GetTimeFlags() const;
    bool HasWorkedToday() const;
    bool CanGotoWork() const override;
    bool IsGoToWorkMessageAllowed();
    virtual bool GoToWorkMessageNeeded();
    virtual void GotoWorkMessageShown();
    virtual TimeValue GetWorkDuration(const Symbol& career) const;
    virtual Symbol GetWorkAction() const;
    bool IsWorking() const override;
    bool IsCompeting() const override;
    // The object is of the career's workplace type.
    bool IsPlaceForWork(const MapObject* object) const;
    // The work day starts: at work, the day's start and the last work day
    // recorded (again when forced).
    void PerformPhaseWork(bool force);
    virtual void SetupBeingAtWork();
    virtual void PerformPhaseWorkEnd();
    virtual void CareerDayWorked();
    bool CareerPassNextLevelRequirements() const override;
    void SetCareer(const Symbol& career, int level, int optionalStartTimeIndex) override;
    void LoseJob() override;
    virtual void PerformPhaseCompeteEnd();
    // Puts the person into the competition phase with its whole length.
    void SetupBeingAtWorldRecordCenter() override;
    // The career's demotion layout; empty without a career.
    CString GetCareerDemotionLayout() const;
    // The promotion dialog's layout for the person's career, or for its
    // hobby of that id at the hobby's level, by whether the level and the
    // next one unlock anything; empty without a career.
    CString GetCareerPromotionLayout(const Symbol& careerOrHobby) const override;
    // Offers the person the careers open to it; a person at work gets its
    // action progress panel instead.
    static void StartCareerSelection(ZebObject* zeb);
    void StartCareerSelection() override { StartCareerSelection(this); }
    virtual void PutOnHomeClothes();
    bool IsWearingWorkClothes() const override;
    // The work outfit; isFullOutfit says whether it replaces the whole
    // appearance.
    virtual bool GetWorkOutfit(MAZDescription& description, bool& isFullOutfit) const;
    ZebCareer& GetCareer() const { return *m_Career; }
    // ---- end careers and work ----

    // ---- money, experience and rewards (ZebMoney.cpp) ----
    // Every change of the player's Zebcoins, lifestyle points and
    // experience made for a person goes through these three: telemetry
    // when a reason is given, a floating value above an active person.
    // An amount of 0 changes nothing.
    void AdjustZebcoins(int amount, const std::wstring& reason);
    // Negative amounts spend; an amount of 0 still shows its value.
    void AdjustLifestylePoints(int amount, const std::wstring& reason);
    // The cupcake fills every need for lifestyle points while the mood is
    // low enough; false when it is refused, nothing changed then.
    bool CanCupcake() const;
    bool Cupcake();
    // The Zebcoins the action costs this person (its fourth argument names
    // what is bought).
    int GetZebcoanCostForAction(const Symbol& action) const override;
    // What cooking the meal from home costs; both 0 for no meal or one the
    // inventory holds, both untouched for a meal without an object type.
    void GetMealCost(const struct Meal* meal, int& money, int& lifestylePoints) const;
    // The icon of the meal's object type; empty without one.
    static const char* GetMealIcon(const Symbol& meal);
    // The cancel or quick-complete effect above an active person.
    void DisplayActionEffect(bool cancelled);
    void AdjustXP(int amount, const std::wstring* reason) override;
    virtual void AwardTreasure();
    virtual float GetSkillIncreaseFactor() const;
    virtual void HandleHobbySkillIncrease(const Symbol& hobby, float amount);
    // The celebration action (possibly empty) and its target.
    virtual Symbol GetActionCompleteCelebration(bool cancelled, MapObject*& target);
    virtual bool HasHobbyWaitIcon() const;
    bool IsHobbyTraining() const override;
    ZebMoney& GetMoney() const { return *m_Money; }
    // ---- end money, experience and rewards ----

    // ---- leaving the lot, pools and stairs (ZebLeavingPhases.cpp, ZebPools.cpp) ----
    // The kinds that move the person without walking or take it off the lot
    // are a part of the phase set-up (ZebLeavingPhases.cpp).
    // Pools, the bath, the pee cleaner and stairs (ZebPools.cpp: the
    // component ZebPools).
    // Pools: who may swim, leave, and how dirty the water may be.
    bool CanLeavePool() const;
    // Cleans the pool in front (or under) the person by the share of the
    // phase's "pool_clean_amount" that `seconds` of the phase make up.
    void UpdatePoolCleaning(float seconds);
    // Writes a walkable spot of the person's pool (else its own tile) into
    // the current action's tile.
    void WalkToRandomSpotInPool();
    // The nearest free puddle by path on the person's storey, locked and
    // written into the current action's tile; false without one.
    bool WalkToRandomPeeCleanerTarget();
    // The station whose record names this person as its cleaner; null when
    // none.
    MapObject* GetPeeCleanerStation() const override;
    bool CheckPeeCleanerAtStation(MapObject* station) const override;
    virtual bool CanSwim() const;
    virtual bool PoolIsTooDirty() const;
    virtual void PerformPhaseUseStairsEnd();
    // Whether a toddler in the bath faces left, which its bath animations
    // and the bather beside it follow.
    virtual bool IsToddlerFacingLeftInBath() const;
    // The no-ladder tutorial, once a save, for a person who cannot leave
    // its pool (the catch-up asks after a walk into the water).
    virtual void CheckForNoLadderTutorial();
    ZebPools& GetPools() const { return *m_Pools; }
    // ---- end leaving the lot, pools and stairs ----

    // ---- appearance (ZebAppearance.cpp: the component ZebAppearance) ----
    // The model and the portraits take the record's look.
    virtual void UpdateAppearance();
    // The character editor's modes a person opens it in: its own look, a
    // new person's, each also while the house template is edited.
    static constexpr int kAppearanceEditorEdit = 2;
    static constexpr int kAppearanceEditorEditTemplate = 3;
    static constexpr int kAppearanceEditorNew = 10;
    static constexpr int kAppearanceEditorNewTemplate = 11;
    // The loading the editor's scene needs.
    static constexpr uint32_t kAppearanceEditorLoadMask = 263;
    // The model's appearance while a costume is worn.
    static constexpr int kAppearanceCostume = 2;
    // Opens the character editor on this person; the model takes the new
    // look once the player accepts one.
    virtual void EditAppearance();
    // Opens the appearance editor with a randomise option (1 a new adult,
    // 2 a new baby) and the new person's cost in Zebcoins and lifestyle
    // points, charged when it is accepted; `abandoned` runs when the player
    // leaves without it.
    virtual void NewAppearance(const std::function<void()>& abandoned, int randomise, int zebcoins,
                               int lifestylePoints);
    // Ages the person at once: its type, stored look, model, cot and buffs
    // follow the new age.
    virtual void ForceChangeAge(const Symbol& age);
    // Undressed: the model's state, or during an abstract update the
    // stored appearance type.
    bool IsNaked() const;
    // A phase's costume on the model only, the spin change's choice of
    // clothes, and undressing (a posture step asks for it).
    virtual void ApplyCostume();
    virtual void HandleSpinChangeCostume();
    virtual void MakeModelNaked();
    ZebAppearance& GetAppearance() const { return *m_Appearance; }
    // ---- end appearance ----

    // ---- bartending and mini-games (ZebBartending.cpp, ZebMinigames.cpp) ----
    // The bar's and the hobby mini-games' phases are parts of the phase
    // set-up.
    // The handler of the bartender's person state.
    void ZebUpdateBartender(int frameMS);
    // ---- end bartending and mini-games ----

    // ---- The person's record, state and identity (ZebObject.cpp), as the
    // scene, the screens and the person interface ask them ----
    ZebRecord* GetZebRecord() const override { return m_ZebRecord.get(); }
    bool IsAdult() const override;
    virtual void GetParents(Symbol& parent1, Symbol& parent2) const;
    Symbol GetCurrentState() const { return m_ZebState; }
    Symbol GetPosture() const override { return m_Posture; }
    bool HasPlayerBehaviour() const { return m_PlayerBehaviour; }
    bool IsHiddenForIntro() const { return m_ZebState == Symbol(ZEB_STATE_HIDE); }
    MapObject* GetActivationSupport() const { return m_Support.get(); }
    const IMapObject* GetPersonObject() const override { return this; }
    // For the placed object and the person interface alike.
    ZebObject* ToZebObject() override { return this; }

    // ---- The person's fields, named as every part of the simulation uses
    // them ----
    // Runtime flag bits of a person.
    static constexpr uint32_t kRuntimeFlagInterrupted = 0x2;
    static constexpr uint32_t kRuntimeFlagEndedEarly = 0x4;
    static constexpr uint32_t kRuntimeFlagCleared8 = 0x8;
    static constexpr uint32_t kRuntimeFlagFailNextAction = 0x10;
    static constexpr uint32_t kRuntimeFlagCleared1000 = 0x1000;
    static constexpr uint32_t kRuntimeFlagPostureLeftSide = 0x2000;
    static constexpr uint32_t kRuntimeFlagRefreshTint = 0x1000000;
    static constexpr uint32_t kRuntimeFlagTargetHighlight = 0x4000000;

    Symbol m_ConversationPartner;
    Symbol m_PreviousConversationPartner;
    Symbol m_FeedbackAnim;
    bool m_FeedbackIsTimed = false;
    // Whether the feedback animation loops, and its two variation indices
    // (-1 between phases).
    bool m_FeedbackAnimLoops = false;
    int32_t m_FeedbackAnimIndex = -1;
    int32_t m_FeedbackAnimVariation = -1;
    // UTC seconds; -1 for none. Saved as "feedback_time".
    int64_t m_StateDeadline = -1;
    Symbol m_CurrentAnim;
    Symbol m_ZebState{ZEB_STATE_NONE};
    // Milliseconds since the last state transition; stops growing at
    // 3,000,000.
    int32_t m_TimeInState = 0;
    float m_FacingAngle = 0.0f;
    Symbol m_Posture{POSTURE_STANDING};
    Symbol m_TargetPosture;
    OccupiedLock m_PostureLock;
    int32_t m_NeedCheckTimer = 0;
    int32_t m_RegularAutonomousActionTimer = 0;
    Symbol m_DelayedSound;
    int32_t m_DelayedSoundCountdown = -1;
    Symbol m_LoopingSound;
    ActionQueue m_ActionQueue;
    std::unique_ptr<PathfindComponent> m_PathfindComponent;
    bool m_Running = false;
    qf::Ref<ZebObject> m_SupportController;
    midp::ReferenceCountedPointer<::m3g::Node> m_SupportNode;
    // UTC seconds at which the running phase loop ends; 0 when none runs.
    int64_t m_PhaseLoopTimer = 0;
    int64_t m_PhaseLoopLastTime = 0;
    bool m_QueueChanged = false;
    std::vector<OccupiedLock> m_OccupiedObjects;
    std::unique_ptr<Moodgem> m_Moodgem;
    int32_t m_CommodityDecayTimer = 0;
    int32_t m_RelationshipDecayTimer = 0;
    // UTC milliseconds of the last game tick.
    int64_t m_LastUpdateTime = 0;
    // 0 while the phase runs, 1 ended and 2 failed during an abstract
    // update, 3 once the action ended.
    int32_t m_AbstractPhaseResult = 0;
    int32_t m_CompletedPhaseTime = 0;
    int32_t m_PhaseElapsedTime = 0;
    int32_t m_PhaseLength = 0;
    // Computed on first use; 0 = not yet.
    int32_t m_ActionLength = 0;
    bool m_MotivesEnabled = true;
    bool m_Active = false;
    bool m_KeepModelOnDeactivation = false;
    OccupiedLock m_CarryLock;
    std::shared_ptr<ActionData> m_ShellAction;
    int32_t m_ShellElapsedTime = 0;
    int32_t m_ShellActionLength = 0;
    std::unique_ptr<MinigameComponent> m_CreatureComponent;
    std::unique_ptr<FashionDesignComponent> m_FashionComponent;
    // The action queue's own steps and state.
    std::unique_ptr<ZebActionQueue> m_ActionQueueComponent;
    int32_t m_FailuresThisFrame = 0;
    // The phase set-up and its kinds' parts.
    std::unique_ptr<ZebPhaseSetup> m_PhaseSetup;
    // The phase machine.
    std::unique_ptr<ZebPhaseMachine> m_PhaseMachine;
    // ---- fields: saved state ----
    std::unique_ptr<ZebPersistence> m_Persistence;
    // ---- end fields: saved state ----
    // ---- fields: catch-up ----
    std::unique_ptr<ZebCatchUp> m_CatchUp;
    // ---- end fields: catch-up ----
    // ---- fields: search phases ----
    // ---- end fields: search phases ----
    // ---- fields: flow phases ----
    // ---- end fields: flow phases ----
    // ---- fields: payment phases ----
    // ---- end fields: payment phases ----
    // ---- fields: context menu ----
    std::unique_ptr<ZebContextMenu> m_ContextMenu;
    // ---- end fields: context menu ----
    // ---- fields: buffs ----
    // ---- end fields: buffs ----
    // ---- fields: relationships and company ----
    // ---- end fields: relationships and company ----
    // ---- fields: careers and work ----
    // ---- end fields: careers and work ----
    // ---- fields: money, experience and rewards ----
    // ---- end fields: money, experience and rewards ----
    // ---- fields: leaving the lot, pools and stairs ----
    std::unique_ptr<ZebPools> m_Pools;
    // ---- end fields: leaving the lot, pools and stairs ----

    // ---- Fields the scene reads and writes ----
    // ---- life: how they follow the person's own: m_InScene from a
    // finished model load (FinishThreadedLoad) until Deactivate;
    // m_ModelLoadingOrLoaded from a prepared load until DestroyModels ----
    // Its models are loaded into the scene.
    bool m_InScene = false;
    bool m_NeedsAdjustment = false;
    bool m_ModelLoadingOrLoaded = false;
    bool m_NeededByNextLot = false;

private:
    // ---- life: the update's own steps ----
    // Time in state stops growing once it has reached this.
    static constexpr int32_t kTimeInStateLimit = 3000000;
    // Calls the handler of the person state.
    void UpdateState(int frameMS);
    // The hidden state: hidden every frame until its deadline, if any.
    void ZebUpdateHide();

    ISceneGame* m_Scene;
    IPlacedObjectScene* m_PlacedScene;
    std::shared_ptr<ZebRecord> m_ZebRecord;
    qf::Ref<MapObject> m_Support;
    bool m_PlayerBehaviour = false;
    // The components of the person's body and life, made in the
    // constructor, each reaching the person through its public members.
    std::unique_ptr<ZebAnimation> m_Animation;
    std::unique_ptr<ZebAutonomy> m_Autonomy;
    std::unique_ptr<ZebBuffs> m_Buffs;
    std::unique_ptr<ZebCareer> m_Career;
    std::unique_ptr<ZebMoney> m_Money;
    std::unique_ptr<ZebNeeds> m_Needs;
    std::unique_ptr<ZebPostures> m_Postures;
    std::unique_ptr<ZebRelationships> m_Relationships;
    std::unique_ptr<ZebSeaSickness> m_SeaSickness;
    // The components of the person's model, look, spots and interface hooks,
    // made in the constructor, each reaching the person through its public
    // members.
    std::unique_ptr<ZebAppearance> m_Appearance;
    std::unique_ptr<ZebCompletion> m_Completion;
    std::unique_ptr<ZebModels> m_Models;
    std::unique_ptr<ZebOccupancy> m_Occupancy;
    std::unique_ptr<ZebUIHooks> m_UIHooks;
    // The components of the person's movement and its animation phases, made
    // in the constructor with the person's scene.
    std::unique_ptr<ZebLoopAnimations> m_LoopAnimations;
    std::unique_ptr<ZebWalking> m_Walking;
    std::unique_ptr<ZebPositioning> m_Positioning;
    std::unique_ptr<ZebRandomSpots> m_RandomSpots;
};

} // namespace qf::app
