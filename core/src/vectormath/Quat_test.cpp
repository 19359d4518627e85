// Tests of quaternions: the Hamilton product and its agreement with matrix
// products, rotation of vectors, round trips through rotation matrices, the
// shortest-arc constructor and spherical interpolation.
#include "vectormath/VectormathTestSupport.h"

namespace {

using namespace vmtest;

TEST(Quat, HamiltonProductOfTheUnitQuaternions)
{
    struct Case {
        const char* what;
        Quat a, b, expected;
    };
    const Quat i(1.0f, 0.0f, 0.0f, 0.0f), j(0.0f, 1.0f, 0.0f, 0.0f), k(0.0f, 0.0f, 1.0f, 0.0f);
    const Quat one = Quat::identity();
    const Quat q(0.5f, -1.0f, 2.0f, 3.0f);
    const Case cases[] = {
        {"i j = k", i, j, k},
        {"j k = i", j, k, i},
        {"k i = j", k, i, j},
        {"j i = -k", j, i, -k},
        {"i i = -1", i, i, -one},
        {"1 q = q", one, q, q},
        {"q 1 = q", q, one, q},
        {"q conj(q) = |q|^2", q, conj(q), Quat(0.0f, 0.0f, 0.0f, norm(q))},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(c.a * c.b, c.expected)) << c.what;
}

// Rotating by a * b must equal rotating by b and then by a, both for the
// quaternion and for the matrices built from it.
TEST(Quat, ProductComposesLikeMatrices)
{
    const Quat rotations[] = {
        Quat::rotationX(Radians(30.0f)),
        Quat::rotationY(Radians(-75.0f)),
        Quat::rotationZ(Radians(180.0f)),
        Quat::rotation(Radians(50.0f), normalize(Vector3(1.0f, -2.0f, 0.5f))),
    };
    const Vector3 v(0.3f, -1.2f, 2.0f);
    for (const Quat& a : rotations) {
        for (const Quat& b : rotations) {
            EXPECT_TRUE(Near(Matrix3(a * b), Matrix3(a) * Matrix3(b)));
            EXPECT_TRUE(Near(rotate(a * b, v), rotate(a, rotate(b, v))));
            EXPECT_TRUE(Near(rotate(a, v), Matrix3(a) * v));
            EXPECT_TRUE(Near(rotate(conj(a), rotate(a, v)), v));
        }
    }
}

// Each case drives a different branch of the matrix-to-quaternion
// conversion: positive trace, and half-turns where x, y or z dominates.
TEST(Quat, RoundTripThroughRotationMatrix)
{
    const Quat cases[] = {
        Quat::identity(),
        Quat::rotationX(Radians(10.0f)),
        Quat::rotation(Radians(123.0f), normalize(Vector3(1.0f, 2.0f, 3.0f))),
        Quat::rotationX(Radians(180.0f)),
        Quat::rotationY(Radians(180.0f)),
        Quat::rotationZ(Radians(180.0f)),
        Quat::rotation(Radians(170.0f), normalize(Vector3(1.0f, -0.3f, 0.4f))),
        Quat::rotation(Radians(179.0f), normalize(Vector3(0.2f, 1.0f, -0.1f))),
        Quat::rotation(Radians(200.0f), normalize(Vector3(-0.3f, 0.1f, 1.0f))),
        Quat::rotation(Radians(180.0f), normalize(Vector3(1.0f, 1.0f, 0.0f))),
    };
    for (const Quat& q : cases) {
        const Quat back{Matrix3(q)};
        EXPECT_TRUE(SameRotation(back, q)) << q.getX() << ' ' << q.getY() << ' ' << q.getZ() << ' ' << q.getW();
        EXPECT_NEAR(length(back), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(Matrix3(back), Matrix3(q)));
    }
}

// The matrix of a quaternion uses it as given, not normalised: a
// quaternion of length 2 gives a matrix that is no longer a rotation.
TEST(Quat, MatrixUsesTheQuaternionAsGiven)
{
    const Quat q(0.0f, 0.0f, 2.0f * std::sin(Radians(45.0f)), std::cos(Radians(45.0f)));
    const Matrix3 m(q);
    EXPECT_FLOAT_EQ(m.getElem(0, 0), 1.0f - 2.0f * q.getZ() * q.getZ());
    EXPECT_FLOAT_EQ(m.getElem(0, 1), 2.0f * q.getW() * q.getZ());
}

TEST(Quat, ShortestRotationBetweenTwoVectors)
{
    struct Case {
        Vector3 from, to;
    };
    const Case cases[] = {
        {Vector3::xAxis(), Vector3::yAxis()},
        {Vector3::zAxis(), normalize(Vector3(1.0f, 1.0f, 1.0f))},
        {Vector3::yAxis(), Vector3::yAxis()},
        // Opposite directions: a half-turn about some perpendicular axis.
        {Vector3::xAxis(), -Vector3::xAxis()},
        {Vector3::yAxis(), -Vector3::yAxis()},
        {normalize(Vector3(1.0f, 2.0f, 3.0f)), -normalize(Vector3(1.0f, 2.0f, 3.0f))},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::rotation(c.from, c.to);
        EXPECT_NEAR(length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(rotate(q, c.from), c.to));
        // Shortest: the axis is perpendicular to both vectors.
        EXPECT_NEAR(dot(q.getXYZ(), c.from), 0.0f, 1e-5f);
    }
    EXPECT_TRUE(SameRotation(Quat::rotation(Vector3::xAxis(), Vector3::yAxis()), Quat::rotationZ(Radians(90.0f))));
}

TEST(Quat, SlerpEndsMidpointAndShorterArc)
{
    const Quat start = Quat::identity();
    const Quat quarter = Quat::rotationZ(Radians(90.0f));
    struct Case {
        const char* what;
        Quat got, expected;
    };
    const Case cases[] = {
        {"t = 0 is the start", slerp(0.0f, start, quarter), start},
        {"t = 1 is the end", slerp(1.0f, start, quarter), quarter},
        {"midpoint halves the angle", slerp(0.5f, start, quarter), Quat::rotationZ(Radians(45.0f))},
        {"constant speed", slerp(0.25f, start, quarter), Quat::rotationZ(Radians(22.5f))},
        {"between two rotations", slerp(0.5f, Quat::rotationX(Radians(20.0f)), Quat::rotationX(Radians(100.0f))),
         Quat::rotationX(Radians(60.0f))},
        // -quarter is the same rotation; the blend must not take the long way.
        {"shorter arc", slerp(0.5f, start, -quarter), Quat::rotationZ(Radians(45.0f))},
        // 300 degrees one way is 60 degrees the other.
        {"shorter arc past half-turn", slerp(0.5f, start, Quat::rotationY(Radians(300.0f))),
         Quat::rotationY(Radians(-30.0f))},
        // Nearly equal rotations take the straight blend without dividing by ~0.
        {"nearly equal", slerp(0.5f, Quat::rotationZ(1e-4f), Quat::rotationZ(3e-4f)), Quat::rotationZ(2e-4f)},
        {"equal", slerp(0.7f, quarter, quarter), quarter},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SameRotation(c.got, c.expected)) << c.what;
        EXPECT_NEAR(length(c.got), 1.0f, 1e-5f) << c.what;
    }
    // The straight blend is only used close to equal rotations.
    EXPECT_TRUE(Near(lerp(0.5f, Quat(0.0f, 0.0f, 0.0f, 2.0f), Quat(2.0f, 0.0f, 0.0f, 0.0f)), Quat(1.0f, 0.0f, 0.0f, 1.0f)));
}

TEST(Quat, LengthNormAndNormalize)
{
    const Quat q(1.0f, 2.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(norm(q), 25.0f);
    EXPECT_FLOAT_EQ(length(q), 5.0f);
    EXPECT_TRUE(Near(normalize(q), Quat(0.2f, 0.4f, 0.4f, 0.8f)));
    EXPECT_TRUE(Near(Quat(Vector3(1.0f, 2.0f, 3.0f), 4.0f), Vector4(1.0f, 2.0f, 3.0f, 4.0f)));
    EXPECT_TRUE(Near(Vector4(q), q));
}

} // namespace
