// The live person's per-frame cost over this build's published content: one
// frame of 8 people sitting on a couch in the loop of their sitting action
// against one frame of 8 bare couches, and the completion query with the
// action's length cached against the same query recomputing the length on
// every call.
#include "BenchSupport.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/Phase.h"
#include "people/live/PhaseTimingData.h"
#include "people/live/PhaseTimings.h"
#include "people/live/ZebObject.h"
#include "people/live/ZebLoopAnimations.h"
#include "people/live/ZebPhaseSetup.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/GameDefinitions.h"
#include "symbols/ZebSymbol.h"
#include "world/live/MapObject.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::AnimPlayer3D;
using qf::app::MapObject;
using qf::app::Model;
using qf::app::Phase;
using qf::app::PhaseTimingData;
using qf::app::Symbol;
using qf::app::Tile;
using qf::app::ZebObject;

constexpr int kBenchPeople = 8;
constexpr int kBenchFrameMs = 16;
// Frames a person is given to reach the loop stage of its sitting loop.
constexpr int kBenchSitFrames = 4;
// The sitting action of the published content: walk to the couch, sit, loop
// sitting, stand up.
constexpr const char* kBenchAction = "ACTION_SIT_COUCH";
constexpr const char* kBenchPersonType = "OBJECT_ADULT";
constexpr const char* kBenchObjectType = "OBJECT_COUCH_BASIC";

// The phases' set-up: the loop phase gets the game's own (its loops counted
// from the content's time, its intro played, the person in the loop state);
// an idle phase keeps running; every other phase (the walk, the posture
// changes) ends at once, so that the person reaches the loop as if it had
// walked and sat.
void BenchPhaseSetup(ZebObject& person, const Phase& phase)
{
    const Symbol id = phase.GetID();
    if (id == Symbol(qf::app::PHASE_LOOPANIM))
        person.GetPhaseSetup().Begin(phase);
    else if (id != Symbol(qf::app::PHASE_IDLE))
        person.EndZebPhase(false);
}

// Whether the person runs the sitting action's loop phase in the loop state,
// at the loop stage with its clip playing on its model.
bool InSittingLoop(const ZebObject& person)
{
    if (person.GetZebActionID() != Symbol(kBenchAction) ||
        person.GetZebPhaseID() != Symbol(qf::app::PHASE_LOOPANIM) ||
        person.GetCurrentState() != Symbol(qf::app::ZEB_STATE_LOOPANIM) || person.GetLoopAnimations().GetLoopState().m_Stage != 1)
        return false;
    const Model* model = person.GetModel();
    const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
    return player && person.IsAnimating3D() && !person.m_CurrentAnim.IsEmpty() &&
           player->m_CurrentAnim == person.m_CurrentAnim;
}

// 8 active people who were told to sit on the couch and now sit in its loop,
// and 8 couches of the content's type beside them. A person's loop moves on
// each time its clip ends, so each person has a model, with an empty root:
// its frames pose nothing and measure the person's own update. The first
// frames end the loop's intro (the content names no intro clip) and start
// the loop's clip; the model is then told to repeat that clip, so that the
// loop outlasts the benchmark's frames (the game's person sits through its
// clip as many times as the phase's time asks, a few thousand frames).
struct BenchLot {
    BenchLot()
    {
        for (int i = 0; i < kBenchPeople; ++i) {
            const std::string id = "BENCH_ZEB_" + std::to_string(i);
            qf::Ref<ZebObject> person(new ZebObject(nullptr, nullptr));
            const midp::ReferenceCountedPointer<Model> model(new Model());
            person->Init(Symbol(id.c_str()), Symbol(kBenchPersonType));
            person->m_Active = true;
            person->SetModel(model.get());
            person->QueueZebAction(Symbol(kBenchAction), nullptr, Tile::NotSet, Symbol(), -1);
            for (int frame = 0; frame < kBenchSitFrames && !InSittingLoop(*person); ++frame)
                person->Update(kBenchFrameMs);
            model->GetAnimPlayer()->m_StateFlags |= AnimPlayer3D::FLAG_LOOP;
            m_People.push_back(person);
            m_Models.push_back(model);

            const std::string objectId = "BENCH_COUCH_" + std::to_string(i);
            qf::Ref<MapObject> couch(new MapObject());
            couch->Init(Symbol(kBenchObjectType), Vectormath::Aos::Point3(float(i), 0.0f, 0.0f), 0,
                        Symbol(objectId.c_str()));
            m_Objects.push_back(couch);
        }
    }
    ~BenchLot()
    {
        for (const qf::Ref<ZebObject>& person : m_People) {
            person->ClearActionQueue();
            person->SetModel(nullptr);
        }
    }

