// One buff as the game data defines it: a named, temporary state of a Zeb
// with the conditions that start and end it, its timeout and what follows
// it, its effects on needs and an optional idle action.
#pragma once

#include "game/TimeValue.h"
#include "people/ModifierData.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class IZebObject;

// A test on a live Zeb that starts or ends a buff.
class BuffCondition {
public:
    virtual ~BuffCondition() = default;
    virtual bool IsSatisfied(const IZebObject& zeb) const = 0;
};

class Buff {
public:
    // The buff flags, as the simulation reads them.
    enum Flag {
        Positive = 1,
        // A resolved buff keeps running until its timeout.
        MustTimeout = 2,
        // Its timeout fires the simulation's timeout event.
        Event = 4,
        // Started only through another buff's timeout chain.
        ChainTarget = 8,
    };

    // The motive conditions' test of a value against a level: a level of 0
    // always holds, a positive level asks for at least the level, a
    // negative one for at most its magnitude.
    static bool IsThresholdMet(float value, float level);

    // Holds when the Zeb completed the event since its last buff check.
    class EventCondition : public BuffCondition {
    public:
        explicit EventCondition(const Symbol& eventId) : m_EventID(eventId) {}
        bool IsSatisfied(const IZebObject& zeb) const override;
        Symbol m_EventID;
    };
    // Holds when the Zeb's level of the motive meets the level.
    class MotiveCondition : public BuffCondition {
    public:
        MotiveCondition(const Symbol& motiveId, float level) : m_MotiveID(motiveId), m_Level(level) {}
        bool IsSatisfied(const IZebObject& zeb) const override;
        Symbol m_MotiveID;
        float m_Level;
    };
    // Holds when the Zeb's trait keeper says the Zeb has the trait.
    class HasTraitCondition : public BuffCondition {
    public:
        explicit HasTraitCondition(const Symbol& traitId) : m_TraitID(traitId) {}
        bool IsSatisfied(const IZebObject& zeb) const override;
        Symbol m_TraitID;
    };
    // Holds when the Zeb is in the town or at the lake.
    class IsOutsideCondition : public BuffCondition {
    public:
        bool IsSatisfied(const IZebObject& zeb) const override;
    };
    // Holds when the average of the Zeb's motive levels meets the level.
    class MotiveAverageCondition : public BuffCondition {
    public:
        explicit MotiveAverageCondition(float level) : m_Level(level) {}
        bool IsSatisfied(const IZebObject& zeb) const override;
        float m_Level;
    };
    // Holds when the quality of the object the Zeb uses meets the level: the
    // object of its posture, else the first target of its action.
    class MotiveModifierCondition : public BuffCondition {
    public:
        explicit MotiveModifierCondition(float level) : m_Level(level) {}
        bool IsSatisfied(const IZebObject& zeb) const override;
        float m_Level;
    };

    Buff() = default;
    Buff(const Buff&) = delete;
    Buff& operator=(const Buff&) = delete;

    const Symbol& GetIdleAction() const { return m_IdleAction; }

    // Takes ownership; null adds nothing.
    void AddStartCondition(std::unique_ptr<BuffCondition> condition);
    void AddEndCondition(std::unique_ptr<BuffCondition> condition);
    void AddModifier(const ModifierData& modifier);

    Symbol m_ID;
    Symbol m_Name;
    Symbol m_Description;
    // The object type of the Zebs that can have the buff.
    Symbol m_ZebType;
    // Started when this buff times out; empty for none.
    Symbol m_TimeoutChain;
    // Chosen by autonomy while the buff runs; empty for none.
    Symbol m_IdleAction;
    // Completed by the scene when the buff starts.
    Symbol m_TriggerEvent;
    CString m_IconPath;
    TimeValue m_Timeout;
    int32_t m_MotiveScore = 0;
    // Flag bits.
    int32_t m_Flags = 0;
    // All must hold for the buff to start.
    vnstl::vector<const BuffCondition*> m_StartConditions;
    // Any ends the buff; without any, the buff ends when a start condition
    // stops holding.
    vnstl::vector<const BuffCondition*> m_EndConditions;
    vnstl::vector<const ModifierData*> m_Modifiers;
    // Buffs this one removes when it starts and that cannot start while it runs.
    vnstl::vector<Symbol> m_Excludes;

private:
    vnstl::vector<std::unique_ptr<BuffCondition>> m_OwnedConditions;
    vnstl::vector<std::unique_ptr<ModifierData>> m_OwnedModifiers;
};

} // namespace qf::app
