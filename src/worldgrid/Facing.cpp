// Facings and rotations through one table, so that both directions agree;
// offsets turned by a facing; the facing of a scene transform read from the
// scalar part of its rotation's quaternion.
#include "worldgrid/Facing.h"

#include "microedition/m3g/Transform.h"
#include "vectormath/Matrix4.h"

#include <cmath>
#include <cstdint>

namespace qf::app {

using Vectormath::Aos::Vector3;

namespace {

constexpr int kFacingRotations[Facing::kCount] = {90, 0, -90, 180, 45, -45, -135, 135};
constexpr int kFacingOffsetsX[Facing::kCount] = {1, 0, -1, 0, 1, -1, -1, 1};
constexpr int kFacingOffsetsZ[Facing::kCount] = {0, 1, 0, -1, 1, 1, -1, -1};
// The order in which a direction is compared with the facings.
constexpr int kFacingVectorOrder[Facing::kCount] = {0, 1, 2, 3, 4, 7, 5, 6};
constexpr float kFacingDiagonal = 0.70710677f;
constexpr float kFacingVectorTolerance = 0.0001f;
constexpr float kFacingDegreesPerRadian = 57.295776f;
constexpr float kFacingQuarterTurnsPerRadian = 0.63661975f;

// A rotation brought into -180 .. 180 as the facing table is searched: above
// 180 wraps into -179 .. 180, below -180 into -180 .. 179. In 64 bits, so
// that no int overflows on the way.
int FacingNormalise(int degrees)
{
    int64_t r = degrees;
    if (r > 180)
        r = (r - 181) % 360 - 179;
    if (r < -180)
        r = 179 - (-181 - r) % 360;
    return int(r);
}

int FacingFromTable(int rotation)
{
    for (int facing = 0; facing < Facing::kCount; ++facing)
        if (kFacingRotations[facing] == rotation)
            return facing;
    return 0;
}

// The angle of the transform's rotation in radians times `scale`, rounded:
// twice the arc cosine of its quaternion's scalar part.
int FacingTransformAngle(const ::m3g::Transform& transform, float scale)
{
    const Vectormath::Aos::Matrix4& matrix = transform.GetMatrix();
    float r[3][3];
    for (int column = 0; column < 3; ++column) {
        const Vector3 axis = matrix.getCol(column).getXYZ();
        const float length =
            std::sqrt(axis.getX() * axis.getX() + axis.getY() * axis.getY() + axis.getZ() * axis.getZ());
        // A column of length 0 (or of NaNs) has no direction: the matrix
        // holds no rotation to read.
        if (!(length > 0.0f))
            return 0;
        const float inverse = 1.0f / length;
        for (int row = 0; row < 3; ++row)
            r[row][column] = axis[row] * inverse;
    }
    const float trace = r[0][0] + r[1][1] + r[2][2];
    float w;
    if (trace >= 0.0f) {
        w = std::sqrt(trace + 1.0f) / 2.0f;
    } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
        w = (r[2][1] - r[1][2]) * 0.5f / std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]);
    } else if (r[1][1] >= r[2][2]) {
        w = (r[0][2] - r[2][0]) * 0.5f / std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]);
    } else {
        w = (r[1][0] - r[0][1]) * 0.5f / std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]);
    }
    // Also false for a value that is not a number, from a damaged matrix.
    if (!(w >= -1.0f && w <= 1.0f))
        return 0;
    const float angle = float(2.0 * std::acos(double(w))) * scale;
    return int(std::lround(angle));
}

} // namespace

