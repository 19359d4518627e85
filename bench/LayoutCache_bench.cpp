// The cost of making a widget tree from a layout: GetLayout of a layout of
// 200 entities (a preloaded layout, so the tree is instanced, given its
// images and laid out) against building nodes of the same kinds and boxes
// directly in code. Its ratio is printed by the layout benchmark's main
// (lower is better); the per-entity cost is GetLayout's "per_entity" counter.
#include "qf/VFS.h"
#include "qf/scene2dnew/Gradient.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/Widget.h"

#include "platform/posix/PosixFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::Widget;

// 40 rows of five entities: an image, a fill rectangle, a gradient, a group
// and a nested row (a sub-layout of one image), each in a fifth of the row.
constexpr int kLayoutCacheBenchRows = 40;
constexpr int kLayoutCacheBenchEntities = kLayoutCacheBenchRows * 5;
constexpr float kLayoutCacheBenchWidth = 1000.0f;
constexpr float kLayoutCacheBenchRowHeight = 20.0f;

// The cache with the layout "bench" preloaded from a database written once
// into a folder of the run.
LayoutCache& LayoutCacheBenchCache()
{
    static LayoutCache* s_Cache = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zt-layoutbench-XXXXXX";
        if (!mkdtemp(folder.data()))
            std::abort();
        LayoutTestLayouts db;
        db.AddEntity(db.AddLayout("cell"), "dot", db.MakeImage("dot"));
        qf::serialization::Object layout = db.AddLayout("bench");
        for (int row = 0; row < kLayoutCacheBenchRows; ++row) {
            const qf::serialization::Object contents[] = {db.MakeImage("picture"), db.MakeFillRect(), db.MakeGradient(),
                                                          qf::serialization::Object(), db.MakeSubLayout("cell")};
            for (int column = 0; column < 5; ++column) {
                qf::serialization::Object entity = db.AddEntity(layout, "cell", contents[column]);
                const float top = kLayoutCacheBenchRowHeight * static_cast<float>(row);
                entity.Set("rect", db.MakeRect({0, top, 0.2f * static_cast<float>(column), 0, 0,
                                                top + kLayoutCacheBenchRowHeight, 0.2f * static_cast<float>(column + 1), 0}));
                entity.Set("visible", true);
            }
        }
        std::ofstream(folder + "/layouts.sb", std::ios::binary) << qf::scene2d_new::layouts::LayoutTestImage(db.GetDatabase());
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), folder.c_str(), "/layoutbench");
        auto* cache = new LayoutCache();
        cache->LoadLayouts("/layoutbench/layouts.sb", true);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return cache;
    }();
    return *s_Cache;
}

void BM_GetLayout200Entities(benchmark::State& state)
{
    LayoutCache& cache = LayoutCacheBenchCache();
    for (auto _ : state) {
        std::shared_ptr<Widget> widget = cache.GetLayout("bench", kLayoutCacheBenchWidth, 800.0f);
        benchmark::DoNotOptimize(widget.get());
    }
    state.counters["per_entity"] = benchmark::Counter(
        kLayoutCacheBenchEntities, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetLayout200Entities);

// The same kinds of nodes with the same boxes, made and placed by hand.
void BM_NodeTree200InCode(benchmark::State& state)
{
    for (auto _ : state) {
        auto root = std::make_shared<Widget>();
        root->SetBox(0.0f, 0.0f, kLayoutCacheBenchWidth, 800.0f, true);
        for (int row = 0; row < kLayoutCacheBenchRows; ++row) {
            for (int column = 0; column < 5; ++column) {
                std::shared_ptr<qf::scene2d_new::Node> node;
                switch (column) {
                case 0:
                    node = std::make_shared<qf::scene2d_new::Sprite>();
                    break;
                case 1:
                    node = std::make_shared<qf::scene2d_new::Rect>(true);
                    break;
                case 2:
                    node = std::make_shared<qf::scene2d_new::Gradient>();
                    break;
                case 3:
                    node = std::make_shared<qf::scene2d_new::Group>();
                    break;
                default: {
                    auto nested = std::make_shared<Widget>();
                    nested->AppendChild(std::make_shared<qf::scene2d_new::Sprite>());
                    node = nested;
                    break;
                }
                }
                const float cell = kLayoutCacheBenchWidth / 5.0f;
                node->SetBox(cell * static_cast<float>(column), kLayoutCacheBenchRowHeight * static_cast<float>(row),
                             cell, kLayoutCacheBenchRowHeight, true);
                root->AppendChild(node);
            }
        }
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_NodeTree200InCode);

} // namespace
