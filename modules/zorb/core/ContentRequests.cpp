// The marketing requests: the caches they answer from and the states they
// queue (their requests are built and answered by the wire).
#include "zorb/core/ContentRequests.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ContentRecords.h"
#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"

#include <algorithm>
#include <ctime>

namespace zorb {

namespace {

// An empty user id means none has been given yet. The requests here then go behind a user-id
// request instead of straight into the queue.
bool UserIdNeeded()
{
    return mtxUserInfo().m_VNUID.empty();
}

// Queues `state` for a new request id, behind a user-id request when the
// user has none yet.
int QueueContentState(int state)
{
    CoreController& controller = CoreController::Get();
    // One id covers either route, so the caller waits for the same id whether or not a user id has
    // to be fetched first.
    const int requestId = controller.getNextRequestId();
    if (UserIdNeeded())
        InjectGetUIDRequest(requestId, state);
    else
        controller.addState(state, requestId);
    return requestId;
}

bool IsFresh(std::time_t updated)
{
    return IsCacheFresh(updated, std::time(nullptr), GetSdkConfiguration().mCacheTime);
}

// Does nothing when no alert is set, or when one is already on screen, so a second call does not
// start it again over the first.
void ShowQueuedMessages()
{
    IZorbMessageAlert* alert = GetZorbMessageAlert();
    if (alert && !alert->IsAlertVisible())
        alert->showMessages();
}

} // namespace

bool IsCacheFresh(long long updated, long long now, int cacheSeconds)
{
    // With a cache time of 300 and an update at 1000, the entry is fresh at 1299 and stale at
    // 1300. An update time of 0 means never, and is stale whatever the clock says.
    return updated > 0 && now - updated < cacheSeconds;
}

// Takes one of three ways: no user id queues a request, a fresh list of the same type and language
// answers from memory, and anything else records the new type and language and queues a request.
int GetTickers(int tickerType, int maxTickers)
{
    CheckMTXController();
    ContentRequestSettings& settings = contentRequestSettings();
    ContentRecords& records = GetContentRecords();
    settings.m_iMaxTickers = maxTickers;
    int requestId;
    if (UserIdNeeded()) {
        settings.m_iTickerType = tickerType;
        requestId = QueueContentState(MTX_STATE_GETTICKER);
    } else if (settings.m_iTickerType == tickerType && records.tickersLangCode == GetLanguage() &&
               IsFresh(records.tickersUpdatedtime)) {
        requestId = CoreController::Get().getNextRequestId();
        // Sent delayed, so the caller has the returned id in hand before the event for it arrives.
        MTX_Events_Send_Delayed(Event_GetTickerDone, requestId, TickerListToValue(records.m_TickersList), true);
    } else {
        records.tickersLangCode = GetLanguage();
        settings.m_iTickerType = tickerType;
        requestId = QueueContentState(MTX_STATE_GETTICKER);
    }
    PRINT_LOG("Done Tickers");
    return requestId;
}

int GetBanner(int bannerType)
{
    CheckMTXController();
    ContentRequestSettings& settings = contentRequestSettings();
    ContentRecords& records = GetContentRecords();
    // The cached banner is used only when all of these hold: a user id, a stored banner, the same
    // type, the same language and an age below the cache time. One miss leads to a new request.
    if (!UserIdNeeded() && records.mCachedBanner && settings.m_iBannerType == bannerType &&
        records.bannerLangCode == GetLanguage() && IsFresh(records.bannersUpdatedTime)) {
        const int requestId = CoreController::Get().getNextRequestId();
        MTX_Events_Send_Delayed(Event_GetBannerDone, requestId, *records.mCachedBanner, true);
        return requestId;
    }
    // Another type or language, or a stale banner: never answered from the
    // old one again.
    records.mCachedBanner.reset();
    // The language and type are noted when the request is made, and the next call compares its own
    // with them.
    records.bannerLangCode = GetLanguage();
    settings.m_iBannerType = bannerType;
    return QueueContentState(MTX_STATE_GETBANNER);
}

int GetMessage(int messageType, bool show)
{
    CheckMTXController();
    ContentRequestSettings& settings = contentRequestSettings();
    settings.m_iMessageType = messageType;
    settings.mIAMToShow = show;
    // Checked for being an array before its size or elements are read, as the user info may hold
    // no messages yet.
    const Value& queued = mtxUserInfo().m_Messages;
    if (queued.IsArray() && queued.Size() > 0) {
        // An id is taken even though nothing is queued, so the caller gets one on this path as
        // well.
        const int requestId = CoreController::Get().getNextRequestId();
        if (show)
            ShowQueuedMessages();
        else
            MTX_Events_Send_Delayed(Event_GetMessageDone, requestId, queued.Elements().front(), true);
        return requestId;
    }
    return QueueContentState(MTX_STATE_GETMESSAGE);
}

int ShowMessage()
{
    CheckMTXController();
    const Value& messages = mtxUserInfo().m_Messages;
    if (!messages.IsArray() || messages.Size() == 0)
        return 0;
    if (IZorbMessageAlert* alert = GetZorbMessageAlert())
        alert->showMessages();
    // Tells that messages are pending. The result is 1 even when no alert is set to show them.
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
    // addState has no argument for the address, so it travels in the shared request parameters and
    // must be there before the state is queued.
    Value& params = GetGlobalRequestParams();
    params.SetText("fileURL", url);
    params.SetText("itemIdentifier", url);
    controller.addState(MTX_STATE_DOWNLOADITEM, requestId);
    return requestId;
}

ContentRequestSettings& contentRequestSettings()
{
    static ContentRequestSettings settings;
    return settings;
}

} // namespace zorb
