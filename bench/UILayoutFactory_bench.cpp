// The layout factory's cost over the layout cache's: CreateLayout of a layout
// of 200 entities (with widget classes from the game's table) against
// GetLayout of the same layout with the same widget-class function installed,
// so that the difference is what the factory adds (the size, the function
// swap and the localising pass). Its ratio is printed by the program's main.
#include "BenchSupport.h"

#include "LayoutFactoryTestSupport.h"
#include "toolkit/UILayoutFactory.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/scene2dnew/Widget.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::Widget;

// 40 rows of five entities: an image, a fill rectangle, a group, a button
// and a plain sub-layout, each in a fifth of the row.
constexpr int kFactoryBenchRows = 40;
constexpr float kFactoryBenchRowHeight = 20.0f;

// The application with the whole table, and "factory_bench" registered
// with the process's cache from a database written once.
qf::app::LayoutFactoryTestApplication& FactoryBenchApplication()
{
    static qf::app::LayoutFactoryTestApplication* s_Application = [] {
        const std::string folder = zt::bench::MakeRunFolder();
        if (folder.empty())
            std::abort();
        LayoutTestLayouts db;
        for (const auto& [name, widgetClass] : {std::pair{"factory_bench_button", "UIButton"},
                                                std::pair{"factory_bench_cell", "Auto"}}) {
            qf::serialization::Object nested = db.AddLayout(name);
            nested.Set("widget_class", widgetClass);
            db.AddEntity(nested, "dot", db.MakeImage("dot")).Set("visible", true);
        }
        qf::serialization::Object layout = db.AddLayout("factory_bench");
        for (int row = 0; row < kFactoryBenchRows; ++row) {
            const qf::serialization::Object contents[] = {db.MakeImage("picture"), db.MakeFillRect(),
                                                          qf::serialization::Object(),
                                                          db.MakeSubLayout("factory_bench_button"),
                                                          db.MakeSubLayout("factory_bench_cell")};
            for (int column = 0; column < 5; ++column) {
                qf::serialization::Object entity = db.AddEntity(layout, "cell", contents[column]);
                const float top = kFactoryBenchRowHeight * static_cast<float>(row);
                const float left = 0.2f * static_cast<float>(column);
                entity.Set("rect", db.MakeRect({0, top, left, 0, 0, top + kFactoryBenchRowHeight, left + 0.2f, 0}));
                entity.Set("visible", true);
            }
        }
        std::ofstream(folder + "/layouts.sb", std::ios::binary)
            << qf::scene2d_new::layouts::LayoutTestImage(db.GetDatabase());
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), folder.c_str(), "/factorybench");
        auto* application = new qf::app::LayoutFactoryTestApplication();
        LayoutCache::GetLayoutCache()->LoadLayouts("/factorybench/layouts.sb", true);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return application;
    }();
    return *s_Application;
}

void BM_FactoryCreateLayout200Entities(benchmark::State& state)
{
    FactoryBenchApplication();
    for (auto _ : state) {
        std::shared_ptr<Widget> root = qf::app::UILayoutFactory::CreateLayout("factory_bench");
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_FactoryCreateLayout200Entities);

void BM_FactoryCacheGetLayout200Entities(benchmark::State& state)
{
    qf::app::UILayoutFactory& factory = FactoryBenchApplication().GetFactory();
    LayoutCache* cache = LayoutCache::GetLayoutCache();
    const LayoutCache::WidgetFactory before = cache->m_WidgetClassFactory;
    cache->m_WidgetClassFactory = [&factory](const qf::app::UILayoutFactory::EntityPtr& entity) {
        return factory.CustomWidgetFactory(entity);
    };
    const float width = static_cast<float>(qf::app::LayoutFactoryTestApplication::kWidth);
    const float height = static_cast<float>(qf::app::LayoutFactoryTestApplication::kHeight);
    for (auto _ : state) {
        std::shared_ptr<Widget> root = cache->GetLayout("factory_bench", width, height);
        benchmark::DoNotOptimize(root.get());
    }
    cache->m_WidgetClassFactory = before;
}
BENCHMARK(BM_FactoryCacheGetLayout200Entities);

} // namespace
