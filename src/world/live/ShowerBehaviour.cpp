// How a shower runs and lets its user go.
#include "world/live/ShowerBehaviour.h"

#include "microedition/m3g/Group.h"
#include "people/IZebObject.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/IconLayer.h"

namespace qf::app {

namespace {

// Starts and stops a shower's steam and sound as its state changes, and each frame checks whether
// the user's censor can go. Both methods act through the placed object, whose state and current
// clip decide.
struct ShowerSymbols {
    Symbol AnimShowerClose { "ANIM_SHOWER_CLOSE" };
    Symbol FxSteam { "FX_STEAM" };
    Symbol SoundShower { "SOUND_AMBIENT_SFXSHOWERRUNNING" };
};

const ShowerSymbols& ShowerNames()
{
    static const ShowerSymbols s_Names;
    return s_Names;
}

} // namespace

void ShowerBehaviour::StateTransition(int state)
{
    const ShowerSymbols& n = ShowerNames();
    if (state == 1) {
        // At the object's position: on the model's root.
        Model* model = m_Object.GetModel();
        // Without a model the effect is still requested, with a null node. The symbol passed here
        // is the one the other branch removes it by.
        m_Object.AddParticleFXOnNode(model ? ::m3g::m3g_cast<::m3g::Group>(model->GetNode()) : nullptr, n.FxSteam,
                                     CString("shower_steam.bin"), 16.0f);
        m_Object.PlaySound(n.SoundShower);
    } else {
        m_Object.RemoveFX(n.FxSteam);
        m_Object.StopSound();
    }
}

void ShowerBehaviour::Update()
{
    const std::vector<OccupiedLock>& users = m_Object.GetOccupants();
    // With two users, or none, nothing is removed.
    if (m_Object.GetStateNumber() != 1 || users.size() != 1 || m_Object.IsModelAnimating())
        return;
    const Model* model = m_Object.GetModel();
    const AnimPlayer3D* player = model != nullptr ? model->GetAnimPlayer() : nullptr;
    if (player == nullptr || player->m_CurrentAnim != ShowerNames().AnimShowerClose)
        return;
    IZebObject* person = users.front().m_Holder;
    IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer();
    // Nothing records that this was done, so the call repeats each frame while the conditions
    // hold.
    if (person != nullptr && icons != nullptr)
        icons->RemoveCensor(person->ToZebObject());
}

} // namespace qf::app
