// The rest of a person's life on the game tick, over this build's published
// content: one game tick of 8 people holding buffs, with the events of their
// relationship changes waiting for the buff pass, against the same tick with
// their buffs switched off; and the quick completion of a conversation
// against one catch-up pass of the same two people.
#include "BenchSupport.h"
#include "PeopleBenchScene.h"
#include "RunFolderSupport.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/ISceneGame.h"
#include "people/live/PhaseTimingData.h"
#include "people/live/PhaseTimings.h"
#include "people/live/ZebObject.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "savegame/Buff.h"
#include "savegame/BuffFactory.h"
#include "savegame/BuffKeeper.h"
#include "savegame/GameDefinitions.h"
#include "savegame/MotiveFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitData.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "symbols/DataUpdater.h"
#include "symbols/ZebSymbol.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::Symbol;
using qf::app::Tile;
using qf::app::ZebObject;
using qf::app::ZebRecord;

constexpr int kTickBenchPeople = 8;
constexpr int kTickBenchTickMs = 1000;
constexpr int32_t kTickBenchLotTiles = 16;
// Needs drain and buffs age on every tick; both are set back this often
// (untimed) so that the people keep the buffs the run starts them with and
// none of them times out into an action.
constexpr int64_t kTickBenchTicksPerRefill = 64;
constexpr const char* kTickBenchPersonType = "OBJECT_ADULT";
constexpr const char* kTickBenchTalk = "ACTION_CONVERSATION";
constexpr const char* kTickBenchListen = "ACTION_CONVERSATION_LISTEN";
// The catch-up pass is given the whole conversation and more.
constexpr float kTickBenchCatchUpSeconds = 60.0f;
constexpr int64_t kTickBenchConversations = 20000;

// The needs that hold buffs of the published data: hungry, sleepy, smelly,
// lonely and entertained; the bladder stays full so that no puddle is made.
const std::pair<const char*, float> kTickBenchNeeds[] = {
    {"MOTIVE_HUNGER", 0.2f}, {"MOTIVE_ENERGY", 0.2f}, {"MOTIVE_HYGIENE", 0.2f},
    {"MOTIVE_SOCIAL", 0.2f}, {"MOTIVE_FUN", 0.95f},  {"MOTIVE_BLADDER", 0.9f},
};

// What a relationship change between two people leaves for the buff pass:
// the change, the goal it completes and the drink the two shared.
const char* const kTickBenchRelationshipEvents[] = {"EVENT_RELATIONSHIP_CHANGED", "EVENT_GOALCOMPLETE",
                                                    "EVENT_DRINKCOFFEE"};

// A scene that knows its people by id and completes events for them, as the
// game scene does.
class TickBenchScene final : public zt::bench::PeopleBenchScene {
public:
    qf::app::IZebObject* GetZeb(const Symbol& id) const override
    {
        for (qf::app::IZebObject* person : m_People)
            if (person->ToZebObject()->GetID() == id)
                return person;
        return nullptr;
    }
    std::vector<qf::app::IZebObject*> GetActiveZebObjects() const override { return m_People; }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        if (zeb)
            zeb->CompleteEvent(event);
    }

    std::vector<qf::app::IZebObject*> m_People;
};

// The person records: plain objects in the save game's database, because
// the save template's person struct has no place for "buffs_enabled" and a
// record made from it would forget that its buffs are off; their needs,
// buffs, traits and relationships are the template's struct arrays, as in a
// game's save. The records made are taken off the save's list again when
// the keeper goes.
class TickBenchRecords {
public:
    explicit TickBenchRecords(qf::app::SaveGame& save)
        : m_Save(save), m_Zebs(ZebList(save)), m_ZebsBefore(m_Zebs.Size())
    {
    }
    ~TickBenchRecords() { m_Zebs.Resize(m_ZebsBefore); }

