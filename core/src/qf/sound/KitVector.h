// The engine's vectors as the sound-event layer takes them.
#pragma once

#include "qf/sound/kit/KitTypes.h"
#include "vectormath/Vector3.h"

namespace qf::sound {

inline kit::Vector ToKitVector(const Vectormath::Aos::Vector3& v)
{
    return kit::Vector { v.getX(), v.getY(), v.getZ() };
}

} // namespace qf::sound
