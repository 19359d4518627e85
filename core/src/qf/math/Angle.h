// Normalisation of angles in degrees into [-180, 180], for headings and
// rotations that accumulate turns.
#pragma once

namespace qf::math {

// `degrees` unchanged within [-180, 180]; otherwise reduced by whole turns,
// to [-180, 180) from above and to (-180, 180] from below (540 gives -180,
// -540 gives 180). Not-a-number and infinities give not-a-number.
float normaliseAngleDegrees(float degrees);

} // namespace qf::math
