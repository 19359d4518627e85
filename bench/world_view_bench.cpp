// The world view's frame costs, each against the same arithmetic done
// plainly; the program prints the ratios.
// - One icon-layer frame with 100 icons over 20 people (removal walk, sort,
//   queues, the update's placement and the draw's) against a plain loop that
//   projects the same anchors through the same camera and sorts the same boxes.
// - The game camera's frame of the house profile (its controllers in file
//   order, the node and the three transforms) against the same arithmetic as
//   one plain function over the same live values.
#include "BenchSupport.h"
#include "WorldspaceBenchCamera.h"

#include "worldview/ui/IconLayer.h"
#include "worldview/ui/WorldspaceTestScene.h"
#include "worldview/ui/WorldspaceWidget.h"

#include "qf/Timestep.h"
#include "toolkit/LayoutLayerRoot.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector4.h"
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/CameraData.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/PerspectiveController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Measures two kinds of frame work, each as a pair of benchmarks: the real classes and a
// hand-written loop or function doing the same arithmetic. The icon pair shares PersonPosition and
// the camera scene, but repeats box size, scale limits and offsets as literals, so a change on one
// side must be made on the other. The camera pair loads the same published file twice; its plain
// side reads the values of the resolved controllers directly. Each pair is tied together by a
// ratio object that names both benchmarks by string, and main runs them and prints the ratios.
constexpr int kIconPeople = 20;
// With 20 people this makes 100 icons; both numbers are also written out in the ratio's title.
constexpr int kIconsPerPerson = 5;

// A perspective camera over the lot, 480 x 320 points.
class BenchCameraScene : public zt::bench::WorldspaceBenchCamera {
public:
    BenchCameraScene() : WorldspaceBenchCamera(Point3(0, 400, 600), 3000.0f) {}
};

// Lays people out in four rows of five, centred on the origin and 60 units apart. Person 7 is in
// column 2 of row 1, at x = 0 and z = -30. The row relies on i / 5 being an integer division
// before the cast.
Point3 PersonPosition(int i)
{
    return Point3(float(i % 5) * 60.0f - 120.0f, 0.0f, float(i / 5) * 60.0f - 90.0f);
}

struct IconLayerScene {
    // All people exist before the first icon is made, because each icon's location accessor is
    // built from a person's object.
    IconLayerScene()
    {
        m_Layer->SetSize(480, 320);
        for (int i = 0; i < kIconPeople; ++i) {
            m_People.push_back(std::make_unique<qf::app::WorldspaceTestObject>(PersonPosition(i)));
            m_People.back()->m_HasModel = true;
            m_People.back()->m_Active = true;
            // The point the icons follow, 40 units above the person's position; the plain loop
            // adds the same 40 to its anchors.
            m_People.back()->m_Pelvis = PersonPosition(i) + Vector3(0, 40, 0);
        }
        for (int i = 0; i < kIconPeople * kIconsPerPerson; ++i) {
            auto icon = std::make_shared<qf::app::WorldspaceWidget>(nullptr);
            icon->SetBox(0, 0, 32, 32, false);
            icon->SetScaleMinMax(0.5f, 2.0f);
            // Icon 23 belongs to person 3 (23 % 20) and gets offset -60 (23 % 5 = 3); the plain
            // loop uses the same two remainders.
            icon->SetScreenOffset(0, -float(i % kIconsPerPerson) * 20.0f);
            icon->SetLocationAccessor(
                qf::app::WorldspaceWidget::GetPelvisAccessor(m_People[size_t(i % kIconPeople)]->AsZebObject()));
            m_Layer->AddLayoutChild(icon);
            // Kept beside the layer's own children so that the benchmark can place every icon
            // directly, whatever order the layer sorts them into.
            m_Icons.push_back(icon);
        }
    }

    BenchCameraScene m_Scene;
    // Declared before the layer and the icons, hence destroyed after them, so the people outlive
    // the accessors made from them.
    std::vector<std::unique_ptr<qf::app::WorldspaceTestObject>> m_People;
    std::shared_ptr<qf::app::IconLayer> m_Layer = std::make_shared<qf::app::IconLayer>();
    std::vector<std::shared_ptr<qf::app::WorldspaceWidget>> m_Icons;
};

