// One frame of an open action progress panel over the published layout: the
// panel's own update with the person's progress, time left, percentage and
// price refreshed, against updating the same layout alone (a panel with no
// person, whose refresh does nothing).
#include "LayoutFactoryTestSupport.h"

#include "contextmenus/ui/ActionProgressDialog.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "people/ActionLength.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace qf::app;

class BenchZeb final : public test::FakeZebObject {
public:
    Symbol GetCurrentActionIDForUI() const override { return m_ActionID; }
};

uint32_t FourHours(const IZebObject*, const Action*, const IMapObject*, const IObjectType*)
{
    return 4u * 3600u * 1000u;
}

int HourPrice(unsigned hours)
{
    return 5 + 3 * int(hours);
}

// The application, the published layouts and the action, made once.
struct ProgressBench {
    ProgressBench()
        : m_Application({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                         {"ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar>}})
    {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        RegisterTestLayouts("/published/layouts/layouts.sb");
        test::ActionDatabaseBuilder definitions;
        definitions.Add("ACTION_BENCH_NAP").Set("xp", 40);
        m_Actions.ApplyDatabase(definitions.Get());
        SetActionLengthFunction(&FourHours);
        ActionServices services;
        services.m_GetLPCostForHours = &HourPrice;
        InstallActionServices(services);
        m_Zeb.m_ActionID = Symbol("ACTION_BENCH_NAP");
    }

    LayoutFactoryTestApplication m_Application;
    ActionFactory m_Actions;
    BenchZeb m_Zeb;
};

ProgressBench& Bench()
{
    static ProgressBench* s_Bench = new ProgressBench();
    return *s_Bench;
}

// A shown panel in a layer; with the person's action when `withZeb`.
std::shared_ptr<ActionProgressDialog> OpenPanel(LayoutLayer& layer, bool withZeb)
{
    ProgressBench& bench = Bench();
    auto dialog = UILayoutFactory::CreateLayoutOfType<ActionProgressDialog>(qf::CString(ActionProgressDialog::kLayout));
    layer.SetSize(1024, 768);
    layer.AddLayoutChild(dialog);
    if (withZeb)
        dialog->SetAction(&bench.m_Zeb, bench.m_Actions.GetAction(Symbol("ACTION_BENCH_NAP")), nullptr);
    dialog->NotificationDisplaying();
    for (int update = 0; update < 20; ++update)
        layer.OnUpdate(qf::Timestep(50));
    return dialog;
}

// A frame of 16 ms of a four-hour action: the completion moves a frame's
// worth each time, so that the bar moves every frame and the time left
// changes once a second.
void BM_ActionProgressFrame(benchmark::State& state)
{
    LayoutLayer layer("bench");
    const auto dialog = OpenPanel(layer, true);
    const float step = 0.016f / (4.0f * 3600.0f);
    float completion = 0.25f;
    for (auto _ : state) {
        completion = completion < 0.75f ? completion + step : 0.25f;
        Bench().m_Zeb.m_Completion = completion;
        dialog->OnUpdate(qf::Timestep(16));
        benchmark::DoNotOptimize(dialog->GetLifestylePointCost());
    }
}
BENCHMARK(BM_ActionProgressFrame);

void BM_ActionProgressLayoutOnly(benchmark::State& state)
{
    LayoutLayer layer("bench");
    const auto dialog = OpenPanel(layer, false);
    for (auto _ : state) {
        dialog->OnUpdate(qf::Timestep(16));
        benchmark::DoNotOptimize(dialog.get());
    }
}
BENCHMARK(BM_ActionProgressLayoutOnly);

} // namespace
