// The platform SDK core's hot paths against plain loops over the same data:
// a controller tick over a full queue of mixed priorities, the chain
// manager's answer walk, and the user-id rewrite of queued records.
#include "BenchSupport.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/ZorbWire.h"

#include "qf/MainThreadQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kQueuedRequests = 200;
constexpr int kChains = 50;

// Sends every record at once and answers none; with `requeue` the record
// it sent comes back at the end of the queue, as a new request would, so the
// queue keeps its size and mix.
class SilentWire : public zorb::DefaultZorbWire {
public:
    bool requeue = false;
    // The record is moved from when it is queued again, so the caller must not read its contents
    // after this call. Queuing happens inside the send itself, which means the controller's queue
    // can grow while a send is under way.
    bool SendQueuedRequest(zorb::Value& record) override
    {
        if (requeue)
            zorb::CoreController::Get().addRequestWithDictionary(std::move(record));
        return true;
    }
    // A fixed 2^30, so the result does not depend on the disk of the machine running the
    // benchmark.
    uint64_t getFreeSpace() override { return uint64_t(1) << 30; }
};

// The values repeat every five indices as -1, 2, 4, 1, 3, so 200 requests hold 40 of each. For
// example, index 3 gives 21 % 5 = 1. Zero never comes up, because index * 7 is a multiple of 5
// only when index is, and that case has already returned -1.
int PriorityOf(int index)
{
    // Mostly unprioritised, as the queue usually is, with the start-up
    // chain's 1 to 4 among them.
    return index % 5 == 0 ? -1 : (index * 7) % 5;
}

// Ids start at 1, and numbers are stored as text. A priority of -1 is expressed by leaving the key
// out, so a fifth of the records carry no requestPriority at all.
zorb::Value Record(int index, std::string url)
{
    zorb::Value record = zorb::Value::MakeDictionary();
    record.SetText("requestId", std::to_string(index + 1));
    record.SetText("currState", "20");
    record.SetText("moduleId", "0");
    record.SetText("url", std::move(url));
    int priority = PriorityOf(index);
    if (priority >= 0)
        record.SetText("requestPriority", std::to_string(priority));
    return record;
}

// Puts the process-wide core into a known state for one benchmark. The calling thread is declared
// the main thread and the wire and user ids are set before the controller starts. The destructor
// unhooks the wire before the member itself is destroyed, so the core is not left pointing at a
// dead object. The user ids and the controller's own state are not reset.
struct CoreSetUp {
    SilentWire wire;
    CoreSetUp()
    {
        qf::MainThreadQueue::Get().SetMainThread();
        zorb::SetZorbWire(&wire);
        zorb::mtxUserInfo().m_iHWID = 77;
        zorb::mtxUserInfo().m_VNUID = "4242";
        zorb::CoreController::Get().Start(3);
        zorb::CoreController::Get().mVNDeviceId = "D1";
    }
    ~CoreSetUp() { zorb::SetZorbWire(nullptr); }
};

// Each measured step is a function of its own, so that a profile counts its
// instructions per call apart from the loop's set-up.
[[gnu::noinline]] void TickStep(zorb::CoreController& controller)
{
    // The sort comes first, so that the run works on a queue already in priority order.
    controller.prioritySortRequestQueue();
    controller.Run();
}

// Sort and send one; the sent record comes back at the end.
void BM_ControllerTick(benchmark::State& state)
{
    CoreSetUp core;
    // Without this the sent records would leave the queue for good, and later ticks would measure
    // an ever shorter queue.
    core.wire.requeue = true;
    zorb::CoreController& controller = zorb::CoreController::Get();
    for (int i = 0; i < kQueuedRequests; ++i)
        controller.addRequestWithDictionary(Record(i, "/api/x?uid=4242"));
    for (auto _ : state)
        TickStep(controller);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ControllerTick);

// Orders the keys from highest to lowest, equal keys keeping their order, then moves the first to
// the end as the requeueing wire does. After the first call the list is nearly sorted: a 4 sits at
// the end, and the next sort brings it back behind the other 39.
[[gnu::noinline]] void PlainKeySortStep(std::vector<int>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), std::greater<int>());
    int head = keys.front();
    keys.erase(keys.begin());
    keys.push_back(head);
    benchmark::DoNotOptimize(keys.data());
}

