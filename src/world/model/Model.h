// A placed object's model as the scene asks of it: its bounding box, two
// corner points, recomputed for a person from the points of its current pose.
#pragma once

#include "vectormath/Point3.h"

#include <vector>

namespace qf::app {

class Model {
public:
    using Point3 = Vectormath::Aos::Point3;

    // The current pose's points (the posed joints of a person).
    void SetPosePoints(std::vector<Point3> points) { m_PosePoints = std::move(points); }
    // The box around the pose's points; both corners at the origin when the
    // pose has none.
    void CalculateZebBoundingBox();
    const Point3& GetBoundingBoxMin() const { return m_BoxMin; }
    const Point3& GetBoundingBoxMax() const { return m_BoxMax; }

private:
    std::vector<Point3> m_PosePoints;
    Point3 m_BoxMin;
    Point3 m_BoxMax;
};

} // namespace qf::app
