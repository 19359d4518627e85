// Where a relationship stands on the way out of its state: the state, the
// state it is heading for, the progress toward it and whether only an action
// leads there; also the progress as it moves while a conversation runs.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class IZebObject;
class ZebRelationship;

class RelationshipStatus {
public:
    RelationshipStatus() = default;
    RelationshipStatus(const Symbol& state, const Symbol& nextState, float progress, bool needsAction)
        : m_State(state), m_NextState(nextState), m_Progress(progress), m_NeedsAction(needsAction)
    {
    }

    const Symbol& GetState() const { return m_State; }
    const Symbol& GetNextState() const { return m_NextState; }
    float GetProgress() const { return m_Progress; }
    bool NeedsAction() const { return m_NeedsAction; }

    // The progress as the conversation `zeb` takes part in moves it: this
    // status's progress blended toward the one the conversation's effect
    // predicts, by the action's completion. The predicted next state is
    // written to `nextState`, which stays untouched when no conversation
    // applies; 0 for a relationship that is not valid.
    float GetRealtimeProgress(const ZebRelationship& relationship, const IZebObject* zeb, Symbol& nextState) const;

private:
    Symbol m_State;
    Symbol m_NextState;
    float m_Progress = 0.0f;
    bool m_NeedsAction = false;
};

} // namespace qf::app
