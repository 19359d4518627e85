// The facing conversions with the values the grid's callers depend on: the
// wrap of rotations, the nearest multiples, differences, both offset
// conventions, footprint offsets, directions and transforms.
#include "worldgrid/Facing.h"

#include "microedition/m3g/Transform.h"
#include "vectormath/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;

// Checks the static functions of Facing against tables of inputs and expected results, one test
// for each group of related conversions. The functions keep no state, so the cases are independent
// and their order does not matter. Many rows sit on either side of a limit, or use the ends of the
// int range to show that sums, differences and negations are widened before they are taken. The
// transform test alone builds objects first, because the angle has to be recovered from a matrix.
constexpr int kFacingIntMax = std::numeric_limits<int>::max();
constexpr int kFacingIntMin = std::numeric_limits<int>::min();

TEST(Facing, IntegerConversionsFollowTheTables)
{
    // The op selects which of five int-to-int functions a row exercises, so that one table can
    // hold them all.
    enum Op { kReverse, kClosest45, kClosest90, kDirFromFull, kToRotation };
    // For kDirFromFull the rotation is cut towards zero to a multiple of 90: facing 6 is -135,
    // which becomes -90 and so facing 2, while 4 and 5 (45 and -45) both become 0 and so facing 1.
    // Facings 8 and -1 read as rotation 0, hence also facing 1.
    struct Case {
        Op op;
        int in;
        int out;
    } cases[] = {
        {kReverse, 0, 2}, {kReverse, 1, 3}, {kReverse, 2, 0}, {kReverse, 3, 1}, {kReverse, 6, 0}, {kReverse, -1, 1},
        {kReverse, kFacingIntMax, 1},
        {kClosest45, -158, 180}, {kClosest45, -157, -135}, {kClosest45, 157, 135}, {kClosest45, 158, 180},
        {kClosest45, -23, -45}, {kClosest45, -22, 0}, {kClosest45, 22, 0}, {kClosest45, 23, 45},
        {kClosest45, 112, 90}, {kClosest45, 113, 135}, {kClosest45, -180, 180},
        {kClosest90, -135, -90}, {kClosest90, -136, 180}, {kClosest90, 45, 90}, {kClosest90, 44, 0},
        {kClosest90, -45, 0}, {kClosest90, -46, -90}, {kClosest90, 135, 180}, {kClosest90, 134, 90},
        {kDirFromFull, 0, 0}, {kDirFromFull, 1, 1}, {kDirFromFull, 2, 2}, {kDirFromFull, 3, 3},
        {kDirFromFull, 4, 1}, {kDirFromFull, 5, 1}, {kDirFromFull, 6, 2}, {kDirFromFull, 7, 0},
        {kDirFromFull, 8, 1}, {kDirFromFull, -1, 1},
        {kToRotation, 8, 0}, {kToRotation, 6, -135}, {kToRotation, 3, 180},
    };
    for (const Case& c : cases) {
        int out = 0;
        switch (c.op) {
        case kReverse: out = Facing::ReverseFacing(c.in); break;
        case kClosest45: out = Facing::ClosestRotationTo(c.in); break;
        case kClosest90: out = Facing::ClosestRotationTo90(c.in); break;
        case kDirFromFull: out = Facing::GetFacingDirFromFacingFull(c.in); break;
        case kToRotation: out = Facing::FacingToRotation(c.in); break;
        }
        EXPECT_EQ(out, c.out) << "op " << c.op << " of " << c.in;
    }
}

TEST(Facing, DifferencesComeIntoHalfATurnEitherWay)
{
    // Both -180 and 180 can come out, since a difference already within that range is returned as
    // it is. For 10 - 350 = -340 the wrap gives 180 - (180 + 340) % 360 = 20. The widest
    // difference, 4294967295, leaves 75 after adding 180 and taking the remainder, and 75 - 180 =
    // -105.
    struct Case {
        int a, b, difference;
    } cases[] = {
        {10, 350, 20}, {350, 10, -20}, {180, -180, 0}, {90, 0, 90}, {0, 180, -180}, {180, 0, 180},
        {720, 0, 0}, {-540, 0, 180}, {kFacingIntMax, kFacingIntMin, -105}, {kFacingIntMin, kFacingIntMax, 105},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Facing::GetDifference(c.a, c.b), c.difference) << c.a << " - " << c.b;
}

