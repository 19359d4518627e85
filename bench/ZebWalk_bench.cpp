// A person's walk across the starter lot over this build's published
// content: one 40 ms frame of a person walking (its path follower and its
// walking state) against one path search of the same walk divided by the
// walk's frames.
#include "BenchSupport.h"
#include "PeopleBenchScene.h"

#include "definitions/ActionFactory.h"
#include "definitions/Phase.h"
#include "game/ISceneGame.h"
#include "people/live/PathfindComponent.h"
#include "people/live/ZebObject.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/GameDefinitions.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "symbols/ZebSymbol.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::PathfindComponent;
using qf::app::Phase;
using qf::app::Symbol;
using qf::app::Tile;
using qf::app::TileToWorld;
using qf::app::WorldToTile;
using qf::app::ZebObject;
using qf::app::ZebWorld;
using Vectormath::Aos::Point3;

constexpr int kWalkBenchFrameMs = 40;

// The scene of the bench lot: its world, and nothing else a walk asks of.
class WalkBenchScene final : public zt::bench::PeopleBenchScene {};

// The starter household's lot: its rooms painted, its objects placed with
// their footprints, and the walk from its front door to the bed.
struct WalkBenchLot {
    // Null once loaded; else what is missing.
    const char* Load()
    {
        qf::app::SaveGame game(qf::VFS::GetVFS()->OpenInputStream(qf::CString("/published/savegames/default.sb")));
        if (!game.IsLoaded())
            return "the starter save did not load";
        const std::shared_ptr<qf::app::HouseRecord> house = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
        const qf::app::ObjectFactory* types = qf::app::ObjectFactory::GetInstance();
        if (!house || !types)
            return "the starter house or the object types are missing";
        m_Scene.m_World = &m_World;
        qf::app::IPlacedObjectScene::SetCurrent(&m_Scene);
        if (!m_World.SetAttributeLayer(0, house->GetLotWidth(), house->GetLotHeight()))
            return "the lot has no size";
        m_World.ClearAndPaintHouseAttributes(house, false, false);
        MapObject* bed = nullptr;
        for (int i = 0; i < house->GetObjectCount(); ++i) {
            const qf::app::ObjectRecord record = house->GetObject(i);
            const qf::app::ObjectType* type = types->GetObjectType(record.GetType());
            qf::Ref<MapObject> object(new MapObject(record.GetType(), Symbol()));
            object->SetObjectType(type);
            object->SetObjectFlags(type ? type->GetFlags() : 0);
            object->SetFacing(record.GetFacingEnum());
            object->SetPos(TileToWorld(record.GetPosition()));
            object->CenterObject();
            object->ApplyFootprint(true);
            // The front door: the one whose own tile lies outside every room.
            if (object->IsType(Symbol("OBJECT_ABSTRACT_DOOR")) && !InAnyRoom(*house, record.GetPosition()))
                m_Start = record.GetPosition();
            if (object->IsType(Symbol("OBJECT_BED_DOUBLE")))
                bed = object.get();
            m_Objects.push_back(object);
        }
        if (!bed || bed->GetWalkableInterestPoint() < 0 || !m_Start.IsSet())
            return "the starter house has no front door or bed";
        m_Goal = WorldToTile(bed->GetInterestPoint(bed->GetWalkableInterestPoint()));
        if (!m_World.IsWorldTileWalkable(m_Start))
            return "the front door's tile is not walkable";
        return nullptr;
    }
    static bool InAnyRoom(const qf::app::HouseRecord& house, const Tile& tile)
    {
        for (int i = 0; i < house.GetRoomCount(); ++i) {
            const qf::app::Footprint f = house.GetRoom(i)->GetFootprint();
            if (tile.m_Floor == f.m_Floor && tile.m_X >= f.m_X && tile.m_X < f.m_X + f.m_Width &&
                tile.m_Z >= f.m_Z && tile.m_Z < f.m_Z + f.m_Depth)
                return true;
        }
        return false;
    }
    ~WalkBenchLot()
    {
        if (m_Person)
            m_Person->ClearActionQueue();
        qf::app::IPlacedObjectScene::SetCurrent(nullptr);
    }

