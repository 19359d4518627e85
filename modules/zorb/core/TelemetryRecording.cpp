// Recording a telemetry event: the ad tracker hears app starts, the opt-out
// and the event filters decide, a missing user id is asked for, the
// session's starts and ends are tracked, and the memory cache overflows into
// the event store.
#include "zorb/core/TelemetryRecording.h"

#include "zorb/core/AdTracking.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/ZorbSocial.h"

#include "qf/MainThreadQueue.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace zorb {

namespace {

std::atomic<bool> s_LoggingDisabled {false};

constexpr int kSessionLengthEvent = 10005;
constexpr int kSessionLengthKeyType = 7;
constexpr int kLastEventKeyType = 15;
constexpr double kUserIdRequestSpacing = 60;

bool IsSessionStart(int type)
{
    return type >= 10000 && type <= 10004;
}

bool IsSessionEnd(int type)
{
    return type >= 20000 && type <= 20003;
}

// The session-end events that carry the last event type and never take its
// place; they are also kept in a full cache rather than flushing it.
bool CarriesLastEventType(int type)
{
    return type == 20000 || type == 20001;
}

void ReportAppStart(int type)
{
    AdTracking& adTracking = AdTracking::sharedInstance();
    if (type == 10002)
        adTracking.trackAppStart(101, "Launch");
    else if (type == 10001)
        adTracking.trackAppStart(102, "NotificationLaunch");
    else
        adTracking.trackAppStart(102, "Launch");
}

// An event of a device without a user id asks for one, unless one is on its
// way, the device is offline or the last user-id request is under a minute
// old.
void AskForUserIdWhileRecording()
{
    if (!GetUIDNeedsToBeCalled() || coreGlobals().connectionType == "N")
        return;
    const std::optional<double> last = GetUIDTimestamp();
    if (last && qf::MainThreadQueue::Get().Now() - *last < kUserIdRequestSpacing)
        return;
    CoreController& controller = CoreController::Get();
    IZorbSocial& social = ZorbSocial();
    if (!social.MTXKOTAN_IsStarted() || social.MTXKOTAN_IsLoggedIn())
        controller.addState(MTX_STATE_GETVNUID, controller.getNextRequestId());
    else
        GetAnonVNMobileUId(false, 0);
}

} // namespace

int& lastEventTypeId()
{
    static int type = 0;
    return type;
}

bool& forcePosting()
{
    static bool forced = false;
    return forced;
}

bool& refreshEventFilters()
{
    static bool refresh = true;
    return refresh;
}

int LogVNServer(int eventType, int keyType1, const std::string& value1, int keyType2, const std::string& value2,
                double date)
{
    if (IsDebugOutputEnabled())
        PRINT_LOG("Logging Server: " + std::to_string(eventType));
    // Starting the SDK is left to the post: the background records its
    // session ends after the SDK stopped its work, and must not start it.
    if (eventType >= 10000 && eventType <= 10003)
        ReportAppStart(eventType);
    if (GetLoggingDisable())
        return 1;

    CoreController& controller = CoreController::Get();
    if (GetSessionId().empty())
        generateSession();
    if (!mtxUserInfo().m_EventsCounter.IsDictionary())
        fillEventsCounterDefaults();
    EnsureTelemetryDefaults();

    if (refreshEventFilters()) {
        controller.addState(MTX_STATE_GETSELLIDSTATUS, controller.getNextRequestId());
        controller.addState(MTX_STATE_ADTRACK_GET_STATUS, controller.getNextRequestId());
        refreshEventFilters() = false;
    }
    if (!AllowEvent(eventType))
        return 0;
    AskForUserIdWhileRecording();
    if (!mtxUserInfo().m_TrackingData.IsDictionary())
        mtxUserInfo().m_TrackingData = Value::MakeDictionary();

    std::string first = value1;
    int firstKeyType = keyType1;
    if (CarriesLastEventType(eventType)) {
        first = std::to_string(lastEventTypeId());
        firstKeyType = kLastEventKeyType;
    } else if (eventType != 30043 && eventType != 30044 && eventType != 20002) {
        lastEventTypeId() = eventType;
    }

    if (IsSessionStart(eventType)) {
        controller.mSessionStartedTime = date;
    } else if (IsSessionEnd(eventType) && controller.mSessionStartedTime) {
        const double now = static_cast<double>(std::time(nullptr));
        const long seconds = std::lround(std::fabs(now - *controller.mSessionStartedTime));
        PRINT_LOG("Session Time: " + std::to_string(seconds));
        controller.mSessionStartedTime.reset();
        LogVNServer(kSessionLengthEvent, kSessionLengthKeyType, std::to_string(seconds), 0, std::string(), now);
    }

    Value record = Value::MakeDictionary();
    record.SetText("eventType", std::to_string(eventType));
    record.SetText("step", std::to_string(++stepNum()));
    record.SetText("session", GetSessionId());
    record.SetText("eventKeyType01", std::to_string(firstKeyType));
    record.SetText("eventValue01", first);
    record.SetText("eventKeyType02", std::to_string(keyType2));
    record.SetText("eventValue02", value2);
    record.SetText("timestamp", GetUTCDateINStringFormat(static_cast<std::time_t>(date)));
    if (double(CachedEventCount()) >= controller.dMaxEventsCache && !CarriesLastEventType(eventType))
        TelemetryEventStore::Get().FlushCachedEvents();
    addEventToArray(eventType, std::move(record));

    if (eventType >= 10000 && eventType <= 19999)
        PostEventsData();
    return 1;
}

int PostEventsData()
{
    CheckMTXController();
    CoreController& controller = CoreController::Get();
    const int requestId = controller.getNextRequestId();
    controller.bForcePostEventsData = true;
    forcePosting() = true;
    const std::string& type = coreGlobals().connectionType;
    coreGlobals().eventsToPost = (type == "W" || type == "G") ? 200 : 100;
    return requestId;
}

void SetLoggingDisable(bool disabled)
{
    s_LoggingDisabled.store(disabled);
}

bool GetLoggingDisable()
{
    return s_LoggingDisabled.load();
}

} // namespace zorb
