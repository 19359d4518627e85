// How a person with nothing to do chooses something by itself: the weighted
// tables of its kind and posture, the tests that make an entry possible, and
// the reactions to what others do (fire, haunting, accidents, celebrations).
// Stateless: each use makes one on the stack.
#pragma once

#include "symbols/ZebSymbol.h"

#include <functional>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class IObjectType;
class MapObject;
class ZebObject;

class Autonomy {
public:
    // One candidate: a group (or an action) and the object it is aimed at.
    struct ActionData {
        bool m_Valid = false;
        Symbol m_Group;
        MapObject* m_Object = nullptr;
        Symbol m_ObjectRequired;
    };

    // The table of each kind of person; true when a candidate was chosen.
    bool CheckNeedsAdult(ZebObject* zeb);
    bool CheckNeedsToddler(ZebObject* zeb);
    bool CheckNeedsInfant(ZebObject* zeb);
    bool CheckNeedsDog(ZebObject* zeb);
    bool CheckNeedsCat(ZebObject* zeb);

    // A weighted choice among the possible entries of the table for the
    // person's posture, performed; false without a possible entry.
    bool DoAutonomyAction(ZebObject* zeb, const char* table);
    ActionData ActionIsPossible(ZebObject* zeb, const Symbol& group, const Symbol& objectRequired);
    // Queues the candidate's action (nothing for a target without an
    // appropriate interest point).
    void PerformAction(ZebObject* zeb, const ActionData& candidate);
    // The first other active person, in the scene's order, within
    // ZEB_AUTONOMY_RADIUS tiles that the predicate accepts; null when none.
    ZebObject* GetZebForAutonomyAction(ZebObject* zeb, const std::function<bool(ZebObject*)>& predicate);
    ActionData FindBestPanicAction(ZebObject* zeb);
    void ReactToEvent(const Symbol& event, ZebObject* reactor, ZebObject* causer);
    // Talking again with the last conversation partner; clears the partner
    // when there is no candidate.
    ActionData GetPreviousConversationZeb(ZebObject* zeb);
    // The group a pet runs when an object of the type calls it over; empty
    // for anyone else and for a type no entry requires.
    Symbol GetAutonomousActionForObject(ZebObject* zeb, const IObjectType* type);

private:
    // PerformAction with the group's action read from tables already open.
    void PerformAction(ZebObject* zeb, const ActionData& candidate, serialization::Database& tables);
    // What PerformAction does once the group's action and argument are known.
    void QueueChosenAction(ZebObject* zeb, const ActionData& candidate, Symbol action, const Symbol& arg1);
};

} // namespace qf::app
