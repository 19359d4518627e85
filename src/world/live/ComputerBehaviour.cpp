// How a computer shows its screen.
#include "world/live/ComputerBehaviour.h"

#include "world/live/MapObject.h"
#include "world/model/Model.h"

namespace qf::app {

// Draws the one screen mesh whose index equals the state, so a state outside 0 to 2 hides all
// three. The on flag follows the state even when the object has no model.
void ComputerBehaviour::StateTransition(int state)
{
    static const Symbol s_Screens[3] = { Symbol("USERID_MESH_SCREEN_OFF"), Symbol("USERID_MESH_SCREEN_ON"),
                                         Symbol("USERID_MESH_SCREEN_ON_ZEBS") };
    if (Model* model = m_Object.GetModel()) {
        for (int i = 0; i < 3; ++i)
            model->SetNodeRenderingEnable(int(s_Screens[i]), i == state);
        model->CacheMeshes();
    }
    m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagOn, state == 1 || state == 2);
}

} // namespace qf::app
