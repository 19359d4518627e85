// For tests and benchmarks that pick and project without preparing a
// location: a world whose scene graph holds the game camera's node as its
// active camera (as world preparation leaves it), aimed from an eye at a
// target and held there.
#pragma once

#include "world/live/ZebWorld.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "vectormath/Matrix4.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <memory>
#include <string>

namespace qf::app {

class AimedCameraWorld : public ZebWorld {
public:
    using ZebWorld::m_SkyDome;
    using ZebWorld::m_TintedVisuals;
    using ZebWorld::m_World;

    // The world's game camera (one without a camera file when the world has
    // none) looks from `eye` at `target` through a perspective of
    // `fovDegrees` vertically over the viewport's shape, its profile dropped
    // so that frames do not move it; its node becomes the graph's camera.
    void AimCamera(const Vectormath::Aos::Point3& eye, const Vectormath::Aos::Point3& target,
                   float fovDegrees = 45.0f)
    {
        if (!GetGameCamera())
            SetGameCamera(std::make_shared<gamecamera::Camera>(std::string()));
        gamecamera::Camera& camera = *GetGameCamera();
        camera.SetProfile(nullptr, nullptr);
        const Vectormath::Aos::Matrix4 cameraToWorld = Vectormath::Aos::orthoInverse(
            Vectormath::Aos::Matrix4::lookAt(eye, target, Vectormath::Aos::Vector3(0.0f, 1.0f, 0.0f)));
        camera.GetWorldTransform()->SetMatrix(cameraToWorld);
        camera.GetWorldTransformCopy()->SetMatrix(cameraToWorld);
        camera.GetViewTransform()->SetMatrix(Vectormath::Aos::inverse(cameraToWorld));
        ::m3g::Camera* node = camera.GetM3GCamera().get();
        node->SetTransform(camera.GetWorldTransform().get());
        const float aspect = GetViewportWidth() > 0 && GetViewportHeight() > 0
                                 ? float(GetViewportWidth()) / float(GetViewportHeight())
                                 : 1.0f;
        node->SetPerspective(fovDegrees, aspect, 10.0f, 5000.0f);
        if (!m_World)
            m_World = new ::m3g::World();
        if (node->GetParent() != m_World.get())
            m_World->AddChild(node);
        m_World->SetActiveCamera(node);
    }
};

} // namespace qf::app
