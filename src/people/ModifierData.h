// One modifier of a buff or a trait: the kind of event it changes, the action
// and target it is limited to, and the factor it applies.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

struct ModifierData {
    // One numbering across buffs and traits (the data's enum "EventType").
    enum EventKind {
        SkillIncrease = 0,
        SkillDecrease = 1,
        Relationship = 2,
        MotiveIncrease = 3,
        MotiveDecrease = 4,
        Price = 5,
        Arbitrary = 6,
    };

    int m_EventKind = -1;
    Symbol m_Action;
    Symbol m_Modifier;
    float m_Value = 0.0f;
};

} // namespace qf::app
