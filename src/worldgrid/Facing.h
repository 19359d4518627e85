// The eight directions a placed object can face, and their rotations in
// degrees about the vertical axis.
#pragma once

#include "worldgrid/Tile.h"

#include "vectormath/Vector3.h"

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

    // ---- What placed objects' footprints and interest points use ----
    // The nearest multiple of 45 degrees of a rotation in -180 .. 180.
    static int ClosestRotationTo(int rotation);
    // An offset inside an object's footprint (width along x, height along z,
    // both at least 1) turned for the object's facing; the storey passes.
    static Tile TransformObjectOffset(const Tile& offset, int facing, int width, int height);
    // The vector turned for a facing 0 to 3, local +z forward; (0, 0, 0)
    // for any other facing.
    static Vectormath::Aos::Vector3 GetFacingOffset(const Vectormath::Aos::Vector3& v, int facing);
};

} // namespace qf::app
