// The lighting material an appearance may refer to. This system has no
// lighting material of its own, so the class cannot be instantiated; the
// appearance keeps a counted slot for it that stays empty.
#pragma once

#include "microedition/m3g/Object3D.h"

namespace m3g {

class Material : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x0;
    static constexpr int s_M3GCastMask = 0x0;

protected:
    Material() = default;
};

} // namespace m3g
