// The eight directions a placed object can face, and their rotations in
// degrees about the vertical axis.
#pragma once

namespace qf::app {

class Facing {
public:
    static constexpr int kCount = 8;

    // The facing whose rotation equals `degrees` once brought into the range
    // above -180 and up to 180; 0 when no facing has that rotation.
    static int RotationToFacing(int degrees);
    // The rotation of a facing 0 to 7; 0 for any other value.
    static int FacingToRotation(int facing);
};

} // namespace qf::app
