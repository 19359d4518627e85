// One frame of the pause menu with its options page shown (the menu's page
// handling, the page's music fill and every widget of the published layout)
// against updating the same published layout alone in a plain layout layer.
#include "BenchSupport.h"

#include "TestAppEngine.h"
#include "game/IGameApplication.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/MainMenuOptions.h"
#include "notifications/ui/OptionList.h"
#include "notifications/ui/OptionSlider.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace qf::app;

// The widget classes of the options page, as the game's table names them.
class OptionsBenchApplication final : public IGameApplication {
public:
    // Each class name is paired with the function that creates its widget. "Auto" stands for the
    // plain LayoutWidget, with no behaviour of its own.
    OptionsBenchApplication()
        : m_Factory({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                     {"ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar>},
                     {"OptionSlider", &UILayoutFactory::CreateWidgetOfType<OptionSlider>},
                     {"OptionList", &UILayoutFactory::CreateWidgetOfType<OptionList>},
                     {"MainMenuOptions", &UILayoutFactory::CreateWidgetOfType<MainMenuOptions>},
                     {"Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget>}})
    {
        RegisterApplication(this);
    }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    // The same 1024 by 768 that both layer stacks are given, so the layouts are fitted to one
    // screen size.
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }

private:
    UILayoutFactory m_Factory;
};

struct OptionsPageBench {
    OptionsPageBench()
    {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("zt-options-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto posix = std::make_shared<qf::PosixFileSystem>();
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(posix, qf::CString(folder.c_str()), "/var");
        // Reads through the "/published" mount, so it follows the mounts, and both the pause menu
        // and the plain layer need its layouts.
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        m_Settings = std::make_unique<AppSettings>();
        m_Engine.SetSettings(m_Settings.get());

        m_Menu.SetSize(1024, 768);
        m_Menu.Push(m_Pause);
        m_Pause->SetupOptions();
        // Runs the menu until its page has finished appearing, so the timed frames show a settled
        // page. The limit of 200 steps, 3.2 seconds of menu time, stops a page that never gets
        // there from hanging the program.
        for (int frame = 0; frame < 200 && m_Pause->GetState() != PauseMenuLayer::PageStateShown; ++frame)
            m_Menu.OnUpdate(qf::Timestep(16));
        // A missing page and a page of another kind both fail the cast, and the run ends here
        // instead of timing something else.
        if (!std::dynamic_pointer_cast<MainMenuOptions>(m_Pause->GetCurrentPage()))
            std::abort();

        m_Plain.SetSize(1024, 768);
        m_PlainLayer = std::make_shared<LayoutLayer>("OptionsLayout");
        m_Plain.Push(m_PlainLayer);
        // The same layout without the menu around it: what the menu's frame costs beyond this is
        // the page's own work.
        if (!m_PlainLayer->AddLayoutChild(qf::CString("menu_pause_options")))
            std::abort();
        std::filesystem::remove_all(folder);
    }

    // First among the members because its constructor registers it as the application, which has
    // to be done before m_Pause is made. It is also the last to be destroyed.
    OptionsBenchApplication m_Application;
    TestAppEngine m_Engine;
    std::unique_ptr<AppSettings> m_Settings;
    qf::LayerStack m_Menu;
    std::shared_ptr<PauseMenuLayer> m_Pause = std::make_shared<PauseMenuLayer>();
    qf::LayerStack m_Plain;
    std::shared_ptr<LayoutLayer> m_PlainLayer;
};

// Built on the first call, by whichever benchmark runs first, and then shared. Both call it ahead
// of their loop, so the set-up is never timed.
OptionsPageBench& Bench()
{
    static OptionsPageBench s_Bench;
    return s_Bench;
}

void BM_OptionsPageFrame(benchmark::State& state)
{
    OptionsPageBench& bench = Bench();
    for (auto _ : state)
        bench.m_Menu.OnUpdate(qf::Timestep(16));
}

// Uses the same 16 ms step as the menu's frame, so that animated widgets advance equally in both.
void BM_OptionsLayoutUpdate(benchmark::State& state)
{
    OptionsPageBench& bench = Bench();
    for (auto _ : state)
        bench.m_Plain.OnUpdate(qf::Timestep(16));
}

BENCHMARK(BM_OptionsPageFrame);
BENCHMARK(BM_OptionsLayoutUpdate);

} // namespace
