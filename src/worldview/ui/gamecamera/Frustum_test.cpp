// The view frustum's sphere and box tests for a camera at the origin looking along -Z
// with a 90 degree field of view, aspect 2, near 10 and far 100.
#include "worldview/ui/gamecamera/Frustum.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;

TEST(Frustum, TestPointKeepsSpheresNotWhollyOutside)
{
    qf::app::gamecamera::Frustum frustum;
    frustum.Update(Matrix4::identity(), std::numbers::pi_v<float> / 2.0f, 2.0f, 10.0f, 100.0f);
    struct Case {
        const char* name;
        Point3 centre;
        float radius;
        bool inside;
    };
    // At depth 50 the view spans |y| <= 50 and |x| <= 100.
    const Case cases[] = {
        {"straight ahead", Point3(0.0f, 0.0f, -50.0f), 0.0f, true},
        {"behind the camera", Point3(0.0f, 0.0f, 50.0f), 0.0f, false},
        {"before the near plane", Point3(0.0f, 0.0f, -5.0f), 0.0f, false},
        {"straddling the near plane", Point3(0.0f, 0.0f, -5.0f), 6.0f, true},
        {"beyond the far plane", Point3(0.0f, 0.0f, -101.0f), 0.0f, false},
        {"above the top", Point3(0.0f, 55.0f, -50.0f), 0.0f, false},
        {"reaching down past the top", Point3(0.0f, 55.0f, -50.0f), 4.0f, true},
        {"wide but inside", Point3(95.0f, 0.0f, -50.0f), 0.0f, true},
        {"right of the view", Point3(105.0f, 0.0f, -50.0f), 0.0f, false},
        {"left of the view", Point3(-105.0f, 0.0f, -50.0f), 0.0f, false},
        {"below the bottom", Point3(0.0f, -55.0f, -50.0f), 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.TestPoint(c.centre, c.radius), c.inside) << c.name;

    // Moved with the camera: 1000 units along +X and turned to look along -X.
    Matrix4 world = Matrix4::rotationY(std::numbers::pi_v<float> / 2.0f);
    world.setTranslation(Vectormath::Aos::Vector3(1000.0f, 0.0f, 0.0f));
    frustum.Update(world, std::numbers::pi_v<float> / 2.0f, 2.0f, 10.0f, 100.0f);
    EXPECT_TRUE(frustum.TestPoint(Point3(950.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_FALSE(frustum.TestPoint(Point3(0.0f, 0.0f, -50.0f), 0.0f));
}

TEST(Frustum, TestAABBKeepsBoxesNotWhollyOutside)
{
    using Vectormath::Aos::Vector3;
    qf::app::gamecamera::Frustum frustum;
    frustum.Update(Matrix4::identity(), std::numbers::pi_v<float> / 2.0f, 2.0f, 10.0f, 100.0f);
    struct Case {
        const char* name;
        Vector3 centre;
        Vector3 halfSize;
        bool inside;
    };
    // At depth 50 the view spans |y| <= 50 and |x| <= 100.
    const Case cases[] = {
        {"straight ahead", Vector3(0.0f, 0.0f, -50.0f), Vector3(1.0f, 1.0f, 1.0f), true},
        {"enclosing the camera", Vector3(0.0f, 0.0f, 0.0f), Vector3(500.0f, 500.0f, 500.0f), true},
        {"behind the camera", Vector3(0.0f, 0.0f, 50.0f), Vector3(5.0f, 5.0f, 5.0f), false},
        {"reaching past the near plane from behind", Vector3(0.0f, 0.0f, 5.0f), Vector3(1.0f, 1.0f, 20.0f), true},
        {"right of the view", Vector3(110.0f, 0.0f, -50.0f), Vector3(2.0f, 2.0f, 2.0f), false},
        {"reaching into the view from the right", Vector3(110.0f, 0.0f, -50.0f), Vector3(12.0f, 1.0f, 1.0f), true},
        {"above the top, tall only in z", Vector3(0.0f, 60.0f, -50.0f), Vector3(1.0f, 1.0f, 5.0f), false},
        {"beyond the far plane", Vector3(0.0f, 0.0f, -120.0f), Vector3(10.0f, 10.0f, 10.0f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.TestAABB(c.centre, c.halfSize), c.inside) << c.name;

    // A box of no size is the point itself.
    for (const Point3& point : {Point3(0.0f, 0.0f, -50.0f), Point3(105.0f, 0.0f, -50.0f), Point3(0.0f, 0.0f, -5.0f)})
        EXPECT_EQ(frustum.TestAABB(Vector3(point), Vector3(0.0f)), frustum.TestPoint(point, 0.0f));
}

TEST(Frustum, TestAABBUsesEachPlaneAsSetAndNoOther)
{
    using Vectormath::Aos::Vector3;
    using Vectormath::Aos::Vector4;
    using qf::app::gamecamera::Frustum;
    // One plane at a time, the others as a default frustum leaves them: the
    // side x <= 4 is inside, so the box test reaches the half sizes through
    // the normal's absolute value.
    for (int index = 0; index < Frustum::kPlaneCount; ++index) {
        Frustum frustum;
        EXPECT_TRUE(frustum.TestAABB(Vector3(1.0e6f, -1.0e6f, 0.0f), Vector3(0.0f))) << index;
        frustum.SetPlane(index, Vector4(-1.0f, 0.0f, 0.0f, 4.0f));
        EXPECT_TRUE(frustum.TestAABB(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f))) << index;
        EXPECT_FALSE(frustum.TestAABB(Vector3(10.0f, 0.0f, 0.0f), Vector3(1.0f))) << index;
        EXPECT_TRUE(frustum.TestAABB(Vector3(10.0f, 0.0f, 0.0f), Vector3(6.0f, 0.0f, 0.0f))) << index;
        // Set again, the plane replaces what it was.
        frustum.SetPlane(index, Vector4(1.0f, 0.0f, 0.0f, -20.0f));
        EXPECT_FALSE(frustum.TestAABB(Vector3(10.0f, 0.0f, 0.0f), Vector3(6.0f, 0.0f, 0.0f))) << index;
        EXPECT_TRUE(frustum.TestAABB(Vector3(25.0f, 0.0f, 0.0f), Vector3(1.0f))) << index;
    }

    // A plane set over an updated frustum changes that plane only.
    Frustum frustum;
    frustum.Update(Matrix4::identity(), std::numbers::pi_v<float> / 2.0f, 2.0f, 10.0f, 100.0f);
    frustum.SetPlane(Frustum::kFar, Vector4(0.0f, 0.0f, 1.0f, 200.0f));
    EXPECT_TRUE(frustum.TestAABB(Vector3(0.0f, 0.0f, -150.0f), Vector3(1.0f)));
    EXPECT_FALSE(frustum.TestAABB(Vector3(0.0f, 0.0f, -250.0f), Vector3(1.0f)));
    EXPECT_FALSE(frustum.TestAABB(Vector3(0.0f, 0.0f, 50.0f), Vector3(1.0f)));
}

} // namespace
