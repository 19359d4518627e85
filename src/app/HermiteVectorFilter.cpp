// The vector Hermite filter: its three axes move independently.
#include "app/HermiteVectorFilter.h"

namespace qf {

void HermiteVectorFilter::Update(float dt)
{
    for (HermiteFilter& axis : m_Axes)
        axis.Update(dt);
}

} // namespace qf
