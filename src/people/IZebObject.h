// The live Zeb of the scene as the game definitions and the save game ask of
// it. The people simulation implements it and registers each live Zeb under
// its id while the Zeb is in the scene; tests register fakes.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <string>

namespace qf::app {

class Action;
class ActionRelationshipEffect;
class IMapObject;
class MapObject;
class ZebObject;
class ZebRecord;

class IZebObject {
public:
    virtual ~IZebObject() = default;

    // The record the live Zeb plays; null while it has none.
    virtual ZebRecord* GetZebRecord() const = 0;

    // The current action's definition (null when there is none) and symbol
    // (empty when there is none).
    virtual const Action* GetAction() const = 0;
    virtual Symbol GetZebActionID() const = 0;
    // The first placed-object target of the current action, or null.
    virtual IMapObject* GetZebActionArg1() const = 0;
    // The current action's person argument, or null.
    virtual IZebObject* GetZebActionArg1Zeb() const = 0;
    virtual bool IsDoingSupportAction() const = 0;
    virtual bool IsCurrentActionPlatinum() const = 0;

    // Whether the current action advances the career skill, trains a hobby,
    // and whether the Zeb meets its next career level's requirements.
    virtual bool IsLearning() const = 0;
    virtual bool IsHobbyTraining() const = 0;
    virtual bool CareerPassNextLevelRequirements() const = 0;
    // Changes the live Zeb's career; ends in the record's own change.
    virtual void SetCareer(const Symbol& career, int level, int optionalStartTimeIndex) = 0;

    // The completed fraction of the current action, 0 to 1.
    virtual float GetCurrentActionCompletionPercentage(int unused) const = 0;
    // The effect of the action from this Zeb toward the target; the empty
    // effect when none applies.
    virtual ActionRelationshipEffect GetRelationshipEffect(const Symbol& actionId,
                                                           const Symbol& targetId) const = 0;
    // The experience an action finally grants (0 where the simulation
    // excludes it).
    virtual int CheckXPRequirements(int xp, IMapObject* placedObject) const = 0;
    // Adds experience (with the telemetry reason when given); a Zeb that
    // keeps none ignores it.
    virtual void AdjustXP(int amount, const std::wstring* reason)
    {
        (void)amount;
        (void)reason;
    }
    // Adds the event to the events completed since the last buff check.
    virtual void CompleteEvent(const Symbol& event) = 0;
    // Whether the event is among those completed since the last buff check.
    // The simulation keeps that list; a Zeb that keeps none has completed none.
    virtual bool HasCompletedEvent(const Symbol&) const { return false; }
    // Whether the person is activated in the scene; a Zeb that is never
    // activated is not.
    virtual bool IsActive() const { return false; }
    // The placed object the current posture uses (a seat, a bed), or null.
    virtual IMapObject* GetPostureObject() const = 0;
    // The pee-cleaner station this person attends, or null; a person that
    // attends none answers null.
    virtual MapObject* GetPeeCleanerStation() const { return nullptr; }
    // ---- what the house's placement asks: a baby laid in a cot ----
    // Lets go of the posture object; nothing for a person without one.
    virtual void ReleasePostureObject() {}
    // Takes the object as the posture object; false when the person cannot.
    virtual bool OccupyPostureObject(MapObject* object, bool appropriate)
    {
        (void)object;
        (void)appropriate;
        return false;
    }

    // ---- What placed objects ask of a person (neutral until the people
    // simulation answers) ----
    // Whether an action queued or running refers to the object.
    virtual bool IsObjectInActionQueue(const IMapObject* object) const { (void)object; return false; }
    // The icon file name of a meal, for everyone alike: the people
    // simulation installs how it is found; empty until then (and for a
    // null function).
    using MealIconFunction = const char* (*)(const Symbol& meal);
    static const char* GetMealIcon(const Symbol& meal);
    static void InstallMealIcon(MealIconFunction function);

