// Tests of camera-facing groups: the register's order and removal, the
// facing transform (parent scale and rotation dropped, axis lengths by the
// viewing angle), detached groups, duplicated models, a camera standing at
// the parent, and the register used from several threads at once.
#include "game/CameraAlignedGroup.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Transform.h"
#include "vectormath/Vector4.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using m3g::Group;
using m3g::Transform;
using qf::app::CameraAlignedGroup;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

using GroupPtr = midp::ReferenceCountedPointer<Group>;
using AlignedPtr = midp::ReferenceCountedPointer<CameraAlignedGroup>;

// Checks the camera-facing groups by building small models, running PreRender against a camera at
// the origin and reading back the world transform the child ends up with. The register is one list
// for the whole process, and a group stays in it for as long as something holds it. Tests that
// count groups therefore either start from an empty register or compare with a count taken first,
// and rely on the counted pointers to drop their groups at the end of each scope. The last test
// walks the register while other threads change it.
constexpr float kPi = 3.14159265358979f;

// The live groups in register order, walked from the register's sentinel
// head along its next links.
std::vector<CameraAlignedGroup*> RegisteredGroups()
{
    // The walk takes no lock and the result holds plain pointers without a reference. Call it only
    // while no other thread makes or drops groups, and don't follow a pointer after its group has
    // gone.
    std::vector<CameraAlignedGroup*> out;
    const CameraAlignedGroup::RegisterLink& head = CameraAlignedGroup::GetCameraAlignedGroups();
    for (const CameraAlignedGroup::RegisterLink* link = head.m_Next; link != &head; link = link->m_Next)
        out.push_back(link->m_Owner);
    return out;
}

// A camera at the origin with unit axes, looking along -Z.
Transform CameraAtOrigin()
{
    return Transform(Matrix4::identity());
}

// A parent group at `position` holding a camera-aligned child.
struct AlignedModel {
    // The model keeps its own counted pointer to the child as well as to the root, so a test can
    // call PreRender on the child directly.
    GroupPtr m_Root { new Group() };
    AlignedPtr m_Aligned { new CameraAlignedGroup() };

    explicit AlignedModel(const Vector3& position)
    {
        m_Root->SetTranslation(position.getX(), position.getY(), position.getZ());
        m_Root->AddChild(m_Aligned.get());
    }
    // This goes through the root, so it gives the facing matrix only when the local transform set
    // by PreRender cancels the root's own transform: root * inverse(root) * facing.
    Matrix4 AlignedWorld() const { return m_Aligned->CalculateWorldTransform()->GetMatrix(); }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    // The tolerance allows for float rounding in the normalising and in the inversion of the
    // parent's matrix.
    EXPECT_NEAR(actual.getX(), expected.getX(), 1e-4f) << what;
    EXPECT_NEAR(actual.getY(), expected.getY(), 1e-4f) << what;
    EXPECT_NEAR(actual.getZ(), expected.getZ(), 1e-4f) << what;
}

TEST(CameraAlignedGroup, CastsAsAGroupAndAsItself)
{
    AlignedPtr group(new CameraAlignedGroup());
    m3g::Object3D* object = group.get();
    EXPECT_EQ(m3g::m3g_cast<CameraAlignedGroup>(object), group.get());
    EXPECT_EQ(m3g::m3g_cast<Group>(object), static_cast<Group*>(group.get()));
    EXPECT_NE(m3g::m3g_cast<m3g::Node>(object), nullptr);
    GroupPtr plain(new Group());
    // The reverse direction: a plain group must not pass for a camera-aligned one.
    EXPECT_EQ(m3g::m3g_cast<CameraAlignedGroup>(static_cast<m3g::Object3D*>(plain.get())), nullptr);
    EXPECT_EQ(group->GetM3GUniqueClassID(), 0xFF09);
    // Group's mask applied to the derived cast id must leave Group's own id; changing either
    // constant alone can break this relation.
    EXPECT_EQ(group->GetM3GCastID() & Group::s_M3GCastMask, Group::s_M3GCastID);
}

TEST(CameraAlignedGroup, RegisterKeepsCreationOrderAndForgetsDestroyedGroups)
{
    // The exact lists below hold only if no group outlives the tests that ran before in this
    // process.
    ASSERT_TRUE(RegisteredGroups().empty());
    AlignedPtr first(new CameraAlignedGroup());
    AlignedPtr second(new CameraAlignedGroup());
    AlignedPtr third(new CameraAlignedGroup());
    EXPECT_EQ(RegisteredGroups(), (std::vector<CameraAlignedGroup*> { first.get(), second.get(), third.get() }));

    CameraAlignedGroup* secondRaw = second.get();
    // The oldest, the newest and then the sole remaining group are dropped in turn, so unlinking
    // is tried with the sentinel as the previous link, as the next link and as both.
    first = nullptr;
    EXPECT_EQ(RegisteredGroups(), (std::vector<CameraAlignedGroup*> { secondRaw, third.get() }));
    third = nullptr;
    std::vector<CameraAlignedGroup*> visited;
    // The locked walk must agree with the unlocked one used above.
    CameraAlignedGroup::ForEachRegistered([&](CameraAlignedGroup& group) { visited.push_back(&group); });
    EXPECT_EQ(visited, (std::vector<CameraAlignedGroup*> { secondRaw }));
    second = nullptr;
    EXPECT_TRUE(RegisteredGroups().empty());
}

