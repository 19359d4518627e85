// Tests of 3x3 matrices and of the rotation makers shared with quaternions
// and 4x4 matrices: known right-handed rotations, composition order,
// inverses, determinants, and the column-major accessors.
#include "vectormath/VectormathTestSupport.h"

namespace {

using namespace vmtest;

// Every rotation maker must turn the same vector the same (right-handed)
// way: a positive angle about z turns x towards y.
TEST(Rotation, KnownRotationsAgreeAcrossAllMakers)
{
    // One row: turning `input` by `degrees` about `axis` must give `expected`, whichever maker
    // builds the rotation.
    struct Case {
        int axis; // 0, 1, 2 for x, y, z; -1 for the general axis below
        float degrees;
        Vector3 input, expected;
    };
    // The makers use the axis as given, so it must have unit length; a plain (1, 1, 1) would also
    // stretch the result.
    const Vector3 diagonal = normalize(Vector3(1.0f, 1.0f, 1.0f));
    // Quarter turns about each axis fix the direction of turning, which a half or full turn cannot
    // show. The 45 degree row needs sine and cosine both non-zero, and the full turn must return
    // its input.
    const Case cases[] = {
        {0, 90.0f, Vector3::yAxis(), Vector3::zAxis()},
        {0, 90.0f, Vector3::zAxis(), -Vector3::yAxis()},
        {0, -90.0f, Vector3::yAxis(), -Vector3::zAxis()},
        {1, 90.0f, Vector3::zAxis(), Vector3::xAxis()},
        {1, 90.0f, Vector3::xAxis(), -Vector3::zAxis()},
        {2, 90.0f, Vector3::xAxis(), Vector3::yAxis()},
        {2, 90.0f, Vector3::yAxis(), -Vector3::xAxis()},
        {2, 180.0f, Vector3(1.0f, 2.0f, 3.0f), Vector3(-1.0f, -2.0f, 3.0f)},
        {2, 45.0f, Vector3::xAxis(), Vector3(std::sqrt(0.5f), std::sqrt(0.5f), 0.0f)},
        {1, 360.0f, Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 2.0f, 3.0f)},
        // A third of a turn about the diagonal cycles the axes.
        {-1, 120.0f, Vector3::xAxis(), Vector3::yAxis()},
        {-1, 120.0f, Vector3::yAxis(), Vector3::zAxis()},
        {-1, -120.0f, Vector3::xAxis(), Vector3::zAxis()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " degrees " << c.degrees);
        const float a = Radians(c.degrees);
        // Column i of the identity is the unit vector of axis i. The -1 rows take the diagonal
        // first, so -1 is never used as a column index.
        const Vector3 axis = c.axis < 0 ? diagonal : Matrix3::identity().getCol(c.axis);
        const Quat q = Quat::rotation(a, axis);
        EXPECT_TRUE(Near(Matrix3::rotation(a, axis) * c.input, c.expected));
        EXPECT_TRUE(Near(Matrix3::rotation(q) * c.input, c.expected));
        EXPECT_TRUE(Near(rotate(q, c.input), c.expected));
        // A Vector3 is a direction and comes out of the 4x4 product with w 0; a Point3 comes out
        // with w 1. A pure rotation has no translation, so x, y and z agree in both.
        EXPECT_TRUE(Near(Matrix4::rotation(a, axis) * c.input, Vector4(c.expected, 0.0f)));
        EXPECT_TRUE(Near(Matrix4::rotation(q) * Point3(c.input), Vector4(c.expected, 1.0f)));
        // The single-axis makers have no counterpart for the diagonal, so its rows end here.
        if (c.axis >= 0) {
            const Matrix3 m3 = c.axis == 0 ? Matrix3::rotationX(a) : c.axis == 1 ? Matrix3::rotationY(a) : Matrix3::rotationZ(a);
            const Matrix4 m4 = c.axis == 0 ? Matrix4::rotationX(a) : c.axis == 1 ? Matrix4::rotationY(a) : Matrix4::rotationZ(a);
            const Quat qa = c.axis == 0 ? Quat::rotationX(a) : c.axis == 1 ? Quat::rotationY(a) : Quat::rotationZ(a);
            EXPECT_TRUE(Near(m3 * c.input, c.expected));
            EXPECT_TRUE(Near(m4 * c.input, Vector4(c.expected, 0.0f)));
            EXPECT_TRUE(Near(rotate(qa, c.input), c.expected));
        }
    }
}

TEST(Rotation, ZYXAppliesXFirstThenYThenZ)
{
    // The order shows in the result: with y applied before x, the y axis would stay put in the
    // first turn and end on z instead of x.
    const Vector3 angles(Radians(90.0f), Radians(90.0f), Radians(0.0f));
    // x turns y onto z; y then turns z onto x.
    EXPECT_TRUE(Near(Matrix3::rotationZYX(angles) * Vector3::yAxis(), Vector3::xAxis()));
    // Three different angles, none a multiple of 90 degrees, so that a swapped order or a wrong
    // sign changes the matrix as a whole and not just one vector.
    const Vector3 general(Radians(10.0f), Radians(-35.0f), Radians(70.0f));
    const Matrix3 expected = Matrix3::rotationZ(general.getZ()) * Matrix3::rotationY(general.getY()) *
                             Matrix3::rotationX(general.getX());
    EXPECT_TRUE(Near(Matrix3::rotationZYX(general), expected));
    EXPECT_TRUE(Near(Matrix4::rotationZYX(general), Matrix4(expected, Vector3())));
}

