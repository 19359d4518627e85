// Angle helpers of the scene graph's runtime.
#pragma once

namespace MathExt {

// Brings an angle in degrees into [-180, 180] by whole turns: 190 gives -170,
// 540 gives -180, -540 gives 180.
float normaliseAngleDegrees(float degrees);

} // namespace MathExt
