// The push, message-template and social-network entries: the JSON bodies
// they leave in the social info object for the request builder, and their
// early answers.
#include "zorb/core/PushTemplateEntries.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/core/ZorbWire.h"

#include "qf/LogBuffer.h"

#include <memory>
#include <utility>

namespace zorb {

namespace {

// Set while a log-in waits for the Facebook app id. It is a single flag however many log-ins wait,
// and it outlasts the call that set it.
bool s_WaitingForLogin = false;

// The social info object, created when missing; the bodies and ids of these
// requests live there even while no social network is configured.
ISocialInfo& TheSocialInfo()
{
    // Has to come before the dereference below, which relies on the object existing.
    CheckSocialInfo();
    return *GetSocialInfo();
}

// Text is passed on as it is, because ToJson would put quotes around it; other kinds of value
// become their JSON text.
std::string TextOfValue(const Value& value)
{
    return value.IsText() ? value.AsText() : ToJson(value);
}

// The ids are numbers in the user info but are sent as text. These four fields open the push body
// and both template bodies.
Value CommonBody()
{
    const CoreUserInfo& info = mtxUserInfo();
    Value body = Value::MakeDictionary();
    body.SetText("clientApiVersion", "1.0.2");
    body.SetText("hwId", std::to_string(info.m_iHWID));
    body.SetText("sellId", std::to_string(info.m_iAppSellId));
    body.SetText("language", info.m_LangCode);
    return body;
}

// Turns a dictionary into a list of name and value pairs: {"gift": "rose"} becomes [{"name":
// "gift", "value": "rose"}]. A null pointer or a value that is not a dictionary gives an empty
// array, not an error.
Value OverrideArray(const Value* overrides)
{
    Value array = Value::MakeArray();
    if (!overrides || !overrides->IsDictionary())
        return array;
    for (const auto& [name, value] : overrides->Entries()) {
        Value entry = Value::MakeDictionary();
        entry.SetText("name", name);
        entry.SetText("value", TextOfValue(value));
        array.Append(std::move(entry));
    }
    return array;
}

// The custom entries' names and values percent-escaped, reserved characters
// included, so that the server reads them back exactly.
Value CustomArray(const Value* customValues)
{
    Value array = Value::MakeArray();
    if (!customValues || !customValues->IsDictionary())
        return array;
    for (const auto& [name, value] : customValues->Entries()) {
        Value entry = Value::MakeDictionary();
        // The prefix is added before the escaping, so the complete name is encoded in one pass.
        // The value is first turned into text and then escaped, so JSON punctuation is covered
        // too.
        entry.SetText("name", stringURLEncode("custom_" + name));
        entry.SetText("value", stringURLEncode(TextOfValue(value)));
        array.Append(std::move(entry));
    }
    return array;
}

int QueueWithBody(int state, int requestId, const Value& body)
{
    // The body is stored before the state is queued, so that it is in place when the request is
    // built. There is one slot for it, and each call replaces the body left by the one before.
    TheSocialInfo().postParamsData = ToJson(body);
    CoreController::Get().addState(state, requestId);
    return requestId;
}

// A missing template code is sent as empty text, so the key is present either way. With
// alwaysOverrides false, overrideValues is left out when there is nothing to override; with true,
// it is sent even as an empty array.
Value TemplateBody(const std::optional<std::string>& templateTypeCode, const Value* overrides, bool alwaysOverrides)
{
    Value body = CommonBody();
    body.SetText("templateTypeCode", templateTypeCode.value_or(std::string()));
    Value array = OverrideArray(overrides);
    if (alwaysOverrides || array.Size() > 0)
        body.Set("overrideValues", std::move(array));
    return body;
}

} // namespace

int SendPushNotification(const std::optional<std::string>& targetUserId, const std::optional<std::string>& templateCode,
                         const Value* overrides, const Value* customValues)
{
    CheckMTXController();
    CoreController& controller = CoreController::Get();
    // The id is drawn before the target is checked, so that even a rejected call returns an id its
    // error event can be matched to.
    const int requestId = controller.getNextRequestId();
    // Without a target user nothing is queued: the error event, with an empty value, is the whole
    // answer.
    if (!targetUserId || targetUserId->empty()) {
        MTX_Events_Send_Delayed(Event_SendPushNotificationError, requestId, Value(), true);
        return requestId;
    }
    const CoreUserInfo& info = mtxUserInfo();
    Value body = CommonBody();
    body.SetText("productId", std::to_string(info.m_iAppProdId));
    body.SetText("uid", info.m_VNUID);
    body.SetText("templateCode", templateCode.value_or(std::string()));
    body.SetText("targetUserId", *targetUserId);
    // The authToken key exists only for a logged-in player. If the module then has no token to
    // give, the key is sent with empty text.
    IZorbSocial& social = ZorbSocial();
    if (social.MTXKOTAN_IsLoggedIn())
        body.SetText("authToken", social.MTXKOTAN_GetAuthTokenString().value_or(std::string()));
    // The digest the server expects, as it expects it.
    body.SetText("verificationCode",
                 ReturnMD5Hash(std::to_string(info.m_iAppSellId) + info.m_VNUID + *targetUserId));
    // Both arrays are set unconditionally, so a push without overrides or custom values carries
    // them empty.
    body.Set("overrideValues", OverrideArray(overrides));
    body.Set("customMessages", CustomArray(customValues));
    return QueueWithBody(MTX_STATE_POST_PUSH_NOTIFICATION, requestId, body);
}

int PublishStreamPostFriend(const std::optional<std::string>& friendId,
                            const std::optional<std::string>& templateTypeCode, const Value* overrides)
{
    CheckMTXController();
    const int requestId = CoreController::Get().getNextRequestId();
    ISocialInfo& socialInfo = TheSocialInfo();
    const std::string friendText = friendId.value_or(std::string());
    socialInfo.setRequestId(requestId);
    socialInfo.friendId = friendText;
    // friendId holds only the latest friend, while this dictionary keeps one per request. After
    // requests 12 and 13, friendId is the friend of 13, but the friend of 12 can still be found
    // under "12".
    socialInfo.friendsIdsQ.SetText(std::to_string(requestId), friendText);
    PRINT_LOG("Requesting for message post on friend(" + friendText +
              ")'s wall. Request Id: " + std::to_string(requestId));
    return QueueWithBody(MTX_STATE_GET_MESSAGE_TEMPLATE_FOR_STREAM_POST, requestId,
                         TemplateBody(templateTypeCode, overrides, false));
}

// Shares its body with the stream post, except that overrideValues is present here even when it is
// empty.
int GetMessageTemplate(const std::optional<std::string>& templateTypeCode, const Value* overrides)
{
    CheckMTXController();
    const int requestId = CoreController::Get().getNextRequestId();
    return QueueWithBody(MTX_STATE_GET_MESSAGE_TEMPLATE, requestId, TemplateBody(templateTypeCode, overrides, true));
}

int GetGoogleContacts(const std::string& accountName, const std::string& password)
{
    CheckMTXController();
    const int requestId = CoreController::Get().getNextRequestId();
    ISocialInfo& socialInfo = TheSocialInfo();
    // The agent is created on first use and kept for later calls. It reports to the social info
    // object, which is set as its delegate once, right after creation.
    if (!socialInfo.googleAgent) {
        socialInfo.googleAgent = socialInfo.newGoogleAgent();
        if (socialInfo.googleAgent)
            socialInfo.googleAgent->setDelegate(&socialInfo);
    }
    // Must precede both branches: neither getContacts nor contactsFetchedError is handed the id,
    // and the error can be raised right here when no agent could be made.
    socialInfo.setRequestId(requestId);
    if (socialInfo.googleAgent)
        socialInfo.googleAgent->getContacts(accountName, password);
    else
        socialInfo.contactsFetchedError();
    return requestId;
}

// Ends in one of three ways: an error when there is no network or no Facebook user, an immediate
// answer from the stored list, or a fetch through the agent.
int GetFacebookFriends()
{
    CheckMTXController();
    const int requestId = CoreController::Get().getNextRequestId();
    ISocialInfo& socialInfo = TheSocialInfo();
    if (!IsConnectedToNetwork() || !socialInfo.mUser) {
        MTX_Events_Send_Delayed(Event_GeneralError, requestId, Value::MakeText("-1001"), true);
        return requestId;
    }
    // The list must both exist and be marked fresh; a stale one is fetched again. A fresh but
    // empty list is still an answer, with an empty friendsList.
    if (socialInfo.fbFriendsArray && socialInfo.isFbFriendListFresh) {
        Value friends = Value::MakeArray();
        for (const FacebookUser& user : *socialInfo.fbFriendsArray) {
            Value entry = Value::MakeDictionary();
            entry.SetText("facebookId", user.facebookId);
            entry.SetText("nodusId", user.socialUser.nodusId);
            friends.Append(std::move(entry));
        }
        Value data = Value::MakeDictionary();
        data.Set("friendsList", std::move(friends));
        MTX_Events_Send_Delayed(Event_GetFacebookFriendsDone, requestId, data, true);
        return requestId;
    }
    // Needed only for the fetch, since getFriends takes no id. The early answers above pass theirs
    // directly to the event.
    socialInfo.setRequestId(requestId);
    if (socialInfo.mFacebookAgent)
        socialInfo.mFacebookAgent->getFriends();
    return requestId;
}

// Three paths lead to a log-in: an existing agent is used at once, a known app id first sets up
// the social network, and without an app id the log-in is put off and the id requested.
int FBLogin()
{
    CheckMTXController();
    CoreController& controller = CoreController::Get();
    const int requestId = controller.getNextRequestId();
    ISocialInfo& socialInfo = TheSocialInfo();
    // Log-ins keep their id in a field of their own, so the setRequestId calls of the other
    // entries here do not replace it. A second log-in does.
    socialInfo.fbLoginRequestId = requestId;
    if (socialInfo.mFacebookAgent) {
        s_WaitingForLogin = false;
        socialInfo.mFacebookAgent->fbLogin();
        return requestId;
    }
    const std::string& appId = mtxUserInfo().m_FacebookAppId;
    if (appId.empty()) {
        // The director's answer brings the id; one question is enough for
        // any number of waiting log-ins.
        s_WaitingForLogin = true;
        // The question to the director gets an id of its own, because the log-in's id is already
        // promised to the caller for the log-in's outcome.
        if (!controller.isHWIDReqInQ())
            controller.addState(MTX_STATE_GETHWID, controller.getNextRequestId());
        return requestId;
    }
    // On this path the agent is still null until initSocial has run, so this line has to stay
    // ahead of the log-in.
    socialInfo.initSocial(appId);
    socialInfo.mFacebookAgent->fbLogin();
    return requestId;
}

int FBLogout()
{
    CheckMTXController();
    const int requestId = CoreController::Get().getNextRequestId();
    ISocialInfo& socialInfo = TheSocialInfo();
    // With no agent there is no session to end, so the caller gets the done event, not an error.
    if (!socialInfo.mFacebookAgent) {
        MTX_Events_Send_Delayed(Event_FBLogoutDone, requestId, Value(), true);
        return requestId;
    }
    socialInfo.setRequestId(requestId);
    socialInfo.mFacebookAgent->fbLogout(false);
    return requestId;
}

int ShowMoreGames(const std::string& context)
{
    CheckMTXController();
    const int requestId = CoreController::Get().getNextRequestId();
    const CoreUserInfo& info = mtxUserInfo();
    IZorbStore& store = ZorbStore();
    // The handler is registered before the screen is entered, so that it is in place for whatever
    // the store reports from then on. No core state is queued; the store receives the request id
    // itself.
    store.MTXPVQ_RegisterHandler(&MTX_PVQEventHandler);
    store.MTXPVQ_EnterMoreGames(requestId, info.m_iHWID, info.m_iAppProdId, info.m_iAppSellId, info.m_LangCode,
                                info.m_AppVersion, info.m_iPVQId, context);
    return requestId;
}

bool IsWaitingForFacebookLogin()
{
    return s_WaitingForLogin;
}

// The flag is local to this file, so code elsewhere can clear it only through this setter, for
// instance once a postponed log-in has been taken up.
void SetWaitingForFacebookLogin(bool waiting)
{
    s_WaitingForLogin = waiting;
}

} // namespace zorb
