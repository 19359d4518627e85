// How a pet bowl is filled.
#include "world/live/PetBowlBehaviour.h"

#include "world/live/MapObject.h"

namespace qf::app {

// Fill asks IsFull first, so only an empty bowl starts the clip and writes to the save; calling
// Fill again on a full bowl does nothing.
bool PetBowlBehaviour::IsFull() const
{
    return m_Object.GetPersistentValue("bowl_full", true);
}

void PetBowlBehaviour::Fill()
{
    if (IsFull())
        return;
    static const Symbol s_AnimFull("ANIM_FULL");
    m_Object.SetPersistentValue("bowl_full", true);
    m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    m_Object.SetAnim3D(s_AnimFull, false);
}

} // namespace qf::app
