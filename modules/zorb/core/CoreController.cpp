// The request controller's queue and tick: ids, queuing states with the
// director and device-id requests put in front of those that need them, the
// priority order, the rewrites of queued records when an identifier arrives
// and the removals that answer the requests they drop.
#include "zorb/core/CoreController.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/core/ZorbWire.h"

#include "qf/MainThreadQueue.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zorb {

namespace {

// The timer runs six times a second, and one tick sends at most one request and hands on at most
// one response.
constexpr double kTickSeconds = 1.0 / 6.0;
// How long a request may stay unanswered before the tick reports a server error for it.
constexpr double kResponseTimeoutSeconds = 40;
// Ids run from 0 to 9999. It also bounds the search for a free id, which then tries each id once.
constexpr unsigned kRequestIdLimit = 10000;
// This hardware id counts as not known yet. The replacement code further down searches for the
// same number as text, so the two must change together.
constexpr int kPlaceholderHardwareId = 9879;
constexpr double kDeviceIdRetrySeconds = 60;

// Both hooks are null until their setters are called, and the tick tests each before calling it.
bool (*s_TelemetryFlush)() = nullptr;
bool (*s_AdTrackingHasEvents)() = nullptr;

// Taken from the queue that also drives the tick, so the timeouts and the timer follow the same
// clock.
double Now()
{
    return qf::MainThreadQueue::Get().Now();
}

int StateOf(const Value& record)
{
    return IntOf(record.Find("currState"));
}

// A module id above 0 marks a module's record. Searches by state leave these out, so that a
// module's state with the same number is not taken for one of the core's.
bool IsCoreRequest(const QueuedRequest& record)
{
    return record.ModuleId() <= 0;
}

// The state a record needs done before it, 82 (the device id) or 0.
int PredecessorOfState(int state)
{
    switch (state) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 55:
    case 57:
    case 80:
        return 82;
    default:
        return 0;
    }
}

// Where `parameter` ("key=value") stands as a whole query parameter of `url`:
// after "?" or "&" and up to "&" or the end, so "fbuid=0" and "uid=0123" are
// not "uid=0". npos when it does not.
size_t FindQueryParameter(std::string_view url, std::string_view parameter)
{
    for (size_t at = url.find(parameter); at != std::string_view::npos; at = url.find(parameter, at + 1)) {
        // In "?fbuid=0&uid=0" the first hit for "uid=0" is at 3, behind a "b", and is passed over.
        // The next one, at 9, follows "&" and runs to the end, so 9 is returned.
        size_t end = at + parameter.size();
        bool starts = at > 0 && (url[at - 1] == '?' || url[at - 1] == '&');
        bool ends = end == url.size() || url[end] == '&';
        if (starts && ends)
            return at;
    }
    return std::string_view::npos;
}

// In the record's "url", the value of the first `key` parameter whose value
// is the earliest of `values` present becomes `newValue`: one walk over the
// key's whole parameters, and the address is copied only when one matches.
// Calls `visit(start, end)` for every parameter of `url`, in order: `start`
// just after a "?" or "&", `end` at the next "&" or the end of `url`, until
// `visit` says to stop. One search for "&" finds each "&" once.
template <class Visit>
void ForEachParameter(std::string_view url, Visit visit)
{
    const char* const begin = url.data();
    const char* const end = begin + url.size();
    // Gives the end of the address when no "&" is left, so the comparisons below need no test for
    // null.
    auto ampersandFrom = [end](const char* from) {
        const char* found = static_cast<const char*>(std::memchr(from, '&', size_t(end - from)));
        return found ? found : end;
    };
    const char* question = static_cast<const char*>(std::memchr(begin, '?', url.size()));
    if (question && std::memchr(question + 1, '?', size_t(end - question - 1))) {
        // More than one "?": the rare address walked character by character.
        for (const char* at = begin; at != end; ++at)
            if ((*at == '?' || *at == '&') && !visit(size_t(at + 1 - begin), size_t(ampersandFrom(at + 1) - begin)))
                return;
        return;
    }
    const char* ampersand = ampersandFrom(begin);
    while (true) {
        // Takes whichever separator comes first. For "/a?x=1&y=2" the "?" at 2 gives the range 3
        // to 6, then the "&" at 6 gives 7 to 10, and the walk stops at the end.
        const char* at = question && (question < ampersand) ? question : ampersand;
        if (at == end)
            return;
        // The separator just used is moved on before the visit. With the "?" gone, the next round
        // looks at "&" alone; after an "&", the following one becomes the end of this parameter.
        if (at == question)
            question = nullptr;
        else
            ampersand = ampersandFrom(at + 1);
        // The value runs to the next "&", past a "?" that comes first.
        if (!visit(size_t(at + 1 - begin), size_t(ampersand - begin)))
            return;
    }
}

