// The house geometry kit's costs: the outline of a 20-room house, united one
// clipper per rectangle as the generator does, against one union of the
// same rectangles in a single clipper.
#include "BenchSupport.h"

#include "house/gen/OutlineGenerator.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <polyclipping/clipper.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using qf::app::OutlineGenerator;
using qf::app::Poly2;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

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
        {{"outline of a 20-room house, one clipper per rectangle / one union (goal at most 3)",
          "BM_OutlineOneClipperPerRectangle", "BM_OutlineOneUnion"}});
}
