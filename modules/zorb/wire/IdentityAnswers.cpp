/*
 * Turns answers about who the user is and which device this is into stored ids, changes to the
 * request queue and events for the callers. HandleIdentityAnswer picks the branch by core state;
 * the plain user id answer has its own helper because its outcome also depends on the controller's
 * iReturnState. A new id is stored first, then put into requests already queued, and only then
 * reported. A failed lookup can instead remove the queued requests that need the id. The profile
 * answer only updates the user info and sends no event.
 */
#include "zorb/wire/IdentityAnswers.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/wire/AnswerValues.h"
#include "zorb/wire/CoreUserInfoStore.h"

namespace zorb {

namespace {

// Starts the dictionary that several events carry, with the answer's resultCode as text. A null
// answer still gives a dictionary with that key, so callers can add their own fields without a
// check.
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
    // Read before the assignment below, which may fill m_VNUID. The queue is updated only when
    // there was no id before.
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
    // A success without a user id fails as an empty answer (-1) does: taken,
    // the request that waited for the id would ask for it again at once, on
    // every tick, with no failure to start the minute's wait.
    if (code >= 0 && CheckNullString(AnswerField(answer, "uid")).empty()) {
        PRINT_LOG("The user id answer holds no user id");
        code = -1;
    }
    if (code < 0) {
        SetPreviousGetUIDFailed(true);
        const Value codeText = Value::MakeText(std::to_string(code));
        // The return state tells which request was waiting for the id, so the failure is reported
        // as that request's own error: MTX_STATE_GETTICKER gives Event_GetTickerError with the
        // code as text. A state without a case here has the requests that use the id removed with
        // a server error.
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
            // With no request waiting, the code's range picks the event: -5 goes out as
            // Event_ServerError with "-5", while -10006 lies below the range and becomes
            // Event_GetVNMobileIdError with an empty value.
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
    // Must be read before TakeUserId stores the id; afterwards a first id could no longer be told
    // from a renewed one.
    const bool hadNone = mtxUserInfo().m_VNUID.empty();
    TakeUserId(answer);
    PRINT_LOG("VN User ID: " + mtxUserInfo().m_VNUID);
    // MTX_STATE_GETHWID fits neither branch: the id is taken, but no state is added and no event
    // is sent here.
    if (returnState != MTX_STATE_NONE && returnState != MTX_STATE_GETHWID) {
        // The request that waited for the user id goes out under its own id.
        controller.addState(returnState, requestId);
        // Cleared so that a later user id answer does not add the same state again.
        controller.iReturnState = MTX_STATE_NONE;
    } else if (returnState == MTX_STATE_NONE && hadNone) {
        MTX_Events_Send(Event_GetVNMobileIdDone, requestId, Value::MakeText(mtxUserInfo().m_VNUID));
    }
}

} // namespace

// Lists the same states as the switch in HandleIdentityAnswer, and the two must change together: a
// state added only here would fall into that switch's default and its answer would be dropped
// without an event.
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
            // Comes after the caller's own error event, so the specific failure is sent before the
            // other requests are given up.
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
            // The id comes from the user info, as TakeUserId left it, and not from a second look
            // at the answer.
            data.SetText("uid", mtxUserInfo().m_VNUID);
            data.SetText("byPass", CheckNullString(AnswerField(answer, "byPass")));
            data.SetText("isAnon", CheckNullString(AnswerField(answer, "isAnon")));
            SendChainFirst(Event_GetLatestVNMobileIdDone, requestId, data);
        }
        break;
    case MTX_STATE_GET_ENCRYPTED_TOKEN:
        if (code < 0) {
            // A body that was not JSON arrives as null, so an empty Value is formatted in its
            // place.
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
            // Only a non-empty authSrc array marks the user as registered. Otherwise the flag and
            // the name keep their earlier values; this branch does not reset them.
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
            // The id reported is the one the controller holds, since this branch takes none from
            // the answer; with none held it is empty text.
            const std::string deviceId = controller.mVNDeviceId.value_or("");
            PRINT_LOG("VN Device ID validation successful: " + deviceId);
            Value data = AnswerCode(answer);
            data.SetText("VNDeviceId", deviceId);
            SendChainFirst(Event_ValidateDeviceIdDone, requestId, data);
        }
        break;
    case MTX_STATE_GETVNDEVICEID: {
        const std::string deviceId = CheckNullString(AnswerField(answer, "deviceId"));
        // A success without a device id ("0" is none) fails as an answer
        // with nothing in it (-1) does: taken, it would leave every request
        // that needs the id asking for it again on the next tick, for good.
        const bool withoutId = code >= 0 && deviceId.find_first_not_of('0') == std::string::npos;
        if (withoutId)
            PRINT_LOG("The device id answer holds no device id");
        // A code of 0 with device id "0" comes in here too: its code is not below -1, so the
        // timestamp stays. A code of -10 clears it.
        if (code < 0 || withoutId) {
            // A -1 (no answer worth the name) keeps the minute's wait.
            if (code < -1)
                SetDeviceIdTimestamp(std::nullopt);
            // With an id from an earlier answer still held, the queued requests are kept despite
            // this failure.
            if (!controller.mVNDeviceId || controller.mVNDeviceId->empty())
                controller.removeRequestsUsingVNDIDWithEvent(Event_ServerError);
            Value data = AnswerCode(answer);
            // The answer's own code says success here, so it is overwritten; a real failure keeps
            // the code it came with.
            if (withoutId)
                data.SetText("resultCode", "-1");
            SendChainFirst(Event_GetVNDeviceIdError, requestId, data);
        } else {
            SetDeviceIdTimestamp(std::nullopt);
            // Stored before the queue is updated, because the next call is given no id and has to
            // find it already in place.
            controller.storeVNDeviceId(deviceId);
            controller.replaceVNDIDInPendingRequests();
            Value data = AnswerCode(answer);
            data.SetText("VNDeviceId", controller.mVNDeviceId.value_or(""));
            SendChainFirst(Event_GetVNDeviceIdDone, requestId, data);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace zorb
