// What a tap on a person offers: the early outs that take the tap at once,
// and the circular menu of what the controlled person can do with the tapped
// one (ageing, its own actions, pet services, the switch entry and the
// person-to-person interactions with their time, experience, colour and lock).
#pragma once

#include "world/live/MapObject.h"

namespace qf::app {

class Action;
class CircularContextMenu;
class ZebObject;

class ZebContextMenu {
public:
    explicit ZebContextMenu(ZebObject& person) : m_Person(person) {}
    ZebContextMenu(const ZebContextMenu&) = delete;
    ZebContextMenu& operator=(const ZebContextMenu&) = delete;

    // A tap on the person by the actor: kContextMenuPrepared when the tap
    // was handled or a menu with items was prepared, kContextMenuSwitchZeb
    // when nothing was (the scene then hands control to the tapped person).
    // The flag is not used.
    MapObject::CreateContextMenuResult CreateContextMenu(ZebObject* actor, bool probe);
    // True when the tap was consumed without a menu.
    bool HandleZebSpecificContextMenuEarlyOut(ZebObject* actor);
    // True while the social tutorial hides the action.
    bool RestrictActionsForTutorial(const Action* action) const;
    // The filter of one person-to-person action between the actor and the
    // tapped person: adds the action's entry, an entry that explains a
    // refusal, or nothing.
    void AddZebInteractionItem(CircularContextMenu& menu, ZebObject* actor, const Action* action);

private:
    ZebObject& m_Person;
};

} // namespace qf::app