TEST(Facing, StepsAndDirectionsGiveTheirFacing)
{
    // Only the signs count: (5, -3) is clamped to (1, -1), facing 7. The offset (0, 0) matches no
    // facing and falls back to 0, the same answer as for (1, 0).
    struct OffsetCase {
        int dx, dz, facing;
    } offsets[] = {
        {5, -3, 7}, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {-1, 0, 2}, {0, -9, 3}, {2, 2, 4}, {-1, 1, 5}, {-4, -4, 6},
        {kFacingIntMin, kFacingIntMax, 5},
    };
    for (const OffsetCase& c : offsets)
        EXPECT_EQ(Facing::GetFacingFromOffset(c.dx, c.dz), c.facing) << c.dx << "," << c.dz;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Unlike an offset, a vector must point along a facing to within a small tolerance, or the
    // result is -1. (1, 0, 0.5) has a unit x of about 0.894 and reaches only about 0.949 against
    // the nearest diagonal, so it matches none.
    struct VectorCase {
        Vector3 v;
        int facing;
    } vectors[] = {
        {Vector3(1, 0, 1), 4}, {Vector3(3, 0, 0), 0}, {Vector3(0, 0, 2), 1}, {Vector3(-1, 0, 0), 2},
        {Vector3(0, 0, -1), 3}, {Vector3(1, 0, -1), 7}, {Vector3(-1, 0, 1), 5}, {Vector3(-2, 0, -2), 6},
        // The vertical part shortens the level one.
        {Vector3(1, 1, 0), -1}, {Vector3(1, 0, 0.5f), -1},
        {Vector3(0, 0, 0), -1}, {Vector3(nan, 0, 0), -1},
    };
    for (const VectorCase& c : vectors)
        EXPECT_EQ(Facing::GetFacingFromVector(c.v), c.facing) << c.v.getX() << "," << c.v.getY() << "," << c.v.getZ();
}

