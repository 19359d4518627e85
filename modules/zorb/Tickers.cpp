// The stand-in's ticker answers, shared by every thread that asks.
#include "zorb/Tickers.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace qf::zorb {

namespace {

struct TickerState {
    std::mutex m_Lock;
    FutureQueue* m_Queue = nullptr;
    TickerOutcome m_Outcome = TickerOutcome::Finish;
    std::vector<Ticker> m_Tickers;
};

TickerState& Tickers()
{
    static auto* s_State = new TickerState;
    return *s_State;
}

} // namespace

Ref<GetTickersFuture> GetTickers(int32_t tickerType)
{
    Ref<GetTickersFuture> future(new GetTickersFuture);
    future->m_TickerType = tickerType;
    TickerOutcome outcome;
    FutureQueue* queue;
    {
        std::lock_guard<std::mutex> lock(Tickers().m_Lock);
        outcome = Tickers().m_Outcome;
        queue = Tickers().m_Queue;
        if (outcome == TickerOutcome::Finish) {
            const std::vector<Ticker>& source = Tickers().m_Tickers;
            const size_t count = std::min(source.size(), static_cast<size_t>(future->m_MaxTickers));
            future->m_Tickers.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(count));
        }
    }
    switch (outcome) {
    case TickerOutcome::Finish:
        future->SetFutureFinished(queue);
        break;
    case TickerOutcome::Fail:
        future->SetFutureFailed(queue);
        break;
    case TickerOutcome::Cancel:
        future->SetFutureCancelled(queue);
        break;
    }
    return future;
}

void SetTickerFutureQueue(FutureQueue* queue)
{
    std::lock_guard<std::mutex> lock(Tickers().m_Lock);
    Tickers().m_Queue = queue;
}

void SetTickerAnswer(TickerOutcome outcome, std::vector<Ticker> tickers)
{
    std::lock_guard<std::mutex> lock(Tickers().m_Lock);
    Tickers().m_Outcome = outcome;
    Tickers().m_Tickers = std::move(tickers);
}

} // namespace qf::zorb