bool ReplaceFirstQueryParameter(QueuedRequest& record, std::string_view key,
                                std::initializer_list<std::string_view> values, std::string_view newValue)
{
    const std::string& text = record.Url();
    // The earliest of `values` wins, and of equal ones the first in the
    // address.
    size_t best = values.size();
    size_t bestAt = std::string::npos;
    size_t bestSize = 0;
    ForEachParameter(text, [&](size_t start, size_t end) {
        const size_t equals = start + key.size();
        // The length is tested first so that the next read stays inside this parameter. Asking for
        // "=" right after the key also turns away longer keys that merely begin with it.
        if (equals >= end || text[equals] != '=' || text.compare(start, key.size(), key) != 0)
            return true;
        const size_t valueStart = equals + 1;
        const std::string_view value(text.data() + valueStart, end - valueStart);
        size_t index = 0;
        for (std::string_view candidate : values) {
            // Only a candidate earlier than the best so far can still win. With "(null)" before
            // "0", the address "?uid=0&uid=(null)" first notes the 0, then prefers the (null) and
            // ends the walk there.
            if (index >= best)
                break;
            if (value == candidate) {
                best = index;
                bestAt = valueStart;
                bestSize = value.size();
                break;
            }
            ++index;
        }
        return best > 0;
    });
    if (bestAt == std::string::npos)
        return false;
    // Positions rather than pointers were kept, so they remain valid while the text is edited. The
    // new value goes in exactly as given.
    return record.EditUrl([&](std::string& url) { url.replace(bestAt, bestSize, newValue); });
}

bool HasQueryParameter(const QueuedRequest& record, std::string_view parameter)
{
    return FindQueryParameter(record.Url(), parameter) != std::string_view::npos;
}

// A query key present whatever its value ("udid=" after "?" or "&").
bool HasQueryKey(const QueuedRequest& record, std::string_view keyWithEquals)
{
    // The key is passed with its "=", so "udid=" does not match a longer key such as "udidx=".
    std::string_view url = record.Url();
    for (size_t at = url.find(keyWithEquals); at != std::string_view::npos; at = url.find(keyWithEquals, at + 1))
        if (at > 0 && (url[at - 1] == '?' || url[at - 1] == '&'))
            return true;
    return false;
}

// Gives one text form for both kinds of body, so they can be searched alike. No body reads as
// empty text.
std::string BodyText(const Value* body)
{
    if (!body)
        return {};
    if (body->IsText())
        return body->AsText();
    const Value::Bytes& bytes = body->AsData();
    return std::string(bytes.begin(), bytes.end());
}

std::string JsonPair(std::string_view key, std::string_view value)
{
    std::string pair;
    // The extra 5 are the four quotes and the colon in "key":"value". A body is matched only if it
    // writes the pair this way, without a space and with the value in quotes.
    pair.reserve(key.size() + value.size() + 5);
    pair += '"';
    pair += key;
    pair += "\":\"";
    pair += value;
    pair += '"';
    return pair;
}

