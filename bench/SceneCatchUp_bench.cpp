// The game scene's catch-up of the people in the lot: 8 people who each ask
// for another pass every time, run through the scene's 51 passes, against
// calling their restore operation directly 51 times each.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "savegame/ZebRecord.h"
#include "app/SceneGame.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstants.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::SceneGame;
using qf::app::Symbol;
using qf::app::ZebObject;
using qf::app::ZebRecord;

constexpr int kCatchUpPeople = 8;

// What the fakes add to, so that their work is not optimised away; the count
// shows that the scene really ran them.
double s_CatchUpWork = 0.0;
int64_t s_CatchUpCalls = 0;

// A person who is never caught up: it asks for another pass every time.
class CatchUpZeb final : public ZebObject {
public:
    using ZebObject::ZebObject;
    bool IsPersistenceValid(const Symbol&) const override { return true; }
    bool RestoreRealTimeActionState(float seconds) override
    {
        s_CatchUpWork += seconds;
        ++s_CatchUpCalls;
        return true;
    }
    void PostRestoreRealTimeActionState(float seconds) override { s_CatchUpWork += seconds; }
};

class CatchUpScene final : public SceneGame {
public:
    CatchUpScene() : SceneGame(nullptr) {}
    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new CatchUpZeb(this, std::move(record)));
    }
};

// A scene with the people in the lot, and the same people for the direct
// calls.
struct CatchUpLot {
    CatchUpLot()
    {
        auto database = std::make_shared<qf::serialization::Database>();
        for (int i = 0; i < kCatchUpPeople; ++i) {
            qf::serialization::Object zeb = database->CreateObject();
            const std::string id = "CATCHUP_ZEB_" + std::to_string(i);
            zeb.Set("zebid", Symbol(id.c_str()));
            zeb.Set("objectType", Symbol(qf::app::OBJECT_ABSTRACT_ZEB));
            ZebObject* person = m_Scene.InitZeb(std::make_shared<ZebRecord>(nullptr, database, zeb));
            person->m_LastUpdateTime = int64_t(i) * 1000;
            m_Scene.AddToActiveZebs(person);
            m_People.push_back(person);
        }
    }

    CatchUpScene m_Scene;
    std::vector<ZebObject*> m_People;
};

void BM_SceneCatchUp51Passes(benchmark::State& state)
{
    CatchUpLot lot;
    const int64_t before = s_CatchUpCalls;
    for (auto _ : state)
        lot.m_Scene.RestoreRealTimeActionStateOnAllActiveZebs();
    benchmark::DoNotOptimize(s_CatchUpWork);
    if (s_CatchUpCalls - before != state.iterations() * kCatchUpPeople * SceneGame::kMaxCatchUpPasses)
        state.SkipWithError("the catch-up did not give every person 51 passes");
    state.SetItemsProcessed(state.iterations() * kCatchUpPeople * SceneGame::kMaxCatchUpPasses);
}
BENCHMARK(BM_SceneCatchUp51Passes);

void BM_DirectRestoreCalls51Passes(benchmark::State& state)
{
    CatchUpLot lot;
    for (auto _ : state) {
        for (int pass = 0; pass < SceneGame::kMaxCatchUpPasses; ++pass) {
            for (ZebObject* person : lot.m_People)
                benchmark::DoNotOptimize(person->RestoreRealTimeActionState(float(pass)));
        }
        for (ZebObject* person : lot.m_People)
            person->PostRestoreRealTimeActionState(1.0f);
    }
    benchmark::DoNotOptimize(s_CatchUpWork);
    state.SetItemsProcessed(state.iterations() * kCatchUpPeople * SceneGame::kMaxCatchUpPasses);
}
BENCHMARK(BM_DirectRestoreCalls51Passes);

const zt::bench::RegisterRatio s_CatchUpRatio("catch-up of 8 people through 51 passes / direct restore calls",
                                              "BM_SceneCatchUp51Passes", "BM_DirectRestoreCalls51Passes",
                                              zt::bench::AtMost(2));

} // namespace
