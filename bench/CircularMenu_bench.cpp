// Opening a circular menu of 8 entries over the published layouts: the menu
// made from its layout, its
// entries added, prepared and opened in the context-menu layer (header,
// navigation, sorting, the ellipse), against making the same 8 buttons from
// their layout and adding them to a layout widget at fixed positions.
#include "LayoutFactoryTestSupport.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/UIButton.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntries = 8;

// The application and the published layouts, made once for the program.
qf::app::LayoutFactoryTestApplication& BenchApplication()
{
    static qf::app::LayoutFactoryTestApplication* s_Application = [] {
        auto* application = new qf::app::LayoutFactoryTestApplication(
            {{"UIButton", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::UIButton>}});
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        qf::app::RegisterTestLayouts("/published/layouts/layouts.sb");
        return application;
    }();
    return *s_Application;
}

void BM_CircularMenuOpen8(benchmark::State& state)
{
    BenchApplication();
    qf::app::ContextMenuLayer layer;
    const qf::String title(L"Ann");
    const qf::String text(L"Entry");
    for (auto _ : state) {
        auto menu = qf::app::ContextMenuFactory::CreateCircularMenu(nullptr, false);
        menu->SetTitle(title);
        for (int i = 0; i < kEntries; ++i)
            menu->AddItem(qf::app::ButtonMethod(), text, qf::app::Symbol(), false)->SetTime(60 * i);
        layer.SetPreparedCircularMenu(menu);
        layer.OpenPreparedMenu(qf::BaseRectangle<int> {0, 0, 1024, 768});
        benchmark::DoNotOptimize(menu->GetItemGroup()->GetChildren().data());
        layer.CloseContextMenu();
    }
}
BENCHMARK(BM_CircularMenuOpen8);

void BM_FixedButtons8(benchmark::State& state)
{
    BenchApplication();
    const qf::String text(L"Entry");
    for (auto _ : state) {
        auto widget = std::make_shared<qf::app::LayoutWidget>();
        widget->SetBox(0.0f, 0.0f, 1024.0f, 768.0f, false);
        for (int i = 0; i < kEntries + 1; ++i) {
            auto button = qf::app::UILayoutFactory::CreateLayoutOfType<qf::app::UIButton>(
                qf::CString(i == 0 ? "context_title2" : "widget_button_context"));
            button->SetStringValue("TITLE", text);
            widget->AppendChild(button);
            button->SetBoxPosition(float(100 * i), 300.0f, true);
        }
        benchmark::DoNotOptimize(widget->GetChildren().data());
    }
}
BENCHMARK(BM_FixedButtons8);

} // namespace
