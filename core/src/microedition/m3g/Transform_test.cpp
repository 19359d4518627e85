// Tests of the post-multiplying matrix operations against the vector-math
// library's own matrices, row-major loading, vector transforms, and the
// inversion of singular and overflowing matrices.
#include "microedition/m3g/Transform.h"

#include "vectormath/VectormathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace Vectormath::Aos;
using m3g::Transform;
using vmtest::Near;

// A matrix from 16 floats written row by row.
Matrix4 TransformRows(std::initializer_list<float> values)
{
    Matrix4 m;
    int i = 0;
    for (float v : values) {
        // The column comes first: the fourth value has i = 3 and lands in column 3, row 0. Callers
        // pass all 16 values, as elements past the list are not set here.
        m.setElem(i % 4, i / 4, v);
        ++i;
    }
    return m;
}

// A matrix with translation, rotation and non-uniform scale, so that the
// order of every product shows.
Matrix4 Start()
{
    return Matrix4::translation(Vector3(1.0f, 2.0f, 3.0f)) * Matrix4::rotationY(0.3f) *
           Matrix4::scale(Vector3(2.0f, 1.0f, 0.5f));
}

TEST(Transform, SetLoadsRowsAndGetWritesThemBack)
{
    // All values differ, so a transposed load would show: 4 belongs at the end of the first row
    // and 13 at the start of the last.
    const float rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Transform t;
    t.Set(rows);
    EXPECT_EQ(t.GetMatrix().getElem(3, 0), 4.0f) << "row 0, column 3";
    EXPECT_EQ(t.GetMatrix().getElem(0, 3), 13.0f) << "row 3, column 0";
    float x, y, z;
    // The translation is the last value of each of the first three rows.
    t.GetTranslate(&x, &y, &z);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 8.0f);
    EXPECT_EQ(z, 12.0f);
    EXPECT_TRUE(Near(t.GetTranslation(), Vector3(4.0f, 8.0f, 12.0f)));

    float back[16];
    t.Get(back);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back[i], rows[i]) << i;

    midp::array<float> asArray(16);
    // The reversed values make sure the second load replaces the first: element (0, 0) goes from 1
    // to 16.
    for (int i = 0; i < 16; ++i)
        asArray[i] = rows[15 - i];
    t.Set(asArray);
    EXPECT_EQ(t.GetMatrix().getElem(0, 0), 16.0f);
}

TEST(Transform, PostOperationsMultiplyOnTheRight)
{
    // An axis of (s45, 0, s45) has unit length, which PostRotate requires because it uses the axis
    // as given.
    const float s45 = std::sqrt(0.5f);
    struct Case {
        const char* what;
        std::function<void(Transform&)> apply;
        // The matrix X that the operation should multiply in, as in M * X. Operations that must
        // change nothing pair with the identity.
        Matrix4 right;
    };
    Transform other(Matrix4::rotationX(0.7f) * Matrix4::translation(Vector3(0.0f, 4.0f, 0.0f)));
    const Case cases[] = {
        {"translate", [](Transform& t) { t.PostTranslate(1.0f, -2.0f, 5.0f); },
         Matrix4::translation(Vector3(1.0f, -2.0f, 5.0f))},
        {"scale", [](Transform& t) { t.PostScale(2.0f, 3.0f, -1.0f); }, Matrix4::scale(Vector3(2.0f, 3.0f, -1.0f))},
        {"rotate 90 about z", [](Transform& t) { t.PostRotate(90.0f, 0.0f, 0.0f, 1.0f); },
         TransformRows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"rotate 30 about a diagonal", [s45](Transform& t) { t.PostRotate(30.0f, s45, 0.0f, s45); },
         Matrix4::rotation(vmtest::Radians(30.0f), Vector3(s45, 0.0f, s45))},
        {"rotate about no axis", [](Transform& t) { t.PostRotate(45.0f, 0.0f, 0.0f, 0.0f); }, Matrix4::identity()},
        {"rotate by quaternion", [](Transform& t) { t.PostRotateQuat(Quat::rotationZ(vmtest::Radians(90.0f))); },
         TransformRows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"multiply", [&other](Transform& t) { t.PostMultiply(&other); }, other.GetMatrix()},
        {"multiply by null", [](Transform& t) { t.PostMultiply(nullptr); }, Matrix4::identity()},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh matrix, so no case depends on the one before it.
        Transform t(Start());
        c.apply(t);
        // The start matrix mixes translation, rotation and uneven scale, so multiplying on the
        // wrong side would generally give a different result.
        EXPECT_TRUE(Near(t.GetMatrix(), Start() * c.right)) << c.what;
    }
}

