// The box test, built with the camera work; until then the box's enclosing
// sphere stands for it, which never culls a box that is in view.
#include "worldview/ui/gamecamera/Frustum.h"

namespace qf::app::gamecamera {

bool Frustum::TestAABB(const Vectormath::Aos::Vector3& centre, const Vectormath::Aos::Vector3& halfSize) const
{
    return TestPoint(Vectormath::Aos::Point3(centre), length(halfSize));
}

} // namespace qf::app::gamecamera
