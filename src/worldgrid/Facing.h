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
    // The sum of two rotations, wrapped into -179 .. 180.
    static int MultiplyRotations(int a, int b);
    // The one-tile step of a facing 0 to 7 along x and z; 0 for any other
    // value, so that a facing read from a damaged save steps nowhere.
    static int GetOffsetX(int facing);
    static int GetOffsetZ(int facing);
    // The facing whose one-tile step is the offset with each part clamped
    // to -1 .. 1; 0 for (0, 0).
    static int GetFacingFromOffset(int dx, int dz);
};

} // namespace qf::app
