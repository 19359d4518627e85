// The GL state cache against the same calls made raw: two typical draws (an
// opaque textured mesh, then a blended one with another texture), each
// setting all of its state, on a null GL table that only counts calls.
// Reports the cached time over the raw time (lower is better) and prints
// how many GL calls a draw sends each way (fewer is better).
#include "BenchSupport.h"
#include "RendererBench.h"

#include "platform/opengles/GLES.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

namespace {

// Runs the same two draws through the state cache and straight through the dispatch table, with
// the table's entries replaced by stubs that add one to this counter. Each benchmark installs the
// counting table as the override, alternates the draws while timed, then puts the previous table
// back. CountCallsPerDraw does the same outside the timed loops and turns the counter into calls
// per draw. The counter is shared by all of these runs, so it has to be zeroed before a count.
uint64_t g_FlushBenchCalls = 0;

// Left undefined, so a table entry that is not a GL function pointer fails to compile.
template <class Function>
struct CountingEntry;

template <class Result, class... Arguments>
struct CountingEntry<Result(GL_APIENTRY*)(Arguments...)> {
    static Result GL_APIENTRY Call(Arguments...)
    {
        ++g_FlushBenchCalls;
        // Result() is zero for a value type and is also valid for void, so one body serves both
        // kinds of entry.
        return Result();
    }
};

const qf::gles::DispatchTable& GetCountingTable()
{
    static const qf::gles::DispatchTable s_Table = [] {
        qf::gles::DispatchTable table;
// decltype takes the entry's own pointer type, so the stub matches its signature; entries with
// equal signatures share one stub.
#define ZT_COUNTING_ENTRY(ret, name, params, args) table.name = &CountingEntry<decltype(table.name)>::Call;
        QF_GLES_ENTRIES(ZT_COUNTING_ENTRY)
#undef ZT_COUNTING_ENTRY
        return table;
    }();
    return s_Table;
}

struct TypicalDraw {
    bool m_Blend;
    GLuint m_Texture;
    GLboolean m_DepthWrite;
    GLenum m_BlendSource;
    GLenum m_BlendDestination;
};

// The draws differ in blending, blend factors, depth writes and texture and agree in the rest, so
// alternating them changes four settings each time.
constexpr TypicalDraw kTypicalDraws[2] = {
    {false, 11, GL_TRUE, GL_ONE, GL_ZERO},
    {true, 12, GL_FALSE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
};

void DrawThroughTheCache(const TypicalDraw& draw)
{
    using namespace qf::gles;
    UseProgram(3);
    Enable(GL_DEPTH_TEST);
    Enable(GL_CULL_FACE);
    if (draw.m_Blend)
        Enable(GL_BLEND);
    else
        Disable(GL_BLEND);
    BlendFunc(draw.m_BlendSource, draw.m_BlendDestination);
    CullFace(GL_BACK);
    FrontFace(GL_CCW);
    DepthMask(draw.m_DepthWrite);
    ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    EnableVertexAttribArray(0);
    EnableVertexAttribArray(1);
    EnableVertexAttribArray(2);
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, draw.m_Texture);
    DrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
}

// Makes the calls of DrawThroughTheCache in the same order, fifteen per draw with the draw itself.
// Change the two together, or the ratio compares different work.
void DrawRaw(const TypicalDraw& draw)
{
    const qf::gles::DispatchTable& gl = qf::gles::GetDispatchTable();
    gl.UseProgram(3);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_CULL_FACE);
    if (draw.m_Blend)
        gl.Enable(GL_BLEND);
    else
        gl.Disable(GL_BLEND);
    gl.BlendFunc(draw.m_BlendSource, draw.m_BlendDestination);
    gl.CullFace(GL_BACK);
    gl.FrontFace(GL_CCW);
    gl.DepthMask(draw.m_DepthWrite);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, draw.m_Texture);
    gl.DrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
}

// The counting table stands in for GL while `body` runs; returns the calls
// per draw over `draws` draws after a warm-up pair.
template <class Body>
double CountCallsPerDraw(Body body, int draws)
{
    const qf::gles::DispatchTable* previous = qf::gles::SetOverrideTable(&GetCountingTable());
    qf::gles::ResetStateCache();
    body(kTypicalDraws[0]);
    body(kTypicalDraws[1]);
    // The warm-up ended on the blended draw, so the first counted draw, the opaque one, already
    // follows its usual neighbour, and first-time settings stay out of the count.
    g_FlushBenchCalls = 0;
    for (int i = 0; i < draws; ++i)
        body(kTypicalDraws[i % 2]);
    qf::gles::SetOverrideTable(previous);
    // draws must be above zero. For 1,000 raw draws this is 15,000 / 1,000 = 15.0.
    return static_cast<double>(g_FlushBenchCalls) / draws;
}

void BM_StateFlushCached(benchmark::State& state)
{
    const qf::gles::DispatchTable* previous = qf::gles::SetOverrideTable(&GetCountingTable());
    qf::gles::ResetStateCache();
    for (auto _ : state) {
        DrawThroughTheCache(kTypicalDraws[0]);
        DrawThroughTheCache(kTypicalDraws[1]);
    }
    benchmark::DoNotOptimize(g_FlushBenchCalls);
    // Each iteration makes two draws, so the item rate is in draws.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    qf::gles::SetOverrideTable(previous);
}

void BM_StateFlushRaw(benchmark::State& state)
{
    const qf::gles::DispatchTable* previous = qf::gles::SetOverrideTable(&GetCountingTable());
    for (auto _ : state) {
        DrawRaw(kTypicalDraws[0]);
        DrawRaw(kTypicalDraws[1]);
    }
    benchmark::DoNotOptimize(g_FlushBenchCalls);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    qf::gles::SetOverrideTable(previous);
}

BENCHMARK(BM_StateFlushCached);
BENCHMARK(BM_StateFlushRaw);

const zt::bench::RegisterRatio kStateFlushRatio(
    "state flush of a typical draw, cached / raw time", "BM_StateFlushCached", "BM_StateFlushRaw",
    zt::bench::ReportedOnly("on a null GL table a raw call costs nothing; the cache's gain is the calls it saves, "
                            "printed below"));

const zt::bench::RegisterRendererNote kStateFlushCallsNote([] {
    // 1,000 is even, so each of the two draws is counted 500 times.
    const double cached = CountCallsPerDraw(DrawThroughTheCache, 1000);
    const double raw = CountCallsPerDraw(DrawRaw, 1000);
    std::printf("GL calls per typical draw (fewer is better): cached %.1f, raw %.1f\n", cached, raw);
});

} // namespace
