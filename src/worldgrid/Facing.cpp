// Facings and rotations through one table, so that both directions agree.
#include "worldgrid/Facing.h"

namespace qf::app {
namespace {

constexpr int kFacingRotations[Facing::kCount] = {90, 0, -90, 180, 45, -45, -135, 135};

} // namespace

int Facing::RotationToFacing(int degrees)
{
    // The remainder keeps the sign of the rotation, so every int (the
    // smallest included) lands in -359 .. 359 without overflow.
    int rotation = degrees % 360;
    if (rotation <= -180)
        rotation += 360;
    else if (rotation > 180)
        rotation -= 360;
    for (int facing = 0; facing < kCount; ++facing)
        if (kFacingRotations[facing] == rotation)
            return facing;
    return 0;
}

int Facing::FacingToRotation(int facing)
{
    return facing >= 0 && facing < kCount ? kFacingRotations[facing] : 0;
}

} // namespace qf::app