std::vector<std::string> JsonPairs(std::string_view key, std::initializer_list<std::string_view> values)
{
    std::vector<std::string> pairs;
    for (std::string_view value : values)
        pairs.push_back(JsonPair(key, value));
    return pairs;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // An empty search text would be found at each position, and the loop would not end.
    if (from.empty())
        return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The body with the first of `candidates` it holds replaced everywhere by
// `replacement`, of the body's own kind (text or bytes); nothing when it
// holds none of them.
std::optional<Value> ReplacedBody(const Value* stored, const std::vector<std::string>& candidates,
                                  std::string_view replacement)
{
    if (!stored)
        return std::nullopt;
    // Works on a copy: the stored body stays as it was until the caller puts the result back.
    std::string body = BodyText(stored);
    for (const std::string& candidate : candidates) {
        if (body.find(candidate) == std::string::npos)
            continue;
        ReplaceAll(body, candidate, replacement);
        if (stored->IsText())
            return Value::MakeText(std::move(body));
        return Value::MakeData(Value::Bytes(body.begin(), body.end()));
    }
    return std::nullopt;
}

bool ReplaceBodyParameter(QueuedRequest& record, const std::vector<std::string>& candidates,
                          std::string_view replacement)
{
    std::optional<Value> body = ReplacedBody(record.Body(), candidates, replacement);
    if (!body)
        return false;
    record.SetBody(std::move(*body));
    return true;
}

// Most queued records have no body: that is told without a call.
inline bool ReplacePostParameter(QueuedRequest& record, const std::vector<std::string>& candidates,
                                 std::string_view replacement)
{
    return record.Body() && ReplaceBodyParameter(record, candidates, replacement);
}

} // namespace

CoreGlobals& coreGlobals()
{
    static CoreGlobals s_Globals;
    return s_Globals;
}

void SetTelemetryFlush(bool (*flush)())
{
    s_TelemetryFlush = flush;
}

void SetAdTrackingHasEvents(bool (*hasEvents)())
{
    s_AdTrackingHasEvents = hasEvents;
}

// Brings the controller back to its first state: queues and ids are cleared and the device's
// identifiers are read again. Requests still queued are dropped without an event.
void CoreController::Start(int disableUDIDFlagCount)
{
    CoreGlobals& globals = coreGlobals();
    iCurrState = MTX_STATE_NONE;
    iReturnState = MTX_STATE_NONE;
    globals.connectionType = ZorbWire().GetNetworkConnectionType();
    bRequestInPending = false;
    // True means that no answer is awaited. Otherwise the timeout in the tick could fire before
    // anything was sent.
    bReceivedResponse = true;

    globals.appStartTime = Now();
    ZorbStore().LoadProductsData();
    mtxUserInfo().m_ItemsLastUpdatedTime = 0;

    PRINT_LOG("Loading No UDID switches");
    LoadUseMacAddress();
    LoadUseUdid();
    mVNDeviceId = getCachedVNDeviceId();

    requestsQ.clear();
    responseQ.clear();
    networkRequests = Value::MakeDictionary();
    networkObjsDict = Value::MakeDictionary();
    bProcessStarted = false;
    mFreeSpace = ZorbWire().getFreeSpace();

    // The count decides which identifiers are read: up to 0 the UDID and the MAC address, at 1 the
    // MAC address alone, from 2 on neither.
    if (disableUDIDFlagCount <= 0) {
        mUDIDString = getUDID();
        mMACAddress = getMACAddress(true);
    } else if (disableUDIDFlagCount == 1) {
        mMACAddress = getMACAddress(true);
    }
    // The random id stands in when there is no UDID. At a count of 1 or 2 none has just been read,
    // so it depends on whether one is still held; from 3 on, no random id is made either.
    if ((!mUDIDString || mUDIDString->empty()) && disableUDIDFlagCount <= 2)
        mRandomDeviceId = getRandomDeviceId();

    // Ids are counted up before they are given out, so the first one after a start is 1.
    iNextRequestId = 0;
}

// Calling it again while the timer runs changes nothing, so there is one tick at a time. The
// callback uses this controller, which must therefore outlive the timer.
void CoreController::StartMTXTimer()
{
    if (IsTimerValid())
        return;
    PRINT_LOG("Starting MTX Timer");
    processTimer = qf::MainThreadQueue::Get().AddTimer(kTickSeconds, true, [this] { Run(); });
}

void CoreController::StopMTXTimer()
{
    PRINT_LOG("Stopping MTX Timer");
    if (IsTimerValid())
        qf::MainThreadQueue::Get().CancelTimer(processTimer);
    // Zero stands for no timer, which is what IsTimerValid tests first.
    processTimer = 0;
    bProcessStarted = false;
}

bool CoreController::IsTimerValid() const
{
    return processTimer != 0 && qf::MainThreadQueue::Get().IsTimerValid(processTimer);
}