void BM_IconLayerFrame(benchmark::State& state)
{
    IconLayerScene scene;
    for (auto _ : state) {
        // Together with the loop below, this places each icon twice per frame, which the plain
        // loop matches with its two passes.
        scene.m_Layer->OnUpdate(qf::Timestep(16));
        // The draw's placement.
        for (const auto& icon : scene.m_Icons)
            icon->UpdatePosition();
        benchmark::ClobberMemory();
    }
    // Counts icons, not frames, so the reported rate is per icon and comparable with the plain
    // loop's.
    state.SetItemsProcessed(int64_t(state.iterations()) * kIconPeople * kIconsPerPerson);
}
BENCHMARK(BM_IconLayerFrame);

struct PlainBox {
    float m_Left, m_Top, m_Width, m_Height;
};

// Two projections of each anchor, twice (update and draw), the box, and the
// sort by vertical centre.
void BM_IconLayerPlainLoop(benchmark::State& state)
{
    BenchCameraScene camera;
    std::vector<Point3> anchors;
    std::vector<float> offsets;
    for (int i = 0; i < kIconPeople * kIconsPerPerson; ++i) {
        anchors.push_back(PersonPosition(i % kIconPeople) + Vector3(0, 40, 0));
        offsets.push_back(-float(i % kIconsPerPerson) * 20.0f);
    }
    // Starts zeroed, so the first sort compares equal keys; later sorts work on the boxes of the
    // frame before. Since the passes refill the boxes in anchor order, every later sort starts
    // from unsorted input again.
    std::vector<PlainBox> boxes(anchors.size());
    for (auto _ : state) {
        // Each term is cut to an integer before the sum: top 100.7 and height 33.5 give 100 + 16 =
        // 116.
        std::sort(boxes.begin(), boxes.end(), [](const PlainBox& a, const PlainBox& b) {
            return int(a.m_Top) + int(a.m_Height) / 2 < int(b.m_Top) + int(b.m_Height) / 2;
        });
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < anchors.size(); ++i) {
                const Point3 a = BenchCameraScene::Project(camera.m_ViewProjection, anchors[i]);
                const Point3 b = BenchCameraScene::Project(camera.m_ViewProjection, anchors[i] + Vector3(0, 8, 0));
                // The scale comes from how far apart the anchor and a point 8 units above it land:
                // twice the largest coordinate difference, over the box size of 32. A largest
                // difference of 12 gives 24 / 32 = 0.75; a difference of 4 gives 0.25, which is
                // raised to 0.5.
                const float raw = std::max({2 * (a.getX() - b.getX()), 2 * (a.getY() - b.getY()),
                                            2 * (a.getZ() - b.getZ())}) / 32.0f;
                const float scale = raw < 0.5f ? 0.5f : std::min(2.0f, raw);
                // Centres the box on the anchor and scales the offset along with it. For an anchor
                // at (100, 200), scale 0.75 and offset -20, the box is 24 wide with left 88 and
                // top 200 - 12 - 15 = 173.
                boxes[i] = {a.getX() - 16 * scale, a.getY() - 16 * scale + offsets[i] * scale, 32 * scale, 32 * scale};
            }
        }
        benchmark::DoNotOptimize(boxes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIconPeople * kIconsPerPerson);
}
BENCHMARK(BM_IconLayerPlainLoop);

// The first name is the measured benchmark and the second its baseline; both must match the
// function names given to BENCHMARK.
const zt::bench::RegisterRatio s_IconLayerRatio(
    "icon-layer frame of 100 icons over 20 people / the same projections and sort in a loop", "BM_IconLayerFrame",
    "BM_IconLayerPlainLoop", zt::bench::AtMost(1.5));

} // namespace

