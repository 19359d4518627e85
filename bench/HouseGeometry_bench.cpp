// The house geometry kit's costs, each against a plain baseline in the same
// run: the floors, walls and roof of a 10-room house batched one add at a
// time, as the house adds them while it is built, against one CreateMesh of
// the same vertices (the price of rebuilding a batch's vertex buffer on
// every add, paid only on edits); and the outline of a 20-room house, united
// one clipper per rectangle as the generator does, against one union of the
// same rectangles in a single clipper.
#include "house/gen/OutlineGenerator.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "house/gen/mesh/MeshData.h"

#include "BenchSupport.h"

#include "microedition/m3g/Mesh.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <polyclipping/clipper.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using qf::app::MeshBatcher;
using qf::app::MeshData;
using qf::app::OutlineGenerator;
using qf::app::Poly2;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// One item of the house: quads under a key.
struct HouseItem {
    std::unique_ptr<MeshData> m_Data;
    MeshBatcher::TextureID m_Key;
};

constexpr MeshData::TYPE kOneTexture = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS;
constexpr MeshData::TYPE kTwoTextures = kOneTexture | MeshData::TYPE_TEXCOORDS1;

// `quads` quads in a row from `x`, written as the generators write them.
std::unique_ptr<MeshData> HouseQuads(MeshData::TYPE type, uint32_t quads, float x)
{
    auto data = std::make_unique<MeshData>(type, 4 * quads, 6 * quads, true, true);
    for (uint32_t v = 0; v < 4 * quads; ++v) {
        float* p = data->m_Positions + data->m_PositionsWritten;
        p[0] = x + 32.0f * float(v / 4) + 32.0f * float(v % 2);
        p[1] = 96.0f * float((v / 2) % 2);
        p[2] = 0.0f;
        data->m_PositionsWritten += 3;
        for (float* coords : {data->m_TexCoords0, data->m_TexCoords1}) {
            if (coords) {
                coords[2 * v] = float(v % 2);
                coords[2 * v + 1] = float((v / 2) % 2);
            }
        }
    }
    data->m_TexCoords0Written = 8 * quads;
    data->m_TexCoords1Written = data->m_TexCoords1 ? 8 * quads : 0;
    return data;
}

// Ten 4 x 4 rooms in two rows of five: a floor each; 27 wall runs of four
// tiles, each with both faces, the top, and their cut-away versions; and
// four roof faces.
std::vector<HouseItem> TenRoomHouse()
{
    const MeshBatcher::TextureID floor("texture_floor_oak.m3g");
    const MeshBatcher::TextureID wall("texture_wall_brick.m3g", "texture_wall_trim.m3g");
    const MeshBatcher::TextureID top("texture_footpath.m3g");
    const MeshBatcher::TextureID roof("texture_roof_tiles.m3g");
    std::vector<HouseItem> items;
    float x = 0.0f;
    for (int room = 0; room < 10; ++room, x += 128.0f)
        items.push_back({HouseQuads(kOneTexture, 1, x), floor});
    for (int run = 0; run < 27; ++run, x += 128.0f) {
        for (int face = 0; face < 4; ++face)
            items.push_back({HouseQuads(kTwoTextures, 4, x), wall});
        for (int cap = 0; cap < 2; ++cap)
            items.push_back({HouseQuads(kOneTexture, 4, x), top});
    }
    for (int face = 0; face < 4; ++face, x += 640.0f)
        items.push_back({HouseQuads(kOneTexture, 60, x), roof});
    return items;
}

void BM_BatchHouseAddByAdd(benchmark::State& state)
{
    const std::vector<HouseItem> items = TenRoomHouse();
    MeshBatcher batcher(-5, -5);
    for (auto _ : state) {
        batcher.Clear();
        for (const HouseItem& item : items)
            benchmark::DoNotOptimize(batcher.AddMeshData(*item.m_Data, item.m_Key).get());
    }
}
BENCHMARK(BM_BatchHouseAddByAdd);

void BM_CreateMeshOfTheSameVertices(benchmark::State& state)
{
    uint32_t quads = 0;
    for (const HouseItem& item : TenRoomHouse())
        quads += item.m_Data->m_VertexCount / 4;
    const std::unique_ptr<MeshData> all = HouseQuads(kTwoTextures, quads, 0.0f);
    for (auto _ : state) {
        midp::ReferenceCountedPointer<m3g::Mesh> mesh(all->CreateMesh(nullptr, nullptr));
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_CreateMeshOfTheSameVertices);

struct BenchRoom {
    float x0;
    float y0;
    float x1;
    float y1;
};

// Twenty rooms in five columns and four rows, some a tile wider or deeper
// so that neighbours overlap and the outline is stepped, with the middle
// of the second row left open as a courtyard.
std::vector<BenchRoom> BenchHouseRooms()
{
    std::vector<BenchRoom> rooms;
    for (int i = 0; rooms.size() < 20; ++i) {
        const int column = i % 5;
        const int row = i / 5;
        if (row == 1 && column == 2)
            continue;
        const float x = float(column * 4);
        const float y = float(row * 4);
        rooms.push_back({x, y, x + 4.0f + float(i % 3 == 0), y + 4.0f + float(i % 2)});
    }
    return rooms;
}

void BM_OutlineOneClipperPerRectangle(benchmark::State& state)
{
    const std::vector<BenchRoom> rooms = BenchHouseRooms();
    for (auto _ : state) {
        OutlineGenerator generator(nullptr, false, false, true);
        for (const BenchRoom& room : rooms) {
            Vector3 first(room.x0, room.y0, 0.0f);
            Vector3 second(room.x1, room.y1, 0.0f);
            generator.AddQuad(first, second, Matrix4::identity(), false, false);
        }
        generator.Generate();
        benchmark::DoNotOptimize(generator.m_Outlines.data());
    }
}
BENCHMARK(BM_OutlineOneClipperPerRectangle);

// The same rectangles and conversions, united at once.
void BM_OutlineOneUnion(benchmark::State& state)
{
    const std::vector<BenchRoom> rooms = BenchHouseRooms();
    for (auto _ : state) {
        ClipperLib::Paths rectangles;
        for (const BenchRoom& room : rooms) {
            const auto x0 = ClipperLib::cInt(room.x0 * 10.0f);
            const auto y0 = ClipperLib::cInt(room.y0 * 10.0f);
            const auto x1 = ClipperLib::cInt(room.x1 * 10.0f);
            const auto y1 = ClipperLib::cInt(room.y1 * 10.0f);
            rectangles.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        }
        ClipperLib::Clipper clipper;
        clipper.AddPaths(rectangles, ClipperLib::ptSubject, true);
        ClipperLib::Paths solution;
        clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        std::vector<Poly2> outlines;
        for (const ClipperLib::Path& path : solution) {
            Poly2 polygon;
            for (const ClipperLib::IntPoint& point : path)
                polygon.push_back(Vector3(float(point.X) * 0.1f, float(point.Y) * 0.1f, 0.0f));
            outlines.push_back(polygon);
        }
        benchmark::DoNotOptimize(outlines.data());
    }
}
BENCHMARK(BM_OutlineOneUnion);

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"batching a 10-room house add by add/one CreateMesh", "BM_BatchHouseAddByAdd",
          "BM_CreateMeshOfTheSameVertices", zt::bench::AtMost(10)},
         {"outline of a 20-room house, one clipper per rectangle / one union", "BM_OutlineOneClipperPerRectangle",
          "BM_OutlineOneUnion", zt::bench::AtMost(3)}});
}