TEST(Facing, LocalOffsetsTurnByEitherConvention)
{
    // Three different magnitudes make a swapped axis or a lost sign visible; y has to come through
    // unturned for facings 0 to 3.
    const Vector3 v(1, 5, 2);
    struct Case {
        int facing;
        Vector3 forwardZ;
        Vector3 forwardX;
        int wrongX, wrongZ;
    } cases[] = {
        {0, Vector3(2, 5, -1), Vector3(1, 5, 2), 1, 2},
        {1, Vector3(1, 5, 2), Vector3(-2, 5, 1), -2, 1},
        {2, Vector3(-2, 5, 1), Vector3(-1, 5, -2), -1, -2},
        {3, Vector3(-1, 5, -2), Vector3(2, 5, -1), 2, -1},
        {4, Vector3(0, 0, 0), Vector3(0, 0, 0), 0, 0},
        {-1, Vector3(0, 0, 0), Vector3(0, 0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        const Vector3 z = Facing::GetFacingOffset(v, c.facing);
        const Vector3 x = Facing::GetFacingOffsetWrong(v, c.facing);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(z[axis], c.forwardZ[axis]) << "facing " << c.facing << " axis " << axis;
            EXPECT_EQ(x[axis], c.forwardX[axis]) << "facing " << c.facing << " axis " << axis;
        }
        // The integer pair takes the x and z of the same vector, so it has to agree with the
        // forwardX column.
        EXPECT_EQ(Facing::GetFacingOffsetWrongX(1, 2, c.facing), c.wrongX) << c.facing;
        EXPECT_EQ(Facing::GetFacingOffsetWrongZ(1, 2, c.facing), c.wrongZ) << c.facing;
    }
    // The smallest int negates without overflowing.
    EXPECT_EQ(Facing::GetFacingOffsetWrongX(kFacingIntMin, 0, 2), kFacingIntMin);
}

TEST(Facing, FootprintOffsetsTurnWithTheObject)
{
    // At facing 2 with width 2, offset (1, 2) becomes (1 - 2 - 2, 1) = (-3, 1). In the last row 1
    // - x - height is 2147483648, one past the largest int, which wraps to the smallest. The
    // storey is never changed.
    struct Case {
        Tile offset;
        int facing, width, height;
        Tile turned;
    } cases[] = {
        {Tile(0, 0, 0), 3, 2, 3, Tile(-2, -1, 0)},
        {Tile(1, 2, 1), 0, 2, 3, Tile(2, -3, 1)},
        {Tile(1, 2, 1), 2, 2, 3, Tile(-3, 1, 1)},
        {Tile(1, 2, 1), 1, 2, 3, Tile(1, 2, 1)},
        {Tile(1, 2, 1), 9, 2, 3, Tile(1, 2, 1)},
        // Damaged type data wraps instead of overflowing.
        {Tile(kFacingIntMin, 0, 0), 0, 1, 1, Tile(0, kFacingIntMin, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Facing::TransformObjectOffset(c.offset, c.facing, c.width, c.height), c.turned) << c.facing;
    EXPECT_STREQ(Facing::ToString(0), "FACING_X_POS");
    EXPECT_STREQ(Facing::ToString(3), "FACING_Z_NEG");
    EXPECT_STREQ(Facing::ToString(4), "???");
}

TEST(Facing, TransformsReadAsDegreesAndQuarterTurns)
{
    // The angle is twice the arc cosine of the quaternion's scalar part, so it runs from 0 to 360
    // and the sign of the turn is mostly lost. While the matrix trace is at least 0, up to 120
    // degrees, the scalar part is taken as positive: -110 reads as 110. Beyond that it carries the
    // turn's sign: -130 reads as 230, and 230 / 90 = 2.56 rounds to 3 quarters.
    struct Case {
        float degrees;
        float axisX, axisY, axisZ;
        float scale;
        int rotation;
        int quarters;
    } cases[] = {
        {0, 0, 1, 0, 1, 0, 0},
        {180, 0, 1, 0, 1, 180, 2},
        {90, 0, 1, 0, 1, 90, 1},
        {-90, 0, 1, 0, 1, 90, 1},
        {-135, 0, 1, 0, 1, 225, 3},
        {135, 0, 1, 0, 1, 135, 2},
        {110, 0, 1, 0, 1, 110, 1},
        {-110, 0, 1, 0, 1, 110, 1},
        // Past two thirds of a half turn, a turn the other way reads from
        // the other side.
        {130, 0, 1, 0, 1, 130, 1},
        {-130, 0, 1, 0, 1, 230, 3},
        {60, 0, 1, 0, 1, 60, 1},
        // A scaled transform reads as its rotation.
        {90, 0, 1, 0, 3, 90, 1},
        // A half turn about x has its largest diagonal element first.
        {180, 1, 0, 0, 1, 180, 2},
    };
    for (const Case& c : cases) {
        ::m3g::Transform transform;
        transform.PostRotate(c.degrees, c.axisX, c.axisY, c.axisZ);
        // The scale multiplies the matrix columns, which the reading divides by their lengths
        // before it takes the trace.
        transform.PostScale(c.scale, c.scale, c.scale);
        EXPECT_EQ(Facing::RotationFromTransform(transform), c.rotation) << c.degrees;
        EXPECT_EQ(Facing::FromTransform(transform), c.quarters) << c.degrees;
    }
    // A matrix of nothing but zeros, or of NaNs, has no angle.
    ::m3g::Transform zero;
    float values[16];
    std::memset(values, 0, sizeof(values));
    zero.Set(values);
    EXPECT_EQ(Facing::FromTransform(zero), 0);
    // One NaN is enough: the length of the first column becomes NaN, fails the test for being
    // above 0, and the angle is given as 0.
    values[0] = std::numeric_limits<float>::quiet_NaN();
    zero.Set(values);
    EXPECT_EQ(Facing::RotationFromTransform(zero), 0);
}

} // namespace
} // namespace qf::app
