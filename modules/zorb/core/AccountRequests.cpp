// The account chains' core requests and the cancelling of a request by id.
#include "zorb/core/AccountRequests.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbWire.h"

namespace zorb {

// Turns a push token into text, queues its registration with the core, and stops requests by id.
// Registration writes its inputs into shared state first (the global request parameters, the
// content settings and the user info) and only then queues the core state. The id it returns is
// the one the cancel takes. In the token text, an empty token gives "<>".
std::string DeviceTokenText(const Value::Bytes& token)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text = "<";
    for (size_t i = 0; i < token.size(); ++i) {
        // The space goes before bytes 4, 8 and so on, so no group leaves one trailing.
        if (i > 0 && i % 4 == 0)
            text += ' ';
        text += kHex[token[i] >> 4];
        text += kHex[token[i] & 0xF];
    }
    return text + ">";
}

int RegisterDeviceTokenPrivate(const Value& deviceToken, const std::optional<std::string>& revokeUserId)
{
    CheckMTXController();
    // An unchanged token skips only the cache write; the registration below is still queued.
    if (!(GetCachedDeviceToken() == deviceToken))
        SetCachedDeviceToken(deviceToken);
    Value& params = GetGlobalRequestParams();
    // The request reads its own keys only: nothing an earlier request left
    // behind goes with it.
    params.Remove("params");
    params.Remove("revokeId");
    // An empty id counts as none, so the key stays removed.
    if (revokeUserId && !revokeUserId->empty()) {
        PRINT_LOG("******** Revoking device token for uid (" + *revokeUserId + ") ********");
        params.SetText("revokeId", *revokeUserId);
    }
    // A token handed in as text stands for its own bytes.
    const std::string& asText = deviceToken.AsText();
    const std::string text = DeviceTokenText(deviceToken.GetKind() == Value::Kind::Data
                                                 ? deviceToken.AsData()
                                                 : Value::Bytes(asText.begin(), asText.end()));
    contentRequestSettings().tempDevToken = text;
    // These are the characters of the formatted text, not the raw token: four token bytes become
    // ten here, brackets included.
    mtxUserInfo().m_DeviceToken = Value::Bytes(text.begin(), text.end());
    CoreController& controller = CoreController::Get();
    // Taken before the branch, so the caller gets the same id whether or not a user-id request has
    // to go first.
    const int requestId = controller.getNextRequestId();
    if (mtxUserInfo().m_VNUID.empty())
        InjectGetUIDRequest(requestId, MTX_STATE_REGISTERTOKEN);
    else
        controller.addState(MTX_STATE_REGISTERTOKEN, requestId);
    return requestId;
}

void CancelNetworkRequest(int requestId)
{
    // Negative ids are ignored.
    if (requestId < 0)
        return;
    CoreController::Get().removeRequestFromQ(requestId);
    ZorbWire().CancelNetworkRequest(requestId);
    // The chain manager is asked only if one already exists.
    if (ChainedRequestManager::HasInstance())
        ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
}

} // namespace zorb
