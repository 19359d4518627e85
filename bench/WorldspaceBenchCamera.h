// A perspective camera for the world-anchored widgets' benchmarks: a scripted
// world-space scene that projects through a real view and projection onto a
// 480 x 320 screen, so that placements cost what they cost in the game. The
// plain loops call Project with the same matrix.
#pragma once

#include "worldview/ui/WorldspaceTestScene.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

namespace zt::bench {

class WorldspaceBenchCamera : public qf::app::WorldspaceTestScene {
public:
    // A camera at `eye` looking at the origin, seeing up to `far` away.
    WorldspaceBenchCamera(const Vectormath::Aos::Point3& eye, float far)
    {
        using namespace Vectormath::Aos;
        const Matrix4 view = Matrix4::lookAt(eye, Point3(0, 0, 0), Vector3(0, 1, 0));
        m_ViewProjection = Matrix4::perspective(0.8f, 1.5f, 10.0f, far) * view;
    }
    Vectormath::Aos::Point3 CoordWorldToScreen(const Vectormath::Aos::Point3& point) const override
    {
        return Project(m_ViewProjection, point);
    }

    static Vectormath::Aos::Point3 Project(const Vectormath::Aos::Matrix4& viewProjection,
                                           const Vectormath::Aos::Point3& point)
    {
        const Vectormath::Aos::Vector4 clip = viewProjection * point;
        const float w = clip.getW();
        if (w <= 0.0f)
            return Vectormath::Aos::Point3(0.0f, 0.0f, -1.0f);
        return Vectormath::Aos::Point3((clip.getX() / w * 0.5f + 0.5f) * 480.0f,
                                       (0.5f - clip.getY() / w * 0.5f) * 320.0f, clip.getZ() / w + 10.0f);
    }

    Vectormath::Aos::Matrix4 m_ViewProjection;
};

} // namespace zt::bench
