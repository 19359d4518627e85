// Centre and size of an axis-aligned bounding box.
#include "qf/math/AABB.h"

namespace qf::math {

using Vectormath::Aos::Vector3;

Vector3 AABB::GetCenter() const
{
    return (m_Min + m_Max) / 2.0f;
}

Vector3 AABB::GetDimensions() const
{
    return m_Max - m_Min;
}

} // namespace qf::math
