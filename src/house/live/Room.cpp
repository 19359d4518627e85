// A room's count of people, and its lights when it empties.
#include "house/live/Room.h"

namespace qf::app {

void Room::AddZeb(ZebObject* /*zeb*/)
{
    ++m_ZebCount;
}

void Room::RemoveZeb(ZebObject* /*zeb*/)
{
    // A person removed twice must not leave the room counting below empty.
    if (m_ZebCount == 0)
        return;
    if (--m_ZebCount == 0)
        UpdateLights();
}

} // namespace qf::app
