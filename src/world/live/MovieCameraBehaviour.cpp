// How a film camera's stand shows whether its camera is taken.
#include "world/live/MovieCameraBehaviour.h"

#include "world/live/MapObject.h"

namespace qf::app {

void MovieCameraBehaviour::StateTransition(int state)
{
    static const Symbol s_AnimIdle("ANIM_IDLE");
    static const Symbol s_AnimIdleWithoutCamera("ANIM_IDLE_WITHOUTCAMERA");
    if (state == 0)
        m_Object.SetAnim3D(s_AnimIdle, false);
    else if (state == 1)
        m_Object.SetAnim3D(s_AnimIdleWithoutCamera, false);
}

} // namespace qf::app