TEST(Transform, InvertFailsOnSingularAndOverflowingMatrices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Matrix4 matrix;
        bool invertible;
    };
    // The failures reach Invert's different exits. Scales of 1e-30 underflow the determinant to 0;
    // two scales of 1e-20 leave about 1e-40, which is not 0 but has a reciprocal beyond the float
    // range; NaN fails the finite check. The projection has a zero in its last diagonal place yet
    // inverts, since its determinant is -6.6.
    const Case cases[] = {
        {"identity", Matrix4::identity(), true},
        {"translation, rotation and scale", Start(), true},
        {"a projection", TransformRows({1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2f, -2.2f, 0, 0, -1, 0}), true},
        {"zero scale on one axis", Matrix4::scale(Vector3(1.0f, 0.0f, 1.0f)), false},
        {"the zero matrix", Matrix4(0.0f), false},
        {"two equal rows", TransformRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1}), false},
        {"a determinant below the float range", Matrix4::scale(Vector3(1e-30f, 1e-30f, 1e-30f)), false},
        {"an inverse above the float range", Matrix4::scale(Vector3(1e-20f, 1e-20f, 1.0f)), false},
        {"not a number", Matrix4(nan), false},
    };
    for (const Case& c : cases) {
        Transform t(c.matrix);
        // Stops the test on a wrong result, because the checks below depend on which outcome
        // occurred.
        ASSERT_EQ(t.Invert(), c.invertible) << c.what;
        if (c.invertible) {
            // The product with the original must give the identity; the wider tolerance allows for
            // rounding in the inverse and the product.
            EXPECT_TRUE(Near(c.matrix * t.GetMatrix(), Matrix4::identity(), 1e-4f)) << c.what;
        } else {
            // Unchanged, element for element (NaN included).
            for (int i = 0; i < 16; ++i) {
                // The same index split is used for both matrices. NaN never equals itself, so the
                // last case needs the isnan test to count as unchanged.
                const float got = t.GetMatrix().getElem(i / 4, i % 4);
                const float was = c.matrix.getElem(i / 4, i % 4);
                EXPECT_TRUE(got == was || (std::isnan(got) && std::isnan(was))) << c.what;
            }
        }
    }
}

TEST(Transform, VectorsAndNormals)
{
    Transform t(Matrix4::translation(Vector3(10.0f, 20.0f, 30.0f)) * Matrix4::scale(Vector3(2.0f, 3.0f, 4.0f)));
    // Two vectors share the array. The first has w = 1 and is moved, so x becomes 1 * 2 + 10 = 12;
    // the second has w = 0 and is only scaled, so x becomes 2.
    float vectors[8] = {1, 1, 1, 1, 1, 1, 1, 0};
    t.TransformVector(vectors, 8);
    const float expected[8] = {12, 23, 34, 1, 2, 3, 4, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(vectors[i], expected[i]) << i;

    float one[4] = {0, 0, 1, 1};
    t.TransformVector(one);
    // The scale applies before the translation: 1 * 4 + 30 = 34. The other order would give 124.
    EXPECT_EQ(one[2], 34.0f);

    float normal[3] = {1, 1, 1};
    // Only the scales show in the result; the translation of 10, 20, 30 must not.
    t.TransformNormal(normal);
    EXPECT_EQ(normal[0], 2.0f);
    EXPECT_EQ(normal[1], 3.0f);
    EXPECT_EQ(normal[2], 4.0f);
}

TEST(Transform, AngleAxisToQuatLeavesTheAxisUnnormalised)
{
    // The sine and cosine of 45 degrees are equal, so this one value serves for both parts of the
    // quaternions at 90 degrees.
    const float s45 = std::sin(vmtest::Radians(45.0f));
    struct Case {
        float degrees, x, y, z;
        Quat expected;
    };
    // The axis of length 2 doubles only the vector part, giving z = 2 * sin(45) with w still
    // cos(45). At -90 degrees the half angle is -45, so the sine turns negative and the cosine
    // stays positive.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f, Quat(0, 0, 0, 1)},
        {90.0f, 0.0f, 0.0f, 2.0f, Quat(0, 0, 2 * s45, s45)},
        {180.0f, 0.0f, 1.0f, 0.0f, Quat(0, 1, 0, 0)},
        {-90.0f, 1.0f, 0.0f, 0.0f, Quat(-s45, 0, 0, s45)},
    };
    for (const Case& c : cases) {
        float q[4];
        Transform::AngleAxisToQuat(c.degrees, c.x, c.y, c.z, q);
        EXPECT_TRUE(Near(Quat(q[0], q[1], q[2], q[3]), c.expected)) << c.degrees;
    }
}

} // namespace
