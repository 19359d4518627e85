// The eight directions a placed object can face, their rotations in degrees
// about the vertical axis, their one-tile steps, the two ways of turning a
// local offset by a facing, and the facing of a scene transform.
#pragma once

#include "worldgrid/Tile.h"

#include "vectormath/Vector3.h"

namespace m3g {
class Transform;
}

namespace qf::app {

class Facing {
public:
    static constexpr int kCount = 8;
    // The four cardinal facings; 4 to 7 are the diagonals (+x +z, -x +z,
    // -x -z, +x -z).
    static constexpr int FACING_X_POS = 0;
    static constexpr int FACING_Z_POS = 1;
    static constexpr int FACING_X_NEG = 2;
    static constexpr int FACING_Z_NEG = 3;

    // The facing whose rotation equals `degrees` once brought into
    // -180 .. 180; 0 when no facing has that rotation (-180 among them:
    // the table holds 180).
    static int RotationToFacing(int degrees);
    // The rotation of a facing 0 to 7; 0 for any other value.
    static int FacingToRotation(int facing);
    // The sum of two rotations, wrapped into -179 .. 180.
    static int MultiplyRotations(int a, int b);
    // The opposite cardinal facing: (facing + 2) AND 3.
    static int ReverseFacing(int facing);
    // The nearest multiple of 45, and of 90, for a rotation in -180 .. 180.
    static int ClosestRotationTo(int rotation);
    static int ClosestRotationTo90(int rotation);
    // The one-tile step of a facing 0 to 7 along x and z; 0 for any other
    // value, so that a facing read from a damaged save steps nowhere.
    static int GetOffsetX(int facing);
    static int GetOffsetZ(int facing);
    // The cardinal facing of a full facing: its rotation truncated towards
    // zero to a multiple of 90 (4 and 5 give 1, 6 gives 2, 7 gives 0; a
    // value outside 0 to 7 gives 1).
    static int GetFacingDirFromFacingFull(int facing);
    // a - b brought into -180 .. 180.
    static int GetDifference(int a, int b);
    // A local vector turned into the world by a cardinal facing, local +z
    // forward; (0, 0, 0) for any other facing.
    static Vectormath::Aos::Vector3 GetFacingOffset(const Vectormath::Aos::Vector3& v, int facing);
    // The same with local +x forward, the convention of the data authored
    // for postures, viewing and dancing scores.
    static Vectormath::Aos::Vector3 GetFacingOffsetWrong(const Vectormath::Aos::Vector3& v, int facing);
    static int GetFacingOffsetWrongX(int x, int z, int facing);
    static int GetFacingOffsetWrongZ(int x, int z, int facing);
    // An offset inside a footprint of `width` x `height` tiles turned for
    // the object's facing; the level passes unchanged.
    static Tile TransformObjectOffset(Tile offset, int facing, int width, int height);
    // "FACING_X_POS" .. "FACING_Z_NEG" for 0 to 3, "???" otherwise.
    static const char* ToString(int facing);
    // The facing whose one-tile step is the offset with each part clamped
    // to -1 .. 1; 0 for (0, 0).
    static int GetFacingFromOffset(int dx, int dz);
    // The full facing a direction points along (the vertical part counts
    // in its length), or -1 when it points along none; -1 for a zero vector.
    static int GetFacingFromVector(const Vectormath::Aos::Vector3& v);
    // The rotation angle of the transform in whole degrees, 0 to 360, and
    // in whole quarter turns, 0 to 4.
    static int RotationFromTransform(const ::m3g::Transform& transform);
    static int FromTransform(const ::m3g::Transform& transform);
};

} // namespace qf::app
