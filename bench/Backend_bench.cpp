// The back-end client's costs against their bare libraries: boxing and
// unboxing a 256 KiB cloud-save message (compressed, then scrambled, and
// back) against zlib's compress and uncompress of the same bytes alone
// (goal at most 1.2), and 200 small GETs through a session's worker on the
// loopback server against a plain libcurl easy loop on one handle to the
// same server (goal at most 1.3).
#include "BenchSupport.h"
#include "LoopbackHttpServer.h"
#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "ruckus/RuckusSession.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using qf::app::nimbox::NB_BinaryBlob_Class;

constexpr size_t kPayloadBytes = 256 * 1024;
constexpr int kGets = 200;

// Bytes shaped like a save: runs of repeated records with varying numbers.
const std::vector<uint8_t>& Payload()
{
    // Built on first use from a fixed seed, so both benchmarks work on identical bytes in every
    // run.
    static const std::vector<uint8_t> s_Payload = [] {
        std::vector<uint8_t> bytes;
        std::mt19937 random(7);
        while (bytes.size() < kPayloadBytes) {
            const std::string record = "ZEB_OBJECT_" + std::to_string(random() % 5000) + ";mood=" + std::to_string(random() % 100);
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        // The loop stops after the record that reaches or passes the size, so the last record may
        // be cut to leave exactly 262144 bytes.
        bytes.resize(kPayloadBytes);
        return bytes;
    }();
    return s_Payload;
}

// Boxes nest, so the two UnboxData calls undo them from the outside in: the scrambling first, then
// the compression. A new blob is made on each pass because boxing changes its contents, and making
// it is timed too.
void BM_NimboxBoxAndUnbox(benchmark::State& state)
{
    const std::vector<uint8_t>& payload = Payload();
    for (auto _ : state) {
        NB_BinaryBlob_Class blob(reinterpret_cast<const char*>(payload.data()), unsigned(payload.size()));
        blob.BoxData(NB_BinaryBlob_Class::BoxCompressed);
        blob.BoxData(NB_BinaryBlob_Class::BoxScrambled);
        blob.UnboxData();
        blob.UnboxData();
        benchmark::DoNotOptimize(blob.GetSize());
    }
}

void BM_ZlibAlone(benchmark::State& state)
{
    const std::vector<uint8_t>& payload = Payload();
    // compressBound gives the worst-case size, so compress2 has room even for bytes that do not
    // shrink.
    std::vector<uint8_t> compressed(compressBound(uLong(payload.size())));
    std::vector<uint8_t> restored(payload.size());
    for (auto _ : state) {
        // Both sizes go in as capacity and come back as the length written, so they are set again
        // on each pass. Otherwise the next pass would be offered only the last result's length.
        uLongf compressedSize = uLongf(compressed.size());
        compress2(compressed.data(), &compressedSize, payload.data(), uLong(payload.size()), 9);
        uLongf restoredSize = uLongf(restored.size());
        uncompress(restored.data(), &restoredSize, compressed.data(), compressedSize);
        benchmark::DoNotOptimize(restoredSize);
    }
}

zt::LoopbackHttpServer& Server()
{
    static zt::LoopbackHttpServer s_Server;
    // Set up after the server is constructed and once only; the comma expression exists to yield a
    // value for the static.
    static const bool s_Ready = (s_Server.SetResponse("/small", 200, "<ok/>"), true);
    (void)s_Ready;
    return s_Server;
}

void BM_WorkerGets(benchmark::State& state)
{
    const std::string url = Server().GetBaseURL() + "/small";
    qf::ruckus::RuckusSession session {qf::ruckus::RuckusSettings {}};
    for (auto _ : state) {
        qf::Ref<qf::ruckus::URLResource> last;
        // Only the last resource is kept and waited for, so a pass covers all 200 GETs as long as
        // the worker finishes them in the order asked.
        for (int i = 0; i < kGets; ++i)
            last = session.GetURLResource(url);
        // A change that falls between the IsDone test and the Get would not wake the wait, so its
        // limit of 100 brings the loop back to test again.
        while (!last->IsDone())
            last->GetMonitor().WaitForChange(last->GetMonitor().Get(), 100);
    }
}

// libcurl takes any count other than the full one as a write error and ends the transfer, so the
// whole size is reported as consumed.
size_t DiscardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void BM_CurlEasyLoop(benchmark::State& state)
{
    const std::string url = Server().GetBaseURL() + "/small";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    for (auto _ : state) {
        for (int i = 0; i < kGets; ++i) {
            // The reset clears the options but keeps the handle's live connections, so they can be
            // reused between GETs, while each option has to be set again.
            curl_easy_reset(easy);
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
            curl_easy_perform(easy);
        }
    }
    curl_easy_cleanup(easy);
}

// Real time is needed because the session's work happens on another thread: the CPU time of the
// benchmark's own thread would leave out most of the waiting.
BENCHMARK(BM_NimboxBoxAndUnbox)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerGets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlEasyLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Collects the times during the run, so the ratios can be printed only after
    // RunSpecifiedBenchmarks returns. With the 1.2 limit, 10 ms of zlib allows 12 ms of boxing and
    // unboxing.
    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio({"box and unbox / zlib alone, 256 KiB", "BM_NimboxBoxAndUnbox", "BM_ZlibAlone",
                         zt::bench::AtMost(1.2)});
    reporter.PrintRatio({"worker / plain easy loop, 200 small GETs", "BM_WorkerGets", "BM_CurlEasyLoop",
                         zt::bench::AtMost(1.3)});
    benchmark::Shutdown();
    return 0;
}
