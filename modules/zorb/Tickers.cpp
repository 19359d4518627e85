// The ticker and message requests over the bridge, and the answer set for
// requests made without one, shared by every thread that asks.
#include "zorb/Tickers.h"

#include "zorb/BridgeText.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/ContentRecords.h"
#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreStates.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>


namespace qf::zorb {

namespace {

// Answers ticker and message requests along two paths. With a bridge, a request is queued to its
// main-thread step, which asks the SDK core and registers a done and an error handler under the
// returned request id; one of them later ends the future. Without a bridge, ticker requests are
// settled from one mutex-guarded state: the stored answer is used at once, or the future waits
// until SetTickerAnswer supplies one. That path copies what it needs under the lock and completes
// futures after releasing it.
struct TickerState {
    std::mutex m_Lock;
    FutureQueue* m_Queue = nullptr;
    // None until the source has its answer.
    std::optional<TickerOutcome> m_Outcome;
    std::vector<Ticker> m_Tickers;
    // The requests made before the answer.
    std::vector<Ref<GetTickersFuture>> m_Waiting;
};

// Allocated once and never deleted, so a thread still asking during program exit finds a live
// mutex.
TickerState& Tickers()
{
    static auto* s_State = new TickerState;
    return *s_State;
}


// Ends a request as the source says; called without the lock.
void CompleteTickers(GetTickersFuture& future, TickerOutcome outcome, const std::vector<Ticker>& source,
                     FutureQueue* queue)
{
    switch (outcome) {
    case TickerOutcome::Finish: {
        // With 12 source lines and the default maximum of 10, the first 10 are copied; with 3
        // lines, all 3. Failed and cancelled requests get no lines.
        const size_t count = std::min(source.size(), static_cast<size_t>(future.m_MaxTickers));
        future.m_Tickers.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(count));
        future.SetFutureFinished(queue);
        break;
    }
    case TickerOutcome::Fail:
        future.SetFutureFailed(queue);
        break;
    case TickerOutcome::Cancel:
        future.SetFutureCancelled(queue);
        break;
    }
}

} // namespace

Ref<GetTickersFuture> GetTickers(int32_t tickerType)
{
    Ref<GetTickersFuture> future(new GetTickersFuture);
    future->m_TickerType = tickerType;
    if (std::shared_ptr<Impl> bridge = GetBridge()) {
        bridge->m_MainThreadQueue.Add(&GetTickers_MainThread, future.get());
        return future;
    }
    TickerOutcome outcome;
    std::vector<Ticker> source;
    FutureQueue* queue;
    {
        std::lock_guard<std::mutex> lock(Tickers().m_Lock);
        // Testing for an answer and joining the waiting list happen under one lock; otherwise an
        // answer set between the two would miss this request and leave it pending.
        if (!Tickers().m_Outcome) {
            Tickers().m_Waiting.push_back(future);
            return future;
        }
        outcome = *Tickers().m_Outcome;
        source = Tickers().m_Tickers;
        queue = Tickers().m_Queue;
    }
    CompleteTickers(*future, outcome, source, queue);
    return future;
}

void SetTickerFutureQueue(FutureQueue* queue)
{
    std::lock_guard<std::mutex> lock(Tickers().m_Lock);
    // A waiting request uses the queue named when its answer arrives, not when it was made. The
    // pointer is not owned, so name null before destroying the queue.
    Tickers().m_Queue = queue;
}

void SetTickerAnswer(TickerOutcome outcome, std::vector<Ticker> tickers)
{
    std::vector<Ref<GetTickersFuture>> waiting;
    FutureQueue* queue;
    {
        std::lock_guard<std::mutex> lock(Tickers().m_Lock);
        Tickers().m_Outcome = outcome;
        Tickers().m_Tickers = std::move(tickers);
        // Swapping empties the shared list, so a second answer cannot complete the same futures
        // again.
        waiting.swap(Tickers().m_Waiting);
        queue = Tickers().m_Queue;
        // The parameter was moved from above; it is refilled as a private copy that can be read
        // after the lock is released.
        tickers = Tickers().m_Tickers;
    }
    for (const Ref<GetTickersFuture>& future : waiting)
        CompleteTickers(*future, outcome, tickers, queue);
}

void ClearTickerAnswer()
{
    std::lock_guard<std::mutex> lock(Tickers().m_Lock);
    // Waiting requests and the named queue are kept; only the answer goes.
    Tickers().m_Outcome.reset();
    Tickers().m_Tickers.clear();
}

Ref<ShowMessageFuture> ShowMessage()
{
    Ref<ShowMessageFuture> future(new ShowMessageFuture);
    std::shared_ptr<Impl> bridge = GetBridge();
    // Without the SDK there is no message to show.
    if (!bridge) {
        future->SetFutureFinished(nullptr);
        return future;
    }
    bridge->m_MainThreadQueue.Add(&ShowMessage_MainThread, future.get());
    return future;
}

void GetTickers_MainThread(FutureBase* future)
{
    const int requestId = ::zorb::GetTickers(static_cast<GetTickersFuture*>(future)->m_TickerType,
                                             static_cast<GetTickersFuture*>(future)->m_MaxTickers);
    if (EventDispatcher* dispatcher = GetEventDispatcher()) {
        dispatcher->AddEventHandler(::zorb::Event_GetTickerDone, requestId, &OnEvent_GetTickersDone, future);
        dispatcher->AddErrorEventHandler(::zorb::Event_GetTickerError, requestId, &OnEvent_Error, future);
    }
}

void ShowMessage_MainThread(FutureBase* future)
{
    // Fetched without showing: the bridge shows them once they are in.
    const int requestId = ::zorb::GetMessage(4, false);
    if (EventDispatcher* dispatcher = GetEventDispatcher()) {
        dispatcher->AddEventHandler(::zorb::Event_GetMessageDone, requestId, &OnEvent_GetMessageDone, future);
        dispatcher->AddErrorEventHandler(::zorb::Event_GetMessageError, requestId, &OnEvent_Error, future);
    }
}

void OnEvent_GetTickersDone(int, int, FutureBase* future, void* data)
{
    auto* request = static_cast<GetTickersFuture*>(future);
    // Without data the request still finishes, with an empty list.
    if (const auto* answer = static_cast<const ::zorb::Value*>(data)) {
        // Read without touching the SDK's own list: its cache time is the
        // answer's, not this reading's.
        for (const ::zorb::Ticker& ticker : ::zorb::ReadTickerList(*answer))
            request->m_Tickers.push_back({ticker.m_iTickerId, WideFromUtf8(ticker.m_Title), WideFromUtf8(ticker.m_URL),
                                          WideFromUtf8(ticker.m_Message)});
    }
    request->SetFutureFinished(GetGameThreadFutureQueue());
}

void OnEvent_GetMessageDone(int, int, FutureBase* future, void*)
{
    ::zorb::ShowMessage();
    // Finished only after the SDK was told to show the message; a failed fetch goes to the error
    // handler instead.
    future->SetFutureFinished(GetGameThreadFutureQueue());
}

} // namespace qf::zorb