    std::shared_ptr<ZebRecord> Make(const Symbol& id, bool buffsEnabled)
    {
        qf::serialization::Database& database = m_Save.GetDatabase();
        qf::serialization::Object zeb = database.CreateObject();
        zeb.Set("zebid", id);
        zeb.Set("objectType", Symbol(kTickBenchPersonType));
        zeb.Set("motives", StructArray(database, "Motive"));
        zeb.Set("buffs", StructArray(database, "Buff"));
        zeb.Set("traits", StructArray(database, "Trait"));
        zeb.Set("relationships", StructArray(database, "Relationship"));
        for (const char* key : {"career_extra", "event_extra", "object_record"})
            zeb.Set(key, database.CreateObject());
        qf::serialization::Object persistence = database.CreateObject();
        persistence.Set("valid", false);
        zeb.Set("zeb_persistence", persistence);
        zeb.Set("buffs_enabled", buffsEnabled);
        const int index = m_Zebs.Size();
        m_Zebs.Resize(index + 1);
        m_Zebs.Set(index, zeb);
        auto record = std::make_shared<ZebRecord>(&m_Save, m_Save.GetDatabasePointer(), zeb);
        record->Initialize();
        return record;
    }

private:
    static qf::serialization::Array ZebList(qf::app::SaveGame& save)
    {
        return save.GetRoot().GetOrCreateArray("zebs", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0),
                                               0);
    }
    static qf::serialization::Array StructArray(qf::serialization::Database& database, const char* name)
    {
        const qf::serialization::Struct declared = database.GetStruct(name);
        const qf::serialization::FieldType objects(qf::serialization::TYPE_OBJECT, 0);
        return declared.IsValid() ? database.CreateArray(declared, 0) : database.CreateArray(objects, 0);
    }

    qf::app::SaveGame& m_Save;
    qf::serialization::Array m_Zebs;
    int m_ZebsBefore;
};

// The save game the records live in, made over the template in the run's
// folder.
std::shared_ptr<qf::app::SaveGame> g_TickBenchSave;