    // The person at the door, told to walk to the bed.
    bool StartWalk()
    {
        if (!m_Person) {
            m_Person = new ZebObject(&m_Scene, nullptr);
            m_Person->Init(Symbol("BENCH_WALKER"), Symbol("OBJECT_ADULT"));
            m_Person->m_Active = true;
        }
        m_Person->ClearActionQueue();
        m_Person->ZebStateTransition(Symbol(qf::app::ZEB_STATE_IDLE));
        m_Person->SetPos(TileToWorld(m_Start));
        m_World.InvalidatePathCache();
        m_Person->QueueZebAction(Symbol(qf::app::ACTION_IDLE), nullptr, Tile::NotSet, Symbol(), -1);
        m_Person->BeginZebAction();
        m_Person->QueueZebAction(Symbol(qf::app::ACTION_WALKTO), nullptr, m_Goal, Symbol(), -1);
        return Walking();
    }
    bool Walking() const { return m_Person->GetCurrentState() == Symbol(qf::app::ZEB_STATE_WALKING); }

    ZebWorld m_World;
    WalkBenchScene m_Scene;
    std::vector<qf::Ref<MapObject>> m_Objects;
    qf::Ref<ZebObject> m_Person;
    Tile m_Start = Tile::NotSet;
    Tile m_Goal = Tile::NotSet;
};

// The walk phases walk to the action's tile, the idle phase idles, and
// every other phase ends at once (the command's tile is already the spot to
// walk to).
void WalkBenchPhaseSetup(ZebObject& person, const Phase& phase)
{
    const Symbol id = phase.GetID();
    if (id == Symbol(qf::app::PHASE_WALK) || id == Symbol(qf::app::PHASE_WALK_TO))
        person.ZebWalkTo(nullptr, TileToWorld(person.GetZebActionArgTile()));
    else if (id == Symbol(qf::app::PHASE_IDLE))
        person.ZebStateTransition(Symbol(qf::app::ZEB_STATE_IDLE));
    else
        person.EndZebPhase(false);
}

// Every frame of one walk across the lot per iteration, so that against one
// path search of the same walk the ratio is one frame against the search's
// share of a frame.
void BM_ZebWalkFrames(benchmark::State& state)
{
    WalkBenchLot lot;
    if (const char* missing = lot.Load()) {
        state.SkipWithError(missing);
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        // The walk's start (its plan included) is no frame of walking.
        state.PauseTiming();
        const bool started = lot.StartWalk();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the walk across the starter lot did not start");
            break;
        }
        for (int frame = 0; frame < 100000 && lot.Walking(); ++frame) {
            lot.m_Person->Update(kWalkBenchFrameMs);
            ++frames;
        }
        if (lot.m_Person->GetTilePosition() != lot.m_Goal) {
            state.SkipWithError("the walk did not arrive");
            break;
        }
    }
    state.counters["frames_per_walk"] = state.iterations() > 0 ? double(frames) / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_ZebWalkFrames);

// One path search of the same walk, the cache dropped first as a re-plan
// does.
void BM_PathFindOfTheWalk(benchmark::State& state)
{
    WalkBenchLot lot;
    if (const char* missing = lot.Load()) {
        state.SkipWithError(missing);
        return;
    }
    const Point3 from = TileToWorld(lot.m_Start);
    const Point3 to = TileToWorld(lot.m_Goal);
    size_t steps = 0;
    for (auto _ : state) {
        lot.m_World.InvalidatePathCache();
        steps += lot.m_World.PathFind(from, to, 0x1, nullptr).size();
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = state.iterations() > 0 ? double(steps) / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_PathFindOfTheWalk);

// The published content mounted, the definitions and object types made and
// the phases' bench set-up installed.
bool PrepareZebWalkBench(const std::string& folder)
{
    (void)folder;
    const auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS::GetVFS()->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::app::CreateGameDefinitionsFirstPart();
    qf::app::Tweaks::Load();
    ZebObject::InstallPhaseSetup(&WalkBenchPhaseSetup);
    const qf::app::ActionFactory* actions = qf::app::ActionFactory::GetInstance();
    return actions && actions->GetAction(Symbol(qf::app::ACTION_WALKTO)) && qf::app::ObjectFactory::GetInstance();
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareZebWalkBench, "the published content could not be loaded",
        {
            {"one frame of a walk across the starter lot / one path search of the walk divided by its frames "
             "(goal 2.00 or less)",
             "BM_ZebWalkFrames", "BM_PathFindOfTheWalk"},
        },
        [] {
            ZebObject::InstallPhaseSetup(nullptr);
            qf::VFS::GetVFS()->Clear();
        });
}