TEST(CameraAlignedGroup, DuplicatingAModelRegistersItsCopy)
{
    AlignedModel model(Vector3(0.0f, 0.0f, -10.0f));
    const size_t before = RegisteredGroups().size();
    // The cast down from Object3D holds because the duplicate of a Group root is itself a Group.
    GroupPtr copy(static_cast<Group*>(model.m_Root->Duplicate()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetChildCount(), 1);
    // The copied child must keep its class, not come back as a plain Group; NewInstance makes it
    // through the constructor, which also puts it in the register.
    EXPECT_NE(m3g::m3g_cast<CameraAlignedGroup>(static_cast<m3g::Object3D*>(copy->GetChild(0))), nullptr);
    EXPECT_EQ(RegisteredGroups().size(), before + 1);
    // Dropping the copied root must take its child along, since nothing else holds that child.
    copy = nullptr;
    EXPECT_EQ(RegisteredGroups().size(), before);
}

// The X axis is the cross product of the unit view direction and the camera's up axis, so its
// length is the sine of the angle between them, which equals the cosine of the angle above the
// mid-plane. The Y axis is the cross product of that X axis and the perpendicular view direction,
// so it has the same length. Only Z stays a unit vector.
TEST(CameraAlignedGroup, FacingAxesShrinkWithTheAngleAboveTheCamerasMidPlane)
{
    struct Case {
        const char* what;
        float degreesAbove;
        float expectedSideLength;
    };
    const Case cases[] = {
        {"straight ahead", 0.0f, 1.0f},
        {"30 degrees above", 30.0f, std::cos(30.0f * kPi / 180.0f)},
        {"60 degrees below", -60.0f, 0.5f},
    };
    const Transform camera = CameraAtOrigin();
    for (const Case& c : cases) {
        const float radians = c.degreesAbove * kPi / 180.0f;
        // A point 20 units from the camera: at 30 degrees it is (0, 10, -17.32). The view
        // direction is then (0, 0.5, -0.866), the X axis (0.866, 0, 0) and the Y axis (0, 0.75,
        // 0.433), both of length 0.866.
        const Vector3 position(0.0f, 20.0f * std::sin(radians), -20.0f * std::cos(radians));
        AlignedModel model(position);
        model.m_Aligned->PreRender(&camera, nullptr);
        const Matrix4 world = model.AlignedWorld();
        EXPECT_NEAR(length(world.getCol0().getXYZ()), c.expectedSideLength, 1e-4f) << c.what;
        EXPECT_NEAR(length(world.getCol1().getXYZ()), c.expectedSideLength, 1e-4f) << c.what;
        EXPECT_NEAR(length(world.getCol2().getXYZ()), 1.0f, 1e-4f) << c.what;
        // +Z points from the parent back at the camera.
        ExpectNear(world.getCol2().getXYZ(), -position * (1.0f / length(position)), c.what);
        ExpectNear(world.getCol3().getXYZ(), position, c.what);
    }
}

TEST(CameraAlignedGroup, ParentScaleAndRotationDoNotReachTheGroup)
{
    // The parent is level with the camera, so the side axes should have length 1 and Y should be
    // exactly the camera's up axis. A leaked scale would show as length 2, a leaked rotation as a
    // turned Z axis.
    AlignedModel model(Vector3(5.0f, 0.0f, -10.0f));
    model.m_Root->SetScale(2.0f, 2.0f, 2.0f);
    model.m_Root->SetOrientation(40.0f, 0.0f, 1.0f, 0.0f);
    const Transform camera = CameraAtOrigin();
    model.m_Aligned->PreRender(&camera, nullptr);
    const Matrix4 world = model.AlignedWorld();
    // The distance is sqrt(25 + 100) = 11.18, so the expected direction is about (-0.447, 0,
    // 0.894).
    const Vector3 toCamera = -Vector3(5.0f, 0.0f, -10.0f) * (1.0f / std::sqrt(125.0f));
    ExpectNear(world.getCol2().getXYZ(), toCamera, "facing");
    EXPECT_NEAR(length(world.getCol0().getXYZ()), 1.0f, 1e-4f);
    EXPECT_NEAR(length(world.getCol1().getXYZ()), 1.0f, 1e-4f);
    ExpectNear(world.getCol1().getXYZ(), Vector3(0.0f, 1.0f, 0.0f), "up");
    ExpectNear(world.getCol3().getXYZ(), Vector3(5.0f, 0.0f, -10.0f), "position");
}

TEST(CameraAlignedGroup, KeepsItsTransformWithoutAParentOrWithTheCameraAtTheParent)
{
    // A translation that PreRender would not produce here, so a kept transform can be told from a
    // recomputed one.
    const Matrix4 earlier = Matrix4::translation(Vector3(1.0f, 2.0f, 3.0f));
    // Detached: nothing to face from.
    AlignedPtr detached(new CameraAlignedGroup());
    detached->SetTransformTo(earlier);
    const Transform camera = CameraAtOrigin();
    detached->PreRender(&camera, nullptr);
    Matrix4 composite;
    detached->GetCompositeTransform(composite);
    EXPECT_EQ(composite.getCol3().getXYZ().getZ(), 3.0f);

    // The camera exactly at the parent: no direction, no NaN.
    AlignedModel model(Vector3(0.0f, 0.0f, 0.0f));
    model.m_Aligned->SetTransformTo(earlier);
    model.m_Aligned->PreRender(&camera, nullptr);
    model.m_Aligned->GetCompositeTransform(composite);
    for (int column = 0; column < 4; ++column) {
        // Exact comparison also catches NaN, which is unequal even to itself.
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(composite.getCol(column).getElem(row), earlier.getCol(column).getElem(row)) << column << "," << row;
    }
}

TEST(CameraAlignedGroup, WorldMatrixFormTakesTheGivenWorldTransformFirst)
{
    AlignedModel model(Vector3(0.0f, 0.0f, -10.0f));
    const Matrix4 given = Matrix4::translation(Vector3(7.0f, 8.0f, 9.0f));
    const Transform camera = CameraAtOrigin();
    // Detached, so that the facing step returns and the copy stays visible.
    AlignedPtr detached(new CameraAlignedGroup());
    detached->PreRender(&camera, nullptr, given);
    EXPECT_EQ(detached->GetWorldTransform()->GetMatrix().getCol3().getXYZ().getY(), 8.0f);
    model.m_Aligned->PreRender(&camera, nullptr, given);
    // With a parent, the given matrix does not decide the result: facing is worked out from the
    // parent at (0, 0, -10), which gives +Z. Facing from (7, 8, 9) would give a negative Z.
    ExpectNear(model.AlignedWorld().getCol2().getXYZ(), Vector3(0.0f, 0.0f, 1.0f), "faces the camera");
}

TEST(CameraAlignedGroup, RenderPassFacesEveryRegisteredGroup)
{
    AlignedModel left(Vector3(-10.0f, 0.0f, -10.0f));
    AlignedModel right(Vector3(10.0f, 0.0f, -10.0f));
    const Transform camera = CameraAtOrigin();
    // The groups are not passed in; the pass can find them only through the register.
    CameraAlignedGroup::PreRenderAll(&camera, nullptr);
    // From (-10, 0, -10) the camera lies along (10, 0, 10), which normalises to (0.707, 0, 0.707);
    // the right group mirrors it in X.
    const float s = 1.0f / std::sqrt(2.0f);
    ExpectNear(left.AlignedWorld().getCol2().getXYZ(), Vector3(s, 0.0f, s), "left");
    ExpectNear(right.AlignedWorld().getCol2().getXYZ(), Vector3(-s, 0.0f, s), "right");
}

TEST(CameraAlignedGroup, ThreadsMakeAndDropGroupsWhileTheRenderPassWalks)
{
    const size_t before = RegisteredGroups().size();
    // Registered before the loaders start and held to the end, so each walk below has at least
    // this group to find.
    AlignedModel steady(Vector3(0.0f, 0.0f, -10.0f));
    // Set to the full count before a thread starts, so the loop below can't take loaders that have
    // yet to begin for finished ones.
    std::atomic<int> running { 3 };
    std::vector<std::thread> loaders;
    for (int t = 0; t < 3; ++t) {
        loaders.emplace_back([&running] {
            // Loose groups: the lock guards the register, not the trees a
            // loader builds, so the loaders here only make and drop groups.
            std::vector<AlignedPtr> held;
            for (int i = 0; i < 4000; ++i) {
                held.emplace_back(new CameraAlignedGroup());
                // One in three rounds drops a group, by turns the first (i = 2) and the second (i
                // = 5) of those held, so links are removed from within the list and not just at
                // its tail.
                if (i % 3 == 2)
                    held.erase(held.begin() + (i % 2));
            }
            // `held` still owns 2667 of the 4000 groups here and drops them after this line, as
            // the lambda ends. A count of 0 therefore doesn't mean that the register is at rest.
            --running;
        });
    }
    const Transform camera = CameraAtOrigin();
    int passes = 0;
    // At least 10 passes run even when the loaders finish first.
    while (running.load() > 0 || passes < 10) {
        CameraAlignedGroup::PreRenderAll(&camera, nullptr);
        int seen = 0;
        CameraAlignedGroup::ForEachRegistered([&seen](CameraAlignedGroup&) { ++seen; });
        EXPECT_GE(seen, 1);
        ++passes;
    }
    // The joins must come before the count below, which walks the register without the lock.
    for (std::thread& loader : loaders)
        loader.join();
    EXPECT_EQ(RegisteredGroups().size(), before + 1);
    ExpectNear(steady.AlignedWorld().getCol2().getXYZ(), Vector3(0.0f, 0.0f, 1.0f), "steady group");
}

} // namespace
