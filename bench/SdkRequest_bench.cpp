// The SDK's request preparation against formatting addresses alone: the 30
// states the game and its start-up send most, each built into a queued
// request (address, headers, entry) by PrepareAndQueueRequest, against
// snprintf of an address of the same service path and query parameters into
// one reused buffer. And the handling of a 50 KiB catalogue answer, from
// the response entry to its event, against RapidJSON's parse of its bytes.
#include "BenchSupport.h"
#include "SdkBenchSupport.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/RequestPreparation.h"

#include "qf/MainThreadQueue.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Both sides of the first ratio walk this one table, so a state added or removed here changes the
// prepared requests and the formatted addresses together.
constexpr int kStates[] = {1,  3,  4,  5,  8,  10, 11, 14, 18, 19, 20, 22, 23, 24, 25,
                           26, 27, 28, 29, 31, 33, 35, 36, 37, 38, 52, 74, 79, 81, 82};
constexpr int kStateCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);

// The static's initialiser runs on the first call alone. Google Benchmark may enter a benchmark
// function several times while it settles on an iteration count, and each benchmark that needs the
// SDK calls this ahead of its timed loop, so the set-up is neither repeated nor measured.
void PrepareSdk()
{
    static const bool prepared = [] {
        zt::bench::PrepareSdkCore({zorb::ZorbService::M2u, zorb::ZorbService::User, zorb::ZorbService::Drm,
                                   zorb::ZorbService::Product, zorb::ZorbService::Tracking, zorb::ZorbService::Director,
                                   zorb::ZorbService::Cipgl, zorb::ZorbService::S2s});
        return true;
    }();
    (void)prepared;
}

// One step is a whole pass over the table. It is kept out of line, as FormatStep is, so that both
// timed loops pay for one real call per iteration.
[[gnu::noinline]] void PrepareStep()
{
    zorb::CoreController& controller = zorb::CoreController::Get();
    for (int i = 0; i < kStateCount; ++i) {
        // The state is not among the arguments of the call below; it is handed over through the
        // controller, so it has to be set first. The first argument runs from 100 to 129 and is
        // distinct within a step.
        controller.iCurrState = kStates[i];
        zorb::PrepareAndQueueRequestForCurrentState(100 + i, nullptr);
    }
    benchmark::DoNotOptimize(controller.requestsQ.data());
    // Without this the queue would grow by a step's requests on each iteration, and later
    // iterations would measure a longer queue than earlier ones. The clearing is part of the
    // measured time.
    controller.requestsQ.clear();
}

void BM_PrepareAndQueueRequest(benchmark::State& state)
{
    PrepareSdk();
    for (auto _ : state)
        PrepareStep();
    // An iteration prepares 30 requests, so 1,000 iterations count as 30,000 items and the printed
    // rate is per request, not per step.
    state.SetItemsProcessed(state.iterations() * kStateCount);
}
BENCHMARK(BM_PrepareAndQueueRequest);

// Each address overwrites the one before it from the start of the buffer. snprintf returns the
// full length of the text even when it had to cut it to fit, so the sum counts formatted
// characters rather than bytes kept.
[[gnu::noinline]] size_t FormatStep(char* buffer, size_t size, const std::vector<std::string>& paths)
{
    size_t written = 0;
    for (const std::string& path : paths) {
        // The path alone differs between addresses. The constant values still go through
        // conversions, so that the baseline does the number and text formatting of a query instead
        // of copying one ready literal.
        const int length = std::snprintf(buffer, size,
                                         "%s%s?hwId=%d&apiVer=%s&uid=%s&sellId=%d&language=%s&ver=%s&vndeviceid=%s",
                                         "https://services.example.com", path.c_str(), 4242, "1.0.0", "900000001",
                                         2001, "en", "1.0.0", "0");
        written += static_cast<size_t>(length);
        benchmark::DoNotOptimize(buffer);
    }
    return written;
}