// One tick in fixed order: send the head request, hand on the head response, queue event uploads
// that are due, then handle stopping or a timeout. While the app is minimized none of this
// happens.
void CoreController::Run()
{
    CoreGlobals& globals = coreGlobals();
    bProcessStarted = true;
    if (globals.bAppMinimized)
        return;

    if (!bRequestInPending && !requestsQ.empty()) {
        // With no storage left nothing can be sent: the chains are cancelled, one general error
        // goes out under id 0, and the queue is emptied. The return also skips the rest of this
        // tick.
        if (mFreeSpace == 0) {
            ChainedRequestManager::getInstance().cancelAllChainedRequests();
            MTX_Events_Send_By_CRManager(Event_GeneralError, 0, Value::MakeText("-8888"), false);
            removeAllPendingRequests();
            return;
        }
        const QueuedRequest& head = requestsQ.front();
        // Only the head is looked at, so a request waiting for the device id holds back those
        // behind it. The app start's own sub-request is let through, because otherwise the start
        // would wait for itself.
        bool needsDeviceId = PredecessorOfState(head.State()) == 82;
        if (needsDeviceId && isAppStartServerRefreshInProgress() && !isRequestSubRequestOfAppStart(head.Record())) {
            PRINT_LOG("Pausing REQUEST ID: " + head.TextOf("requestId") + ", " +
                      GetStateName(head.State(), -1, -1) + ", waiting for AppStart to finish.");
        } else if (needsDeviceId && missingPredecessorDataForDependentCall(head.Record())) {
            // A copy: the injected request is sorted in before it.
            Value waiting = head.Record();
            makePredecessorCallForDependentCall(waiting);
        } else {
            // Out of the queue while it is sent, so whatever the send queues
            // cannot move it; back at the head when the wire did not take it.
            Value sending = requestsQ.front().TakeRecord();
            requestsQ.erase(requestsQ.begin());
            if (IsDebugOutputEnabled())
                PRINT_LOG("Sending REQUEST ID: " + sending.TextOf("requestId") + ", " +
                          GetStateName(StateOf(sending), -1, -1));
            if (!ZorbWire().SendQueuedRequest(sending))
                requestsQ.insert(requestsQ.begin(), QueuedRequest(std::move(sending)));
        }
    }

    if (!bResponseInPending && !responseQ.empty()) {
        Value response = responseQ.front();
        // Taken out before it is handed on, so work done by the receiver cannot disturb its place.
        // A response that is not accepted returns to the front, which keeps the order.
        responseQ.erase(responseQ.begin());
        if (IsDebugOutputEnabled())
            PRINT_LOG("Handing on the response of REQUEST ID: " + response.TextOf("requestId"));
        if (!ZorbWire().SendQueuedResponse(response))
            responseQ.insert(responseQ.begin(), std::move(response));
    }

    double now = Now();
    // The first upload is timed from the app's start and happens once, as its delay is set to -1
    // below. Later ones are timed from the previous upload, and an interval of -1 turns them off.
    bool firstDue = dEventsSendStartTime > 0 && globals.appStartTime && now - *globals.appStartTime > dEventsSendStartTime;
    bool periodDue = dTimeIntervalForEventsSending != -1 && globals.lastEventsSentTime &&
                     now - *globals.lastEventsSentTime > dTimeIntervalForEventsSending;
    if (bForcePostEventsData || firstDue || periodDue) {
        // The flush runs before anything is queued, and its result tells whether there are stored
        // events to send at all.
        bool storeHasEvents = s_TelemetryFlush && s_TelemetryFlush();
        // A forced upload keeps the number of events already set. A timed one sets it by
        // connection: 200 for "W" or "G", 100 for the others.
        if (!bForcePostEventsData)
            globals.eventsToPost = (globals.connectionType == "W" || globals.connectionType == "G") ? 200 : 100;
        bForcePostEventsData = false;
        dEventsSendStartTime = -1;
        globals.lastEventsSentTime = now;
        if (storeHasEvents && mFreeSpace != 0)
            addState(MTX_STATE_LOGSERVER, getNextRequestId());
        if (s_AdTrackingHasEvents && s_AdTrackingHasEvents())
            addState(80, getNextRequestId());
    }

    // The stop state is set through addState, which queues nothing for it, and takes effect here
    // at the end of the tick.
    if (iCurrState == MTX_STATE_STOP) {
        PRINT_LOG("Stopping");
        if (IsTimerValid())
            qf::MainThreadQueue::Get().CancelTimer(processTimer);
        processTimer = 0;
    } else if ((iCurrState == MTX_STATE_NONE || iCurrState == MTX_STATE_PROCESSING) && !bReceivedResponse &&
               requestStartTime && now - *requestStartTime > kResponseTimeoutSeconds) {
        // Marked as received, so that a silent request is reported once and not again at each
        // later tick.
        bReceivedResponse = true;
        MTX_Events_Send_By_CRManager(Event_ServerError, 0, Value(), false);
        // The caller of the silent request fails too, not only whoever owns id 0.
        if (iRunningRequestId > 0)
            MTX_Events_Send_By_CRManager(Event_ServerError, iRunningRequestId, Value(), false);
    }
}

