// How a stereo plays its music.
#include "world/live/StereoBehaviour.h"

#include "sound/MusicManager.h"
#include "world/live/MapObject.h"

namespace qf::app {

namespace {

// Switches the object's clip, particle effect and music on or off together for states 1 and 0;
// another state changes nothing, and the symbols are built once, on the first call.
struct StereoSymbols {
    Symbol AnimStereo { "ANIM_STEREO_SPEAKER_FX" };
    Symbol AnimStereoIdle { "ANIM_STEREO_SPEAKER_FX_IDLE" };
    Symbol SpeakerFx { "USERID_NODE_SPEAKER_FX" };
    Symbol FxMusic { "FX_MUSIC" };
};

const StereoSymbols& StereoNames()
{
    static const StereoSymbols s_Names;
    return s_Names;
}

} // namespace

void StereoBehaviour::StateTransition(int state)
{
    const StereoSymbols& n = StereoNames();
    if (state == 0) {
        m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagOn);
        sound::MusicManager::GetInstance().StopStereo(&m_Object, true);
        m_Object.SetAnim3D(n.AnimStereoIdle, false);
        // The name must be the one state 1 hands to AddParticleFXOnUserID, since removal goes by
        // that name; change both branches together.
        m_Object.RemoveFX(n.FxMusic);
    } else if (state == 1) {
        m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        m_Object.SetAnim3D(n.AnimStereo, false);
        sound::MusicManager::GetInstance().PlayStereo(&m_Object);
        m_Object.AddParticleFXOnUserID(n.SpeakerFx, n.FxMusic, CString("music_fx.bin"), 10.0f);
        m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagOn);
    }
}

} // namespace qf::app