// ---- the game camera's frame ------------------------------------------------
namespace {

using namespace qf::app::gamecamera;
using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Gives each benchmark its own camera, so the dolly's movement in one does not carry over into the
// other. A profile or controller that does not resolve is left for the callers to detect: one
// tests GetProfile, the other its six controllers.
std::unique_ptr<Camera> MakeHouseCamera()
{
    auto camera = std::make_unique<Camera>(std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/camera.sb");
    camera->SetProfile(camera->ResolveProfile("houseMode"), nullptr);
    if (auto dolly = camera->ResolveController<DollyController>("dollyHouse"))
        dolly->m_Target = Point3(120.0f, 0.0f, -80.0f);
    return camera;
}

// The house profile's frame through the camera: its controllers in file
// order, then the node and the three transforms.
void BM_CameraUpdateHouse(benchmark::State& state)
{
    std::unique_ptr<Camera> camera = MakeHouseCamera();
    // SkipWithError only marks the run as failed, so the return is needed to keep the loop from
    // running.
    if (!camera->GetProfile()) {
        state.SkipWithError("the published camera file has no house profile");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(camera->Update(0.016f));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraUpdateHouse);

// The same arithmetic as one plain function over the same live values:
// dolly easing and sphere, yaw, pitch, offset, boom and look-back, the
// projection and frustum, and the same node and transform writes.
struct PlainHouseCamera {
    // These references are borrowed, so the camera, the node and the transforms must outlive this
    // object. The order of the members is the order of the braced initialiser in
    // BM_CameraUpdatePlain.
    DollyController& m_Dolly;
    YawController& m_Yaw;
    PitchController& m_Pitch;
    OffsetController& m_Offset;
    BoomSplineController& m_Boom;
    PerspectiveController& m_Lens;
    m3g::Camera& m_Node;
    m3g::Transform& m_World;
    m3g::Transform& m_WorldCopy;
    m3g::Transform& m_View;
    CameraData m_Data;

    // Builds the rotation q and the position p step by step. Each vector is turned by the q
    // reached so far, so reordering the steps would move the camera: the offset and boom follow
    // yaw and pitch, and the look-back turn comes last.
    int Update(float dt)
    {
        Quat q = Quat::identity();
        Vector3 p(0.0f, 0.0f, 0.0f);
        // Saved before the easing changes the position.
        m_Dolly.m_PreviousPosition = m_Dolly.m_Position;
        // Covers a fixed share of the remaining gap. A deceleration of 5 at dt 0.016 gives 0.08,
        // so a gap of 100 shrinks by 8; a product above 1 would overshoot the target.
        m_Dolly.m_Position += (m_Dolly.m_Target - m_Dolly.m_Position) * (m_Dolly.m_Deceleration * dt);
        const Point3 centre = Point3((Vector3(m_Dolly.m_BoundsMin) + Vector3(m_Dolly.m_BoundsMax)) * 0.5f);
        // Only the x extent sets the radius: bounds from -300 to 300 in x give 300, whatever y and
        // z are.
        const float radius = (m_Dolly.m_BoundsMax.getX() - m_Dolly.m_BoundsMin.getX()) * 0.5f;
        const Vector3 away = m_Dolly.m_Position - centre;
        const float distance = length(away);
        // Pulls a position outside the sphere back to its surface along the same direction. At the
        // centre itself the distance is 0 and the division is not reached.
        if (distance > radius)
            m_Dolly.m_Position = centre + away * (radius / distance);
        p += Vector3(m_Dolly.m_Position);
        q = q * m_Yaw.m_Rotation;
        // The factor is pi / 180, so the pitch is held in degrees. Multiplying on the right tilts
        // about the x axis as the yaw has already turned it.
        q = q * Quat::rotationX(m_Pitch.m_Pitch * 0.017453292f);
        p += rotate(q, m_Offset.m_Offset * m_Offset.m_Weight);
        const float t = m_Boom.m_SplineTime;
        const Vector3* P = m_Boom.m_Points;
        // A Catmull-Rom segment over four points: t = 0 gives P[1], t = 1 gives P[2], and P[0] and
        // P[3] only shape the curve. t is not clamped here.
        const Vector3 b = (P[1] * 2.0f + (P[2] - P[0]) * t + (P[0] * 2.0f - P[1] * 5.0f + P[2] * 4.0f - P[3]) * (t * t) +
                           (P[1] * 3.0f - P[0] - P[2] * 3.0f + P[3]) * (t * t * t)) *
                          0.5f;
        p += rotate(q, b);
        const Vector3 f = normalize(b);
        // A horizontal axis at right angles to the boom: f = (0, 0.6, 0.8) gives r = (1, 0, 0).
        // The boom must be neither zero nor vertical, or a division by zero follows.
        const Vector3 r = Vector3(f.getZ(), 0.0f, -f.getX()) / std::sqrt(f.getX() * f.getX() + f.getZ() * f.getZ());
        // The boom direction becomes the local z axis; as the projection looks down negative z,
        // the camera faces back along the boom to its pivot.
        q = q * Quat(Matrix3(r, cross(f, r), f));
        const float pi = std::numbers::pi_v<float>;
        // The cotangent of half the field of view, which is in degrees: 90 gives tan(45°) = 1, and
        // 60 gives about 1.73.
        const float c = std::tan(pi * 0.5f - m_Lens.m_Fov * pi / 360.0f);
        // Negative when far exceeds near, and the two must differ. With near 1 and far 3 it is -2,
        // and the matrix below sends depth -1 to -1 and depth -3 to 1.
        const float range = m_Lens.m_Near - m_Lens.m_Far;
        m_Data.m_Projection = Matrix4(Vector4(c / m_Lens.m_Aspect, 0.0f, 0.0f, 0.0f), Vector4(0.0f, c, 0.0f, 0.0f),
                                      Vector4(0.0f, 0.0f, (m_Lens.m_Near + m_Lens.m_Far) / range, -1.0f),
                                      Vector4(0.0f, 0.0f, 2.0f * m_Lens.m_Near * m_Lens.m_Far / range, 0.0f));
        const Matrix4 world(Matrix3(q), p);
        // The frustum gets the full angle in radians, unlike the half angle used for the
        // projection.
        m_Data.m_Frustum.Update(world, m_Lens.m_Fov * pi / 180.0f, m_Lens.m_Aspect, m_Lens.m_Near, m_Lens.m_Far);
        m_Node.SetGeneric(m_Data.m_Projection);
        m_World.SetMatrix(world);
        m_WorldCopy.SetMatrix(world);
        m_View.SetMatrix(inverse(world));
        // Comes after m_World has received this frame's matrix, so the node is given the new
        // placement.
        m_Node.SetTransform(&m_World);
        return 113;
    }
};

void BM_CameraUpdatePlain(benchmark::State& state)
{
    std::unique_ptr<Camera> camera = MakeHouseCamera();
    auto dolly = camera->ResolveController<DollyController>("dollyHouse");
    auto yaw = camera->ResolveController<YawController>("yawHouse");
    auto pitch = camera->ResolveController<PitchController>("pitchHouse");
    auto offset = camera->ResolveController<OffsetController>("offset");
    auto boom = camera->ResolveController<BoomSplineController>("boomSplineHouse");
    auto lens = camera->ResolveController<PerspectiveController>("perspectiveHouse");
    // All six are dereferenced below to form references, so each has to be present first.
    if (!dolly || !yaw || !pitch || !offset || !boom || !lens) {
        state.SkipWithError("the published camera file lacks a house controller");
        return;
    }
    // The counted pointers own these objects until the function returns, which keeps the
    // references in plain valid for the whole loop.
    midp::ReferenceCountedPointer<m3g::Camera> node = new m3g::Camera();
    midp::ReferenceCountedPointer<m3g::Transform> world = new m3g::Transform();
    midp::ReferenceCountedPointer<m3g::Transform> copy = new m3g::Transform();
    midp::ReferenceCountedPointer<m3g::Transform> view = new m3g::Transform();
    // The plain Update does not read this flag; it eases in every frame.
    dolly->m_Snap = false;
    PlainHouseCamera plain{*dolly, *yaw, *pitch, *offset, *boom, *lens, *node, *world, *copy, *view, {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.Update(0.016f));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraUpdatePlain);

// A tighter limit than the icon layer's, 1.25 against 1.5.
const zt::bench::RegisterRatio s_CameraRatio("camera_update_ratio", "BM_CameraUpdateHouse", "BM_CameraUpdatePlain",
                                             zt::bench::AtMost(1.25));

} // namespace
// ---- end of the game camera's frame -----------------------------------------

int main(int argc, char** argv)
{
    // Both ratio objects are built at namespace scope before main starts, so the list read here
    // already holds them.
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
