// A person's buffs: which buffs of its kind start on the game tick, how the
// held ones time out, chain and end with their motive and custom effects,
// the particle effects of moods and moments, and the ageing timers. The
// buffs themselves are kept in the person's record; this keeps what a buff
// pass remembers between passes.
#pragma once

#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class Buff;
class BuffFactory;
class IObjectType;
class ZebObject;

class ZebBuffs {
public:
    // The person is reached through its public members only.
    explicit ZebBuffs(ZebObject& person);

    // ---- the game tick's buff pass ----
    void CheckForNewBuffs();
    void UpdateExistingBuffs(int ms);
    // Whether one of the held buffs lists the buff among its exclusions.
    static bool IsExcludedByCurrentBuffs(const Symbol& buff, const std::vector<const Buff*>& held);

    // ---- starting and ending ----
    // Starts the buff unless its resolution is already triggered.
    void Activate(const Symbol& id);
    // The particle effects and walk of a buff that ended.
    void DeactivateCustomEffects(const Symbol& id);

    // ---- particle effects ----
    // The held buffs' effects, again after a model change.
    void ReapplyFX();
    void AddStinkFX();
    void AddWeddingFX();
    void AddSnuggleFX();
    // On the posture object, for the ageing phase.
    void AddAgeFX();

    // ---- ageing timers ----
    // The ageing timers' steps; the placed object's own handling follows
    // in the person.
    void OnPersistentTimerComplete(const Symbol& timer);

    // ---- events completed since the last buff pass ----
    // Kept once each: a person completes the same event many times in a
    // game.
    void CompleteEvent(const Symbol& event);
    bool HasCompletedEvent(const Symbol& event) const;
    bool HasCompletedEvents() const { return !m_CompletedEvents.empty(); }
    // The buff pass has read them.
    void ForgetCompletedEvents() { m_CompletedEvents.clear(); }

private:
    // No timeout chain buff held and every start condition true.
    bool StartConditionsExist(const Buff* buff) const;
    // Any end condition true; without end conditions, the start conditions
    // gone.
    bool IsResolutionTriggered(const Buff* buff) const;
    // The particle effects, pass-out and events of a buff starting.
    void ActivateCustomEffects(const Symbol& id);
    // What a buff flagged Event does when it times out.
    void TriggerTimeoutEvent(const Buff* buff);
    void AddPlatinumFX();

    // The buffs of the person's kind as the buff factory lists them, asked
    // by the buff pass of every tick: kept for the factory's serial and the
    // type they were listed for, and shared with a pass under way, so that
    // a change of either during the pass leaves its list as it was.
    struct BuffsOfKind {
        uint64_t m_FactorySerial = 0;
        const IObjectType* m_Type = nullptr;
        std::shared_ptr<const vnstl::vector<const Buff*>> m_Buffs;
    };
    std::shared_ptr<const vnstl::vector<const Buff*>> GetBuffsOfKind(const BuffFactory& factory);
    // The buffs the person holds as a buff pass last knew them, for the
    // state of the save and the buff data they held in: the database's
    // image serial and write count, the buff array and the factory's serial.
    // A pass's own time writes change no held buff, so it stamps its list
    // again after them and the next pass of the tick reads nothing.
    struct HeldBuffs {
        uint64_t m_ImageSerial = 0;
        uint64_t m_WriteCount = 0;
        int m_Array = -1;
        uint64_t m_FactorySerial = 0;
        std::vector<const Buff*> m_Buffs;
    };
    // False when there is no save or buff data to stamp with.
    bool StampHeldBuffs(HeldBuffs& stamp) const;
    // The held buffs into `held` (whose storage is used again).
    void ReadHeldBuffs(std::vector<const Buff*>& held);
    // Remembers `held`, which must be current, for the state as it is now.
    void KeepHeldBuffs(const std::vector<const Buff*>& held);

    ZebObject& m_Person;
    BuffsOfKind m_BuffsOfKind;
    HeldBuffs m_HeldBuffs;
    // The events the buffs' conditions read, in the order completed.
    std::vector<Symbol> m_CompletedEvents;
};

} // namespace qf::app