void BM_SnprintfAddresses(benchmark::State& state)
{
    PrepareSdk();
    // The same service paths as the prepared requests.
    std::vector<std::string> paths;
    // The paths are cut out of really built requests before timing starts, so BuildRequest costs
    // the baseline nothing.
    for (int requestState : kStates) {
        // A state that yields no request leaves an empty URL and then an empty path. It still
        // takes its place in the list, which keeps the two sides at 30 addresses each.
        std::optional<zorb::PreparedRequest> request =
            zorb::BuildRequest(requestState, zorb::Value::MakeDictionary(), nullptr);
        std::string url = request ? request->url : std::string();
        const size_t start = url.find("/", url.find("://") + 3);
        paths.push_back(start == std::string::npos ? std::string() : url.substr(start, url.find('?') - start));
    }
    std::vector<char> buffer(1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatStep(buffer.data(), buffer.size(), paths));
    state.SetItemsProcessed(state.iterations() * kStateCount);
}
BENCHMARK(BM_SnprintfAddresses);

// Constructed before main runs, so it is registered by the time main asks for the ratios. The two
// names must match the benchmark functions' names exactly. Both sides do 30 addresses per
// iteration, so their times can be divided directly.
const zt::bench::RegisterRatio s_PrepareRatio("PrepareAndQueueRequest / snprintf of the addresses",
                                              "BM_PrepareAndQueueRequest", "BM_SnprintfAddresses",
                                              zt::bench::AtMost(2.0));

// A catalogue answer of about 50 KiB: products with the fields the
// catalogue service sends.
const std::string& CatalogueAnswer()
{
    static const std::string body = [] {
        std::string text = "{\"resultCode\":0,\"items\":[";
        // The size is tested before each product is added, so the text stops at the first product
        // that reaches 51,200 bytes and ends slightly above it, not at exactly 50 KiB.
        for (int i = 0; text.size() < 50 * 1024; ++i) {
            if (i > 0)
                text += ",";
            text += "{\"sellId\":" + std::to_string(3000 + i) + ",\"title\":\"Garden sofa " + std::to_string(i) +
                    "\",\"desc\":\"A sofa for the garden, weatherproof and in three colours\",\"price\":1.99,"
                    "\"packSize\":50000,\"category\":\"furniture\",\"isNew\":true,\"version\":\"1.0.2\","
                    "\"binPackURL\":\"https://cdn.example.com/packs/" + std::to_string(3000 + i) + ".pack\"}";
        }
        return text + "]}";
    }();
    return body;
}

void BM_SendQueuedResponseCatalogue(benchmark::State& state)
{
    PrepareSdk();
    zorb::RequestEngine& engine = zorb::RequestEngine::Get();
    zorb::Value response = zorb::Value::MakeDictionary();
    // The numbers are stored as text, and the catalogue travels as one string inside the entry, so
    // handling it includes reading the JSON out of that string.
    response.SetText("state", std::to_string(zorb::MTX_STATE_GETITEMS));
    response.SetText("requestId", "77");
    response.SetText("moduleId", "0");
    response.SetText("moduleState", "0");
    response.SetText("response", CatalogueAnswer());
    for (auto _ : state) {
        // Every pass hands over an entry of its own, made from the same response. Making it is
        // inside the timed loop and counts against the SDK's side.
        zorb::Value entry = response;
        benchmark::DoNotOptimize(engine.SendQueuedResponse(entry));
    }
    // Counts the catalogue body without the entry's other fields, the same size the RapidJSON side
    // reports, so the two byte rates compare like with like.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(CatalogueAnswer().size()));
}
BENCHMARK(BM_SendQueuedResponseCatalogue);

void BM_RapidJsonParseCatalogue(benchmark::State& state)
{
    const std::string& body = CatalogueAnswer();
    for (auto _ : state) {
        // A new document per pass makes the baseline pay for allocating and freeing its tree each
        // time. This form of Parse reads from a const buffer and leaves it unchanged, so one body
        // serves all passes.
        rapidjson::Document document;
        document.Parse(body.data(), body.size());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_RapidJsonParseCatalogue);

const zt::bench::RegisterRatio s_AnswerRatio("SendQueuedResponse / RapidJSON parse of a 50 KiB catalogue",
                                             "BM_SendQueuedResponseCatalogue", "BM_RapidJsonParseCatalogue",
                                             zt::bench::AtMost(1.5));

} // namespace

// Written out instead of using BENCHMARK_MAIN, because the registered ratios have to be worked out
// from the results after the run.
int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
