// The stand-in's ticker answers, shared by every thread that asks.
#include "zorb/Tickers.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace qf::zorb {

namespace {

struct TickerState {
    std::mutex m_Lock;
    FutureQueue* m_Queue = nullptr;
    // None until the source has its answer.
    std::optional<TickerOutcome> m_Outcome;
    std::vector<Ticker> m_Tickers;
    // The requests made before the answer.
    std::vector<Ref<GetTickersFuture>> m_Waiting;
};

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
    TickerOutcome outcome;
    std::vector<Ticker> source;
    FutureQueue* queue;
    {
        std::lock_guard<std::mutex> lock(Tickers().m_Lock);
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
        waiting.swap(Tickers().m_Waiting);
        queue = Tickers().m_Queue;
        tickers = Tickers().m_Tickers;
    }
    for (const Ref<GetTickersFuture>& future : waiting)
        CompleteTickers(*future, outcome, tickers, queue);
}

void ClearTickerAnswer()
{
    std::lock_guard<std::mutex> lock(Tickers().m_Lock);
    Tickers().m_Outcome.reset();
    Tickers().m_Tickers.clear();
}

} // namespace qf::zorb
