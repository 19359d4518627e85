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
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/wire/AnswerValues.h"
#include "zorb/wire/CoreUserInfoStore.h"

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

Value AnswerCode(const Value* answer)
{
    Value data = Value::MakeDictionary();
    data.SetText("resultCode", CheckNullString(answer ? answer->Find("resultCode") : nullptr));
    return data;
}

// Takes the answer's "uid" as the user id; the queued requests that were
// built without one get it.
void TakeUserId(const Value* answer)
{
    CoreUserInfo& info = mtxUserInfo();
    const bool hadNone = info.m_VNUID.empty();
    const Value* uid = AnswerField(answer, "uid");
    assignSignedOutVNID(info, uid ? *uid : Value());
    if (hadNone)
        CoreController::Get().replaceVNUIdInPendingRequests();
}

void UserIdAnswer(const Value* answer, int code, int requestId)
{
    CoreController& controller = CoreController::Get();
    const int returnState = controller.iReturnState;
    if (code < 0) {
        SetPreviousGetUIDFailed(true);
        const Value codeText = Value::MakeText(std::to_string(code));
        switch (returnState) {
        case MTX_STATE_GETBANNER:
            MTX_Events_Send(Event_GetBannerError, requestId, codeText);
            break;
        case MTX_STATE_GETTICKER:
            MTX_Events_Send(Event_GetTickerError, requestId, codeText);
            break;
        case MTX_STATE_GETITEMS:
            MTX_Events_Send(Event_GetAvailableItemsError, requestId, codeText);
            break;
        case MTX_STATE_GETTHUMBS:
            MTX_Events_Send(Event_GetBannersError, requestId, codeText);
            break;
        case MTX_STATE_NONE:
            if (code <= -1 && code >= -9999)
                MTX_Events_Send(Event_ServerError, requestId, codeText);
            else
                MTX_Events_Send(Event_GetVNMobileIdError, requestId, Value());
            break;
        default:
            controller.removeRequestsUsingUIDWithEvent(Event_ServerError);
            break;
        }
        return;
    }
    SetPreviousGetUIDFailed(false);
    const bool hadNone = mtxUserInfo().m_VNUID.empty();
    TakeUserId(answer);
    PRINT_LOG("VN User ID: " + mtxUserInfo().m_VNUID);
    if (returnState != MTX_STATE_NONE && returnState != MTX_STATE_GETHWID) {
        // The request that waited for the user id goes out under its own id.
        controller.addState(returnState, requestId);
        controller.iReturnState = MTX_STATE_NONE;
    } else if (returnState == MTX_STATE_NONE && hadNone) {
        MTX_Events_Send(Event_GetVNMobileIdDone, requestId, Value::MakeText(mtxUserInfo().m_VNUID));
    }
}

} // namespace

bool IsIdentityState(int state)
{
    switch (state) {
    case MTX_STATE_GETVNUID:
    case MTX_STATE_GETANONVNUID:
    case MTX_STATE_GETLATESTVNUID:
    case MTX_STATE_GET_ENCRYPTED_TOKEN:
    case MTX_STATE_GETPROFILE:
    case MTX_STATE_VALIDATE_DEVICEID:
    case MTX_STATE_GETVNDEVICEID:
        return true;
    default:
        return false;
    }
}

void HandleIdentityAnswer(int state, const Value* answer, int code, int requestId)
{
    CoreController& controller = CoreController::Get();
    switch (state) {
    case MTX_STATE_GETVNUID:
        UserIdAnswer(answer, code, requestId);
        break;
    case MTX_STATE_GETANONVNUID:
    case MTX_STATE_GETLATESTVNUID:
        if (code < 0) {
            SetPreviousGetUIDFailed(true);
            if (state == MTX_STATE_GETANONVNUID)
                SendChainFirst(Event_GetAnonVNMobileIdError, requestId, Value());
            else
                SendChainFirst(Event_GetLatestVNMobileIdError, requestId, AnswerCode(answer));
            controller.removeRequestsUsingUIDWithEvent(Event_ServerError);
            break;
        }
        SetPreviousGetUIDFailed(false);
        TakeUserId(answer);
        if (state == MTX_STATE_GETANONVNUID) {
            PRINT_LOG("Anon VN User ID: " + mtxUserInfo().m_VNUID);
            SendChainFirst(Event_GetAnonVNMobileIdDone, requestId, Value::MakeText(mtxUserInfo().m_VNUID));
        } else {
            PRINT_LOG("Latest VN User ID: " + mtxUserInfo().m_VNUID);
            Value data = AnswerCode(answer);
            data.SetText("uid", mtxUserInfo().m_VNUID);
            data.SetText("byPass", CheckNullString(AnswerField(answer, "byPass")));
            data.SetText("isAnon", CheckNullString(AnswerField(answer, "isAnon")));
            SendChainFirst(Event_GetLatestVNMobileIdDone, requestId, data);
        }
        break;
    case MTX_STATE_GET_ENCRYPTED_TOKEN:
        if (code < 0) {
            SendChainFirst(269, requestId, AutoFormatKotanErrorResults(answer ? *answer : Value()));
        } else {
            Value data = AnswerCode(answer);
            data.SetText("encryptedToken", CheckNullString(AnswerField(answer, "encryptedToken")));
            data.SetText("userId", CheckNullString(AnswerField(answer, "userId")));
            SendChainFirst(268, requestId, data);
        }
        break;
    case MTX_STATE_GETPROFILE:
        if (code >= 0) {
            const Value* sources = AnswerField(answer, "authSrc");
            if (sources && sources->IsArray() && sources->Size() > 0) {
                mtxUserInfo().m_bUserRegistered = true;
                mtxUserInfo().m_UserName = CheckNullString(AnswerField(answer, "displayName"));
            }
        }
        break;
    case MTX_STATE_VALIDATE_DEVICEID:
        if (code < 0) {
            SendChainFirst(Event_ValidateDeviceIdError, requestId, AnswerCode(answer));
        } else {
            const std::string deviceId = controller.mVNDeviceId.value_or("");
            PRINT_LOG("VN Device ID validation successful: " + deviceId);
            Value data = AnswerCode(answer);
            data.SetText("VNDeviceId", deviceId);
            SendChainFirst(Event_ValidateDeviceIdDone, requestId, data);
        }
        break;
    case MTX_STATE_GETVNDEVICEID:
        if (code < 0) {
            // A -1 (no answer worth the name) keeps the minute's wait.
            if (code != -1)
                SetDeviceIdTimestamp(std::nullopt);
            if (!controller.mVNDeviceId || controller.mVNDeviceId->empty())
                controller.removeRequestsUsingVNDIDWithEvent(Event_ServerError);
            SendChainFirst(Event_GetVNDeviceIdError, requestId, AnswerCode(answer));
        } else {
            SetDeviceIdTimestamp(std::nullopt);
            controller.storeVNDeviceId(CheckNullString(AnswerField(answer, "deviceId")));
            controller.replaceVNDIDInPendingRequests();
            Value data = AnswerCode(answer);
            data.SetText("VNDeviceId", controller.mVNDeviceId.value_or(""));
            SendChainFirst(Event_GetVNDeviceIdDone, requestId, data);
        }
        break;
    default:
        break;
    }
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
    const size_t room = session.size() < kSessionIdLength ? kSessionIdLength - session.size() : 0;
    if (!userId.empty()) {
        session += userId.size() > room ? userId.substr(userId.size() - room) : userId;
    } else {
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
    while (session.size() < kSessionIdLength)
        session += static_cast<char>('0' + digit(random));
    return session;
}

std::string generateSession()
{
    std::string& current = CurrentSessionId();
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
