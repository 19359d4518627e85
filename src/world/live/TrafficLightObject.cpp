// The town's traffic lights: a clip per colour, held at one pose.
#include "world/live/TrafficLightObject.h"

#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"

namespace qf::app {

// Gives each light its own copy of the model's appearances, then shows a colour by choosing that
// colour's clip and seeking into it.
void TrafficLightObject::Init(const Symbol& type, const Point3& position, int facing, const Symbol& id)
{
    MapObject::Init(type, position, facing, id);
    Model* model = GetModel();
    if (!model || !model->GetNode())
        return;
    ModelManager::DuplicateAppearance(model->GetNode());
    if (AnimPlayer3D* player = model->GetAnimPlayer())
        player->SetNode(model->GetNode());
}

void TrafficLightObject::SetLightStateTo(int state)
{
    // Indexed by the state, so the order must follow kRed, kGreen and kYellow: state 2 picks
    // ANIM_YELLOW.
    static const char* const kClips[3] = {"ANIM_REDLIGHT", "ANIM_GREEN", "ANIM_YELLOW"};
    if (state < kRed || state > kYellow)
        return;
    m_LightState = state;
    SetAnim3D(Symbol(kClips[state]), false);
    Model* model = GetModel();
    // The seek follows the clip change so that it applies to the new clip.
    if (AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr)
        player->SetAnimTime(kPoseMs);
}

void TrafficLightObject::Update(int ms)
{
    (void)ms;
    UpdateAnim3D(1);
}

} // namespace qf::app
