// The object's action filter, neutral until it is written.
#include "world/live/MapObject.h"

namespace qf::app {

// Built with the object's context menu.
bool MapObject::InvalidActionConditions(ZebObject* person, const Action* action, const Symbol& actionId) const
{
    (void)person;
    (void)action;
    (void)actionId;
    return false;
}

} // namespace qf::app
