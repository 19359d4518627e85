// How a kicked trash can falls and is set up again.
#include "world/live/TrashCanBehaviour.h"

#include "world/live/MapObject.h"
#include "worldgrid/Facing.h"

namespace qf::app {

namespace {

struct TrashCanSymbols {
    Symbol AnimTrashIdle { "ANIM_TRASH_CAN_IDLE" };
    Symbol AnimTrashKicked { "ANIM_TRASH_CAN_KICKEDOVER_IDLE_OFFSET" };
};

const TrashCanSymbols& TrashCanNames()
{
    static const TrashCanSymbols s_Names;
    return s_Names;
}

} // namespace

void TrashCanBehaviour::Move(const Vectormath::Aos::Vector3& offset)
{
    m_Object.ApplyFootprint(false);
    m_Object.Reposition(m_Object.GetPos() + offset, m_Object.GetFacing());
    m_Object.ApplyFootprint(true);
}

void TrashCanBehaviour::StateTransition(int state)
{
    const TrashCanSymbols& n = TrashCanNames();
    m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    const MapObject::Vector3 offset =
        Facing::GetFacingOffsetWrong(MapObject::Vector3(96.0f, 0.0f, 0.0f), m_Object.GetFacing());
    if (state == 2)
        return;
    if (state == 1) {
        m_Object.JumpAnimToEnd(n.AnimTrashKicked);
        // Only a can that was standing moves: it lies where it fell.
        if (m_Object.GetStateNumber() != 1)
            Move(offset);
        return;
    }
    m_Object.JumpAnimToEnd(n.AnimTrashIdle);
    if (m_Object.GetStateNumber() == 1)
        Move(-offset);
}

} // namespace qf::app
