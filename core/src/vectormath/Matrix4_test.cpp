// Tests of 4x4 matrices: inverses of general, affine and rigid transforms,
// points against directions, the column-major memory layout handed to GL,
// and the projection and view makers against OpenGL's formulas.
#include "vectormath/VectormathTestSupport.h"

#include <cstring>

namespace {

using namespace vmtest;

// Rows (2 0 1 3), (1 -1 0 2), (0 4 1 -1), (3 1 0 1): determinant -10.
Matrix4 IntegerMatrix()
{
    // The four vectors are written as rows for easy reading, but the constructor takes columns, so
    // the transpose puts them in place.
    return transpose(Matrix4(Vector4(2.0f, 0.0f, 1.0f, 3.0f), Vector4(1.0f, -1.0f, 0.0f, 2.0f),
                             Vector4(0.0f, 4.0f, 1.0f, -1.0f), Vector4(3.0f, 1.0f, 0.0f, 1.0f)));
}

TEST(Matrix4, InverseTimesMatrixIsIdentity)
{
    // The kind decides which inverses a case must satisfy. General tests `inverse` alone, Affine
    // adds `affineInverse`, and Rigid adds `orthoInverse` on top of both.
    enum Kind { General, Affine, Rigid };
    struct Case {
        const char* what;
        Matrix4 m;
        Kind kind;
        float determinant;
    };
    // A rotation followed by a translation, the one form for which `orthoInverse` holds. The axis
    // is normalized because `rotation` takes a unit axis.
    const Matrix4 rigid = Matrix4::translation(Vector3(3.0f, -2.0f, 7.0f)) *
                          Matrix4::rotation(Radians(40.0f), normalize(Vector3(1.0f, 2.0f, -1.0f)));
    const Matrix4 perspective = Matrix4::perspective(Radians(60.0f), 1.5f, 0.5f, 50.0f);
    // The cotangent of half the 60 degree field of view, about 1.732, the same factor that
    // `perspective` computes. The perspective case below uses it for its expected determinant: f *
    // f / 1.5 is 2, times -50 / 49.5 gives about -2.02.
    const float f = 1.0f / std::tan(Radians(30.0f));
    // A rotation and a translation leave the determinant at 1, so an affine case gets it from its
    // scale: 2 * 0.5 * -3 = -3. The shear is triangular with ones on the diagonal, hence 1. The
    // orthographic factors are 2 / 8, 2 / 4 and 2 / (1 - 11).
    const Case cases[] = {
        {"identity", Matrix4::identity(), Rigid, 1.0f},
        {"rigid", rigid, Rigid, 1.0f},
        {"affine with scale", rigid * Matrix4::scale(Vector3(2.0f, 0.5f, -3.0f)), Affine, -3.0f},
        {"affine with shear", Matrix4(Matrix3(Vector3(1.0f, 0.0f, 0.0f), Vector3(2.0f, 1.0f, 0.0f), Vector3::zAxis()),
                                      Vector3(1.0f, 1.0f, 1.0f)), Affine, 1.0f},
        {"integer", IntegerMatrix(), General, -10.0f},
        // The bottom-right 2x2 block (a b; -1 0) of a perspective matrix has
        // determinant b = 2 n f / (n - f).
        {"perspective", perspective, General, f * f / 1.5f * (2.0f * 0.5f * 50.0f / (0.5f - 50.0f))},
        {"orthographic", Matrix4::orthographic(-4.0f, 4.0f, -2.0f, 2.0f, 1.0f, 11.0f), Affine, 0.25f * 0.5f * -0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance is relative above magnitude 1 and absolute below it: -10 may be off by
        // 1e-3, while the orthographic -0.025 still gets 1e-4.
        EXPECT_NEAR(determinant(c.m), c.determinant, 1e-4f * std::fmax(1.0f, std::fabs(c.determinant)));
        EXPECT_TRUE(Near(inverse(c.m) * c.m, Matrix4::identity()));
        EXPECT_TRUE(Near(c.m * inverse(c.m), Matrix4::identity()));
        // `affineInverse` never reads the bottom row and assumes (0, 0, 0, 1), so the integer and
        // perspective matrices must stay out of this check.
        if (c.kind != General) {
            EXPECT_TRUE(Near(affineInverse(c.m), inverse(c.m)));
        }
        // `orthoInverse` transposes the upper 3x3 instead of inverting it, which fails as soon as
        // there is scale or shear.
        if (c.kind == Rigid) {
            EXPECT_TRUE(Near(orthoInverse(c.m), inverse(c.m)));
        }
    }
}

TEST(Matrix4, PointsTakeTheTranslationAndDirectionsDoNot)
{
    const Matrix4 t = Matrix4::translation(Vector3(10.0f, 20.0f, 30.0f));
    const Matrix4 r = Matrix4::rotationZ(Radians(90.0f));
    EXPECT_TRUE(Near(t * Point3(1.0f, 2.0f, 3.0f), Vector4(11.0f, 22.0f, 33.0f, 1.0f)));
    EXPECT_TRUE(Near(t * Vector3(1.0f, 2.0f, 3.0f), Vector4(1.0f, 2.0f, 3.0f, 0.0f)));
    // The translation is weighted by w, so w = 2 applies it twice: 1 + 2 * 10 = 21.
    EXPECT_TRUE(Near(t * Vector4(1.0f, 2.0f, 3.0f, 2.0f), Vector4(21.0f, 42.0f, 63.0f, 2.0f)));
    // t * r rotates first, then translates.
    EXPECT_TRUE(Near(t * r * Point3(1.0f, 0.0f, 0.0f), Vector4(10.0f, 21.0f, 30.0f, 1.0f)));
    // In the other order the point first moves to (11, 20, 30), and the quarter turn then takes
    // (x, y) to (-y, x), giving (-20, 11, 30).
    EXPECT_TRUE(Near(r * t * Point3(1.0f, 0.0f, 0.0f), Vector4(-20.0f, 11.0f, 30.0f, 1.0f)));
    Matrix4 m = t;
    // `*=` multiplies on the right, so the new factor acts before what m already held.
    m *= r;
    EXPECT_TRUE(Near(m, t * r));
    EXPECT_TRUE(Near(Matrix4(Quat::rotationZ(Radians(90.0f)), Vector3(10.0f, 20.0f, 30.0f)), t * r));
}

// GL takes matrices as 16 floats, column after column: the translation
// occupies floats 12 to 14.
TEST(Matrix4, ColumnMajorLayoutAndAccessors)
{
    Matrix4 m = Matrix4::translation(Vector3(1.0f, 2.0f, 3.0f));
    // Replacing the upper 3x3 leaves column 3 alone, so the translation set above must survive.
    m.setUpper3x3(Matrix3::scale(Vector3(4.0f, 5.0f, 6.0f)));
    float raw[16];
    // Copying the bytes shows the order in memory itself, which the accessors would hide if they
    // and the layout were wrong in the same way.
    std::memcpy(raw, &m, sizeof raw);
    const float expected[16] = {4, 0, 0, 0, 0, 5, 0, 0, 0, 0, 6, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(raw[i], expected[i]) << i;
    EXPECT_EQ(m.getElem(3, 0), 1.0f); // column 3, row 0
    // A row gathers one element from every column: the 5 comes from the scale and the 2 from the
    // translation.
    EXPECT_TRUE(Near(m.getRow(1), Vector4(0.0f, 5.0f, 0.0f, 2.0f)));
    EXPECT_TRUE(Near(m.getTranslation(), Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(Near(m.getUpper3x3(), Matrix3::scale(Vector3(4.0f, 5.0f, 6.0f))));
    // The setters return the matrix, so they chain. `setRow` writes across all four columns, which
    // is why the last elements of columns 2 and 3 become 1 and 2 below.
    m.setTranslation(Vector3(-1.0f, 0.0f, 0.0f)).setRow(3, Vector4(0.0f, 0.0f, 1.0f, 2.0f));
    EXPECT_TRUE(Near(m.getCol3(), Vector4(-1.0f, 0.0f, 0.0f, 2.0f)));
    EXPECT_TRUE(Near(m.getCol2(), Vector4(0.0f, 0.0f, 6.0f, 1.0f)));
    static_assert(sizeof(Matrix4) == 64 && alignof(Matrix4) == 16);
    // Three columns padded to 16 bytes, not nine packed floats.
    static_assert(sizeof(Matrix3) == 48);
}

TEST(Matrix4, ScalesOuterProductAndElementwiseHelpers)
{
    // Rotation and translation together make the matrix asymmetric, so scaling its columns and
    // scaling its rows give different results.
    const Matrix4 m = Matrix4::translation(Vector3(1.0f, 2.0f, 3.0f)) * Matrix4::rotationX(0.4f);
    const Vector3 s(2.0f, 3.0f, -1.0f);
    EXPECT_TRUE(Near(appendScale(m, s), m * Matrix4::scale(s)));
    // Scaling afterwards also scales the translation, from (1, 2, 3) to (2, 6, -3); `appendScale`
    // leaves it unchanged.
    EXPECT_TRUE(Near(prependScale(s, m), Matrix4::scale(s) * m));
    // Column j of the result is the first vector times element j of the second, so the w axis
    // fills the last column alone. Swapped arguments would fill the last row.
    EXPECT_TRUE(Near(outer(Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4::wAxis()),
                     Matrix4(Vector4(0.0f), Vector4(0.0f), Vector4(0.0f), Vector4(1.0f, 2.0f, 3.0f, 4.0f))));
    EXPECT_TRUE(Near(abs(-Matrix4::identity()), Matrix4::identity()));
    EXPECT_TRUE(Near(mulPerElem(IntegerMatrix(), Matrix4::identity()),
                     Matrix4(Vector4(2.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -1.0f, 0.0f, 0.0f),
                             Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f))));
    // The scalar constructor fills all sixteen elements, not just the diagonal: 3 - 1 + 0.5 = 2.5
    // everywhere.
    EXPECT_TRUE(Near(Matrix4(1.0f) * 3.0f - Matrix4(1.0f) + Matrix4(0.5f), Matrix4(2.5f)));
}

// Element by element against the OpenGL formulas (given here by rows).
TEST(Projection, MatchesTheOpenGLFormulas)
{
    struct Case {
        const char* what;
        Matrix4 got;
        float rows[16];
    };
    // `out` must have room for 16 floats, as the whole table is copied into it.
    auto PerspectiveRows = [](float fovyDegrees, float aspect, float n, float f, float* out) {
        const float c = 1.0f / std::tan(Radians(fovyDegrees) / 2.0f);
        const float rows[16] = {c / aspect, 0, 0, 0, 0, c, 0, 0, 0, 0, (f + n) / (n - f), 2 * f * n / (n - f), 0, 0, -1, 0};
        std::memcpy(out, rows, sizeof rows);
    };
    // Not const, because the empty tables of the two perspective cases are filled in below, before
    // the loop reads them. In the screen case bottom (480) exceeds top (0), which flips y: the
    // scale is -2 / 480 and the offset +1, so y = 0 lands at the top of the clip cube.
    Case cases[] = {
        {"perspective 90", Matrix4::perspective(Radians(90.0f), 2.0f, 1.0f, 100.0f), {}},
        {"perspective 60", Matrix4::perspective(Radians(60.0f), 4.0f / 3.0f, 0.1f, 1000.0f), {}},
        {"frustum", Matrix4::frustum(-1.0f, 3.0f, -2.0f, 1.0f, 2.0f, 20.0f),
         {1, 0, 0.5f, 0, 0, 4.0f / 3.0f, -1.0f / 3.0f, 0, 0, 0, -22.0f / 18.0f, -80.0f / 18.0f, 0, 0, -1, 0}},
        {"orthographic", Matrix4::orthographic(-1.0f, 3.0f, -2.0f, 1.0f, 2.0f, 20.0f),
         {0.5f, 0, 0, -0.5f, 0, 2.0f / 3.0f, 0, 1.0f / 3.0f, 0, 0, -2.0f / 18.0f, -22.0f / 18.0f, 0, 0, 0, 1}},
        {"orthographic screen", Matrix4::orthographic(0.0f, 640.0f, 480.0f, 0.0f, -1.0f, 1.0f),
         {2.0f / 640.0f, 0, 0, -1, 0, -2.0f / 480.0f, 0, 1, 0, 0, -1, 0, 0, 0, 0, 1}},
    };
    PerspectiveRows(90.0f, 2.0f, 1.0f, 100.0f, cases[0].rows);
    PerspectiveRows(60.0f, 4.0f / 3.0f, 0.1f, 1000.0f, cases[1].rows);
    for (const Case& c : cases) {
        // The tables are written by rows, so they are reordered column by column to match the
        // matrix: column 2, row 0 reads `rows[2]`.
        Elems expected;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                expected.push_back(c.rows[row * 4 + col]);
        EXPECT_TRUE(NearElems(ElemsOf(c.got), expected)) << c.what;
    }
    // A symmetric frustum is the perspective of the same volume.
    const float top = 0.5f * std::tan(Radians(25.0f));
    // At distance zNear the half height is zNear * tan(fovy / 2), here 0.5 * tan(25°), and an
    // aspect of 2 doubles it for the half width.
    EXPECT_TRUE(Near(Matrix4::frustum(-2.0f * top, 2.0f * top, -top, top, 0.5f, 40.0f),
                     Matrix4::perspective(Radians(50.0f), 2.0f, 0.5f, 40.0f)));
}

// Corners of the view volume land on the corners of the clip cube.
TEST(Projection, MapsTheViewVolumeOntoTheClipCube)
{
    struct Case {
        const char* what;
        Matrix4 projection;
        Point3 eyePoint;
        Vector3 ndc;
    };
    const float n = 2.0f, f = 20.0f;
    // Eye space looks down -z, so the near and far faces lie at z = -n and z = -f. A frustum
    // widens with distance: at f = 10 n the near corner (3, -2) has grown to (30, -20). With a 90
    // degree field of view the half height equals the distance, so y = f is the top edge at the
    // far face.
    const Case cases[] = {
        {"frustum near corner", Matrix4::frustum(-1.0f, 3.0f, -2.0f, 1.0f, n, f), Point3(-1.0f, 1.0f, -n), Vector3(-1.0f, 1.0f, -1.0f)},
        {"frustum far corner", Matrix4::frustum(-1.0f, 3.0f, -2.0f, 1.0f, n, f), Point3(30.0f, -20.0f, -f), Vector3(1.0f, -1.0f, 1.0f)},
        {"perspective centre near", Matrix4::perspective(Radians(90.0f), 1.0f, n, f), Point3(0.0f, 0.0f, -n), Vector3(0.0f, 0.0f, -1.0f)},
        {"perspective top edge far", Matrix4::perspective(Radians(90.0f), 1.0f, n, f), Point3(0.0f, f, -f), Vector3(0.0f, 1.0f, 1.0f)},
        {"orthographic near corner", Matrix4::orthographic(-1.0f, 3.0f, -2.0f, 1.0f, n, f), Point3(3.0f, -2.0f, -n), Vector3(1.0f, -1.0f, -1.0f)},
        {"orthographic far corner", Matrix4::orthographic(-1.0f, 3.0f, -2.0f, 1.0f, n, f), Point3(-1.0f, 1.0f, -f), Vector3(-1.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        // The projection's bottom row makes w the distance in front of the eye, or 1 for the
        // orthographic cases, and dividing by it gives the cube position. For the frustum far
        // corner, x is 30 - 0.5 * 20 = 20 and w is 20, giving 1.
        const Vector4 clip = c.projection * c.eyePoint;
        EXPECT_TRUE(Near(clip.getXYZ() / clip.getW(), c.ndc)) << c.what;
    }
}

TEST(Projection, LookAtMovesTheEyeToTheOriginLookingDownMinusZ)
{
    struct Case {
        Point3 eye, target;
        Vector3 up;
    };
    // `up` need not be perpendicular to the view direction, but it must not be parallel to it, or
    // its cross product with the backward axis would vanish. The last camera looks straight down y
    // and therefore takes z as up.
    const Case cases[] = {
        {Point3(0.0f, 0.0f, 5.0f), Point3(0.0f, 0.0f, 0.0f), Vector3::yAxis()},
        {Point3(3.0f, 4.0f, -2.0f), Point3(-1.0f, 0.5f, 6.0f), Vector3::yAxis()},
        {Point3(1.0f, 1.0f, 1.0f), Point3(1.0f, 1.0f, 0.0f), normalize(Vector3(1.0f, 1.0f, 0.0f))},
        {Point3(0.0f, 10.0f, 0.0f), Point3(0.0f, 0.0f, 0.0f), Vector3::zAxis()},
    };
    for (const Case& c : cases) {
        const Matrix4 view = Matrix4::lookAt(c.eye, c.target, c.up);
        const float distance = dist(c.eye, c.target);
        EXPECT_TRUE(Near(view * c.eye, Vector4(0.0f, 0.0f, 0.0f, 1.0f)));
        EXPECT_TRUE(Near(view * c.target, Vector4(0.0f, 0.0f, -distance, 1.0f)));
        // Up stays up on screen: in the y-z plane with a positive y.
        const Vector4 up = view * c.up;
        // The camera's right axis comes from a cross product with `up`, so `up` has no component
        // along it.
        EXPECT_NEAR(up.getX(), 0.0f, 1e-5f);
        EXPECT_GT(up.getY(), 0.0f);
        // A determinant of +1 rules out a mirrored frame.
        EXPECT_NEAR(determinant(view), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(orthoInverse(view), inverse(view)));
    }
    // This camera's axes coincide with the world's, so nothing but the translation remains.
    EXPECT_TRUE(Near(Matrix4::lookAt(Point3(0.0f, 0.0f, 5.0f), Point3(0.0f, 0.0f, 0.0f), Vector3::yAxis()),
                     Matrix4::translation(Vector3(0.0f, 0.0f, -5.0f))));
}

} // namespace
