// The direction is the answer every other service waits for: it names their
// addresses and the app's ids, so a failed one empties the queue rather than
// leaving requests waiting for ids that will not come.
#include "zorb/wire/DirectorAnswer.h"

#include "zorb/core/AdTracking.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/wire/AnswerValues.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"

#include <chrono>
#include <optional>

namespace zorb {

namespace {

// Ties a key of the direction's serverData to the service whose address it sets.
struct ServiceKey {
    const char* key;
    ZorbService service;
    // The application's own setting that a custom environment prefers.
    const char* customProperty;
};

// SetServiceAddresses looks up these keys and no others, so a new service needs a row here. Rows
// with a null property take their address from the answer even in a custom environment.
constexpr ServiceKey kServiceKeys[] = {
    {"confluo.m2u", ZorbService::M2u, nullptr},
    {"confluo.user", ZorbService::User, nullptr},
    {"confluo.product", ZorbService::Product, nullptr},
    {"confluo.tracking", ZorbService::Tracking, nullptr},
    {"confluo.drm", ZorbService::Drm, nullptr},
    {"confluo.cipgl", ZorbService::Cipgl, nullptr},
    {"confluo.s2s", ZorbService::S2s, nullptr},
    {"ruckus.url", ZorbService::Ruckus, "RuckusServerURL"},
    {"friends.url", ZorbService::Friends, "FriendsServerURL"},
    {"avatars.url", ZorbService::Avatars, "AvatarsServerURL"},
    {"akamai.url", ZorbService::Akamai, "AkamaiServerURL"},
    {"pvq.url", ZorbService::Pvq, "MGServerAddr"},
};

// Entries of "key" and "value" as one dictionary; a dictionary is taken as
// it stands.
Value KeyedEntries(const Value* list)
{
    // Returned as a copy, so the caller's result does not depend on the answer staying alive.
    if (list && list->IsDictionary())
        return *list;
    // A missing list, or one of another type, gives an empty dictionary, so callers can look up
    // keys without checking first.
    Value keyed = Value::MakeDictionary();
    if (!list || !list->IsArray())
        return keyed;
    // For example, [{"key":"badgePollInterval","value":120}] becomes {"badgePollInterval":120}. An
    // entry with an empty key or without a value is skipped and the rest are still taken.
    for (const Value& entry : list->Elements()) {
        const std::string key = CheckNullString(entry.Find("key"));
        if (const Value* value = entry.Find("value"); value && !key.empty())
            keyed.Set(key, *value);
    }
    return keyed;
}

// In a custom environment the application's own address wins over the answer's, and an empty
// property falls back to the answer. Both go through the check in SetServerBase. With neither, the
// service keeps its present address.
void SetServiceAddresses(const Value& serverData)
{
    const bool custom = GetSdkConfiguration().bCustomServerEnvironment;
    for (const ServiceKey& entry : kServiceKeys) {
        std::string base;
        if (const Value* value = serverData.Find(entry.key))
            base = CheckNullString(value);
        if (custom && entry.customProperty) {
            if (std::string own = ApplicationProperty(entry.customProperty); !own.empty())
                base = own;
        }
        if (base.empty())
            continue;
        // A base that is neither https nor loopback http keeps the old one:
        // a spoofed direction must not redirect the services.
        if (!SetServerBase(entry.service, base))
            PRINT_LOG(std::string("WARNING: the direction's address for ") + entry.key +
                      " is refused (only https, or http to the loopback address): " + base);
    }
}

// Stores the ids and addresses first, then brings the waiting requests up to date, and only then
// sends events, so that a listener reacting to an event already finds the new values.
void DirectionAnswered(const Value& answer, int code, int requestId)
{
    CoreController& controller = CoreController::Get();
    CoreUserInfo& info = mtxUserInfo();
    LastDirectionAnswerTime() = qf::MainThreadQueue::Get().Now();
    SetDirectorUnavailable(false);
    // Each id is replaced only when the answer has its key: {"resultCode":0,"hwId":5} changes the
    // hardware id and leaves the others as they were.
    if (answer.Find("hwId"))
        info.m_iHWID = IntOf(answer.Find("hwId"));
    if (answer.Find("PVQId"))
        info.m_iPVQId = IntOf(answer.Find("PVQId"));
    if (const Value* bundle = answer.Find("bundleId"))
        info.m_BundleId = CheckNullString(bundle);
    if (answer.Find("sellId"))
        info.m_iAppSellId = IntOf(answer.Find("sellId"));
    if (answer.Find("productId"))
        info.m_iAppProdId = IntOf(answer.Find("productId"));
    // Tests the stored ids rather than the answer's, so an id kept from an earlier direction
    // counts too.
    if (info.m_iAppProdId > 0 && info.m_iAppSellId > 0)
        controller.checkURLSchemes(info.m_iAppProdId, info.m_iAppSellId);

    const Value serverData = KeyedEntries(answer.Find("serverData"));
    CheckModuleURLs(serverData);
    SetServiceAddresses(serverData);

    // Has to come after the ids and addresses are stored: the replacements are not given the new
    // ids, so they depend on what is already in place.
    controller.removeHWIDReqInQ();
    controller.replaceHWIdInPendingRequests();
    controller.replaceAppSellIdInPendingRequests();
    // The callback receives marker, from, to, while the controller takes from, to, marker. All
    // three are strings, so the compiler would not notice a wrong order.
    UpdateServerURLsInPendingRequests([&](const std::string& marker, const std::string& from, const std::string& to) {
        controller.replaceServerURLInPendingRequests(from, to, marker);
    });
    // This code hides the result code of the same name inside the if; the event further down uses
    // the parameter again.
    if (const Value* code = answer.Find("ruckusGameCode"))
        info.m_RuckusGameCode = CheckNullString(code);
    if (const Value* facebook = answer.Find("facebookAppId"))
        info.m_FacebookAppId = CheckNullString(facebook);

    PRINT_LOG("**************************Get IDS: Start***********************************");
    PRINT_LOG("HWID: " + std::to_string(info.m_iHWID) + " PVQId: " + std::to_string(info.m_iPVQId) +
              " Sell ID: " + std::to_string(info.m_iAppSellId) + " Product ID: " + std::to_string(info.m_iAppProdId) +
              " Bundle ID: " + info.m_BundleId);
    // Logs the bases now in force, so where the answer's address was refused the kept one appears.
    for (int service = 0; service < kZorbServiceCount; ++service) {
        const ZorbService which = static_cast<ZorbService>(service);
        PRINT_LOG(std::string(GetServiceName(which)) + ": " + GetServerBase(which));
    }
    PRINT_LOG("**************************Get IDS: End***********************************");

    // 1 recommends an update and 2 requires one; other values, or no key, report the version as
    // fine. One of the three events is therefore sent for each answered direction, ahead of
    // Event_ServerURLsRetrieved.
    const int upgrade = IntOf(answer.Find("appUpgrade"));
    const int upgradeEvent = upgrade == 1   ? Event_AppVersionUpdateRecommended
                             : upgrade == 2 ? Event_AppVersionUpdateRequired
                                            : Event_AppVersionOk;
    MTX_Events_Send(upgradeEvent, requestId, Value());
    const Value intervals = KeyedEntries(answer.Find("pollIntervals"));
    // Without this key the polling interval stays as it was.
    if (const Value* badge = intervals.Find("badgePollInterval"))
        SetBadgePollTimeInterval(IntOf(badge));
    MTX_Events_Send(Event_ServerURLsRetrieved, requestId, Value::MakeText(std::to_string(code)));
    // The counterpart of event 309, which DirectionFailed sends the same way.
    MTX_Events_Send_By_CRManager(308, requestId, answer, true);
    // The more-games panel's guest login goes once the addresses are known,
    // until it succeeds once; an open panel reloads with the new ids.
    IZorbStore& store = ZorbStore();
    store.MTXPVQ_SendLogin(info.m_iPVQId);
    // A closed panel is not told about the new ids; only one that is showing needs to reload.
    if (store.MTXPVQ_IsMoreGamesShowing())
        store.MTXPVQ_UpdateIds(info.m_iHWID, info.m_iAppProdId, info.m_iAppSellId, info.m_AppVersion, info.m_iPVQId);
}

// Reports the failure to the request that asked for the direction, then fails everything that was
// waiting for it. Only -70002 marks the director as unavailable; other codes clear that mark.
void DirectionFailed(int code, int requestId)
{
    CoreController& controller = CoreController::Get();
    const Value codeText = Value::MakeText(std::to_string(code));
    // -1 replaces the earlier hardware id, while the sell and product ids are kept.
    mtxUserInfo().m_iHWID = -1;
    if (code == -70002) {
        // Taken out before the queue is emptied below, so that this request gets its event here
        // and not a second one there.
        controller.removeRequestFromQ(requestId);
        SetDirectorUnavailable(true);
        SendChainFirst(Event_ServerUnavailable, requestId, codeText);
    } else {
        SetDirectorUnavailable(false);
        // While a Facebook login waits, the failure is reported as a login error instead of a
        // server error. The flag is cleared first, so a later failure is reported as usual. The
        // event carries a fixed error code; the real one goes out with event 309.
        if (IsWaitingForFacebookLogin()) {
            SetWaitingForFacebookLogin(false);
            Value data = Value::MakeDictionary();
            data.SetText("errorType", "Facebook Connection Error");
            data.SetText("errorField", "");
            data.SetText("errorCode", "-1003");
            data.SetText("errorReason", "");
            data.SetText("errorSeverity", "");
            MTX_Events_Send(Event_FBLoginError, requestId, data);
        } else {
            MTX_Events_Send(Event_ServerError, requestId, codeText);
        }
    }
    // The waiting requests get Event_ServerUnavailable for any failure, even when the direction
    // request itself was told Event_ServerError.
    controller.removeAllPendingRequestsWithEvent(Event_ServerUnavailable);
    MTX_Events_Send_By_CRManager(309, requestId, codeText, true);
}

void SellIdStatusAnswered(const Value& answer)
{
    CoreUserInfo& info = mtxUserInfo();
    info.m_bAppLoggingDisabled = IntOf(answer.Find("appDisabled")) != 0;
    // Started afresh rather than added to, so an answer without an eventsDisabled array enables
    // all events again.
    info.m_DisabledEvents = Value::MakeArray();
    if (const Value* disabled = answer.Find("eventsDisabled"); disabled && disabled->IsArray()) {
        for (const Value& event : disabled->Elements())
            info.m_DisabledEvents.Append(event);
    }
    PRINT_LOG("Received Sell ID Status; Logging Disabled: " + std::to_string(info.m_bAppLoggingDisabled ? 1 : 0));
    PRINT_LOG("Received Sell ID Status; Disabled Events: " + std::to_string(info.m_DisabledEvents.Size()));
    for (const Value& event : info.m_DisabledEvents.Elements())
        PRINT_LOG("    Disabled Event: " + CheckNullString(&event));
}

// Begins with the defaults, applies the pairs the answer names and stores all six switches. A
// switch the answer leaves out therefore returns to its default instead of keeping its earlier
// value.
void SwitchesAnswered(const Value& answer, int requestId)
{
    bool loginDisabled = false;
    bool autoLoginDisabled = false;
    bool uiDisabled = false;
    bool logoDisabled = false;
    // The two sending switches are on unless the answer turns them off; the four "disabled" ones
    // start as false.
    bool sendUdid = true;
    bool sendMacAddress = true;
    // Points at the locals above, so the loop can set a switch by its name. A new switch needs a
    // local, a row here and its own update call below.
    const std::pair<const char*, bool*> names[] = {
        {"veloraLoginDisabled", &loginDisabled}, {"veloraAutoLoginDisabled", &autoLoginDisabled},
        {"veloraUIDisabled", &uiDisabled},       {"veloraLogoDisabled", &logoDisabled},
        {"sendUDID", &sendUdid},                 {"sendMacAddress", &sendMacAddress},
    };
    if (const Value* pairs = answer.Find("switchPair"); pairs && pairs->IsArray()) {
        for (const Value& entry : pairs->Elements()) {
            const std::string name = CheckNullString(entry.Find("switchName"));
            const std::string on = CheckNullString(entry.Find("switchOn"));
            // Unknown names match no row and are ignored. If a name comes twice, the later entry
            // wins. The text is compared exactly, so "True" or "on" counts as off.
            for (const auto& [switchName, value] : names) {
                if (name == switchName)
                    *value = on == "1" || on == "yes" || on == "true" || on == "YES";
            }
        }
    }
    // Fractions of a second: a second answer within the same second is
    // still the newer one.
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    UpdateIfNewer_VeloraLoginDisabled(loginDisabled, now);
    UpdateIfNewer_VeloraAutoLoginDisabled(autoLoginDisabled, now);
    UpdateIfNewer_VeloraUIDisabled(uiDisabled, now);
    UpdateIfNewer_VeloraLogoDisabled(logoDisabled, now);
    UpdateIfNewer_GetUseUdid(sendUdid, now);
    UpdateIfNewer_GetUseMacAddress(sendMacAddress, now);
    // Sent even when the list was empty or absent, since the defaults have then been stored.
    SendChainFirst(300, requestId, Value());
}

} // namespace

// The static lives as long as the process and is handed out by reference, so DirectionAnswered
// writes straight into it. A failed direction leaves the time unchanged.
std::optional<double>& LastDirectionAnswerTime()
{
    static std::optional<double> when;
    return when;
}

// These states have to match the cases in HandleDirectorAnswer, which silently ignores a state it
// does not know.
bool IsDirectorState(int state)
{
    switch (state) {
    case MTX_STATE_GETHWID:
    case MTX_STATE_GETSELLIDSTATUS:
    case MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES:
    case MTX_STATE_ADTRACK_GET_STATUS:
    case MTX_STATE_ADTRACK_POST_EVENTS:
        return true;
    default:
        return false;
    }
}

void HandleDirectorAnswer(int state, const Value* answer, int code, int requestId)
{
    // A missing body counts as failed whatever the code says. The cases below rely on this when
    // they dereference the answer after testing only this flag.
    const bool failed = code < 0 || !answer;
    switch (state) {
    case MTX_STATE_GETHWID:
        if (failed)
            DirectionFailed(code, requestId);
        else
            DirectionAnswered(*answer, code, requestId);
        break;
    case MTX_STATE_GETSELLIDSTATUS:
        // After a failure the earlier logging switch and disabled events stay in force.
        if (!failed)
            SellIdStatusAnswered(*answer);
        break;
    case MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES:
        // Codes from -1 to -9999 give Event_ServerError; lower ones, or a missing body with a code
        // of 0 or more, give 301. So -5 is a server error and -10001 is not.
        if (failed)
            SendChainFirst(code <= -1 && code >= -9999 ? Event_ServerError : 301, requestId, Value());
        else
            SwitchesAnswered(*answer, requestId);
        break;
    case MTX_STATE_ADTRACK_GET_STATUS:
        if (!failed)
            AdTracking::sharedInstance().setDisabledEvents(IntOf(answer->Find("adEventsDisabled")) != 0,
                                                           answer->Find("disabledAdEvents"));
        break;
    case MTX_STATE_ADTRACK_POST_EVENTS:
        // Cleared only once the post succeeded, so a failed one leaves the collected events in
        // place.
        if (!failed)
            AdTracking::sharedInstance().clearAdEvents();
        break;
    default:
        break;
    }
}

} // namespace zorb