    // ---- What the dancefloor asks (neutral until the people simulation
    // applies relationships) ----
    // Applies the effect from this Zeb toward `other` `count` times.
    virtual void ApplyRelationshipEffect(const ActionRelationshipEffect& effect, IZebObject* other, int count)
    {
        (void)effect;
        (void)other;
        (void)count;
    }

    // Whether the Zeb is taken up by what it does (a baby being looked
    // after); a Zeb that does nothing is not.
    virtual bool IsBusy() const { return false; }
    // Grown up (not a child, tween or baby); minding someone else's child;
    // bound to a baby in its cot. The people's own answers; false here.
    virtual bool IsAdult() const { return false; }
    virtual bool IsBabysitting() const { return false; }
    virtual bool NeedsToTakeCareOfBabyInCot() const { return false; }

    // Whether the Zeb may walk to the point; the world asks before placing
    // a person. A Zeb that keeps no limits may go anywhere.
    virtual bool ZebCanWalkTo(const Vectormath::Aos::Point3& point) const
    {
        (void)point;
        return true;
    }

    // ---- What the person-model loader asks (neutral until the people
    // simulation builds the models) ----
    // Takes the appearance and outfit the models are built from; game
    // thread, before the build.
    virtual void PrepareBackgroundLoadParams() {}
    // Builds the models from the prepared parameters; on any one thread,
    // while the game thread keeps away from them.
    virtual void LoadZebModelsBackgroundThread() {}
    // Takes the built models into the scene and clears the loading flag;
    // game thread.
    virtual void FinishThreadedLoad() {}
    // Whether the saved state is valid at the place (a house id).
    virtual bool IsPersistenceValid(const Symbol& place) const { (void)place; return false; }
    // Resumes the saved state in the scene.
    virtual void RestoreZeb() {}
    // Offers the person a new inspiration once it is in the lot.
    virtual void MaybeInspireOnLoad() {}

