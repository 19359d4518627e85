// The world view's frame costs, each against the same arithmetic done
// plainly; the program prints the ratios.
// - One icon-layer frame with 100 icons over 20 people (removal walk, sort,
//   queues, the update's placement and the draw's) against a plain loop that
//   projects the same anchors through the same camera and sorts the same boxes.
#include "BenchSupport.h"

#include "worldview/ui/IconLayer.h"
#include "worldview/ui/WorldspaceTestScene.h"
#include "worldview/ui/WorldspaceWidget.h"

#include "qf/Timestep.h"
#include "toolkit/LayoutLayerRoot.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector4.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

constexpr int kIconPeople = 20;
constexpr int kIconsPerPerson = 5;

// A perspective camera over the lot, 480 x 320 points.
class BenchCameraScene : public qf::app::WorldspaceTestScene {
public:
    BenchCameraScene()
    {
        const Matrix4 view = Matrix4::lookAt(Point3(0, 400, 600), Point3(0, 0, 0), Vector3(0, 1, 0));
        m_ViewProjection = Matrix4::perspective(0.8f, 1.5f, 10.0f, 3000.0f) * view;
    }
    Point3 CoordWorldToScreen(const Point3& point) const override { return Project(m_ViewProjection, point); }

    static Point3 Project(const Matrix4& viewProjection, const Point3& point)
    {
        const Vector4 clip = viewProjection * point;
        const float w = clip.getW();
        if (w <= 0.0f)
            return Point3(0.0f, 0.0f, -1.0f);
        return Point3((clip.getX() / w * 0.5f + 0.5f) * 480.0f, (0.5f - clip.getY() / w * 0.5f) * 320.0f,
                      clip.getZ() / w + 10.0f);
    }

    Matrix4 m_ViewProjection;
};

Point3 PersonPosition(int i)
{
    return Point3(float(i % 5) * 60.0f - 120.0f, 0.0f, float(i / 5) * 60.0f - 90.0f);
}

struct IconLayerScene {
    IconLayerScene()
    {
        m_Layer->SetSize(480, 320);
        for (int i = 0; i < kIconPeople; ++i) {
            m_People.push_back(std::make_unique<qf::app::WorldspaceTestObject>(PersonPosition(i)));
            m_People.back()->m_HasModel = true;
            m_People.back()->m_Active = true;
            m_People.back()->m_Pelvis = PersonPosition(i) + Vector3(0, 40, 0);
        }
        for (int i = 0; i < kIconPeople * kIconsPerPerson; ++i) {
            auto icon = std::make_shared<qf::app::WorldspaceWidget>(nullptr);
            icon->SetBox(0, 0, 32, 32, false);
            icon->SetScaleMinMax(0.5f, 2.0f);
            icon->SetScreenOffset(0, -float(i % kIconsPerPerson) * 20.0f);
            icon->SetLocationAccessor(
                qf::app::WorldspaceWidget::GetPelvisAccessor(m_People[size_t(i % kIconPeople)]->AsZebObject()));
            m_Layer->AddLayoutChild(icon);
            m_Icons.push_back(icon);
        }
    }

    BenchCameraScene m_Scene;
    std::vector<std::unique_ptr<qf::app::WorldspaceTestObject>> m_People;
    std::shared_ptr<qf::app::IconLayer> m_Layer = std::make_shared<qf::app::IconLayer>();
    std::vector<std::shared_ptr<qf::app::WorldspaceWidget>> m_Icons;
};

void BM_IconLayerFrame(benchmark::State& state)
{
    IconLayerScene scene;
    for (auto _ : state) {
        scene.m_Layer->OnUpdate(qf::Timestep(16));
        // The draw's placement.
        for (const auto& icon : scene.m_Icons)
            icon->UpdatePosition();
        benchmark::ClobberMemory();
    }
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
    std::vector<PlainBox> boxes(anchors.size());
    for (auto _ : state) {
        std::sort(boxes.begin(), boxes.end(), [](const PlainBox& a, const PlainBox& b) {
            return int(a.m_Top) + int(a.m_Height) / 2 < int(b.m_Top) + int(b.m_Height) / 2;
        });
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < anchors.size(); ++i) {
                const Point3 a = BenchCameraScene::Project(camera.m_ViewProjection, anchors[i]);
                const Point3 b = BenchCameraScene::Project(camera.m_ViewProjection, anchors[i] + Vector3(0, 8, 0));
                const float raw = std::max({2 * (a.getX() - b.getX()), 2 * (a.getY() - b.getY()),
                                            2 * (a.getZ() - b.getZ())}) / 32.0f;
                const float scale = raw < 0.5f ? 0.5f : std::min(2.0f, raw);
                boxes[i] = {a.getX() - 16 * scale, a.getY() - 16 * scale + offsets[i] * scale, 32 * scale, 32 * scale};
            }
        }
        benchmark::DoNotOptimize(boxes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIconPeople * kIconsPerPerson);
}
BENCHMARK(BM_IconLayerPlainLoop);

const zt::bench::RegisterRatio s_IconLayerRatio(
    "icon-layer frame of 100 icons over 20 people / the same projections and sort in a loop (goal 1.5)",
    "BM_IconLayerFrame", "BM_IconLayerPlainLoop");

// ---- camera benchmark: added by the camera work below this line ----
// ---- end of the camera benchmark ----

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
