// The platform SDK's ticker request as the game makes it: short news lines
// (a title, a text and a link) for the scrolling news ticker. Until the SDK
// exists the answer comes from a settable source: the request completes on
// the queue the game names (its game-thread queue), finished with the
// tickers set, failed or cancelled; at once when the source has its answer,
// else when the answer is set, as a request over the network would.
#pragma once

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf {
class FutureQueue;
}

namespace qf::zorb {

// One news line.
struct Ticker {
    int32_t m_ID = 0;
    std::wstring m_Title;
    std::wstring m_URL;
    std::wstring m_Message;

    bool operator==(const Ticker& other) const = default;
};

class GetTickersFuture : public Future<GetTickersFuture> {
public:
    // The kind of tickers asked for, and how many at most.
    int32_t m_TickerType = 0;
    int32_t m_MaxTickers = 10;
    // The answer of a finished request, in the order the source gave it.
    std::vector<Ticker> m_Tickers;
};

// Starts the ticker request for `tickerType` (the news widget asks for 1).
Ref<GetTickersFuture> GetTickers(int32_t tickerType);

// The queue on which ticker requests complete (their callbacks run where it
// is flushed); null: they complete without running callbacks anywhere.
void SetTickerFutureQueue(FutureQueue* queue);

// How the waiting and the next ticker requests end, and the tickers a
// finished one carries (at most its maximum, the first ones).
enum class TickerOutcome { Finish, Fail, Cancel };
void SetTickerAnswer(TickerOutcome outcome, std::vector<Ticker> tickers);
// Back to no answer (as at the program's start): requests wait for the next
// SetTickerAnswer.
void ClearTickerAnswer();

} // namespace qf::zorb
