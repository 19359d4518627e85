// The runtime house of a ten-room, two-storey record: one room edit with the
// refresh of its storey against building the whole house, and one frame of
// the camera cut-away and drawing against submitting the house's batched
// meshes to the render list directly.
#include "BenchSupport.h"

#include "HouseBenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

using zt::bench::HouseBench;
using zt::bench::kHouseBenchRoomsPerStorey;

// The last room of storey 1 taken out and put back, and that storey refreshed.
void BM_HouseRoomEditRefresh(benchmark::State& state)
{
    HouseBench& bench = zt::bench::TheHouseBench();
    const std::shared_ptr<qf::app::House> house = bench.Build(bench.TenRoomRecord());
    const qf::app::Footprint room = HouseBench::RoomAt(1, kHouseBenchRoomsPerStorey - 1);
    for (auto _ : state) {
        house->RemoveRoom(house->GetRooms().back(), false);
        house->AddRoom(room, qf::app::Symbol("SURFACE_FLOOR_OAK"), qf::app::Symbol("SURFACE_WALL_PAPER_BLUE"),
                       false);
        house->RefreshGeometryAndAttributes(qf::app::House::kRefreshRooms, 1);
        house->DoRefreshWallGeometry();
        benchmark::DoNotOptimize(house->GetWalls().size());
    }
    if (house->GetRooms().size() != 2 * kHouseBenchRoomsPerStorey || house->GetWalls().empty())
        state.SkipWithError("the edited house lost its rooms or walls");
}
BENCHMARK(BM_HouseRoomEditRefresh);

// The whole house built from the same record.
void BM_HouseCreate(benchmark::State& state)
{
    HouseBench& bench = zt::bench::TheHouseBench();
    const std::shared_ptr<qf::app::HouseRecord> record = bench.TenRoomRecord();
    for (auto _ : state) {
        const std::shared_ptr<qf::app::House> house = bench.Build(record);
        benchmark::DoNotOptimize(house->GetWalls().size());
        bench.m_World.SetHouse(nullptr);
    }
}
BENCHMARK(BM_HouseCreate);

// One frame: the camera cut-away and the house drawn into the render list.
void BM_HouseFrame(benchmark::State& state)
{
    HouseBench& bench = zt::bench::TheHouseBench();
    const std::shared_ptr<qf::app::House> house = bench.Build(bench.TenRoomRecord());
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        list.clear();
        house->UpdateCameraPos(0.0f, 0.0f, 0.0f, 0.0f, 16);
        house->OnRender(list);
        benchmark::DoNotOptimize(list.size());
    }
    if (list.empty())
        state.SkipWithError("the house drew nothing");
}
BENCHMARK(BM_HouseFrame);

// The house's batched meshes submitted as they are.
void BM_HouseBatcherSubmit(benchmark::State& state)
{
    HouseBench& bench = zt::bench::TheHouseBench();
    const std::shared_ptr<qf::app::House> house = bench.Build(bench.TenRoomRecord());
    ::m3g::RenderNodeList list;
    for (auto _ : state) {
        list.clear();
        house->GetBatcher().OnRender(list);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_HouseBatcherSubmit);

} // namespace

int main(int argc, char** argv)
{
    const int result = zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"one room edit and its storey's refresh / building the house", "BM_HouseRoomEditRefresh", "BM_HouseCreate",
          zt::bench::AtMost(0.5)},
         {"a frame's cut-away and drawing / submitting the batched meshes", "BM_HouseFrame", "BM_HouseBatcherSubmit",
          zt::bench::AtMost(1.5)}});
    zt::bench::TheHouseBench().Release();
    return result;
}