TEST(Matrix3, InverseAndDeterminant)
{
    struct Case {
        const char* what;
        Matrix3 m;
        float determinant;
    };
    // Rows (1 2 3), (0 1 4), (5 6 0): determinant 1, integer inverse.
    const Matrix3 integer(Vector3(1.0f, 0.0f, 5.0f), Vector3(2.0f, 1.0f, 6.0f), Vector3(3.0f, 4.0f, 0.0f));
    // The determinant of a scale is the product of its factors, 2 * 3 * 4 = 24, and a rotation
    // leaves it alone, so the sixth-turn-free row with 0.5, 2 and 3 gives 3. The mirror checks
    // that the sign survives.
    const Case cases[] = {
        {"identity", Matrix3::identity(), 1.0f},
        {"scale", Matrix3::scale(Vector3(2.0f, 3.0f, 4.0f)), 24.0f},
        {"mirror", Matrix3::scale(Vector3(-1.0f, 1.0f, 1.0f)), -1.0f},
        {"rotation", Matrix3::rotation(Radians(33.0f), normalize(Vector3(1.0f, -1.0f, 2.0f))), 1.0f},
        {"rotation then scale", Matrix3::scale(Vector3(0.5f, 2.0f, 3.0f)) * Matrix3::rotationY(1.0f), 3.0f},
        {"integer", integer, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(determinant(c.m), c.determinant, 1e-5f) << c.what;
        EXPECT_TRUE(Near(inverse(c.m) * c.m, Matrix3::identity())) << c.what;
        EXPECT_TRUE(Near(c.m * inverse(c.m), Matrix3::identity())) << c.what;
    }
    // Given by columns, so its first row is (-24 18 5). Times the first column (1 0 5) of the
    // input that is -24 + 0 + 25 = 1, as the identity needs.
    const Matrix3 expected(Vector3(-24.0f, 20.0f, -5.0f), Vector3(18.0f, -15.0f, 4.0f), Vector3(5.0f, -4.0f, 1.0f));
    EXPECT_TRUE(Near(inverse(integer), expected));
    // Two equal columns: singular.
    EXPECT_EQ(determinant(Matrix3(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 2.0f, 3.0f), Vector3::zAxis())), 0.0f);
}

TEST(Matrix3, ColumnMajorAccessors)
{
    // The values count up down the columns, element (col, row) being 3 * col + row + 1, so a swap
    // of row and column shows: getElem(1, 0) would then give 2.
    Matrix3 m(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f), Vector3(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(m.getElem(1, 0), 4.0f); // column 1, row 0
    EXPECT_TRUE(Near(m.getRow(2), Vector3(3.0f, 6.0f, 9.0f)));
    EXPECT_TRUE(Near(m.getCol(1), Vector3(4.0f, 5.0f, 6.0f)));
    EXPECT_TRUE(Near(transpose(m).getCol(0), Vector3(1.0f, 4.0f, 7.0f)));
    EXPECT_TRUE(Near(m * Vector3(1.0f, 0.0f, 0.0f), m.getCol0()));
    // setRow writes one component of each column, turning 1, 4, 7 into -1, -2, -3. It returns the
    // matrix itself, so the chained setElem changes the same object and turns the 9 into 0.
    m.setRow(0, Vector3(-1.0f, -2.0f, -3.0f)).setElem(2, 2, 0.0f);
    // The first index is the column: this replaces the 2 in column 0, row 1, not the -2 in column
    // 1, row 0.
    m[0][1] = 10.0f;
    EXPECT_TRUE(Near(m, Matrix3(Vector3(-1.0f, 10.0f, 3.0f), Vector3(-2.0f, 5.0f, 6.0f), Vector3(-3.0f, 8.0f, 0.0f))));
}

TEST(Matrix3, ScalesOuterProductAndElementwiseHelpers)
{
    // A rotation about all three axes with unequal scale factors, because scaling before and after
    // would give the same matrix if the factors were equal.
    const Matrix3 r = Matrix3::rotationZYX(Vector3(0.3f, -0.7f, 1.1f));
    const Vector3 s(2.0f, -3.0f, 0.5f);
    EXPECT_TRUE(Near(appendScale(r, s), r * Matrix3::scale(s)));
    EXPECT_TRUE(Near(prependScale(s, r), Matrix3::scale(s) * r));
    // Column i is the first vector times component i of the second: 4 * (1, 2, 3) = (4, 8, 12).
    // Swapped arguments would give the transpose.
    EXPECT_TRUE(Near(outer(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f)),
                     Matrix3(Vector3(4.0f, 8.0f, 12.0f), Vector3(5.0f, 10.0f, 15.0f), Vector3(6.0f, 12.0f, 18.0f))));
    EXPECT_TRUE(Near(abs(-Matrix3::scale(s)), Matrix3::scale(abs(s))));
    // Matrix3(2.0f) holds 2 in all nine elements, not just on the diagonal. Element by element the
    // identity keeps only the diagonal; a matrix product would leave all nine at 2.
    EXPECT_TRUE(Near(mulPerElem(Matrix3(2.0f), Matrix3::identity()), Matrix3::identity() * 2.0f));
    EXPECT_TRUE(Near(Matrix3(1.0f) + Matrix3(1.0f) - Matrix3(0.5f), Matrix3(1.5f)));
}

} // namespace
