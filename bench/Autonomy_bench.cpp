// An idle person's own choice over this build's published content: one
// DoAutonomy of an idle adult (its table read, the entries tested, the draw
// and the chosen group resolved, the action queued) against opening the
// autonomy database, reading the idle adult's row from it as a query does,
// and closing it, which the choice does on every query.
#include "BenchSupport.h"

#include "definitions/ActionFactory.h"
#include "maz/MAZDescription.h"
#include "people/live/ActionData.h"
#include "people/live/AutonomyData.h"
#include "people/live/ZebObject.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/GameDefinitions.h"
#include "savegame/ZebRecord.h"
#include "symbols/ZebSymbol.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using qf::app::ActionData;
using qf::app::ActionFactory;
using qf::app::Symbol;
using qf::app::ZebObject;
using qf::app::ZebRecord;

// An adult at home, standing idle.
struct AutonomyBenchPerson {
    AutonomyBenchPerson()
    {
        auto database = std::make_shared<qf::serialization::Database>();
        qf::serialization::Object zeb = database->CreateObject();
        zeb.Set("zebid", Symbol("BENCH_ADULT"));
        zeb.Set("objectType", Symbol("OBJECT_ADULT"));
        zeb.Set("home", Symbol("HOUSE_BENCH"));
        qf::serialization::Object extra = database->CreateObject();
        qf::serialization::Object appearance = database->CreateObject();
        appearance.Set("age", qf::app::MAZDescription::AgeAdult);
        extra.Set(ZebRecord::GetMAZDescriptionObjectName(qf::app::MAZDescription::Default), appearance);
        zeb.Set("event_extra", extra);
        m_Person = new ZebObject(nullptr, std::make_shared<ZebRecord>(nullptr, database, zeb));
        m_Person->Init(Symbol("BENCH_ADULT"), Symbol("OBJECT_ADULT"));
        m_Person->m_Active = true;
        ResetToIdle();
    }
    ~AutonomyBenchPerson() { m_Person->m_ActionQueue.clear(); }

    void ResetToIdle()
    {
        m_Person->m_ActionQueue.clear();
        m_Person->m_ActionQueue.push_back(
            std::make_shared<ActionData>(ActionFactory::GetInstance()->GetAction(Symbol(qf::app::ACTION_IDLE))));
    }

    qf::Ref<ZebObject> m_Person;
};

void BM_DoAutonomyIdleAdult(benchmark::State& state)
{
    AutonomyBenchPerson adult;
    adult.m_Person->DoAutonomy();
    if (adult.m_Person->GetZebActionID() == Symbol(qf::app::ACTION_IDLE) &&
        adult.m_Person->GetActionQueue().size() < 2) {
        state.SkipWithError("the idle adult chose nothing from the published table");
        return;
    }
    for (auto _ : state) {
        adult.ResetToIdle();
        adult.m_Person->DoAutonomy();
    }
}
BENCHMARK(BM_DoAutonomyIdleAdult);

// The read is what one query of the choice reads: the idle adult's row of
// its table, found by its posture, and each entry of the row.
void BM_AutonomyDatabaseOpenReadClose(benchmark::State& state)
{
    const qf::CString path = qf::app::AutonomyData::GetInstance().GetFileName();
    const Symbol posture = AutonomyBenchPerson().m_Person->GetPosture();
    int read = 0;
    for (auto _ : state) {
        qf::serialization::Database database(path);
        const qf::serialization::Array table = database.GetRoot().GetArray("autonomy_adult");
        for (int row = 0; row < table.Size(); ++row) {
            const qf::serialization::Object element = table.GetObject(row);
            if (element.Get<Symbol>("posture", Symbol()) != posture)
                continue;
            const qf::serialization::Array chances = element.GetArray("posture_chances");
            for (int index = 0; index < chances.Size(); ++index) {
                const qf::serialization::Object entry = chances.GetObject(index);
                read += int(entry.Get<Symbol>("groupid", Symbol()) != Symbol());
                read += entry.Get<int32_t>("importance", 0);
                read += int(entry.Get<Symbol>("object_required", Symbol()) != Symbol());
            }
            break;
        }
    }
    benchmark::DoNotOptimize(read);
    if (read == 0)
        state.SkipWithError("the published autonomy table has no row for the idle adult's posture");
}
BENCHMARK(BM_AutonomyDatabaseOpenReadClose);

bool PrepareAutonomyBench(const std::string& folder)
{
    (void)folder;
    const auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS::GetVFS()->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::app::CreateGameDefinitionsFirstPart();
    if (!ActionFactory::GetInstance() || !ActionFactory::GetInstance()->GetAction(Symbol(qf::app::ACTION_IDLE)) ||
        !qf::serialization::Database(qf::app::AutonomyData::GetInstance().GetFileName()).IsValid())
        return false;
    // Every choice logs a line: tens of thousands would flood the terminal,
    // and a slow reader of the error stream would be measured with them.
    return std::freopen("/dev/null", "w", stderr) != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareAutonomyBench, "the published actions or the autonomy database could not be loaded",
        {
            {"one DoAutonomy of an idle adult / one open, read and close of the autonomy database",
             "BM_DoAutonomyIdleAdult", "BM_AutonomyDatabaseOpenReadClose", zt::bench::AtMost(2)},
        },
        [] { qf::VFS::GetVFS()->Clear(); });
}
