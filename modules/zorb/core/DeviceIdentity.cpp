/*
 * Queues the SDK's requests for user ids and the encrypted token on the controller, and builds the
 * telemetry session id. A queueing call puts its inputs into the shared request parameters or the
 * controller's return state, then adds a state number under a fresh request id, which the caller
 * gets back. InjectGetUIDRequest works instead for a request that already has an id, and ends it
 * with an error event while a recent failure is still cooling down. The session id sits in one
 * function-local string that generateSession replaces and GetSessionId reads.
 */
#include "zorb/core/DeviceIdentity.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include "qf/MainThreadQueue.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace zorb {

namespace {

constexpr size_t kSessionIdLength = 24;
constexpr double kUserIdRateLimitSeconds = 60;

std::string& CurrentSessionId()
{
    static std::string session;
    return session;
}

int QueueIdentityState(int state)
{
    CoreController& controller = CoreController::Get();
    const int requestId = controller.getNextRequestId();
    controller.addState(state, requestId);
    return requestId;
}

} // namespace

std::string GetVNDeviceId()
{
    CoreController& controller = CoreController::Get();
    // An empty id counts as not held, so the cache is asked again on the next call until it yields
    // one.
    if (!controller.mVNDeviceId || controller.mVNDeviceId->empty())
        controller.mVNDeviceId = controller.getCachedVNDeviceId();
    return controller.mVNDeviceId.value_or("");
}

std::string GetMACAddress(bool hashed)
{
    return CoreController::Get().getMACAddress(hashed);
}

int GetLatestUId()
{
    CheckMTXController();
    return QueueIdentityState(MTX_STATE_GETLATESTVNUID);
}

int GetAnonVNMobileUId(bool updatePriority, int returnState)
{
    CheckMTXController();
    GetGlobalRequestParams().SetText("updatePriority", updatePriority ? "true" : "false");
    CoreController::Get().iReturnState = returnState;
    return QueueIdentityState(MTX_STATE_GETANONVNUID);
}

void InjectGetUIDRequest(int requestId, int waitingState)
{
    CheckMTXController();
    CoreController& controller = CoreController::Get();
    const std::string stateName = GetStateName(waitingState, -1, -1);
    const std::optional<double> last = GetUIDTimestamp();
    // All three conditions must hold, so without a timestamp nothing is held back. With a failure
    // and a timestamp of 100 s, a call at 159 s is refused and one at 160 s goes through.
    if (GetPreviousGetUIDFailed() && last && qf::MainThreadQueue::Get().Now() - *last < kUserIdRateLimitSeconds) {
        PRINT_LOG("GetUID::Missing UID. In rate limiting wait period, return ServerError for request ID " +
                  std::to_string(requestId) + ", state " + stateName);
        MTX_Events_Send_Delayed(Event_ServerError, requestId, Value(), true);
        return;
    }
    PRINT_LOG("GetUID::Injecting request for UID with request ID " + std::to_string(requestId) + " for state " +
              stateName);
    controller.iReturnState = waitingState;
    IZorbSocial& social = ZorbSocial();
    // The anonymous request is chosen just when the social module runs with nobody logged in; a
    // module that has not started takes the plain user id state.
    if (!social.MTXKOTAN_IsStarted() || social.MTXKOTAN_IsLoggedIn())
        controller.addState(MTX_STATE_GETVNUID, requestId);
    else
        GetAnonVNMobileUId(false, waitingState);
}

int GetEncryptedToken(const std::string& userId)
{
    CheckMTXController();
    Value& params = GetGlobalRequestParams();
    params.SetText("uid", userId);
    params.SetText("udidHash", ReturnMD5Hash(userId + CoreController::Get().GetDeviceId()));
    return QueueIdentityState(MTX_STATE_GET_ENCRYPTED_TOKEN);
}

std::string MakeSessionId(std::time_t now, const std::string& userId, const std::string& deviceId)
{
    std::string session = GetUTCDateINStringFormat(now);
    session.erase(std::remove(session.begin(), session.end(), '_'), session.end());
    // With 14 time digits the room is 10, so a 12-character user id loses its first two characters
    // and a shorter one is kept whole.
    const size_t room = session.size() < kSessionIdLength ? kSessionIdLength - session.size() : 0;
    if (!userId.empty()) {
        session += userId.size() > room ? userId.substr(userId.size() - room) : userId;
    } else {
        // Eight hexadecimal characters reach at most 4294967295, which is ten digits and fits the
        // room; "000000FF" adds "255". The check keeps std::stoull from throwing on other
        // characters, and such a tail adds nothing.
        const std::string tail = deviceId.size() > 8 ? deviceId.substr(deviceId.size() - 8) : deviceId;
        const bool hex = !tail.empty() && std::all_of(tail.begin(), tail.end(), [](unsigned char c) {
            return std::isxdigit(c) != 0;
        });
        if (hex) {
            const std::string decimal = std::to_string(std::stoull(tail, nullptr, 16));
            session += decimal.size() > room ? decimal.substr(decimal.size() - room) : decimal;
        }
    }
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 9);
    // Fills whatever the id part left open, up to all ten places when neither id could be used.
    while (session.size() < kSessionIdLength)
        session += static_cast<char>('0' + digit(random));
    return session;
}

std::string generateSession()
{
    std::string& current = CurrentSessionId();
    // A made id has at least 24 characters, so the text is empty before the first session and
    // setEventsPriority runs once.
    const bool first = current.empty();
    current.clear();
    if (first)
        setEventsPriority();
    current = MakeSessionId(std::time(nullptr), mtxUserInfo().m_VNUID, CoreController::Get().GetDeviceId());
    return current;
}

const std::string& GetSessionId()
{
    return CurrentSessionId();
}

} // namespace zorb