// Hands out the next id not in use and marks it as taken. It stays taken until RemoveRequestId
// frees it.
int CoreController::getNextRequestId()
{
    // Bounded: with every id in use there is none to give.
    for (unsigned tries = 0; tries < kRequestIdLimit; ++tries) {
        ++iNextRequestId;
        // After 9999 the count goes back to 0, and ids still held by running requests are passed
        // over by the test below.
        if (iNextRequestId >= kRequestIdLimit)
            iNextRequestId = 0;
        std::string key = std::to_string(iNextRequestId);
        if (!networkRequests.Find(key)) {
            networkRequests.SetText(key, key);
            return static_cast<int>(iNextRequestId);
        }
    }
    PRINT_LOG("No free request id");
    return -1;
}

bool CoreController::IsRequestIdInUse(int requestId) const
{
    return networkRequests.Find(std::to_string(requestId)) != nullptr;
}

void CoreController::RemoveRequestId(int requestId)
{
    networkRequests.Remove(std::to_string(requestId));
}

void CoreController::addState(int state, int requestId)
{
    addState(state, requestId, nullptr);
}

void CoreController::addState(int state, int requestId, const Value* parameterDictionary)
{
    // Set before the range test, so states that queue nothing, such as stop, still reach the tick
    // through this field.
    iCurrState = state;
    if (state <= 0 || state > 82)
        return;
    // These states only change the current state: no request is built for them.
    if (state == MTX_STATE_PROCESSING || state == MTX_STATE_STOP || state == MTX_STATE_SETVNUID || state == 53 ||
        state == 71)
        return;
    int hardwareId = mtxUserInfo().m_iHWID;
    bool hardwareIdMissing = hardwareId <= 0 || hardwareId == kPlaceholderHardwareId;
    // A request needs the hardware id, so a request for it is put in first when it is missing. The
    // hardware id request itself and downloads are exempt, and one already in the queue is enough.
    if (state != MTX_STATE_GETHWID && state != MTX_STATE_DOWNLOADITEM && hardwareIdMissing && !isHWIDReqInQ()) {
        std::string stateName = GetStateName(state, -1, -1);
        // During the waiting period the caller is told that the server is unavailable, and nothing
        // is queued, neither the request nor the one for the hardware id.
        if (IsInGetDirectionWaitingPeriod()) {
            PRINT_LOG("ServerUnavailable::Returning unavailable event for request ID: " + std::to_string(requestId) +
                      ", state " + stateName);
            MTX_Events_Send_Delayed(Event_ServerUnavailable, requestId, Value(), true);
            return;
        }
        PRINT_LOG("ServerUnavailable::Injecting getDirectionByBundle request using ID: " + std::to_string(requestId) +
                  ", for state " + stateName);
        // Building the injected request uses the same shared parameters, so the caller's are saved
        // and put back around it. The current state is switched as well, since the wire is not
        // passed a state. Both requests carry the same id.
        BackUpGlobalRequestParams();
        iCurrState = MTX_STATE_GETHWID;
        ZorbWire().PrepareAndQueueRequest(requestId, nullptr);
        iCurrState = state;
        RestoreGlobalRequestParamsFromBackup();
    }
    ZorbWire().PrepareAndQueueRequest(requestId, parameterDictionary);
}

void CoreController::addRequestWithDictionary(Value record)
{
    // Goes to the end whatever its priority; it moves forward only when prioritySortRequestQueue
    // is called.
    requestsQ.emplace_back(std::move(record));
}

// Changes each record that carries the id but does not move it. Call prioritySortRequestQueue
// afterwards for the new priority to count.
void CoreController::setRequestPriority(int priority, int requestId)
{
    for (QueuedRequest& record : requestsQ)
        if (record.RequestId() == requestId)
            record.SetPriority(priority);
}

