// Setting up the level-up dialog for a level that unlocks twelve surfaces,
// over the published layouts: the dialog's set-up (texts, the unlock list
// filled, sorted and placed in its group, the buttons) against making the
// same twelve entries and laying them out in a plain list.
#include "LayoutFactoryTestSupport.h"

#include "notifications/ui/LevelUpRewardDialog.h"
#include "notifications/ui/ObjectUnlockedListItem.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/SurfaceData.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace qf::app;

constexpr int kLevel = 5;
// Used twice: as the number of surface records written to the database, and as the entry count the
// dialog must show after its run.
constexpr int kUnlocks = 12;

// The application, the published layouts and twelve surfaces unlocked at
// the level, made once.
struct LevelUpBench {
    // The widget types are handed to the application before the body runs. The body then goes in
    // dependency order: each folder is mounted before a path beneath it is read, and the unlock
    // list is queried last, once the surfaces have been added.
    LevelUpBench()
        : m_Application({{"Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget>},
                         {"ScrollH", &UILayoutFactory::CreateWidgetOfType<Scrollable>},
                         {"TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox>},
                         {"Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail>},
                         {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>}})
    {
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        RegisterTestLayouts("/published/layouts/layouts.sb");
        qf::serialization::Database surfaces;
        qf::serialization::Array list = surfaces.GetRoot().GetOrCreateArray(
            "surfaces", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), kUnlocks);
        for (int i = 0; i < kUnlocks; ++i) {
            qf::serialization::Object surface = list.GetOrCreateObject(i);
            // The index keeps the ids distinct, from SURFACE_BENCH_0 to SURFACE_BENCH_11;
            // description, thumbnail and level are the same for all twelve.
            surface.Set("surfaceid", Symbol(("SURFACE_BENCH_" + std::to_string(i)).c_str()));
            surface.Set("description", Symbol("STRING_LEVEL_UP_TITLE"));
            surface.Set("thumbnail", qf::CString("thumb_wall_brick"));
            surface.Set("unlock_level", kLevel);
        }
        // Written where the benchmark's own files go, shown at "/bench".
        std::string folder = "/tmp/zt-levelup-bench-XXXXXX";
        // mkdtemp replaces the six X's in place, so the template has to be a writable string, and
        // folder holds the real directory name afterwards.
        if (!mkdtemp(folder.data()))
            std::abort();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before AddDatabase opens it through the mount.
        std::ofstream(folder + "/surfaces.sb", std::ios::binary) << qf::scene2d_new::layouts::LayoutTestImage(surfaces);
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/bench");
        m_Surfaces.AddDatabase(qf::CString("/bench/surfaces.sb"));
        m_Unlocks = m_Surfaces.GetSurfacesUnlockedAtLevel(kLevel);
    }

    LayoutFactoryTestApplication m_Application;
    SurfaceData m_Surfaces;
    SurfaceData::SurfaceList m_Unlocks;
};

LevelUpBench& LevelUpFixture()
{
    // Built on the first call and shared by both benchmarks. It is never deleted, so no destructor
    // runs at exit.
    static LevelUpBench* s_Bench = new LevelUpBench();
    return *s_Bench;
}

void BM_LevelUpSetup(benchmark::State& state)
{
    // Called for its effect alone: the layouts must be registered before the dialog is created
    // from one.
    LevelUpFixture();
    const auto dialog = UILayoutFactory::CreateLayoutOfType<LevelUpRewardDialog>(qf::CString("hud_events_level_up"));
    for (auto _ : state) {
        dialog->Setup(kLevel);
        benchmark::DoNotOptimize(dialog->GetUnlockedList()->GetItemCount());
    }
    // Checked after the timed loop, so it costs the measurement nothing. One dialog is set up
    // again on every pass, so entries piling up from pass to pass would fail here too, as would a
    // list left empty.
    if (dialog->GetUnlockedList()->GetItemCount() != size_t(kUnlocks))
        state.SkipWithError("the level does not unlock twelve entries");
}
BENCHMARK(BM_LevelUpSetup);

void BM_LevelUpPlainList(benchmark::State& state)
{
    LevelUpBench& bench = LevelUpFixture();
    const auto list = std::make_shared<UIList>(Symbol());
    list->SetBox(0.0f, 0.0f, 296.0f, 80.0f, true);
    list->SetPackFunction([](UIList& packed, float& width, float& height) {
        UIList::PackHorizontally(packed, width, height, UIList::PackAlignNear);
    });
    for (auto _ : state) {
        // Without this the list would grow by twelve on every pass, and later passes would time a
        // longer list.
        list->Clear();
        for (const Surface* surface : bench.m_Unlocks) {
            // The items are made anew inside the timed loop, so creating their layouts counts
            // towards this baseline.
            const auto item = UILayoutFactory::CreateLayoutOfType<ObjectUnlockedListItem>(
                surface->m_Id, qf::CString("hud_events_reward_item"));
            item->SetupDescriptionAndIcon(surface->m_Description, surface->m_Thumbnail);
            list->AddListItem(item);
        }
        // Runs once per pass, after the twelfth add, so the full list is laid out within the
        // timing.
        list->Repack();
        benchmark::DoNotOptimize(list->GetItemCount());
    }
}
BENCHMARK(BM_LevelUpPlainList);

} // namespace
