// Tests of camera projections: the stored parameters, the matrices of
// perspective, parallel and generic projections, and parameters that would
// give a non-finite matrix.
#include "microedition/m3g/Camera.h"

#include "vectormath/VectormathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Vectormath::Aos;
using m3g::Camera;
using m3g::Transform;
using vmtest::Near;

// Checks that a camera hands back the parameters and matrix its setters imply. Rows lets the
// expected matrices be written as they read on paper, and tables of cases run each projection
// through a fresh camera. Matrices are compared with a tolerance, stored parameters exactly. Each
// matrix is read through GetProjection, since that call is what triggers the rebuild.
Matrix4 Rows(std::initializer_list<float> values)
{
    Matrix4 m;
    int i = 0;
    for (float v : values) {
        // setElem takes column then row, so the value at index 3 lands in column 3, row 0, the x
        // translation.
        m.setElem(i % 4, i / 4, v);
        ++i;
    }
    return m;
}

TEST(Camera, NewCameraIsGenericWithZeroParameters)
{
    Camera camera;
    float params[4] = {9, 9, 9, 9};
    EXPECT_EQ(camera.GetProjection(params), Camera::GENERIC);
    for (float p : params)
        EXPECT_EQ(p, 0.0f);
    // The cast picks the float overload; a bare nullptr would fit the Transform overload equally
    // well.
    EXPECT_EQ(camera.GetProjection(static_cast<float*>(nullptr)), 48);
    // Starts from a matrix of fives, so the identity found below must have been written by
    // GetProjection.
    Transform projection(Matrix4(5.0f));
    EXPECT_EQ(camera.GetProjection(&projection), 48);
    EXPECT_TRUE(Near(projection.GetMatrix(), Matrix4::identity()));
}

TEST(Camera, ProjectionMatrices)
{
    const float t30 = std::tan(vmtest::Radians(30.0f)); // half of 60 degrees
    const Matrix4 generic = Rows({2, 0, 0, 1, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    struct Case {
        const char* what;
        int type;
        float p0, aspect, nearDistance, farDistance;
        Matrix4 expected;
    };
    // Expected values follow from the parameters. The parallel case has height 4 and aspect 2, so
    // x scales by 2 / 8 = 0.25 and y by 2 / 4 = 0.5; near 1 and far 5 give -2 / 4 = -0.5 and -6 /
    // 4 = -1.5. Height 2 with aspect 1 is the box from -1 to 1 on both axes, which is what the
    // orthographic call receives.
    const Case cases[] = {
        {"perspective 90 degrees", Camera::PERSPECTIVE, 90.0f, 1.0f, 1.0f, 3.0f,
         Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0})},
        {"perspective 60 degrees, wide", Camera::PERSPECTIVE, 60.0f, 2.0f, 0.5f, 100.0f,
         Rows({1 / (2 * t30), 0, 0, 0, 0, 1 / t30, 0, 0, 0, 0, -100.5f / 99.5f, -100.0f / 99.5f, 0, 0, -1, 0})},
        {"matches the vector-math perspective", Camera::PERSPECTIVE, 45.0f, 1.5f, 0.1f, 50.0f,
         Matrix4::perspective(vmtest::Radians(45.0f), 1.5f, 0.1f, 50.0f)},
        {"parallel", Camera::PARALLEL, 4.0f, 2.0f, 1.0f, 5.0f,
         Rows({0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, -1.5f, 0, 0, 0, 1})},
        {"matches the vector-math orthographic", Camera::PARALLEL, 2.0f, 1.0f, -1.0f, 1.0f,
         Matrix4::orthographic(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f)},
        {"generic", Camera::GENERIC, 0, 0, 0, 0, generic},
    };
    for (const Case& c : cases) {
        Camera camera;
        if (c.type == Camera::PERSPECTIVE)
            camera.SetPerspective(c.p0, c.aspect, c.nearDistance, c.farDistance);
        else if (c.type == Camera::PARALLEL)
            camera.SetParallel(c.p0, c.aspect, c.nearDistance, c.farDistance);
        else
            camera.SetGeneric(generic);
        Transform projection;
        EXPECT_EQ(camera.GetProjection(&projection), c.type) << c.what;
        EXPECT_TRUE(Near(projection.GetMatrix(), c.expected, 1e-5f)) << c.what;
        float params[4];
        camera.GetProjection(params);
        // A generic camera is given no parameters, so there is nothing to compare for it.
        if (c.type != Camera::GENERIC) {
            EXPECT_EQ(params[0], c.p0) << c.what;
            EXPECT_EQ(params[3], c.farDistance) << c.what;
        }
    }
}

TEST(Camera, DegenerateParametersKeepTheLastFiniteMatrix)
{
    struct Case {
        const char* what;
        int type;
        float p0, aspect, nearDistance, farDistance;
    };
    // Each row makes a term infinite or not a number: a zero field of view gives h = 0 and so 1 /
    // h, and equal near and far make f - n zero.
    const Case cases[] = {
        {"zero field of view", Camera::PERSPECTIVE, 0.0f, 1.0f, 1.0f, 10.0f},
        {"zero aspect ratio", Camera::PERSPECTIVE, 60.0f, 0.0f, 1.0f, 10.0f},
        {"near equals far", Camera::PERSPECTIVE, 60.0f, 1.0f, 5.0f, 5.0f},
        {"zero height", Camera::PARALLEL, 0.0f, 1.0f, 1.0f, 10.0f},
        {"parallel near equals far", Camera::PARALLEL, 2.0f, 1.0f, 3.0f, 3.0f},
        {"not a number", Camera::PARALLEL, std::nanf(""), 1.0f, 1.0f, 10.0f},
    };
    for (const Case& c : cases) {
        Camera camera;
        // Gives the diagonal 1, 1, -1, 1, which differs from the identity a new camera holds, so
        // falling back to the identity would fail the test.
        camera.SetParallel(2.0f, 1.0f, -1.0f, 1.0f);
        Transform first;
        // This read is needed to build the parallel matrix. Without it the degenerate setter would
        // replace the parameters first, and the matrix kept would be the initial identity.
        camera.GetProjection(&first);
        if (c.type == Camera::PERSPECTIVE)
            camera.SetPerspective(c.p0, c.aspect, c.nearDistance, c.farDistance);
        else
            camera.SetParallel(c.p0, c.aspect, c.nearDistance, c.farDistance);
        Transform projection;
        EXPECT_EQ(camera.GetProjection(&projection), c.type) << c.what << ": the parameters are kept";
        EXPECT_TRUE(Near(projection.GetMatrix(), first.GetMatrix())) << c.what;
    }
}

TEST(Camera, GenericFromATransformCopiesIt)
{
    Camera camera;
    camera.SetPerspective(60.0f, 1.0f, 1.0f, 2.0f);
    camera.SetGeneric(static_cast<const Transform*>(nullptr));
    EXPECT_EQ(camera.GetProjection(static_cast<float*>(nullptr)), Camera::PERSPECTIVE) << "null changes nothing";
    Transform given(Matrix4::scale(Vector3(2.0f, 2.0f, 2.0f)));
    camera.SetGeneric(&given);
    // Changing the source after the call would show up below if the camera referred to it instead
    // of holding a copy.
    given.SetIdentity();
    Transform projection;
    EXPECT_EQ(camera.GetProjection(&projection), Camera::GENERIC);
    EXPECT_TRUE(Near(projection.GetMatrix(), Matrix4::scale(Vector3(2.0f, 2.0f, 2.0f))));
}

} // namespace
