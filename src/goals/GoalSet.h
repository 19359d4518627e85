// A group of goals with its dialog layouts, bonus and the set that follows
// it in a sequence.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class GoalSet {
public:
    GoalSet() = default;

    // This set's goal count plus those of the following sets along the
    // chain of next sets, stopping before the first following set whose
    // sequence trigger is set and has not fired. A chain that comes back to
    // a set already counted ends there, so a damaged chain cannot loop.
    int GetSequenceCount() const;
    // The count this set adds to a sequence that reaches it: 0 when its
    // sequence trigger is set and has not fired, else its goal count plus
    // that of the sets after it (with the same guard against a loop).
    int GetSequenceCountInternal() const;
    const Symbol& GetID() const { return m_ID; }
    // Whether the set's bonus is paid now: its bonus trigger has fired.
    bool IsBonusTime() const;

    Symbol m_ID;
    Symbol m_Symbol2;
    int32_t m_GoalCount = 0;
    CString m_LayoutNew;
    CString m_LayoutComplete;
    CString m_TexturePack;
    CString m_LayoutIconName;
    Symbol m_BonusTrigger;
    int32_t m_BonusXP = 0;
    int32_t m_BonusZebcoins = 0;
    Symbol m_EventInfoTrigger;
    GoalSet* m_NextSet = nullptr;
    Symbol m_SequenceTrigger;
    bool m_DisplaySequenceCount = true;
};

} // namespace qf::app
