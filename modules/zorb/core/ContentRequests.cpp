// The ticker answer is shared by the thread that hands it in and the main
// thread that answers requests, so it is locked; everything else is the main
// thread's.
#include "zorb/core/ContentRequests.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"

#include "qf/MainThreadQueue.h"

#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

namespace zorb {

namespace {

struct TickerRequest {
    int m_RequestId = 0;
    int m_MaxTickers = 0;
};

struct TickerSourceState {
    std::mutex m_Lock;
    bool m_Answered = false;
    std::optional<Value> m_Tickers;
    // Main thread only.
    std::vector<TickerRequest> m_Waiting;
};

TickerSourceState& TickerSource()
{
    static auto* s_State = new TickerSourceState;
    return *s_State;
}

void AnswerTickers(const TickerRequest& request, const std::optional<Value>& tickers)
{
    if (!tickers) {
        MTX_Events_Send_Delayed(Event_GetTickerError, request.m_RequestId, Value(), true);
        return;
    }
    Value list = Value::MakeArray();
    if (tickers->IsArray())
        for (const Value& entry : tickers->Elements()) {
            if (int(list.Size()) >= request.m_MaxTickers)
                break;
            list.Append(entry);
        }
    Value answer = Value::MakeDictionary();
    answer.Set("tickers", std::move(list));
    MTX_Events_Send_Delayed(Event_GetTickerDone, request.m_RequestId, answer, true);
}

// On the main thread: the requests that waited for the answer get it.
void AnswerWaitingTickers()
{
    std::optional<Value> tickers;
    {
        std::lock_guard<std::mutex> lock(TickerSource().m_Lock);
        if (!TickerSource().m_Answered)
            return;
        tickers = TickerSource().m_Tickers;
    }
    std::vector<TickerRequest> waiting = std::exchange(TickerSource().m_Waiting, {});
    for (const TickerRequest& request : waiting)
        AnswerTickers(request, tickers);
}

} // namespace

int GetTickers(int /*tickerType*/, int maxTickers)
{
    TickerRequest request {CoreController::Get().getNextRequestId(), maxTickers};
    std::optional<Value> tickers;
    {
        std::lock_guard<std::mutex> lock(TickerSource().m_Lock);
        if (!TickerSource().m_Answered) {
            TickerSource().m_Waiting.push_back(request);
            return request.m_RequestId;
        }
        tickers = TickerSource().m_Tickers;
    }
    AnswerTickers(request, tickers);
    return request.m_RequestId;
}

void SetTickerSource(std::optional<Value> tickers)
{
    {
        std::lock_guard<std::mutex> lock(TickerSource().m_Lock);
        TickerSource().m_Answered = true;
        TickerSource().m_Tickers = std::move(tickers);
    }
    qf::MainThreadQueue::Get().Run(&AnswerWaitingTickers, false);
}

void ClearTickerSource()
{
    std::lock_guard<std::mutex> lock(TickerSource().m_Lock);
    TickerSource().m_Answered = false;
    TickerSource().m_Tickers.reset();
}

int GetMessage(int /*messageType*/, bool /*show*/)
{
    const int requestId = CoreController::Get().getNextRequestId();
    MTX_Events_Send_Delayed(Event_GetMessageDone, requestId, Value::MakeArray(), true);
    return requestId;
}

int ShowMessage()
{
    CheckMTXController();
    const Value& messages = mtxUserInfo().m_Messages;
    if (!messages.IsArray() || messages.Size() == 0)
        return 0;
    if (IZorbMessageAlert* alert = GetZorbMessageAlert())
        alert->showMessages();
    return 1;
}

int DownloadPackFromURL(const std::string& url)
{
    CheckMTXController();
    CoreController& controller = CoreController::Get();
    const int requestId = controller.getNextRequestId();
    // A product that names the address but holds no bytes yet has no pack
    // to give: it is downloaded, not answered empty.
    if (std::optional<Value::Bytes> pack = GetDescPack(url); pack && !pack->empty()) {
        Value done = Value::MakeDictionary();
        done.Set("content", Value::MakeData(std::move(*pack)));
        done.SetText("itemIdentifier", url);
        MTX_Events_Send_Delayed(Event_DownloadDescPackDone, requestId, done, false);
        return requestId;
    }
    SetDownloadTypeForRequestId(requestId, 2);
    Value& params = GetGlobalRequestParams();
    params.SetText("fileURL", url);
    params.SetText("itemIdentifier", url);
    controller.addState(MTX_STATE_DOWNLOADITEM, requestId);
    return requestId;
}

} // namespace zorb
