// One queued action of a person: the shared definition, where in its phases
// the person stands, and the arguments that carry results from phase to
// phase (a search phase writes a target or a tile, a walk reads it). Held by
// shared pointer in the person's action queue, its shell action and callers
// that keep it alive while they call into the person.
#pragma once

#include "definitions/Phase.h"
#include "qf/RefCounted.h"
#include "world/live/MapObject.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class Action;
class ZebObject;

class ActionData {
public:
    ActionData() = default;
    explicit ActionData(const Action* action) : m_Action(action) {}

    // The action id; empty without a definition.
    Symbol GetActionID() const;

    // Starts the action for the person, or resumes a restored one where it
    // stood.
    void BeginAction(ZebObject* person);
    // Finishes the action: rewards, reactions, clean-up and lock release.
    void EndAction(ZebObject* person);
    // True when the action cannot run now.
    bool ActionNotValid(ZebObject* person);
    // Moves the phase index past phases whose condition fails and loads the
    // phase at the final index.
    void SkipConditionalPhases(ZebObject* person);
    void BeginActionSpecificSetup(ZebObject* person);
    void EndActionSpecificCleanup(ZebObject* person, bool failed);
    void EndActionSpecificCleanupOnSuccess(ZebObject* person);
    void EndActionSpecificCleanupOnFailure(ZebObject* person);
    // Makes the one of the two whose home is `house` the home of the other.
    static void MoveInZebs(ZebObject* a, ZebObject* b, const Symbol& house);

    // The definition (shared, not owned); none for an entry without one.
    const Action* m_Action = nullptr;
    // The current phase's index; -1 before the action begins.
    int32_t m_PhaseIndex = -1;
    // A copy of the phase being run; a plain PHASE_IDLE phase between phases.
    Phase m_CurrentPhase;
    // The target object or person, kept alive while the entry refers to it:
    // a removed object's entries are cancelled, but a copy held by a caller
    // may outlive the removal.
    qf::Ref<MapObject> m_Arg1;
    Tile m_ArgTile = Tile::NotSet;
    // Free arguments: a meal, a seed, a destination, an icon, a person's id.
    Symbol m_Arg4;
    Symbol m_Arg5;
    // A free integer; callers pass -1 when they have none.
    int32_t m_Arg6 = 0;
    int32_t m_ArgIndex = 0;
    // The object type whose quality scales the action.
    Symbol m_QualityObjectType;
    std::vector<Symbol> m_Events;
    // The person had a platinum mood when the action began.
    bool m_PlatinumMood = false;
    // BeginAction has run once for this entry.
    bool m_AlreadyBegun = false;
};

} // namespace qf::app