void CoreController::prioritySortRequestQueue()
{
    auto higherFirst = [](const QueuedRequest& a, const QueuedRequest& b) { return a.Priority() > b.Priority(); };
    // Finds the first record out of order. If there is none, the queue is left untouched.
    const auto sortedEnd = std::is_sorted_until(requestsQ.begin(), requestsQ.end(), higherFirst);
    if (sortedEnd == requestsQ.end())
        return;
    // Usually the queue is in order but for the few records appended since
    // the last sort: each goes in after every record of its priority or
    // higher, which keeps the order of equals as a stable sort would.
    constexpr std::ptrdiff_t kFewAppended = 8;
    if (requestsQ.end() - sortedEnd <= kFewAppended) {
        for (auto appended = sortedEnd; appended != requestsQ.end(); ++appended) {
            // With priorities 2, 1, 1 and an appended 2, the place found is behind the first 2,
            // and the rotation gives 2, 2, 1, 1. The sorted part grows by one each round, so the
            // next search covers it too.
            auto place = std::upper_bound(requestsQ.begin(), appended, *appended, higherFirst);
            std::rotate(place, appended, appended + 1);
        }
        return;
    }
    std::stable_sort(requestsQ.begin(), requestsQ.end(), higherFirst);
}

void CoreController::printRequestQPriorities() const
{
    for (size_t i = 0; i < requestsQ.size(); ++i) {
        const QueuedRequest& record = requestsQ[i];
        PRINT_LOG("Index " + std::to_string(i) + ", Request ID " + record.TextOf("requestId") + ", Priority: " +
                  record.TextOf("requestPriority") + ", State: " + record.TextOf("currState"));
    }
}

// Any of the three user-id states counts, since each of them is a request for a user id.
bool CoreController::isUIDReqInQ() const
{
    return std::any_of(requestsQ.begin(), requestsQ.end(), [](const QueuedRequest& record) {
        int state = record.State();
        return IsCoreRequest(record) &&
               (state == MTX_STATE_GETVNUID || state == MTX_STATE_GETANONVNUID || state == MTX_STATE_GETLATESTVNUID);
    });
}

bool CoreController::isHWIDReqInQ() const
{
    return std::any_of(requestsQ.begin(), requestsQ.end(),
                       [](const QueuedRequest& record) { return IsCoreRequest(record) && record.State() == MTX_STATE_GETHWID; });
}

bool CoreController::isGetVNDeviceIdInQ() const
{
    return std::any_of(requestsQ.begin(), requestsQ.end(),
                       [](const QueuedRequest& record) { return IsCoreRequest(record) && record.State() == 82; });
}

void CoreController::removeAllPendingRequests()
{
    requestsQ.clear();
}

namespace {

// Removes, from the end, the records `matches` picks: frees each id and,
// with an event, answers each.
template <class Matches>
void RemoveMatching(std::vector<QueuedRequest>& queue, Matches matches, std::optional<int> event)
{
    std::vector<int> answered;
    // Walks backwards, so that erasing a record does not shift those still to be looked at. The
    // events therefore go out for the last queued record first.
    for (size_t i = queue.size(); i-- > 0;) {
        if (!matches(queue[i]))
            continue;
        // Read before the erase, after which the record is gone.
        int requestId = queue[i].RequestId();
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        RemoveRequestFromController(requestId);
        answered.push_back(requestId);
    }
    // Answered once the walk is over: a chain answered here may queue again.
    if (event)
        for (int requestId : answered)
            MTX_Events_Send_By_CRManager(*event, requestId, Value(), false);
}

} // namespace

void CoreController::removeAllPendingRequestsWithEvent(int event)
{
    RemoveMatching(requestsQ, [](const QueuedRequest&) { return true; }, event);
}

void CoreController::removeRequestFromQ(int requestId)
{
    RemoveMatching(requestsQ, [requestId](const QueuedRequest& record) { return record.RequestId() == requestId; },
                   std::nullopt);
}

void CoreController::removeHWIDReqInQ()
{
    RemoveMatching(requestsQ,
                   [](const QueuedRequest& record) { return IsCoreRequest(record) && record.State() == MTX_STATE_GETHWID; },
                   std::nullopt);
}

