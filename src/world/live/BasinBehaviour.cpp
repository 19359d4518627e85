// How a basin steams.
#include "world/live/BasinBehaviour.h"

#include "world/live/MapObject.h"

namespace qf::app {

// State 1 attaches steam particles to the basin's hotspot node, and any other state removes them
// through the same effect id they were added under.
void BasinBehaviour::StateTransition(int state)
{
    static const Symbol s_Hotspot("USERID_NODE_HOTSPOT_01");
    static const Symbol s_FxSteam("FX_STEAM");
    if (state == 1)
        m_Object.AddParticleFXOnUserID(s_Hotspot, s_FxSteam, CString("shower_steam.bin"), 8.0f);
    else
        m_Object.RemoveFX(s_FxSteam);
}

} // namespace qf::app
