// Random spots to walk to: close by, in the room, outside and near the
// house. Neutral until the movement work: the target tile is left as it is.
#include "people/live/ZebObject.h"

namespace qf::app {

void ZebObject::WalkToRandomSpotCloseBy() {}
void ZebObject::WalkToRandomSpotInRoom() {}
void ZebObject::WalkToRandomSpotOutside() {}

void ZebObject::WalkToRandomSpotNearHouse(bool leaveRoom, bool teleportIfNeeded)
{
    (void)leaveRoom;
    (void)teleportIfNeeded;
}

} // namespace qf::app