// A user id of "(null)" or "0" shows that the address was built before the user had one. Such
// requests cannot succeed without it, so they are dropped and answered with the event.
void CoreController::removeRequestsUsingUIDWithEvent(int event)
{
    RemoveMatching(requestsQ,
                   [](const QueuedRequest& record) {
                       return HasQueryParameter(record, "uid=(null)") || HasQueryParameter(record, "uid=0");
                   },
                   event);
}

void CoreController::removeRequestsUsingVNDIDWithEvent(int event)
{
    // A request depends on the device id if its address has either key, whatever the value, or if
    // its body names "deviceId".
    RemoveMatching(requestsQ,
                   [](const QueuedRequest& record) {
                       return HasQueryKey(record, "udid=") || HasQueryKey(record, "vndeviceid=") ||
                              BodyText(record.Body()).find("\"deviceId\"") != std::string::npos;
                   },
                   event);
}

void CoreController::replaceHWIdInPendingRequests()
{
    std::string hardwareId = std::to_string(mtxUserInfo().m_iHWID);
    std::vector<std::string> pairs = JsonPairs("hwId", {"-1", "9879", "0"});
    for (QueuedRequest& record : requestsQ) {
        ReplaceFirstQueryParameter(record, "hwId", {"-1", "9879", "0"}, hardwareId);
        ReplacePostParameter(record, pairs, JsonPair("hwId", hardwareId));
    }
}

void CoreController::replaceVNUIdInPendingRequests()
{
    const std::string& userId = mtxUserInfo().m_VNUID;
    std::vector<std::string> pairs = JsonPairs("uid", {"0", "-1", "", "(null)"});
    std::string pair = JsonPair("uid", userId);
    for (QueuedRequest& record : requestsQ) {
        // The address is searched for "(null)" before "0". The body list also covers "-1" and an
        // empty id, which are not looked for in the address.
        ReplaceFirstQueryParameter(record, "uid", {"(null)", "0"}, userId);
        ReplacePostParameter(record, pairs, pair);
    }
}

void CoreController::replaceAppSellIdInPendingRequests()
{
    std::string sellId = std::to_string(mtxUserInfo().m_iAppSellId);
    std::vector<std::string> sellPairs = JsonPairs("sellId", {"0", "-1", "", "(null)"});
    std::vector<std::string> masterPairs = JsonPairs("masterSellId", {"0", "-1", "", "(null)"});
    for (QueuedRequest& record : requestsQ) {
        ReplaceFirstQueryParameter(record, "sellId", {"0"}, sellId);
        ReplaceFirstQueryParameter(record, "masterSellId", {"0"}, sellId);
        // The master id in the body is tried only when no plain "sellId" was replaced. The two
        // cannot be confused, as the pair begins with the quote before the key.
        if (!ReplacePostParameter(record, sellPairs, JsonPair("sellId", sellId)))
            ReplacePostParameter(record, masterPairs, JsonPair("masterSellId", sellId));
    }
}

void CoreController::replaceVNDIDInPendingRequests()
{
    std::string deviceId = mVNDeviceId.value_or("");
    std::vector<std::string> pairs = {JsonPair("deviceId", "0")};
    // Without a device id this pair is "0" again, so bodies keep their text while the address
    // parameters become empty.
    std::string pair = JsonPair("deviceId", GetDeviceId());
    for (QueuedRequest& record : requestsQ) {
        ReplaceFirstQueryParameter(record, "udid", {"(null)", "0"}, deviceId);
        ReplaceFirstQueryParameter(record, "vndeviceid", {"(null)", "0"}, deviceId);
        ReplacePostParameter(record, pairs, pair);
    }
}

void CoreController::replaceServerURLInPendingRequests(std::string_view oldBase, std::string_view newBase,
                                                       std::string_view pathMarker)
{
    if (oldBase == newBase)
        return;
    for (QueuedRequest& record : requestsQ) {
        // Only addresses containing the marker belong to the server that moved. Others stay as
        // they are, even if they hold the old base.
        if (record.Url().find(pathMarker) == std::string::npos)
            continue;
        std::string url = record.Url();
        ReplaceAll(url, oldBase, newBase);
        record.SetUrl(std::move(url));
    }
}

