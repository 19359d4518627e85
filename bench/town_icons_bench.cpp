// The town map's icon costs against the same arithmetic done plainly; the
// program prints the ratio.
// - One frame of the town-map icon layer with 60 building icons that follow
//   the map (the layer's walk and sort, each icon's alpha at its box centre,
//   its fade level and intro-fade hold, the update's placement and the
//   draw's) against a plain loop that projects the same anchors, places the
//   same boxes, computes the same alphas and fade levels and sorts the boxes.
#include "BenchSupport.h"
#include "WorldspaceBenchCamera.h"

#include "worldview/ui/ITownMapScene.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "worldview/ui/WorldspaceTestScene.h"

#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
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

constexpr int kBuildings = 60;
constexpr float kIconSize = 48.0f;
constexpr float kScale = 0.49f;

// A perspective camera over the town, 480 x 320 points.
class TownCameraScene : public zt::bench::WorldspaceBenchCamera {
public:
    TownCameraScene() : WorldspaceBenchCamera(Point3(0, 900, 900), 5000.0f) {}
    bool IsMapMode() const override { return true; }
};

// Buildings that answer nothing: every icon stays in its mode.
class QuietTown final : public qf::app::ITownMapScene {
public:
    QuietTown() { Install(this); }
    ~QuietTown() override { Install(nullptr); }
};

Point3 BuildingPosition(int i)
{
    return Point3(float(i % 10) * 120.0f - 540.0f, 0.0f, float(i / 10) * 120.0f - 300.0f);
}

struct TownScene {
    TownScene()
    {
        m_Layer->SetSize(480, 320);
        m_Layer->OnEvent(qf::LayerInsertEvent());
        for (int i = 0; i < kBuildings; ++i) {
            auto icon = std::make_shared<qf::app::TownMapIcon>(qf::app::WorldspaceTestEntity({{"INTRO_FADE", 1.0f}}));
            icon->SetBox(0, 0, kIconSize, kIconSize, false);
            icon->Setup();
            icon->SetWorldPosition(BuildingPosition(i));
            icon->SetMapObject(reinterpret_cast<qf::app::MapObject*>(&m_Objects[size_t(i)]));
            m_Layer->AddTownMapIcon(icon);
            icon->SetMode(qf::app::TownMapIcon::Active);
            m_Icons.push_back(icon);
        }
        // Settle into following the map.
        for (int frame = 0; frame < 90; ++frame)
            Frame();
    }
    void Frame()
    {
        m_Layer->OnUpdate(qf::Timestep(16));
        // The draw's placement.
        for (const auto& icon : m_Icons)
            icon->UpdatePosition();
    }

    TownCameraScene m_Scene;
    QuietTown m_Town;
    int m_Objects[kBuildings] = {};
    std::shared_ptr<qf::app::TownMapIconLayer> m_Layer = std::make_shared<qf::app::TownMapIconLayer>();
    std::vector<std::shared_ptr<qf::app::TownMapIcon>> m_Icons;
};

void BM_TownIconLayerFrame(benchmark::State& state)
{
    TownScene scene;
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBuildings);
}
BENCHMARK(BM_TownIconLayerFrame);

struct PlainBox {
    float m_Left, m_Top, m_Width, m_Height;
};

// The layer's alpha rule over the centre half of 480 x 320.
float PlainAlpha(float x, float y)
{
    const float fx = 120.0f, fy = 80.0f, fw = 240.0f, fh = 160.0f, w = 480.0f, h = 320.0f;
    if (int(x) - int(fx) >= 0 && int(x) - int(fx) < int(fw) && int(y) - int(fy) >= 0 && int(y) - int(fy) < int(fh))
        return 1.0f;
    if (x < 0.0f || x > w || y < 0.0f || y > h)
        return 0.0f;
    const float ax = x < fx ? x / fx : (x < fx + fw ? 1.0f : (w - x) / (w - fx - fw));
    const float ay = y < fy ? y / fy : (y < fy + fh ? 1.0f : (h - y) / (h - fy - fh));
    return std::min(ax, ay);
}

// Each anchor projected twice (update and draw), the box at the phones'
// scale on the bottom centre, the alpha at its centre, the fade level, and
// the sort by vertical centre.
void BM_TownIconPlainLoop(benchmark::State& state)
{
    TownCameraScene camera;
    std::vector<Point3> anchors;
    for (int i = 0; i < kBuildings; ++i)
        anchors.push_back(BuildingPosition(i));
    std::vector<PlainBox> boxes(anchors.size());
    std::vector<float> levels(anchors.size(), 0.5f);
    for (auto _ : state) {
        std::sort(boxes.begin(), boxes.end(), [](const PlainBox& a, const PlainBox& b) {
            return int(a.m_Top) + int(a.m_Height) / 2 < int(b.m_Top) + int(b.m_Height) / 2;
        });
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < anchors.size(); ++i) {
                const Point3 a = TownCameraScene::Project(camera.m_ViewProjection, anchors[i]);
                const float size = kIconSize * kScale;
                boxes[i] = {a.getX() - size * 0.5f, a.getY() - size, size, size};
            }
        }
        for (size_t i = 0; i < anchors.size(); ++i) {
            const PlainBox& box = boxes[i];
            const float alpha = PlainAlpha(box.m_Left + box.m_Width * 0.5f, box.m_Top + box.m_Height * 0.5f);
            levels[i] = alpha >= 0.3f ? std::min(levels[i] + 0.016f, 1.0f) : std::max(levels[i] - 0.016f, 0.0f);
        }
        benchmark::DoNotOptimize(boxes.data());
        benchmark::DoNotOptimize(levels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBuildings);
}
BENCHMARK(BM_TownIconPlainLoop);

const zt::bench::RegisterRatio s_TownIconRatio(
    "town-map icon layer frame of 60 building icons / the same alphas, fades and projections in a loop (goal 1.5)",
    "BM_TownIconLayerFrame", "BM_TownIconPlainLoop");

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