// An open lot with its scene registered, and active people on it.
class TickBenchLot {
public:
    TickBenchLot() : m_Records(*g_TickBenchSave)
    {
        m_World.SetAttributeLayer(0, kTickBenchLotTiles, kTickBenchLotTiles);
        m_Scene.m_World = &m_World;
        m_SceneBefore = qf::app::IPlacedObjectScene::GetCurrent();
        qf::app::IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    ~TickBenchLot()
    {
        m_Scene.m_People.clear();
        for (const qf::Ref<ZebObject>& person : m_People)
            person->ClearActionQueue();
        m_People.clear();
        qf::app::IPlacedObjectScene::SetCurrent(m_SceneBefore);
    }

    ZebObject& AddPerson(const std::string& id, const Tile& tile, bool buffsEnabled)
    {
        const Symbol symbol(id.c_str());
        qf::Ref<ZebObject> person(new ZebObject(&m_Scene, m_Records.Make(symbol, buffsEnabled)));
        person->Init(symbol, Symbol(kTickBenchPersonType));
        person->m_ActionQueue.clear();
        person->SetPos(qf::app::TileToWorld(tile));
        person->m_Active = true;
        m_Scene.m_People.push_back(person.get());
        m_People.push_back(person);
        return *person;
    }

    std::vector<qf::Ref<ZebObject>> m_People;

private:
    qf::app::ZebWorld m_World;
    TickBenchScene m_Scene;
    TickBenchRecords m_Records;
    qf::app::IPlacedObjectScene* m_SceneBefore = nullptr;
};

// ---- the game tick ----

void TickBenchRefill(TickBenchLot& lot)
{
    for (const qf::Ref<ZebObject>& person : lot.m_People) {
        ZebRecord& record = *person->GetZebRecord();
        for (const auto& [motive, level] : kTickBenchNeeds)
            record.SetMotiveLevel(Symbol(motive), level);
        for (const qf::app::Buff* buff : record.GetBuffKeeper().GetBuffs())
            record.GetBuffKeeper().ResetTime(buff->m_ID);
    }
}

void TickBenchRelationshipsChanged(TickBenchLot& lot)
{
    for (const qf::Ref<ZebObject>& person : lot.m_People)
        for (const char* event : kTickBenchRelationshipEvents)
            person->GetScene()->CompleteEvent(Symbol(event), person.get());
}

void TickBenchTick(TickBenchLot& lot)
{
    for (const qf::Ref<ZebObject>& person : lot.m_People)
        person->UpdateGameTick(kTickBenchTickMs);
}

// The buffs the eight hold, summed.
int TickBenchHeldBuffs(TickBenchLot& lot)
{
    int held = 0;
    for (const qf::Ref<ZebObject>& person : lot.m_People)
        held += int(person->GetZebRecord()->GetBuffKeeper().GetBuffs().size());
    return held;
}

void RunGameTicks(benchmark::State& state, bool buffsEnabled)
{
    TickBenchLot lot;
    for (int i = 0; i < kTickBenchPeople; ++i)
        lot.AddPerson("BENCH_TICK_ZEB_" + std::to_string(i), Tile(1 + i, 3, 0), buffsEnabled);
    TickBenchRefill(lot);
    // The first tick starts the buffs that the needs call for.
    TickBenchRelationshipsChanged(lot);
    TickBenchTick(lot);
    const int heldAtStart = TickBenchHeldBuffs(lot);
    if (buffsEnabled != (heldAtStart > 0)) {
        state.SkipWithError(buffsEnabled ? "the people hold no buffs" : "buffs started while switched off");
        return;
    }
    int64_t ticks = 0;
    for (auto _ : state) {
        if (++ticks % kTickBenchTicksPerRefill == 0) {
            state.PauseTiming();
            TickBenchRefill(lot);
            state.ResumeTiming();
        }
        TickBenchRelationshipsChanged(lot);
        TickBenchTick(lot);
    }
    state.SetItemsProcessed(state.iterations() * kTickBenchPeople);
    state.counters["buffs_held"] = double(TickBenchHeldBuffs(lot));
}

void BM_GameTickWithBuffs(benchmark::State& state)
{
    RunGameTicks(state, true);
}
BENCHMARK(BM_GameTickWithBuffs);

void BM_GameTickBuffsOff(benchmark::State& state)
{
    RunGameTicks(state, false);
}
BENCHMARK(BM_GameTickBuffsOff);

// ---- the conversation ----

// Two people in a conversation: the talker's queued as the menu queues it,
// the listener's by the talker's injection, or as the injection would when
// the talker still turns toward it.
struct TickBenchConversation {
    TickBenchConversation()
        : m_Talker(m_Lot.AddPerson("BENCH_TALKER", Tile(4, 4, 0), true)),
          m_Listener(m_Lot.AddPerson("BENCH_LISTENER", Tile(5, 4, 0), true))
    {
        m_Talker.QueueZebAction(Symbol(kTickBenchTalk), &m_Listener, Tile::NotSet, Symbol(), -1);
        if (m_Listener.GetZebActionID() != Symbol(kTickBenchListen))
            m_Listener.QueueZebAction(Symbol(kTickBenchListen), &m_Talker, Tile::NotSet, Symbol(), -1);
    }
    bool Talking() const
    {
        return m_Talker.GetZebActionID() == Symbol(kTickBenchTalk) &&
               m_Listener.GetZebActionID() == Symbol(kTickBenchListen);
    }
    Symbol RelationshipState() const
    {
        return m_Talker.GetZebRecord()->GetRelationship(m_Listener.GetID()).GetRelationshipState();
    }

