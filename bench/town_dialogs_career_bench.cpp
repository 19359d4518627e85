// Setting up the career dialog for a Zeb offered 20 careers of three shifts
// each (60 offers from the published offer layout, each with its state and
// the list's order), against adding the same 60 offers to a plain list
// without any of the dialog's checks.
#include "LayoutFactoryTestSupport.h"

#include "contextmenus/ui/CareerDialog.h"
#include "contextmenus/ui/CareerListItem.h"
#include "definitions/ZebObjectTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/CareerFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ZebRecord.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace qf::app;

// Times two ways of filling a list with career offers over one lazily built fixture. The fixture
// writes two small databases to a temporary folder, mounts it, loads them into an object factory
// and a career factory, and makes one record whose type matches the careers' target.
// BM_CareerDialogSetup calls Setup again and again on one dialog, while BM_CareerPlainItems makes
// a fresh list and fresh items in each iteration. Both fetch the fixture before their timed loop,
// so building it is not measured.
constexpr int kCareers = 20;
// Sizes the shift array in the careers database and also bounds the plain loop, so the shift
// indices passed to the items stay within what was written.
constexpr int kShifts = 3;

class AdultZeb final : public test::FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    bool IsAdult() const override { return true; }
};

// The application, the published layouts, 20 careers of three shifts for
// the bench's kind of person and one jobless Zeb of that kind, made once.
struct CareerBench {
    // The steps depend on each other: layouts are read through the /published mount, the databases
    // are loaded from files written just before, and the Zeb needs a finished record.
    CareerBench()
        : m_Application({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                         {"ScrollH", &UILayoutFactory::ScrollerWidgetFactory}})
    {
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        RegisterTestLayouts("/published/layouts/layouts.sb");
        // The process id in the name keeps runs going at the same time from writing over each
        // other's databases.
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("zt-career-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object"});
        // This symbol joins the data: the careers' target_age, the record's object type and the
        // plain loop's look-up all use it, so a change must reach all four places.
        types.Add().Set("typeid", Symbol("OBJECT_BENCH_ADULT"));
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before Reload opens it.
        std::ofstream(folder + "/types.sb", std::ios::binary) << types.Image("object_types", 1);
        test::DefinitionsDatabaseBuilder careers;
        for (int i = 0; i < kCareers; ++i) {
            qf::serialization::Object career = careers.Add();
            career.Set("careerid", Symbol(("CAREER_BENCH_" + std::to_string(i)).c_str()));
            career.Set("type", Symbol("CAREER"));
            career.Set("target_age", Symbol("OBJECT_BENCH_ADULT"));
            qf::serialization::Array levels =
                career.GetOrCreateArray("levels", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 1);
            qf::serialization::Object level = levels.GetOrCreateObject(0);
            level.Set<int32_t>("income", 100 + i);
            level.Set<int32_t>("xp", 10 + i);
            level.Set<int32_t>("hours_start", 900);
            level.Set<int32_t>("hours_end", 1700);
            level.Set<int32_t>("flags", 31);
            qf::serialization::Array times = career.GetOrCreateArray(
                "times", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), kShifts);
            for (int shift = 0; shift < kShifts; ++shift) {
                // Each shift ends where the next begins, and i moves the whole row: career 2 gets
                // 602 to 1402, 1402 to 2202 and 2202 to 3002.
                times.GetOrCreateObject(shift).Set<int32_t>("start", 600 + 800 * shift + i);
                times.GetOrCreateObject(shift).Set<int32_t>("end", 1400 + 800 * shift + i);
            }
        }
        std::ofstream(folder + "/careers.sb", std::ios::binary) << careers.Image("careers", 1);
        vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/career_bench");
        m_Objects.GetObjectsDatabase().Reload(qf::CString("/career_bench/types.sb"));
        m_Careers.Reload(qf::CString("/career_bench/careers.sb"));
        qf::serialization::Object entry = m_Database->CreateObject();
        entry.Set("zebid", Symbol("ZEB_BENCH"));
        m_Record = std::make_shared<ZebRecord>(nullptr, m_Database, entry);
        m_Record->SetObjectType(Symbol("OBJECT_BENCH_ADULT"));
        // The Zeb gets a raw pointer; m_Record keeps the record alive and, being declared earlier,
        // would also be destroyed later.
        m_Zeb = std::make_unique<AdultZeb>(Symbol("ZEB_BENCH"), m_Record.get());
    }

    LayoutFactoryTestApplication m_Application;
    ObjectFactory m_Objects;
    CareerFactory m_Careers;
    std::shared_ptr<qf::serialization::Database> m_Database = std::make_shared<qf::serialization::Database>();
    std::shared_ptr<ZebRecord> m_Record;
    std::unique_ptr<AdultZeb> m_Zeb;
};

// Built on the first call and shared by both benchmarks; the object is never deleted, so no
// destructor runs at program exit.
CareerBench& Bench()
{
    static CareerBench* s_Bench = new CareerBench();
    return *s_Bench;
}

void BM_CareerDialogSetup(benchmark::State& state)
{
    CareerBench& bench = Bench();
    // Made outside the loop, so loading the dialog's own layout is not timed; from the second
    // iteration on, Setup runs on a dialog that was already set up.
    const auto dialog = UILayoutFactory::CreateLayoutOfType<CareerDialog>(qf::CString(CareerDialog::kLayout));
    for (auto _ : state) {
        dialog->Setup(bench.m_Zeb.get());
        benchmark::DoNotOptimize(dialog->HasCareers());
    }
}
BENCHMARK(BM_CareerDialogSetup);

void BM_CareerPlainItems(benchmark::State& state)
{
    CareerBench& bench = Bench();
    // Looked up once, so the plain side's time holds no career search.
    const auto careers = bench.m_Careers.GetCareers(bench.m_Objects.GetObjectType(Symbol("OBJECT_BENCH_ADULT")));
    for (auto _ : state) {
        auto list = std::make_shared<UIList>(Symbol());
        for (const Career* career : careers) {
            for (int shift = 0; shift < kShifts; ++shift) {
                auto item = UILayoutFactory::CreateLayoutOfType<CareerListItem>(
                    career->GetID(), qf::CString(CareerDialog::kAdultItemLayout));
                // Every item gets the same fixed state, where the dialog has to work out a state
                // for each offer.
                item->Setup(career, 0, shift, CareerListItem::Available, {});
                list->AddListItem(item);
            }
        }
        // Runs once after all 60 items are in, not once per item.
        list->Repack();
        benchmark::DoNotOptimize(list->GetItemCount());
    }
}
BENCHMARK(BM_CareerPlainItems);

} // namespace
