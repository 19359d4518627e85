// The live person of a scene: a placed object made for a scene and a save
// record, with the operations the scene, its screens and the other people
// call. Every operation has a neutral default; the people simulation's own
// behaviour derives from it.
#pragma once

#include "game/TimeValue.h"
#include "people/IZebObject.h"
#include "symbols/ZebSymbol.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qf::app {

class ISceneGame;

class ZebObject : public MapObject, public IZebObject {
public:
    // An action handed to QueueZebAction, as the person keeps it.
    struct QueuedAction {
        Symbol m_Action;
        qf::Ref<MapObject> m_Object;
        Tile m_Tile;
        Symbol m_Argument;
        int m_Position = 0;
    };

    ZebObject(ISceneGame* scene, std::shared_ptr<ZebRecord> record);
    // Leaves the live-person registry; unless the game is shutting down, also
    // leaves the scene as Deactivate does.
    ~ZebObject() override;

    ISceneGame* GetScene() const { return m_Scene; }
    const std::shared_ptr<ZebRecord>& GetRecordPointer() const { return m_ZebRecord; }

    // ---- Set-up, per-frame and per-tick updates ----
    // Sets the new person up with its id and type.
    virtual void Init(const Symbol& id, const Symbol& type);
    using MapObject::Init;
    // The people simulation builds the frame update; it does nothing yet.
    void Update(int ms) override;
    void UpdateGameTick(int ms) override;
    // Holds every need at half of its maximum while the game's motive decay
    // is off; the simulation's decay runs otherwise.
    virtual void UpdateMotives(int ms);

    // ---- Being in the lot ----
    // Places the person and starts it: it enters the scene and the registry
    // of live people under its id.
    virtual void Activate(const Point3& position, int facing, MapObject* support);
    // Takes the person out of the lot and clears its in-scene flag.
    virtual void Deactivate();
    bool IsActive() const override { return m_Active; }
    MapObject* GetActivationSupport() const { return m_Support.get(); }
    // Loading the person's models, in three steps (the middle one may run
    // on the loader's worker thread): the game thread marks the models as
    // loading or loaded; the build comes with the people simulation; the
    // game thread takes them into the scene and clears the loading flag.
    void PrepareBackgroundLoadParams() override;
    void LoadZebModelsBackgroundThread() override;
    void FinishThreadedLoad() override;
    // The three steps on the calling thread, for a person placed at once.
    void LoadZebModelsInCallingThread();
    // Resumes the saved state in the scene; the people simulation builds it.
    void RestoreZeb() override {}
    virtual void HideForIntro(bool hide) { m_HiddenForIntro = hide; }
    bool IsHiddenForIntro() const { return m_HiddenForIntro; }

    // ---- Saving and resuming ----
    // The people simulation builds saving the person and its actions.
    virtual void Serialize(bool currentActionOnly);
    void Serialize() override { Serialize(false); }
    virtual void SerializeCurrentActionOnly() {}
    // True when it wants another pass; the stand-in never does.
    virtual bool RestoreRealTimeActionState(float seconds);
    virtual void PostRestoreRealTimeActionState(float seconds) { (void)seconds; }
    // The saved state is marked valid, located at the place and consistent.
    bool IsPersistenceValid(const Symbol& place) const override;
    virtual bool IsPersistenceMarkedValid() const { return m_PersistenceMarkedValid; }
    void SetPersistence(bool markedValid, const Symbol& place);

    // ---- Actions ----
    const Action* GetAction() const override { return nullptr; }
    Symbol GetZebActionID() const override;
    MapObject* GetZebActionArg1() const override;
    IZebObject* GetZebActionArg1Zeb() const override { return nullptr; }
    virtual Symbol GetCurrentShellActionID() const { return Symbol(); }
    virtual Symbol GetCurrentActionIDForUI() const { return GetZebActionID(); }
    // Queues the action; position -1 and 0 put it in front of the queue's
    // waiting actions, any other position at the end.
    virtual void QueueZebAction(const Symbol& action, MapObject* object, const Tile& tile, const Symbol& argument,
                                int position);
    // The same from the test houses' drivers and the context menu: in
    // front, no tile or partner.
    void QueueZebAction(const Symbol& action, IMapObject* object) override;
    virtual void ClearActionQueue() { m_Queue.clear(); }
    const std::vector<QueuedAction>& GetActionQueue() const { return m_Queue; }
    // True when the current or a queued action is of the kind.
    virtual bool IsActionInQueue(const Symbol& kind) const;
    virtual void CancelQueuedActionsWith(MapObject* object);
    virtual void CancelCurrentActionWith(MapObject* object);
    // Path finding comes with the people simulation; until then these do
    // nothing.
    virtual void InvalidatePathfinding() {}
    virtual void RedirectPath(const Tile& tile) { (void)tile; }
    bool IsDoingSupportAction() const override { return false; }
    bool IsCurrentActionPlatinum() const override { return false; }
    virtual bool DoingSignificantAction() const { return false; }
    virtual void DisplayActionProgressPanel() {}
    virtual IZebObject* GetActionAssociatedZeb() const { return nullptr; }
    Symbol GetZebPhaseID() const override { return Symbol(); }
    float GetCurrentActionCompletionPercentage(int unused) const override { (void)unused; return 0.0f; }
    MapObject* GetPostureObject() const override { return nullptr; }
    virtual void HandleNoAvailableActions(MapObject* object, bool& switchPlayer);
    virtual void ResetNoAvailableActions() { m_NoAvailableActions = false; }
    bool HasNoAvailableActions() const { return m_NoAvailableActions; }
    virtual bool IsWaitingForTreasureTap() const { return false; }
    virtual void DigUpTreasureIconTapped() {}
    virtual bool HasOccupied(MapObject* object) const { (void)object; return false; }
    virtual bool ZebCanWalkTo(MapObject* object) const { (void)object; return true; }

