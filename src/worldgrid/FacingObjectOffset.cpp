// The facing arithmetic that placed objects' footprints and interest points
// turn their offsets with.
#include "worldgrid/Facing.h"

namespace qf::app {

// Snaps rotations to multiples of 45 degrees and turns tile offsets and vectors by a facing from 0
// to 3. The functions share no state and depend on their arguments alone. Facing 1 leaves its
// input as it is in both turns; for a facing outside 0 to 3 the tile comes back unchanged, while
// the vector becomes zero.
int Facing::ClosestRotationTo(int rotation)
{
    const float value = float(rotation);
    static constexpr float kLimits[] = { -157.5f, -112.5f, -67.5f, -22.5f, 22.5f, 67.5f, 112.5f, 157.5f };
    static constexpr int kRotations[] = { 180, -135, -90, -45, 0, 45, 90, 135 };
    for (int i = 0; i < 8; ++i) {
        if (value < kLimits[i])
            return kRotations[i];
    }
    return 180;
}

// At facing 0 with height 3, offset (1, 2) becomes (2, 1 - 1 - 3) = (2, -3).
Tile Facing::TransformObjectOffset(const Tile& offset, int facing, int width, int height)
{
    // In 64 bits: offsets read from data cannot overflow on the way.
    const int64_t x = offset.m_X;
    const int64_t z = offset.m_Z;
    switch (facing) {
    case 0:
        return Tile(int32_t(z), int32_t(1 - x - height), offset.m_Floor);
    case 2:
        return Tile(int32_t(1 - z - width), int32_t(x), offset.m_Floor);
    case 3:
        return Tile(int32_t(1 - x - height), int32_t(1 - z - width), offset.m_Floor);
    default:
        return offset;
    }
}

Vectormath::Aos::Vector3 Facing::GetFacingOffset(const Vectormath::Aos::Vector3& v, int facing)
{
    using Vectormath::Aos::Vector3;
    switch (facing) {
    case 0:
        return Vector3(v.getZ(), v.getY(), -v.getX());
    case 1:
        return v;
    case 2:
        return Vector3(-v.getZ(), v.getY(), v.getX());
    case 3:
        return Vector3(-v.getX(), v.getY(), -v.getZ());
    default:
        return Vector3(0.0f, 0.0f, 0.0f);
    }
}

} // namespace qf::app
