// One connection per request, kept by request id from its start until its
// answer was handled, so that a cancellation finds it and the download
// progress can be read from it.
#include "zorb/wire/RequestEngine.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/wire/RequestPreparation.h"
#include "zorb/wire/ResponseHandling.h"

#include <algorithm>

namespace zorb {

namespace {

// The code carried by the end of a cancelled request; a refused one carries "-1" instead.
constexpr const char* kCancelled = "-1111";

// Some events carry their code as bare text, others in a dictionary under "resultCode" or
// "errorCode". `EndEventOf` picks the shape per event, so the two helpers are not interchangeable.
Value ResultCode(const char* code)
{
    Value data = Value::MakeDictionary();
    data.SetText("resultCode", code);
    return data;
}

Value ErrorCode(const char* code)
{
    Value data = Value::MakeDictionary();
    data.SetText("errorCode", code);
    return data;
}

Value FacebookConnectionError()
{
    Value data = Value::MakeDictionary();
    data.SetText("errorType", "Facebook Connection Error");
    data.SetText("errorField", "");
    data.SetText("errorCode", "-1003");
    data.SetText("errorReason", "");
    data.SetText("errorSeverity", "");
    return data;
}

// The error event of a state and its data when the request ends without an
// answer (cancelled, or refused with `code`); nothing for the states whose
// callers learn it otherwise (user and device ids).
struct EndEvent {
    // Below zero means there is no event to send; callers test this before using `data`.
    int event = -1;
    Value data;
};

// Not a plain lookup: it also clears the Facebook login wait and the request's download type. Call
// it once for each request that ends, and only when the request really ends.
EndEvent EndEventOf(int state, int requestId, int itemSellId, const char* code)
{
    const Value text = Value::MakeText(code);
    switch (state) {
    case MTX_STATE_LOGSERVER:
        return {Event_PostEventsError, text};
    case MTX_STATE_GETVNUID:
    case MTX_STATE_GETANONVNUID:
    case MTX_STATE_GETLATESTVNUID:
    case MTX_STATE_VALIDATE_DEVICEID:
    case MTX_STATE_GETVNDEVICEID:
        return {};
    case MTX_STATE_GETHWID:
        // A hardware id request normally ends silently, but a Facebook login waiting on it has to
        // be told. The flag is cleared first, so the same wait is not reported twice.
        if (IsWaitingForFacebookLogin()) {
            SetWaitingForFacebookLogin(false);
            return {Event_FBLoginError, FacebookConnectionError()};
        }
        return {};
    case MTX_STATE_REGISTERTOKEN:
        return {Event_RegisterTokenError, text};
    case MTX_STATE_DOWNLOADITEM:
    case MTX_STATE_DOWNLOADITEM_GETURL: {
        // The type has to be read before it is cleared, as it chooses the event: 2 is a
        // description pack, 1 an asset, and any other value a store item, whose data also names
        // the sell id.
        const int type = GetDownloadTypeForRequestId(requestId);
        ClearDownloadTypeForRequestId(requestId);
        if (type == 2)
            return {Event_DownloadDescPackError, ResultCode(code)};
        if (type == 1)
            return {Event_DownloadAssetError, ResultCode(code)};
        Value data = ResultCode(code);
        data.SetText("itemSellId", std::to_string(itemSellId));
        return {Event_DownloadItemError, data};
    }
    case MTX_STATE_CLEAR_USERFEEDS:
        return {Event_ClearFeedsError, ErrorCode(code)};
    case MTX_STATE_GETREGISTRATIONMESSAGES:
        return {243, ErrorCode(code)};
    case MTX_STATE_GETOPTIONALREGISTRATIONFIELDS:
        return {245, ErrorCode(code)};
    case MTX_STATE_GETBANNER:
        return {Event_GetBannerError, text};
    case MTX_STATE_GETTICKER:
        return {Event_GetTickerError, text};
    case MTX_STATE_GETMESSAGE:
        return {Event_GetMessageError, text};
    case MTX_STATE_GETITEMS:
        return {Event_GetAvailableItemsError, text};
    case MTX_STATE_RESTOREITEMS:
        return {Event_RestoreItemsError, ResultCode(code)};
    case MTX_STATE_GETTHUMBS:
        return {Event_GetBannersError, text};
    case MTX_STATE_GETCATS:
        return {Event_GetCategoriesError, text};
    case MTX_STATE_GETSELLIDS:
        return {Event_GetStoreBadgesCountError, text};
    default:
        return {};
    }
}

// Both ends are included. Cancelling a request in this range sends the one social server error
// instead of an event of its own state.
bool IsBackEndState(int state)
{
    return state >= MTX_STATE_GET_USER_INDIRECT && state <= 70;
}

int IntAt(const Value& record, const char* key)
{
    return IntOf(record.Find(key));
}

} // namespace

// The states that hold back the rest of the queue while they run. `SendQueuedRequest` pauses by
// this test, and `SendQueuedResponse` and `CancelNetworkRequest` release by it, so a state must
// give the same result in all three or the queue could stay paused.
bool PausesRequestQueue(int state)
{
    switch (state) {
    case MTX_STATE_LOGSERVER:
    case MTX_STATE_GETVNUID:
    case MTX_STATE_GETANONVNUID:
    case MTX_STATE_GETLATESTVNUID:
    case MTX_STATE_GETHWID:
    case MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES:
    case MTX_STATE_VALIDATE_DEVICEID:
    case MTX_STATE_GETVNDEVICEID:
        return true;
    default:
        return false;
    }
}

// The first configuration wins: from -1, a call with 0 is stored and returns true, another 0
// returns true again, and a later 1 returns false and leaves 0 in place.
bool SetIACConfig(int config)
{
    int& current = sdkStartUpState().mIACConfig;
    // The game builds its content screens for one configuration: a second,
    // different one would leave requests of the first refused halfway.
    if (current != -1 && current != config) {
        PRINT_LOG("Warning!!!!!!Game can set and use only one IAC configuration either DL or UI.");
        return false;
    }
    current = config;
    return true;
}

bool IsValidRequest(int /*requestId*/, int state)
{
    // A request id the switchboard knows an owner of is always valid; the
    // switchboard fills that in, until then every request is checked.
    SdkStartUpState& startUp = sdkStartUpState();
    // The state lists hold numbers as text, so the state is compared in its decimal form.
    const std::string text = std::to_string(state);
    const auto listed = [&](const std::vector<std::string>& states) {
        return std::find(states.begin(), states.end(), text) != states.end();
    };
    // Checking can itself settle the configuration: with none chosen yet, the first request in
    // `mIACDLStates` fixes it to 0, and a later `SetIACConfig(1)` is refused. The order matters,
    // as the refusal below must see the value after this step. `mKOTANConfig` is only read.
    const bool iacState = listed(startUp.mIACDLStates);
    if (startUp.mIACConfig == -1 && iacState)
        SetIACConfig(0);
    if (startUp.mIACConfig == 1 && iacState)
        return false;
    if (startUp.mKOTANConfig == 1 && listed(startUp.mKOTANDLStates))
        return false;
    return true;
}

RequestEngine& RequestEngine::Get()
{
    static RequestEngine* engine = new RequestEngine;
    return *engine;
}

// The held bytes and the downloaded count belong to `CoreNetwork` as a whole, not to a connection,
// so dropping the connections would leave them behind; they are cleared by hand.
void RequestEngine::Reset()
{
    m_Connections.clear();
    iItemSellId = 0;
    iNetworkState = 0;
    m_iDSellId = 0;
    CoreNetwork::dCachedData().clear();
    CoreNetwork::downloadedBytesSize() = 0;
}

// The map keeps ownership. The pointer is good only until the request's answer was handled, it is
// cancelled or the engine is reset; null when the id has no connection.
CoreNetwork* RequestEngine::ConnectionOf(int requestId)
{
    auto found = m_Connections.find(requestId);
    return found == m_Connections.end() ? nullptr : found->second.get();
}

// Works out the byte range of a store item from the pack size in the product list and the bytes
// already held. With 4000 bytes held for the same item and a pack of 10000, it asks for 4000 to
// 9999, both ends being indexes.
void RequestEngine::SetUpResume(CoreNetwork& connection)
{
    int packSize = 0;
    if (std::map<std::string, MTXProduct>* products = ZorbStore().mtxProdsList()) {
        auto found = products->find(std::to_string(iItemSellId));
        if (found != products->end())
            packSize = found->second.m_iPackSize;
    }
    // `m_iDSellId` names the item the held bytes belong to. Another item's bytes must go before
    // its download starts, or two packs would be joined into one.
    if (iItemSellId == m_iDSellId) {
        connection.resumingDownload = true;
        connection.startingByteIdx = static_cast<int>(CoreNetwork::dCachedData().size());
    } else {
        CoreNetwork::dCachedData().clear();
        m_iDSellId = iItemSellId;
        connection.startingByteIdx = 0;
    }
    // A pack of unknown size is asked for to its end.
    connection.endingByteIdx = packSize > 0 ? packSize - 1 : 0;
}

void RequestEngine::PrepareAndQueueRequest(int requestId, const Value* parameters)
{
    PrepareAndQueueRequestForCurrentState(requestId, parameters);
}

// Takes one queued record to a connection, or ends it here when it is refused, aborted or
// answerable locally. Each of these roads returns true, so the result does not tell whether
// anything was sent; failures arrive through events or the response queue.
bool RequestEngine::SendQueuedRequest(Value& record)
{
    CoreController& controller = CoreController::Get();
    const int state = IntAt(record, "currState");
    const int requestId = IntAt(record, "requestId");
    controller.iCurrState = state;
    controller.iReturnState = IntAt(record, "returnState");
    if (!IsValidRequest(requestId, state)) {
        PRINT_LOG("************ This request is not supported in the current ZORB configuration! ************");
        PRINT_LOG("************ Request ID: " + std::to_string(requestId) + " State: " + std::to_string(state) +
                  " ************");
        // Its caller learns that it ended rather than waiting for good.
        EndEvent end = EndEventOf(state, requestId, IntAt(record, "sellId"), "-1");
        // A state without an end event of its own still reports a general server error here,
        // whereas a cancellation of such a state stays silent.
        MTX_Events_Send_By_CRManager(end.event >= 0 ? end.event : Event_ServerError, requestId,
                                     end.event >= 0 ? end.data : Value::MakeText("-1"), false);
        return true;
    }
    iItemSellId = IntAt(record, "sellId");
    // A restore aborted while it waited in the queue is dropped before a connection is made, and
    // no event is sent from here.
    if (state == MTX_STATE_RESTOREITEMS) {
        if (MTXTransObserver* observer = ZorbStore().GetTransObserver(); observer && observer->restoreAborted)
            return true;
    }
    if (state == MTX_STATE_GETAPPSELLID) {
        // Answered here: the app's sell id is known locally, so the answer
        // is a success (an empty body would read as a failure).
        Value response = Value::MakeDictionary();
        // The keys are the ones `SendQueuedResponse` reads, so this goes through the same handling
        // as an answer from the network.
        response.SetText("state", std::to_string(state));
        response.SetText("requestId", std::to_string(requestId));
        response.SetText("moduleId", "0");
        response.SetText("moduleState", "0");
        response.SetText("itemSellId", std::to_string(iItemSellId));
        response.SetText("response", "{\"resultCode\":0}");
        controller.responseQ.push_back(std::move(response));
        return true;
    }
    iNetworkState = state;
    // Paused before the connection starts, so the requests behind this one wait for its answer.
    // The release comes with the answer or the cancellation.
    if (PausesRequestQueue(state))
        controller.pausePendingRequests();
    auto connection = std::make_unique<CoreNetwork>();
    connection->resumingDownload = false;
    connection->startingByteIdx = 0;
    connection->networkState = state;
    connection->moduleId = IntAt(record, "moduleId");
    connection->moduleState = IntAt(record, "moduleState");
    connection->requestId = requestId;
    if (const Value* identifier = record.Find("itemIdentifier"); identifier && identifier->IsText())
        connection->itemIdentifier = identifier->AsText();
    connection->itemSellId = iItemSellId;
    PRINT_LOG("sendRequest::Request Id: " + std::to_string(requestId));

    const std::string& url = record.TextOf("url");
    const std::string& method = record.TextOf("requestType");
    const Value* headerValue = record.Find("requestHeaders");
    const Value headers = headerValue && headerValue->IsDictionary() ? *headerValue : Value::MakeDictionary();
    const Value* body = record.Find("postData");
    // A named empty buffer gives the reference below something to bind to that lives as long as
    // the call, when the record has no body.
    const Value::Bytes noBody;
    const Value::Bytes& bytes = body ? body->AsData() : noBody;
    bool started = false;
    if (method == "POST") {
        started = connection->NetworkingURLPostRequest(url, bytes, headers);
    } else if (method == "PUT" || method == "DELETE") {
        // DELETE may carry a body too; any method other than POST, PUT and DELETE is sent as a GET
        // and its body is left out.
        started = connection->NetworkingURLRequest(url, headers, method, bytes);
    } else {
        if (state == MTX_STATE_DOWNLOADITEM) {
            const int type = GetDownloadTypeForRequestId(requestId);
            // Only a store item shares the held bytes; an asset or a pack
            // resumes from its own.
            connection->usesSharedResumeBytes = type == 0;
            // The range has to be on the connection before the request starts below. It relies on
            // `iItemSellId` having been set from this record above.
            if (type == 0)
                SetUpResume(*connection);
        }
        started = connection->NetworkingURLRequest(url, headers, "GET");
    }
    if (!started) {
        // A request the connection refused (a bad address) fails as a
        // failed connection does, so its caller is answered.
        Value failed = Value::MakeDictionary();
        failed.SetText("state", std::to_string(state));
        failed.SetText("requestId", std::to_string(requestId));
        failed.SetText("moduleId", std::to_string(connection->moduleId));
        failed.SetText("moduleState", std::to_string(connection->moduleState));
        failed.SetText("itemSellId", std::to_string(iItemSellId));
        // This mark sends the queued answer to the error callback. Queueing it, rather than
        // calling the callback here, lets the usual clean-up release a paused queue and drop the
        // connection.
        failed.SetText("error", "1");
        controller.responseQ.push_back(std::move(failed));
    }
    // A connection that failed to start is kept as well, so a cancellation can still find it until
    // its queued failure is handled. Storing under an id already present destroys the earlier
    // connection.
    m_Connections[requestId] = std::move(connection);
    controller.iCurrState = MTX_STATE_PROCESSING;
    return true;
}

// Hands one answer to the error, download or plain callback, then undoes what sending set up: the
// pending mark, the queue's pause, the request id and the connection. An error mark wins over a
// download mark.
bool RequestEngine::SendQueuedResponse(Value& response)
{
    CoreController& controller = CoreController::Get();
    controller.bResponseInPending = true;
    const int state = IntAt(response, "state");
    const int moduleId = IntAt(response, "moduleId");
    const int moduleState = IntAt(response, "moduleState");
    const int requestId = IntAt(response, "requestId");
    const bool error = IntAt(response, "error") != 0;
    const bool download = IntAt(response, "download") != 0;
    const std::string& itemIdentifier = response.TextOf("itemIdentifier");
    // Another request may have changed the engine's item since this one was sent, so it is set
    // back to the answer's own before the callbacks run.
    iItemSellId = IntAt(response, "itemSellId");
    PRINT_LOG("*************************Processing Response: Begin********************");
    PRINT_LOG("REQUEST ID: " + std::to_string(requestId));
    if (error) {
        NetworkHandler_ErrorCallBack(state, requestId, moduleId, moduleState);
    } else if (download) {
        const Value* body = response.Find("response");
        // A body that is not raw data still reaches the download callback, as a null pointer with
        // size 0.
        const Value::Bytes* bytes = body && body->GetKind() == Value::Kind::Data ? &body->AsData() : nullptr;
        const size_t size = bytes ? bytes->size() : 0;
        NetworkHandler_DownloadCallBack(bytes, size, size, requestId, itemIdentifier);
    } else {
        const std::string& body = response.TextOf("response");
        NetworkHandler_CallBack(state, body, body.size(), requestId, moduleId, moduleState, itemIdentifier);
    }
    // The back-end's friends' stats answer keeps the queue blocked until its
    // handling releases it.
    if (state != MTX_STATE_POST_USER_LIST_STATS) {
        controller.bResponseInPending = false;
        if (PausesRequestQueue(state))
            controller.unpausePendingRequests();
    }
    // Released only after the callback, so the id and its connection are still there while the
    // answer is handled. Erasing by id does no harm if the callback already cancelled this
    // request.
    controller.RemoveRequestId(requestId);
    m_Connections.erase(requestId);
    PRINT_LOG("*************************Processing Response: End********************");
    return true;
}

// An id without a connection may belong to a chain of requests, so it is passed to the chain
// manager. On both roads the id is freed at the end.
void RequestEngine::CancelNetworkRequest(int requestId)
{
    CoreController& controller = CoreController::Get();
    auto found = m_Connections.find(requestId);
    if (found == m_Connections.end()) {
        ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
    } else {
        CoreNetwork& connection = *found->second;
        const int state = connection.networkState;
        connection.CancelRequest();
        if (IsBackEndState(state)) {
            MTX_Events_Send_By_CRManager(Event_SocialServerError, requestId, Value::MakeText(kCancelled), false);
        } else {
            // Sent while the connection is still in the map, as its sell id goes into the download
            // error; a state without an end event is cancelled silently.
            EndEvent end = EndEventOf(state, requestId, connection.itemSellId, kCancelled);
            if (end.event >= 0)
                MTX_Events_Send_By_CRManager(end.event, requestId, end.data, false);
        }
        if (PausesRequestQueue(state))
            controller.unpausePendingRequests();
        m_Connections.erase(requestId);
    }
    controller.RemoveRequestId(requestId);
    // The transaction observer is touched only when it follows this very request; cancelling every
    // request resets it whatever its id.
    if (MTXTransObserver* observer = ZorbStore().GetTransObserver(); observer && observer->requestId == requestId) {
        observer->restoreState = 2;
        observer->purchaseState = 2;
    }
}

void RequestEngine::MTX_CancelAllRequests()
{
    CheckMTXController();
    CancelEveryRequestButTheAutoLogin();
}

void RequestEngine::CancelEveryRequestButTheAutoLogin()
{
    CoreController& controller = CoreController::Get();
    const int autoLogin = GetAutoLoginRequestId();
    // The ids are copied first because each cancellation removes entries from the containers being
    // walked. Both sources are needed, as an id can be in use without a connection; with 3 and 5
    // in use and connections 5 and 8, the list becomes 3, 5, 8, so 5 is cancelled once.
    std::vector<int> live;
    for (const auto& [key, value] : controller.networkRequests.Entries())
        live.push_back(std::atoi(key.c_str()));
    for (const auto& [requestId, connection] : m_Connections)
        live.push_back(requestId);
    std::sort(live.begin(), live.end());
    live.erase(std::unique(live.begin(), live.end()), live.end());
    for (int requestId : live) {
        if (requestId != autoLogin)
            CancelNetworkRequest(requestId);
    }
    controller.removeAllPendingRequests();
    // Asked before the table is replaced, as afterwards the answer would be lost. The automatic
    // login's connection was skipped above, so its id must go back to match it.
    const bool autoLoginLive = controller.IsRequestIdInUse(autoLogin);
    controller.networkRequests = Value::MakeDictionary();
    if (autoLoginLive)
        controller.networkRequests.SetText(std::to_string(autoLogin), std::to_string(autoLogin));
    controller.unpausePendingRequests();
    controller.iReturnState = 0;
    // The Facebook login's id is entered again even when the loop above cancelled it, so it stays
    // listed as in use.
    if (ISocialInfo* social = GetSocialInfo(); social && social->fbLoginRequestId >= 0)
        controller.networkRequests.SetText(std::to_string(social->fbLoginRequestId),
                                           std::to_string(social->fbLoginRequestId));
    if (MTXTransObserver* observer = ZorbStore().GetTransObserver()) {
        observer->restoreState = 2;
        observer->purchaseState = 2;
    }
}

// A snapshot of shared values, not of one chosen request: the item follows the last request or
// answer, the state the last connection set up, and the byte counts are common to all connections.
DownloadProgress RequestEngine::GetDownloadProgress()
{
    DownloadProgress progress;
    progress.iItemSellId = iItemSellId;
    progress.iNetworkState = iNetworkState;
    progress.cachedBytes = static_cast<int64_t>(CoreNetwork::dCachedData().size());
    progress.downloadedBytes = CoreNetwork::downloadedBytesSize();
    return progress;
}

// A negative `requestId` asks for a new one, and the id actually used is returned. The module's
// values travel through the global request parameters, so they are filled in before `addState`,
// and a later call overwrites them.
int MTX_AddModuleState(int moduleId, int moduleState, const Value& params, int requestId)
{
    CheckMTXController();
    CoreController& controller = CoreController::Get();
    if (requestId < 0)
        requestId = controller.getNextRequestId();
    Value& requestParams = GetGlobalRequestParams();
    requestParams.SetNumber("moduleId", moduleId);
    requestParams.SetNumber("moduleState", moduleState);
    requestParams.Set("paramDict", params);
    controller.addState(MTX_STATE_MODULE, requestId);
    return requestId;
}

void MTX_CancelAllRequests()
{
    RequestEngine::Get().MTX_CancelAllRequests();
}

void RequestEngine::RegisterDeviceToken(const Value::Bytes& token)
{
    RegisterDeviceTokenPrivate(Value::MakeData(token), std::nullopt);
}

} // namespace zorb
