// The person's box from its pose.
#include "world/model/Model.h"

#include <algorithm>

namespace qf::app {

void Model::CalculateZebBoundingBox()
{
    if (m_PosePoints.empty()) {
        m_BoxMin = Point3();
        m_BoxMax = Point3();
        return;
    }
    m_BoxMin = m_PosePoints.front();
    m_BoxMax = m_PosePoints.front();
    for (const Point3& point : m_PosePoints) {
        for (int axis = 0; axis < 3; ++axis) {
            m_BoxMin.setElem(axis, std::min(m_BoxMin.getElem(axis), point.getElem(axis)));
            m_BoxMax.setElem(axis, std::max(m_BoxMax.getElem(axis), point.getElem(axis)));
        }
    }
}

} // namespace qf::app