// Does the same as the queue's body replacement, but on a plain record that is not in the queue.
// The result tells whether anything was replaced.
bool CoreController::replacePostParameterInRequest(Value& record, const std::vector<std::string>& candidates,
                                                   std::string_view replacement)
{
    std::optional<Value> body = ReplacedBody(record.Find("postData"), candidates, replacement);
    if (!body)
        return false;
    record.Set("postData", std::move(*body));
    return true;
}

std::string CoreController::GetDeviceId() const
{
    // Gives "0" when there is no device id, the same value the replacement above searches for in
    // queued bodies.
    return mVNDeviceId && !mVNDeviceId->empty() ? *mVNDeviceId : "0";
}

int CoreController::getPredecessorStateForDependentCall(const Value& record)
{
    return PredecessorOfState(StateOf(record));
}

bool CoreController::missingPredecessorDataForDependentCall(const Value& record) const
{
    if (getPredecessorStateForDependentCall(record) != 82)
        return false;
    if (!mVNDeviceId || mVNDeviceId->empty())
        return true;
    // An id made only of zeros counts as missing: "0000" does, "00a0" does not.
    return mVNDeviceId->find_first_not_of('0') == std::string::npos;
}

void CoreController::makePredecessorCallForDependentCall(const Value& record)
{
    if (getPredecessorStateForDependentCall(record) != 82)
        return;
    std::string described = record.TextOf("requestId") + ", " + GetStateName(StateOf(record), -1, -1);
    // Run calls this at each tick while a request waits at the head. This test and the next one
    // keep it from queuing a new device id request each time.
    if (isAppStartServerRefreshInProgress()) {
        PRINT_LOG("Skipped injecting call to GETVNDEVICEID for, " + described +
                  ". Waiting for AppStart process to finish.");
        return;
    }
    if (isGetVNDeviceIdInQ()) {
        PRINT_LOG("Skipped injecting call to GETVNDEVICEID for, " + described + ". Already in queue.");
        return;
    }
    PRINT_LOG("Injecting call to GETVNDEVICEID in response to request " + record.TextOf("requestId") + " for, " +
              GetStateName(StateOf(record), -1, -1) + ".");
    int requestId = GetVNDeviceIdFromServer(mUDIDString.value_or(""), mMACAddress.value_or(""));
    // The priority must be set before sorting, since adding the request leaves it at the end. If
    // the call above queued nothing, no record has the id and the queue keeps its order.
    setRequestPriority(2, requestId);
    prioritySortRequestQueue();
}

bool CoreController::isAppStartServerRefreshInProgress() const
{
    return ZorbWire().IsAppStartInPausedPhase();
}

bool CoreController::isRequestSubRequestOfAppStart(const Value& record) const
{
    int pending = ZorbWire().GetAppStartPendingRequestId();
    // A negative id means that the app start has no request pending, so no record can belong to
    // it.
    return pending >= 0 && IntOf(record.Find("requestId")) == pending;
}

int GetVNDeviceIdFromServer(const std::string& udid, const std::string& macHash)
{
    CoreController& controller = CoreController::Get();
    int requestId = controller.getNextRequestId();
    std::optional<double> last = GetDeviceIdTimestamp();
    // A second try less than 60 seconds after the recorded time is not sent: at 45 seconds it
    // fails at once, at 60 it goes out.
    if (last && Now() - *last < kDeviceIdRetrySeconds) {
        // The requests waiting for the device id are answered and removed as well. Left in the
        // queue, the one at the head would bring the tick back here again and again.
        controller.removeRequestsUsingVNDIDWithEvent(Event_ServerError);
        Value result = Value::MakeDictionary();
        result.SetText("resultCode", "1");
        MTX_Events_Send_Delayed(Event_ServerError, requestId, result, true);
        return requestId;
    }
    std::string params;
    // Each identifier is added only when its switch allows it and it is not empty, so the
    // parameters may stay empty. Both are URL-encoded, as they become part of the address.
    if (UseUdid() && !udid.empty())
        params += "&udid=" + stringURLEncode(udid);
    if (UseMacAddress() && !macHash.empty())
        params += "&macHash=" + stringURLEncode(macHash);
    // The parameters must be in place before addState, which has the request built from them. If
    // it injects a hardware id request first, it saves and restores them.
    GetGlobalRequestParams().SetText("params", std::move(params));
    controller.addState(82, requestId);
    return requestId;
}

} // namespace zorb
