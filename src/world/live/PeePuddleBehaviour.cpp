// How a pee puddle appears and lies.
#include "world/live/PeePuddleBehaviour.h"

#include "world/live/MapObject.h"

namespace qf::app {

void PeePuddleBehaviour::StateTransition(int state)
{
    static const Symbol s_AnimAppear("ANIM_PEE_PUDDLE_APPEAR");
    static const Symbol s_TransientEffect("OBJECT_ABSTRACT_TRANSIENT_EFFECT");
    m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    if (state != 1) {
        m_Object.SetAnim3D(s_AnimAppear, false);
        return;
    }
    m_Object.JumpAnimToEnd(s_AnimAppear);
    // The scene's update pass may be running this object: it goes on the
    // next update rather than from under its caller.
    if (m_Object.IsType(s_TransientEffect))
        m_Object.FlagForDestroy();
}

} // namespace qf::app
