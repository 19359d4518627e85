// The portrait camera's fixed stand-in.
#include "worldview/ui/gamecamera/GameCameraLookAt.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Node.h"

namespace qf::app::gamecamera {

namespace {
// The near and far planes of the look-at camera's projection.
constexpr float kLookAtNear = 10.0f;
constexpr float kLookAtFar = 500.0f;
// The stand-in's projection: square, 60 degrees high.
constexpr float kLookAtStandInFovDegrees = 60.0f;
constexpr float kLookAtStandInAspect = 1.0f;
} // namespace

GameCameraLookAt::GameCameraLookAt(::m3g::Node* node, float fieldOfView)
    : m_Camera(new ::m3g::Camera()), m_Node(node), m_FieldOfView(fieldOfView)
{
    m_Camera->SetPerspective(kLookAtStandInFovDegrees, kLookAtStandInAspect, kLookAtNear, kLookAtFar);
}

GameCameraLookAt::~GameCameraLookAt() = default;

void GameCameraLookAt::AddPosition(const Symbol& id, int frame)
{
    // Filled by the world view's camera work.
    (void)id;
    (void)frame;
}

void GameCameraLookAt::SetNextCamera(const Symbol& id)
{
    // Filled by the world view's camera work.
    (void)id;
}

} // namespace qf::app::gamecamera