    // ---- Events ----
    // Whether the person responded; the people simulation builds the
    // answers, the stand-in never responds.
    virtual bool RespondToEvent(const Symbol& event, MapObject* source, MapObject* target);
    // The events the person completed, each kept once.
    void CompleteEvent(const Symbol& event) override;
    bool HasCompletedEvent(const Symbol& event) const override;

    // ---- Who the person is ----
    ZebRecord* GetZebRecord() const override { return m_ZebRecord.get(); }
    virtual bool IsPlayerZeb() const;
    // The humans.
    virtual bool IsControllable() const { return m_Controllable; }
    void SetControllable(bool controllable) { m_Controllable = controllable; }
    virtual bool IsBusy() const { return m_Busy; }
    void SetBusy(bool busy) { m_Busy = busy; }
    virtual bool CanSwim() const { return false; }
    // The record's age; false without a record.
    virtual bool IsAdult() const;
    virtual void GetParents(Symbol& parent1, Symbol& parent2) const;
    virtual bool IsBabysitting() const { return false; }
    virtual bool NeedsToTakeCareOfBabyInCot() const { return false; }
    virtual bool IsHousebound() const { return false; }
    // The current state symbol (for example ZEB_STATE_SEASICK).
    Symbol GetCurrentState() const { return m_CurrentState; }
    void SetCurrentState(const Symbol& state) { m_CurrentState = state; }

    // ---- Work and careers ----
    virtual bool IsWorking() const { return false; }
    virtual bool IsCompeting() const { return false; }
    virtual bool GoToWorkMessageNeeded() const { return m_GoToWorkMessageNeeded; }
    virtual void GotoWorkMessageShown() { m_GoToWorkMessageNeeded = false; }
    void SetGoToWorkMessageNeeded(bool needed) { m_GoToWorkMessageNeeded = needed; }
    virtual Symbol GetWorkAction() const;
    virtual TimeValue GetWorkDuration(const Symbol& career) const { (void)career; return TimeValue(); }
    virtual void SetupBeingAtWork() {}
    virtual void LoseJob() {}
    virtual void CareerDayWorked() {}
    bool CareerPassNextLevelRequirements() const override { return false; }
    void SetCareer(const Symbol& career, int level, int optionalStartTimeIndex) override;
    bool IsLearning() const override { return false; }
    bool IsHobbyTraining() const override { return false; }
    ActionRelationshipEffect GetRelationshipEffect(const Symbol& actionId, const Symbol& targetId) const override;
    int CheckXPRequirements(int xp, IMapObject* placedObject) const override { (void)placedObject; return xp; }

    // ---- Needs and behaviour ----
    // Sets the record's motive; nothing without a record.
    virtual void SetMotiveLevel(const Symbol& motive, float level);
    virtual void StartVomit() {}
    // Accepts only standing, idle adults and tweens outside pools: here one
    // that is not busy; the person's state becomes ZEB_STATE_SEASICK.
    virtual bool StartSeaSickness();
    virtual void StartNPCBehaviour() { m_PlayerBehaviour = false; }
    virtual void StartPlayerBehaviour() { m_PlayerBehaviour = true; }
    bool HasPlayerBehaviour() const { return m_PlayerBehaviour; }
    // Opens the appearance editor with a randomise option (1 a new adult,
    // 2 a new baby); the stand-in closes it at once.
    virtual void NewAppearance(const std::function<void()>& completion, int randomise, int currencyKind,
                               int amount);

    // ---- What the placed object's context menu asks ----
    const IMapObject* GetPersonObject() const override { return this; }

    // ---- Fields the scene reads and writes ----
    // Milliseconds since the epoch, UTC, of the last update.
    int64_t m_LastUpdateTime = 0;
    bool m_Restoring = false;
    // Its models are loaded into the scene.
    bool m_InScene = false;
    bool m_NeedsAdjustment = false;
    bool m_ModelLoadingOrLoaded = false;
    bool m_NeededByNextLot = false;

private:
    ISceneGame* m_Scene;
    std::shared_ptr<ZebRecord> m_ZebRecord;
    bool m_Active = false;
    qf::Ref<MapObject> m_Support;
    std::vector<QueuedAction> m_Queue;
    std::vector<Symbol> m_CompletedEvents;
    Symbol m_CurrentState;
    Symbol m_PersistencePlace;
    bool m_PersistenceMarkedValid = false;
    bool m_HiddenForIntro = false;
    bool m_Controllable = true;
    bool m_Busy = false;
    bool m_GoToWorkMessageNeeded = false;
    bool m_NoAvailableActions = false;
    bool m_PlayerBehaviour = false;
};

} // namespace qf::app
