// The bridge's ticker and server-message requests. Tickers are short news
// lines (a title, a text and a link) for the scrolling news ticker; a server
// message is shown by the SDK in its own view, and the game only learns that
// it was. With a bridge each request goes to the SDK core on the main thread
// and completes on the bridge's game-thread queue; without one (tests of the
// widgets alone) the ticker answer goes straight to the queue the game
// names.
#pragma once

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf {
class FutureBase;
class FutureQueue;
} // namespace qf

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
    // The answer of a finished request, in the order the SDK gave it.
    std::vector<Ticker> m_Tickers;
};

// Starts the ticker request for `tickerType` (the news widget asks for 1).
Ref<GetTickersFuture> GetTickers(int32_t tickerType);

// Has the SDK show its pending server message, if any; finishes once it
// was asked, fails when the messages could not be fetched.
class ShowMessageFuture : public Future<ShowMessageFuture> {
};
Ref<ShowMessageFuture> ShowMessage();

// The main-thread steps and the handlers the dispatcher runs.
void GetTickers_MainThread(FutureBase* future);
void ShowMessage_MainThread(FutureBase* future);
void OnEvent_GetTickersDone(int event, int requestId, FutureBase* future, void* data);
void OnEvent_GetMessageDone(int event, int requestId, FutureBase* future, void* data);

// Without a bridge: the queue on which ticker requests complete (null: they
// complete without running callbacks anywhere).
void SetTickerFutureQueue(FutureQueue* queue);

// Without a bridge (the widgets on their own): the answer ticker requests
// get. Requests made before it wait for it. A finished request carries at
// most its maximum, the first ones; a cancel cancels the waiting and later
// requests. With a bridge the SDK answers instead.
enum class TickerOutcome { Finish, Fail, Cancel };
void SetTickerAnswer(TickerOutcome outcome, std::vector<Ticker> tickers);
// Back to no answer (as at the program's start).
void ClearTickerAnswer();

} // namespace qf::zorb
