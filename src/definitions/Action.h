// An action definition: what a Zeb can do, who may do it, the phases it runs
// through, its relationship effects, and what it pays in experience and
// costs in lifestyle points. The action factory reads and owns every one.
#pragma once

#include "definitions/ActionRelationshipEffect.h"
#include "definitions/Phase.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class ActionFactory;
class IObjectType;
class IZebObject;
class IMapObject;

class Action {
public:
    // The program's bits of the action's "flags" (1 and 8 are unassigned).
    enum ActionFlag : uint32_t {
        Zeb = 0x2,
        Idle = 0x4,
        HiddenAction = 0x10,
        Solo = 0x20,
        On = 0x40,
        Off = 0x80,
        Active = 0x100,
        NotBroken = 0x200,
        CarrySafe = 0x400,
        NotInfant = 0x800,
        DisabledInBuildMode = 0x1000,
        Bathers = 0x2000,
        Censor = 0x4000,
        ChangesScene = 0x8000,
        Visitor = 0x10000,
        AtHome = 0x20000,
        NoQueue = 0x40000,
        NoResponse = 0x80000,
        Inappropriate = 0x100000,
        SupportAction = 0x200000,
        ActionEventOnce = 0x400000,
        Pool = 0x800000,
        Extrinsic = 0x1000000,
        Deactivated = 0x2000000,
        MaleOnly = 0x4000000,
        FemaleOnly = 0x8000000,
        Emergency = 0x10000000,
        SoftInterupt = 0x20000000,
        ShellAction = 0x40000000,
        Uncancellable = 0x80000000,
    };

    // Who may perform the action; both cleaner kinds share one bit.
    enum ActorFlag : uint32_t {
        ActorInfant = 1,
        ActorToddler = 2,
        ActorTween = 4,
        ActorAdult = 8,
        ActorAdultMale = 16,
        ActorAdultFemale = 32,
        ActorDog = 64,
        ActorCat = 128,
        ActorTweenMale = 256,
        ActorTweenFemale = 512,
        ActorPoolCleaner = 1024,
        ActorPeeCleaner = 1024,
    };

    enum WalkSpeedFlags : uint32_t {
        WalkSpeedRandom = 1,
        WalkSpeedWalk = 2,
        WalkSpeedJog = 4,
        WalkSpeedTrot = 8,
        WalkSpeedRun = 16,
    };

    // The walk along super types examines this many actions at most.
    static constexpr int kMaxTypeChainActions = 12;

    explicit Action(const ActionFactory& factory) : m_Factory(&factory) {}
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    const Symbol& GetID() const { return m_ID; }
    const Symbol& GetSuperType() const { return m_SuperType; }
    // The super action resolved when this action was read; null when its
    // super type was not (yet) in the table.
    const Action* GetSuperAction() const { return m_SuperAction; }
    const Symbol& GetGroup() const { return m_Group; }
    bool GetForceGroup() const { return m_ForceGroup; }
    const Symbol& GetArg() const { return m_Arg; }
    const Symbol& GetDescription() const { return m_Description; }
    const Symbol& GetInvDescription() const { return m_InvDescription; }
    const Symbol& GetFmtDescription() const { return m_FmtDescription; }
    const Symbol& GetAge() const { return m_Age; }
    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    uint32_t GetActorFlags() const { return m_Actor; }
    uint32_t GetWalkSpeedFlags() const { return m_WalkSpeed; }
    const Symbol& GetPersonaRequired() const { return m_PersonaRequired; }
    const Symbol& GetIconGroupID() const { return m_IconGroup; }
    const Symbol& GetQueueIcon() const { return m_QueueIcon; }
    const Symbol& GetEventTrigger() const { return m_EventTrigger; }
    // The stored "xp"; 0 lets GetXP compute it.
    int32_t GetFixedXP() const { return m_XP; }
    int32_t GetLSPCostValue() const { return m_LSPCost; }
    int32_t GetUnlockedAtLevel() const { return m_UnlockedAtLevel; }
    // Free-form options that other parts of the game read by key.
    const serialization::Object& GetExtra() const { return m_Extra; }

    int GetPhaseCount() const { return int(m_Phases.size()); }
    // A copy of the phase at the index; a phase made in code outside the list.
    Phase GetPhase(int index) const;
    // The index of the first phase with that id, or -1.
    int GetPhasePosition(const Symbol& phaseId) const;

    // The "learning" symbol when the career data knows it as a hobby.
    Symbol GetLearningHobby() const;
    // The "learning" symbol as stored (a career or a hobby).
    const Symbol& GetLearning() const { return m_Learning; }
    // Whether the player's level reaches the unlock level.
    bool IsUnlocked() const;
    // The first motive, or support motive, that a phase names.
    Symbol GetMotiveAffected() const;
    // The motive icon of the action's menu entry: the first
    // "context_menu_icon" along the action and its ancestors (a bounded
    // walk: a reloaded table may hold a loop), else the motive it affects.
    Symbol GetContextMenuIcon() const;

    int GetRelationshipEffectCount() const;
    ActionRelationshipEffect GetRelationshipEffect(int index) const;

    // The experience for `zeb` (may be null) using `placedObject` (may be
    // null), with the at-home and platinum bonuses and the Zeb's own check.
    int GetXP(const IZebObject* zeb, IMapObject* placedObject) const;
    // The experience of use with an object of `objectType`, without bonuses.
    int GetXP(const IZebObject* zeb, const IObjectType* objectType) const;
    // The phases' loop seconds up to a closing PHASE_ENDACTION, else the
    // action's length in whole seconds.
    float GetIdealizedTime(const IZebObject* zeb, const IMapObject* placedObject) const;
    // The stored "lsp_cost", else the price of the action's whole hours.
    int GetLSPCost(const IZebObject* zeb, const IMapObject* placedObject) const;

    // True when this action or one of its first eleven ancestors (looked up
    // by super type in the owning table) has `typeId` as id or super type.
    bool IsType(const Symbol& typeId) const;

    // ---- occupancy: settings inherited from parent actions ----
    // The first "extra" object along this action and its super actions
    // (looked up by super type in the owning table, a bounded walk) that
    // holds `key`; an invalid object when none does.
    serialization::Object FindExtraWithKey(const char* key) const;

private:
    friend class ActionFactory;

    const ActionFactory* m_Factory;
    Symbol m_ID;
    Symbol m_SuperType;
    const Action* m_SuperAction = nullptr;
    Symbol m_Group;
    bool m_ForceGroup = false;
    Symbol m_Arg;
    Symbol m_Description;
    Symbol m_InvDescription;
    Symbol m_FmtDescription;
    Symbol m_Age;
    Symbol m_Learning;
    uint32_t m_Flags = 0;
    uint32_t m_Actor = 0;
    uint32_t m_WalkSpeed = 0;
    Symbol m_PersonaRequired;
    vnstl::vector<Phase> m_Phases;
    serialization::Array m_RelationshipEffects;
    Symbol m_IconGroup;
    Symbol m_QueueIcon;
    Symbol m_EventTrigger;
    int32_t m_XP = 0;
    int32_t m_LSPCost = 0;
    int32_t m_UnlockedAtLevel = 0;
    serialization::Object m_Extra;
};

} // namespace qf::app
