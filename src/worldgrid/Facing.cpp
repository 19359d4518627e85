// Facings and rotations through one table, so that both directions agree.
#include "worldgrid/Facing.h"

namespace qf::app {
namespace {

constexpr int kFacingRotations[Facing::kCount] = {90, 0, -90, 180, 45, -45, -135, 135};
constexpr int kFacingOffsetsX[Facing::kCount] = {1, 0, -1, 0, 1, -1, -1, 1};
constexpr int kFacingOffsetsZ[Facing::kCount] = {0, 1, 0, -1, 1, 1, -1, -1};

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

int Facing::MultiplyRotations(int a, int b)
{
    // In 64 bits, so that no pair of ints overflows; the remainder keeps the
    // sign, and a sum down to -359 still wraps to -179 .. 180.
    const long long sum = (static_cast<long long>(a) + b + 360) % 360;
    const long long wrapped = sum > 180 ? sum - 360 : (sum <= -180 ? sum + 360 : sum);
    return static_cast<int>(wrapped);
}

int Facing::GetOffsetX(int facing)
{
    return facing >= 0 && facing < kCount ? kFacingOffsetsX[facing] : 0;
}

int Facing::GetOffsetZ(int facing)
{
    return facing >= 0 && facing < kCount ? kFacingOffsetsZ[facing] : 0;
}

int Facing::GetFacingFromOffset(int dx, int dz)
{
    const int x = dx < 0 ? -1 : (dx > 0 ? 1 : 0);
    const int z = dz < 0 ? -1 : (dz > 0 ? 1 : 0);
    for (int facing = 0; facing < kCount; ++facing)
        if (kFacingOffsetsX[facing] == x && kFacingOffsetsZ[facing] == z)
            return facing;
    return 0;
}

} // namespace qf::app