    // False (and the run marked failed) unless every person sits in the
    // loop.
    bool AllInLoop(benchmark::State& state) const
    {
        for (const qf::Ref<ZebObject>& person : m_People) {
            if (!InSittingLoop(*person)) {
                state.SkipWithError("a person is not in the sitting loop");
                return false;
            }
        }
        return true;
    }

    std::vector<qf::Ref<ZebObject>> m_People;
    std::vector<midp::ReferenceCountedPointer<Model>> m_Models;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

void BM_ZebUpdateSittingLoop(benchmark::State& state)
{
    BenchLot lot;
    if (!lot.AllInLoop(state))
        return;
    for (auto _ : state) {
        for (const qf::Ref<ZebObject>& person : lot.m_People)
            person->Update(kBenchFrameMs);
    }
    // The frames must not have ended the loop: then they measured something
    // else.
    lot.AllInLoop(state);
    state.SetItemsProcessed(state.iterations() * kBenchPeople);
}
BENCHMARK(BM_ZebUpdateSittingLoop);

void BM_BareObjectUpdate(benchmark::State& state)
{
    BenchLot lot;
    for (auto _ : state) {
        for (const qf::Ref<MapObject>& object : lot.m_Objects)
            object->Update(kBenchFrameMs);
    }
    state.SetItemsProcessed(state.iterations() * kBenchPeople);
}
BENCHMARK(BM_BareObjectUpdate);

// The completion of the 8 people's actions; `recompute` forgets the cached
// lengths before every query.
void RunCompletionQueries(benchmark::State& state, bool recompute)
{
    BenchLot lot;
    if (!lot.AllInLoop(state))
        return;
    // A length of none would answer the query before any cache is read.
    int64_t total = 0;
    if (lot.m_People.front()->GetCurrentActionCompletionMS(total, 0) < 0) {
        state.SkipWithError("the sitting action has no length");
        return;
    }
    float sum = 0.0f;
    for (auto _ : state) {
        for (const qf::Ref<ZebObject>& person : lot.m_People) {
            if (recompute)
                person->m_ActionLength = 0;
            sum += person->GetCurrentActionCompletionPercentage(0);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kBenchPeople);
    state.counters["action_ms"] = double(total);
}

void BM_CompletionCached(benchmark::State& state)
{
    RunCompletionQueries(state, false);
}
BENCHMARK(BM_CompletionCached);

void BM_CompletionRecomputed(benchmark::State& state)
{
    RunCompletionQueries(state, true);
}
BENCHMARK(BM_CompletionRecomputed);

// The published content mounted, the definitions and the phase timings
// made, the action lengths installed and the phases' set-up.
bool PrepareZebUpdateBench(const std::string& folder)
{
    (void)folder;
    const auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS::GetVFS()->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::app::CreateGameDefinitionsFirstPart();
    PhaseTimingData::m_Instance = new PhaseTimingData;
    PhaseTimingData::m_Instance->AddDatabase(qf::CString("/published/data/phase_timings.sb"));
    qf::app::InstallActionLength();
    ZebObject::InstallPhaseSetup(&BenchPhaseSetup);
    return qf::app::ActionFactory::GetInstance() &&
           qf::app::ActionFactory::GetInstance()->GetAction(Symbol(kBenchAction));
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareZebUpdateBench, "the published actions could not be loaded",
        {
            {"one frame of 8 people in a loop phase / 8 bare placed objects", "BM_ZebUpdateSittingLoop",
             "BM_BareObjectUpdate", zt::bench::AtMost(3)},
            {"completion query, lengths cached / recomputed every call", "BM_CompletionCached",
             "BM_CompletionRecomputed", zt::bench::AtMost(0.25)},
        },
        [] {
            ZebObject::InstallPhaseSetup(nullptr);
            qf::VFS::GetVFS()->Clear();
        });
}