int Facing::RotationToFacing(int degrees)
{
    return FacingFromTable(FacingNormalise(degrees));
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

int Facing::ReverseFacing(int facing)
{
    return int((int64_t(facing) + 2) & 3);
}

int Facing::ClosestRotationTo(int rotation)
{
    const float r = float(rotation);
    if (r < -157.5f)
        return 180;
    if (r < -112.5f)
        return -135;
    if (r < -67.5f)
        return -90;
    if (r < -22.5f)
        return -45;
    if (r < 22.5f)
        return 0;
    if (r < 67.5f)
        return 45;
    if (r < 112.5f)
        return 90;
    if (r < 157.5f)
        return 135;
    return 180;
}

int Facing::ClosestRotationTo90(int rotation)
{
    if (rotation < -135)
        return 180;
    if (rotation < -45)
        return -90;
    if (rotation < 45)
        return 0;
    if (rotation < 135)
        return 90;
    return 180;
}

int Facing::GetOffsetX(int facing)
{
    return facing >= 0 && facing < kCount ? kFacingOffsetsX[facing] : 0;
}

int Facing::GetOffsetZ(int facing)
{
    return facing >= 0 && facing < kCount ? kFacingOffsetsZ[facing] : 0;
}

int Facing::GetFacingDirFromFacingFull(int facing)
{
    // Integer division truncates towards zero.
    const int rotation = FacingToRotation(facing) / 90 * 90;
    return RotationToFacing(rotation);
}

int Facing::GetDifference(int a, int b)
{
    const int64_t d = int64_t(a) - b;
    if (d > 180)
        return int((d + 180) % 360 - 180);
    if (d < -180)
        return int(180 - (180 - d) % 360);
    return int(d);
}

Vector3 Facing::GetFacingOffset(const Vector3& v, int facing)
{
    switch (facing) {
    case FACING_X_POS:
        return Vector3(v.getZ(), v.getY(), -v.getX());
    case FACING_Z_POS:
        return v;
    case FACING_X_NEG:
        return Vector3(-v.getZ(), v.getY(), v.getX());
    case FACING_Z_NEG:
        return Vector3(-v.getX(), v.getY(), -v.getZ());
    default:
        return Vector3(0.0f);
    }
}

Vector3 Facing::GetFacingOffsetWrong(const Vector3& v, int facing)
{
    switch (facing) {
    case FACING_X_POS:
        return v;
    case FACING_Z_POS:
        return Vector3(-v.getZ(), v.getY(), v.getX());
    case FACING_X_NEG:
        return Vector3(-v.getX(), v.getY(), -v.getZ());
    case FACING_Z_NEG:
        return Vector3(v.getZ(), v.getY(), -v.getX());
    default:
        return Vector3(0.0f);
    }
}

// Negation in 64 bits and back: the smallest int negates to itself rather
// than overflowing.
static int FacingNegate(int value)
{
    return int(uint32_t(-int64_t(value)));
}

int Facing::GetFacingOffsetWrongX(int x, int z, int facing)
{
    switch (facing) {
    case FACING_X_POS:
        return x;
    case FACING_Z_POS:
        return FacingNegate(z);
    case FACING_X_NEG:
        return FacingNegate(x);
    case FACING_Z_NEG:
        return z;
    default:
        return 0;
    }
}

int Facing::GetFacingOffsetWrongZ(int x, int z, int facing)
{
    switch (facing) {
    case FACING_X_POS:
        return z;
    case FACING_Z_POS:
        return x;
    case FACING_X_NEG:
        return FacingNegate(z);
    case FACING_Z_NEG:
        return FacingNegate(x);
    default:
        return 0;
    }
}

Tile Facing::TransformObjectOffset(Tile offset, int facing, int width, int height)
{
    // In 64 bits and wrapped back, so that offsets from damaged type data
    // cannot overflow.
    const int64_t x = offset.m_X;
    const int64_t z = offset.m_Z;
    const auto wrap = [](int64_t value) { return int32_t(uint32_t(uint64_t(value))); };
    switch (facing) {
    case FACING_X_POS:
        return Tile(wrap(z), wrap(1 - x - height), offset.m_Floor);
    case FACING_X_NEG:
        return Tile(wrap(1 - z - width), wrap(x), offset.m_Floor);
    case FACING_Z_NEG:
        return Tile(wrap(1 - x - height), wrap(1 - z - width), offset.m_Floor);
    default:
        return offset;
    }
}

const char* Facing::ToString(int facing)
{
    switch (facing) {
    case FACING_X_POS:
        return "FACING_X_POS";
    case FACING_Z_POS:
        return "FACING_Z_POS";
    case FACING_X_NEG:
        return "FACING_X_NEG";
    case FACING_Z_NEG:
        return "FACING_Z_NEG";
    default:
        return "???";
    }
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

int Facing::GetFacingFromVector(const Vector3& v)
{
    const float lengthSquared = v.getX() * v.getX() + v.getY() * v.getY() + v.getZ() * v.getZ();
    // A zero vector has no direction; neither has one of NaNs.
    if (!(lengthSquared > 0.0f))
        return -1;
    const float n = 1.0f / std::sqrt(lengthSquared);
    const float nx = v.getX() * n;
    const float nz = v.getZ() * n;
    for (int facing : kFacingVectorOrder) {
        const float unit = facing < 4 ? 1.0f : kFacingDiagonal;
        const float dx = float(kFacingOffsetsX[facing]) * unit;
        const float dz = float(kFacingOffsetsZ[facing]) * unit;
        if (std::fabs(nx * dx + nz * dz - 1.0f) < kFacingVectorTolerance)
            return facing;
    }
    return -1;
}

int Facing::RotationFromTransform(const ::m3g::Transform& transform)
{
    return FacingTransformAngle(transform, kFacingDegreesPerRadian);
}

int Facing::FromTransform(const ::m3g::Transform& transform)
{
    return FacingTransformAngle(transform, kFacingQuarterTurnsPerRadian);
}

} // namespace qf::app