    // ---- What the developer test houses' drivers ask (neutral until the
    // people simulation answers) ----
    // Queues the action on the object as a command, with no target tile, no
    // argument and no free integer (-1).
    virtual void QueueZebAction(const Symbol& action, IMapObject* object)
    {
        (void)action;
        (void)object;
    }
    // The same with the action's fourth argument (a pick list's chosen seed,
    // meal or ring) and its free integer.
    virtual void QueueZebAction(const Symbol& action, IMapObject* object, const Symbol& argument, int value)
    {
        (void)action;
        (void)object;
        (void)argument;
        (void)value;
    }
    // Completes the current action at once, as the interface's skip does.
    virtual void CompleteCurrentActionForUI(bool fromUI) { (void)fromUI; }
    // The posture and the current phase's id; empty for a Zeb that keeps
    // none.
    virtual Symbol GetPosture() const { return Symbol(); }
    virtual Symbol GetZebPhaseID() const { return Symbol(); }
    // ---- What the placed object's context menu asks of a person (neutral
    // until the people simulation answers) ----
    // The person as a placed object (its id and type); null for a person
    // that is none.
    virtual const IMapObject* GetPersonObject() const { return nullptr; }
    virtual bool IsPlayerZeb() const { return false; }
    virtual bool IsPerformingUsefulAction() const { return false; }
    virtual void DisplayActionProgressPanel() {}
    // The actor bits (kind, age, gender) an action's "actor" mask is
    // compared with; a person that keeps none may do anything.
    virtual uint32_t GetActorFlags() const { return ~uint32_t(0); }
    virtual bool IsHousebound() const { return false; }
    virtual bool IsWearingWorkClothes() const { return false; }
    virtual bool IsInBartendingState() const { return false; }
    virtual Symbol GetPersona() const { return Symbol(); }
    virtual Symbol GetCurrentShellActionID() const { return Symbol(); }
    // ---- What the action progress dialog asks (neutral until the people
    // simulation answers) ----
    // The action the interface shows as running (the one behind a hidden
    // action); the current action's id for a Zeb that hides none.
    virtual Symbol GetCurrentActionIDForUI() const { return GetZebActionID(); }
    // The current action's fourth argument (the seed planted, the meal
    // cooked); empty for a Zeb that keeps none.
    virtual Symbol GetZebActionArg4() const { return Symbol(); }
    // Stops the current action as the interface's cancel does; nothing for a
    // Zeb that keeps no actions.
    virtual void CancelCurrentActionForUI() {}
    // ---- end action progress ----
    // Puts the action in front of the current one and begins it, without a
    // target (a wedding's completion); nothing for a Zeb that keeps no
    // actions.
    virtual void InterruptWithActionForUI(const Symbol& action) { (void)action; }
    virtual int GetZebcoanCostForAction(const Symbol& action) const { (void)action; return 0; }
    // The appearance state of the person's model; -1 without a model.
    virtual int GetAppearanceState() const { return -1; }
    // Replaces the queue with what the person would choose for the object.
    virtual void QueueAutonomousActionFor(IMapObject* object) { (void)object; }
    // ---- What the placed objects' device states ask of a person (neutral
    // until the people simulation answers) ----
    // The scene's person pointer of this live Zeb, for the calls that take
    // one (the reverse of FromZebObject); null for a Zeb that is none.
    // (Classes named as classes, as FromZebObject's below.)
    virtual class ZebObject* ToZebObject() { return nullptr; }
    // Moves the person to the position with the facing; a Zeb that is not
    // placed does not move.
    virtual void Reposition(const Vectormath::Aos::Point3& position, int facing)
    {
        (void)position;
        (void)facing;
    }
    // Whether the pee cleaner stands at its station; a Zeb that is no
    // cleaner never does.
    virtual bool CheckPeeCleanerAtStation(class MapObject* station) const
    {
        (void)station;
        return false;
    }
    // ---- competitions: what the daily competitions ask of the entrant
    // (neutral for a Zeb that keeps no actions) ----
    // Sends the person to the venue for the whole competition.
    virtual void SetupBeingAtWorldRecordCenter() {}
    // Milliseconds left of the current action; 0 without one.
    virtual int64_t GetCurrentActionTimeLeftMS() { return 0; }
    // ---- end competitions ----
    // ---- careers: the promotion dialog's layout ----
    // The layout of the promotion dialog for the career or hobby that rose;
    // empty for a Zeb that keeps no career.
    virtual CString GetCareerPromotionLayout(const Symbol& careerOrHobby) const
    {
        (void)careerOrHobby;
        return CString();
    }
    // ---- end careers ----
    // ---- room lighting ----
    // Whether the person counts towards a room's people for its lamps, and
    // whether the player may control it; every person does until the
    // people simulation answers.
    virtual bool ShouldAffectRoomLighting() const { return true; }
    virtual bool IsControllable() const { return true; }
    // ---- careers: what the careers' rows and buttons ask (none of it
    // holds for a Zeb that keeps no career) ----
    // At work; at the record venue's competition; free to leave for work
    // now (a career, its workplace unlocked, within its hours).
    virtual bool IsWorking() const { return false; }
    virtual bool IsCompeting() const { return false; }
    virtual bool CanGotoWork() const { return false; }
    // Leaves the job.
    virtual void LoseJob() {}
    // ---- careers: the info panel's entry of a Zeb without a job ----
    // Lets the player choose a career for the Zeb; nothing until the
    // people simulation answers.
    virtual void StartCareerSelection() {}
    // ---- end careers ----
    // The live Zeb behind the scene's person pointer: the people simulation
    // installs the conversion (null until then, and for null).
    // (The class is named as a class: a test may define a function of that
    // name in the same unity batch.)
    using FromZebObjectFunction = IZebObject* (*)(class ZebObject* zeb);
    static IZebObject* FromZebObject(class ZebObject* zeb);
    static void InstallFromZebObject(FromZebObjectFunction function);

    // The live Zeb registered under the id; null when it is not in the scene.
    static IZebObject* Find(const Symbol& zebId);
    // Registers the Zeb under the id, replacing any earlier one; null
    // removes the id. Game thread only, like every reader.
    static void Register(const Symbol& zebId, IZebObject* zeb);
    // Removes every registration (the scene ends).
    static void UnregisterAll();
};

} // namespace qf::app
