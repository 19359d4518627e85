// The perspective projection and the frustum of the camera's frame.
#include "worldview/ui/gamecamera/PerspectiveController.h"

#include "worldview/ui/gamecamera/CameraData.h"

#include "game/IAppEngine.h"
#include "qf/layer/Layer.h"

#include <cmath>
#include <numbers>

namespace qf::app::gamecamera {

// Turns a field of view in degrees and two distances into the frame's projection matrix and
// frustum. Load fills the file values and Reset copies them to the live ones, which Update reads
// each frame.
void PerspectiveController::Load(const serialization::Object& object)
{
    Unload();
    CameraController::Load(object);
    m_FileFov = ReadFloat(object, "fov");
    m_FileNear = ReadFloat(object, "near");
    m_FileFar = ReadFloat(object, "far");
    Reset();
}

void PerspectiveController::Unload()
{
    CameraController::Unload();
    m_FileFov = m_FileNear = m_FileFar = 0.0f;
}

void PerspectiveController::Reset()
{
    m_Fov = m_FileFov;
    m_Near = m_FileNear;
    m_Far = m_FileFar;
}

int PerspectiveController::Update(CameraData& data, float)
{
    // The layer host is the game layer whose canvas the camera fills.
    if (const auto* canvas = dynamic_cast<const Layer*>(IAppEngine::GetCanvas())) {
        // A canvas without a size keeps the last aspect and avoids a division by zero.
        if (canvas->GetWidth() > 0 && canvas->GetHeight() > 0)
            m_Aspect = float(canvas->GetWidth()) / float(canvas->GetHeight());
    }
    const float pi = std::numbers::pi_v<float>;
    // The cotangent of half the field of view: 90 degrees gives tan(45 degrees), so 1.
    const float c = std::tan(pi * 0.5f - m_Fov * pi / 360.0f);
    const float range = m_Near - m_Far;
    // Given by columns; depth runs from -1 at the near distance to 1 at the far one.
    data.m_Projection = Vectormath::Aos::Matrix4(
        Vectormath::Aos::Vector4(c / m_Aspect, 0.0f, 0.0f, 0.0f), Vectormath::Aos::Vector4(0.0f, c, 0.0f, 0.0f),
        Vectormath::Aos::Vector4(0.0f, 0.0f, (m_Near + m_Far) / range, -1.0f),
        Vectormath::Aos::Vector4(0.0f, 0.0f, 2.0f * m_Near * m_Far / range, 0.0f));
    // The frustum takes its angle in radians.
    data.m_Frustum.Update(data.GetWorldMatrix(), m_Fov * pi / 180.0f, m_Aspect, m_Near, m_Far);
    return 64;
}

} // namespace qf::app::gamecamera