void BM_PlainKeySort(benchmark::State& state)
{
    std::vector<int> keys;
    for (int i = 0; i < kQueuedRequests; ++i)
        keys.push_back(PriorityOf(i));
    for (auto _ : state)
        PlainKeySortStep(keys);
    // One item is one sort and move, not one key, to match the controller's tick.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainKeySort);

// Accepts events 200 and 201 for its own request id and merely counts the answers. Its pending id
// never changes, so the same chain can be answered again in every iteration.
class WaitingChain : public zorb::ChainedRequest {
public:
    explicit WaitingChain(int pending) : m_Pending(pending) {}
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override
    {
        return requestId == m_Pending && (event == 200 || event == 201);
    }
    void handleResponseFromRequestId(int, int, const zorb::Value&) override { ++m_Answers; }
    int getPendingRequestId() const override { return m_Pending; }
    int m_Pending;
    int m_Answers = 0;
};

[[gnu::noinline]] void AnswerWalkStep(zorb::ChainedRequestManager& manager, const zorb::Value& data)
{
    // Request 1025 belongs to the 26th of the 50 chains, so the match lies in the middle of the
    // list rather than at an end.
    manager.handleResponseFromRequestId(1000 + kChains / 2, 200, data);
}

void BM_ManagerAnswerWalk(benchmark::State& state)
{
    CoreSetUp core;
    // Chains left by an earlier run would lengthen the walk, so the manager is destroyed first.
    // The reference must be taken after that, as one taken before would dangle.
    zorb::ChainedRequestManager::destroyInstance();
    zorb::ChainedRequestManager& manager = zorb::ChainedRequestManager::getInstance();
    for (int i = 0; i < kChains; ++i) {
        auto chain = std::make_unique<WaitingChain>(1000 + i);
        chain->initOriginalRequestId(i + 1, 300, 301);
        // Ownership of the chain passes to the manager, and the local pointer is empty afterwards.
        manager.addChainedRequest(std::move(chain));
    }
    zorb::Value data;
    for (auto _ : state)
        AnswerWalkStep(manager, data);
    zorb::ChainedRequestManager::destroyInstance();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ManagerAnswerWalk);

struct Pair {
    int requestId;
    int done;
    int error;
    int answers;
};

// Scans all 50 pairs without stopping at the match. Hiding the id from the optimiser and
// clobbering memory at the end keep the compiler from working out the result in advance or
// dropping the counter writes.
[[gnu::noinline]] void PlainPairMatchStep(std::vector<Pair>& pairs, int requestId)
{
    benchmark::DoNotOptimize(requestId);
    for (Pair& pair : pairs)
        if (pair.requestId == requestId && (pair.done == 200 || pair.error == 200))
            ++pair.answers;
    benchmark::ClobberMemory();
}

void BM_PlainPairMatch(benchmark::State& state)
{
    std::vector<Pair> pairs;
    for (int i = 0; i < kChains; ++i)
        pairs.push_back({1000 + i, 200, 201, 0});
    int requestId = 1000 + kChains / 2;
    for (auto _ : state)
        PlainPairMatchStep(pairs, requestId);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainPairMatch);

// The address holds both fbuid=0 and uid=0, so a rewrite has to tell the two apart. The page
// number makes each record's text different.
std::string QueuedUrl(int index)
{
    return "https://u.example/user/api/iphone/getFriends?hwId=77&sellId=5&fbuid=0&uid=0&page=" +
           std::to_string(index);
}

void BM_ReplaceUserIdInQueue(benchmark::State& state)
{
    CoreSetUp core;
    zorb::CoreController& controller = zorb::CoreController::Get();
    std::vector<zorb::QueuedRequest> queue;
    for (int i = 0; i < kQueuedRequests; ++i)
        queue.emplace_back(Record(i, QueuedUrl(i)));
    for (auto _ : state) {
        state.PauseTiming();
        // The rewrite changes the records in place, so a fresh copy of the queue is put back off
        // the clock. Otherwise later iterations would find the user id already replaced.
        controller.requestsQ = queue;
        state.ResumeTiming();
        controller.replaceVNUIdInPendingRequests();
        benchmark::DoNotOptimize(controller.requestsQ.data());
    }
    state.SetItemsProcessed(state.iterations() * kQueuedRequests);
}
BENCHMARK(BM_ReplaceUserIdInQueue);

// Replaces the first occurrence in each text and leaves a text without one as it is. The texts are
// changed in place, so the caller passes a copy.
[[gnu::noinline]] void PlainReplaceStep(std::vector<std::string>& work, const std::string& from, const std::string& to)
{
    for (std::string& text : work) {
        size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    benchmark::DoNotOptimize(work.data());
}

void BM_PlainSubstringReplace(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (int i = 0; i < kQueuedRequests; ++i)
        texts.push_back(QueuedUrl(i));
    // The leading ampersand keeps the search from matching inside fbuid=0. The replacement is
    // three characters longer, so the page parameter behind it has to be shifted.
    const std::string from = "&uid=0";
    const std::string to = "&uid=4242";
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> work = texts;
        state.ResumeTiming();
        PlainReplaceStep(work, from, to);
    }
    state.SetItemsProcessed(state.iterations() * kQueuedRequests);
}
BENCHMARK(BM_PlainSubstringReplace);

} // namespace

// No files are needed here, so the benchmarks run without a preparation step. The first name of a
// ratio is the measured benchmark and the second its plain base; both must match the registered
// function names.
int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"controller tick over 200 queued requests / sorting their plain keys", "BM_ControllerTick",
          "BM_PlainKeySort", zt::bench::AtMost(1.5)},
         {"chain manager's answer walk over 50 chains / a plain loop matching pairs", "BM_ManagerAnswerWalk",
          "BM_PlainPairMatch", zt::bench::AtMost(2)},
         {"user-id rewrite of 200 queued records / a plain substring replace", "BM_ReplaceUserIdInQueue",
          "BM_PlainSubstringReplace", zt::bench::AtMost(1.5)}});
}
