// The pitch controller's values and tilt.
#include "worldview/ui/gamecamera/PitchController.h"

#include "worldview/ui/gamecamera/CameraData.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "symbols/Tweaks.h"

#include <cmath>

namespace qf::app::gamecamera {

void PitchController::Load(const serialization::Object& object)
{
    CameraController::Load(object);
    if (m_Name == "pitchHouse") {
        m_FileMin = Tweaks::CAMERA_PITCH_MIN;
        m_FileMax = Tweaks::CAMERA_PITCH_MAX;
        m_FilePitch = Tweaks::CAMERA_PITCH_MIN;
    } else if (m_Name == "pitchTown") {
        m_FileMin = Tweaks::CAMERA_TOWN_PITCH_MIN;
        m_FileMax = Tweaks::CAMERA_TOWN_PITCH_MAX;
        m_FilePitch = ReadFloat(object, "pitch");
    } else {
        m_FileMin = ReadFloat(object, "clampMin");
        m_FileMax = ReadFloat(object, "clampMax");
        m_FilePitch = ReadFloat(object, "pitch");
    }
    Reset();
}

void PitchController::Reset()
{
    m_Pitch = m_FilePitch;
    m_Min = m_FileMin;
    m_Max = m_FileMax;
}

int PitchController::Update(CameraData& data, float)
{
    // Off the town map the limits follow the tuning values, so that a change
    // of them applies to a camera already loaded.
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    if (!scene || !scene->IsMapMode()) {
        m_Min = Tweaks::CAMERA_PITCH_MIN;
        m_Max = Tweaks::CAMERA_PITCH_MAX;
    }
    data.m_Orientation = data.m_Orientation * Vectormath::Aos::Quat::rotationX(m_Pitch * 0.017453292f);
    return 32;
}

} // namespace qf::app::gamecamera
