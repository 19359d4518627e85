// The portrait camera's positions, blend and projection.
#include "worldview/ui/gamecamera/GameCameraLookAt.h"

#include "world/model/AnimPlayer3D.h"
#include "world/model/ModelManager.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"

#include <algorithm>

namespace qf::app::gamecamera {

namespace {

constexpr float kLookAtNear = 10.0f;
constexpr float kLookAtFar = 500.0f;

// Eases in and out: the slope is zero at both ends, 0 and 1 map to themselves, and t = 0.25 gives
// 0.0625 * 2.5 = 0.15625.
float LookAtSmoothStep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

GameCameraLookAt::GameCameraLookAt(::m3g::Node* node, float aspect)
    : m_Ease(&LookAtSmoothStep), m_Camera(new ::m3g::Camera()), m_Player(new AnimPlayer3D()), m_Aspect(aspect)
{
    // Player and locators share one node, so AddPosition can move the animation and then read the
    // locators.
    m_Player->SetNode(node);
    LocateNodes(node);
}

GameCameraLookAt::~GameCameraLookAt() = default;

void GameCameraLookAt::LocateNodes(::m3g::Node* node)
{
    m_Locators.Locate(node);
}

void GameCameraLookAt::AddPosition(const Symbol& id, int frame)
{
    // The clip must be started and moved to the frame before the locators are read below.
    m_Player->StartAnim(Symbol(ANIM_CAMERA_FOV), AnimPlayer3D::OPTION_RESTART);
    m_Player->SetAnimTime(frame * m_Player->m_FrameLength);
    CameraPosData& position = m_Positions[id];
    position.m_Eye = m_Locators.GetEye();
    position.m_Aim = m_Locators.GetAim();
    position.m_Fov = m_Locators.GetFieldOfView(m_Aspect);
    // Also holds when the only kept id is sampled again, which resets the current position.
    if (m_Positions.size() == 1)
        m_Current = position;
}

void GameCameraLookAt::SetNextCamera(const Symbol& id, float duration)
{
    // Starting from the current position lets a new blend take over halfway through another
    // without a jump.
    m_From = m_Current;
    m_Next = m_Positions[id];
    m_Elapsed = 0.0f;
    m_Duration = duration;
}

void GameCameraLookAt::SetNextCamera(const Symbol& id)
{
    // The 1000 ms step brings the elapsed time to exactly the one second duration, so Update still
    // runs and places the camera with t = 1.
    SetNextCamera(id, 1.0f);
    Update(Timestep(1000));
}

void GameCameraLookAt::Update(const Timestep& step)
{
    if (m_Elapsed < m_Duration)
        m_Elapsed += float(step.GetMilliseconds()) * 0.001f;
    if (m_Elapsed > m_Duration)
        return;
    // A blend of no length is at its end.
    const float t = m_Duration > 0.0f ? std::clamp(m_Elapsed / m_Duration, 0.0f, 1.0f) : 1.0f;
    const float s = m_Ease(t);

    // With s = 0.15625, an eye going from z 100 to z 200 stands at 115.625.
    m_Current.m_Eye = m_From.m_Eye + (m_Next.m_Eye - m_From.m_Eye) * s;
    m_Current.m_Aim = m_From.m_Aim + (m_Next.m_Aim - m_From.m_Aim) * s;
    m_Current.m_Fov = m_From.m_Fov + s * (m_Next.m_Fov - m_From.m_Fov);

    const float eye[3] = {m_Current.m_Eye.getX(), m_Current.m_Eye.getY(), m_Current.m_Eye.getZ()};
    const float aim[3] = {m_Current.m_Aim.getX(), m_Current.m_Aim.getY(), m_Current.m_Aim.getZ()};
    ::m3g::Transform transform;
    ModelManager::CreateLookAtTransform(&transform, eye, aim);
    m_Camera->SetTransform(&transform);
    m_Camera->SetPerspective(m_Current.m_Fov, m_Aspect, kLookAtNear, kLookAtFar);
}

} // namespace qf::app::gamecamera
