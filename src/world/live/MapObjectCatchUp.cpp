// Posing a placed object's model where an animation would have got to, for
// the people's catch-up, which plays no frames.
#include "world/live/MapObject.h"

#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

namespace qf::app {

int MapObject::AbstractExecuteAnimation(int ms, const Symbol& animation)
{
    if (m_Model == nullptr)
        return ms;
    SetAnim3D(animation, true);
    return PoseModelAfter(*m_Model, ms);
}

int MapObject::PoseModelAfter(Model& model, int ms)
{
    if (Model* attached = model.GetSupportModel())
        PoseModelAfter(*attached, ms);
    AnimPlayer3D* player = model.GetAnimPlayer();
    if (player == nullptr || int(player->m_CurrentAnim) == 0)
        return 0;
    const int32_t length = player->GetAnimDuration();
    if (ms < length) {
        player->SetAnimTime(ms);
        return ms;
    }
    player->SetAnimTime(length);
    if (!(player->m_StateFlags & AnimPlayer3D::FLAG_LOOP))
        player->SetAnimating(false);
    return length;
}

} // namespace qf::app