    TickBenchLot m_Lot;
    ZebObject& m_Talker;
    ZebObject& m_Listener;
};

// Times `timed` alone on a conversation made afresh for each iteration.
template <class Timed>
void RunConversations(benchmark::State& state, Timed timed)
{
    for (auto _ : state) {
        TickBenchConversation conversation;
        if (!conversation.Talking()) {
            state.SkipWithError("the two are not in conversation");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        timed(conversation);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_QuickCompleteConversation(benchmark::State& state)
{
    RunConversations(state, [](TickBenchConversation& conversation) {
        conversation.m_Talker.CompleteCurrentActionForUI(false);
    });
}
BENCHMARK(BM_QuickCompleteConversation)->UseManualTime()->Iterations(kTickBenchConversations);

void BM_CatchUpPassOfTheTwo(benchmark::State& state)
{
    // As the scene's first pass: both marked, then each caught up once.
    RunConversations(state, [](TickBenchConversation& conversation) {
        for (ZebObject* person : {&conversation.m_Talker, &conversation.m_Listener})
            person->SetAbstractUpdate(true);
        for (ZebObject* person : {&conversation.m_Talker, &conversation.m_Listener})
            person->RestoreRealTimeActionState(kTickBenchCatchUpSeconds);
    });
}
BENCHMARK(BM_CatchUpPassOfTheTwo)->UseManualTime()->Iterations(kTickBenchConversations);

// The published content mounted, the definitions and the phase timings
// made, the action lengths installed; then one quick completion must end
// the conversation and carry the two strangers to their next relationship
// state, or the run would time something else.
bool PrepareZebTickBench(const std::string& folder)
{
    if (!zt::bench::MountRunFolder(folder))
        return false;
    qf::app::CreateGameDefinitionsFirstPart();
    qf::app::PhaseTimingData::m_Instance = new qf::app::PhaseTimingData;
    qf::app::PhaseTimingData::m_Instance->AddDatabase(qf::CString("/published/data/phase_timings.sb"));
    qf::app::InstallActionLength();
    // The people's own data of the definitions' second part: traits, needs
    // and buffs.
    if (!qf::app::TraitData::m_Instance) {
        qf::app::TraitData::m_Instance = new qf::app::TraitData;
        qf::app::TraitData::m_Instance->AddDatabase(qf::CString("/published/data/traits.sb"));
    }
    if (!qf::app::MotiveFactory::m_Instance) {
        qf::app::MotiveFactory::m_Instance = new qf::app::MotiveFactory;
        qf::app::MotiveFactory::m_Instance->ApplyDatabaseUpdate(
            qf::app::DataUpdater::GetLatestFileFor(qf::app::MotiveFactory::kDataSetName));
    }
    if (!qf::app::BuffFactory::m_Instance) {
        qf::app::BuffFactory::m_Instance = new qf::app::BuffFactory;
        qf::app::BuffFactory::m_Instance->AddDatabase(qf::CString("/published/data/buffs.sb"));
    }
    g_TickBenchSave = std::make_shared<qf::app::SaveGame>();
    const qf::app::ActionFactory* actions = qf::app::ActionFactory::GetInstance();
    if (!g_TickBenchSave->IsLoaded() || !actions || !actions->GetAction(Symbol(kTickBenchTalk)) ||
        !qf::app::BuffFactory::GetInstance())
        return false;
    TickBenchConversation conversation;
    const Symbol before = conversation.RelationshipState();
    conversation.m_Talker.CompleteCurrentActionForUI(false);
    return !conversation.Talking() && conversation.RelationshipState() != before;
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareZebTickBench,
        "the published content or the save template could not be loaded, or a quick completion did not end a "
        "conversation",
        {
            {"one game tick of 8 people, buffs on / buffs off (goal 1.50 or less)", "BM_GameTickWithBuffs",
             "BM_GameTickBuffsOff"},
            {"quick completion of a conversation / one catch-up pass of the two (goal 2.00 or less)",
             "BM_QuickCompleteConversation", "BM_CatchUpPassOfTheTwo"},
        },
        [] {
            g_TickBenchSave.reset();
            qf::VFS::GetVFS()->Clear();
        });
}
