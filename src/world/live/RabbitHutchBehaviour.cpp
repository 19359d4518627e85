// How the rabbit in its hutch idles and feeds.
#include "world/live/RabbitHutchBehaviour.h"

#include "world/live/MapObject.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

namespace qf::app {

namespace {

// Chooses the rabbit's next clip whenever the model stands still, so with lettuce idle and feed
// alternate, and without it idle repeats.
struct RabbitSymbols {
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol AnimFeed { "ANIM_FEED" };
    Symbol UserIdLettuce { "USERID_RABBIT_LETTUCE" };
};

const RabbitSymbols& RabbitNames()
{
    static const RabbitSymbols s_Names;
    return s_Names;
}

} // namespace

void RabbitHutchBehaviour::Update()
{
    const RabbitSymbols& n = RabbitNames();
    Model* model = m_Object.GetModel();
    if (model == nullptr || m_Object.IsModelAnimating())
        return;
    const AnimPlayer3D* player = model->GetAnimPlayer();
    const bool idleDone = player != nullptr && player->m_CurrentAnim == n.AnimIdle;
    // The flag is read only between clips, so toggling lettuce never cuts one short; a missing
    // flag counts as no lettuce.
    m_Object.SetAnim3D(idleDone && m_Object.GetPersistentValue("rabbit_food", false) ? n.AnimFeed : n.AnimIdle, false);
}

void RabbitHutchBehaviour::ToggleLettuce(bool on)
{
    // Saved even without a model, in which case only the display is skipped.
    m_Object.SetPersistentValue("rabbit_food", on);
    if (Model* model = m_Object.GetModel())
        model->SetNodeRenderingEnable(int32_t(int(RabbitNames().UserIdLettuce)), on);
}

} // namespace qf::app
