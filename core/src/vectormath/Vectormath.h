// The vector-math library in one include: single-precision vectors, points,
// quaternions and column-major matrices in namespace Vectormath::Aos.
#pragma once

#include "vectormath/Matrix3.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"
