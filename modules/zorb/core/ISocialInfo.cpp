// The core's social bookkeeping and the parameter text of back-end requests.
#include "zorb/core/ISocialInfo.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreRoutines.h"

namespace zorb {

// Each call rebuilds the text whole and replaces what was pending, with nothing appended across
// calls. Keys go in as they are, so a caller must pass keys that need no encoding.
void ISocialInfo::setPostParams(const Value& params)
{
    if (params.Entries().empty())
        return;
    std::string text;
    for (const auto& [key, value] : params.Entries()) {
        // Numbers are written as decimal text, and a value that is neither text nor number becomes
        // an empty one. {"page": 2, "type": "top"} gives "page=2&type=top&", and the closing "&"
        // stays.
        const std::string plain = value.IsText() ? value.AsText() : value.IsNumber() ? IntToNSString(value.AsInt()) : "";
        text += key + "=" + stringURLEncode(plain) + "&";
    }
    postParamsData = std::move(text);
}

Value GoogleUserValue(const GoogleUser& contact)
{
    Value value = Value::MakeDictionary();
    value.SetText("email", contact.email);
    value.SetText("title", contact.title);
    value.SetText("mobileNumber", contact.mobileNumber);
    value.Set("gender", Value::MakeNumber(contact.gender));
    return value;
}

// The code is stored as text, so -1008 arrives as "-1008" and readers must fetch it as text like
// the other fields.
Value FacebookConnectionError(int code)
{
    Value error = Value::MakeDictionary();
    error.SetText("errorType", "Facebook Connection Error");
    error.SetText("errorField", "");
    error.SetText("errorCode", std::to_string(code));
    error.SetText("errorReason", "");
    error.SetText("errorSeverity", "");
    return error;
}

// Only the two flags fall. The user, the app user id and the auth parameters keep the values of
// the last log-in, so code that needs a live session must test the flags and not `mUser`.
void DefaultSocialInfo::didLogoutFromSocialNetwork()
{
    isSocialNetworkConnected = false;
    isConnected = false;
}

void DefaultSocialInfo::didLoginToSocialNetworkWithAppUserId(const std::string& appUserId,
                                                             const std::string& accessToken, const SocialUser& user)
{
    m_RuckusAppUserId = appUserId;
    m_RuckusSocialAuthParams = accessToken;
    mUser = user;
    isSocialNetworkConnected = true;
    isConnected = true;
}

bool DefaultSocialInfo::didReceiveGetUserIndirectWithRuckusUserID(const std::string& ruckusUserId,
                                                                  const std::string& vnmid)
{
    m_RuckusUserId = ruckusUserId;
    m_RuckusVNMID = vnmid;
    isRuckusAuthenticated = true;
    return true;
}

namespace {

// Reaches no network: nothing is ever reported.
class UnconnectedFacebookAgent : public IFacebookAgent {
public:
    explicit UnconnectedFacebookAgent(std::string appId) : m_AppId(std::move(appId)) {}
    void extendAccessToken() override {}
    bool getFriends() override { return false; }
    void fbLogin() override {}
    void fbLogout(bool) override {}
    bool handleOpenURL(const std::string&) override { return false; }
    void publishFeed(const std::string&, const Value&, const std::optional<std::string>&) override {}
    void publishFeedDirectly(const std::string&, const Value&) override {}
    bool isConnected() const override { return false; }
    const std::string& GetAppId() const override { return m_AppId; }

private:
    std::string m_AppId;
};

} // namespace

ISocialInfo* DefaultSocialInfo::initSocial(const std::string& appId)
{
    // Replaces and destroys an agent made by an earlier call, so a raw pointer taken from
    // `mFacebookAgent` must not be kept across it.
    mFacebookAgent = std::make_unique<UnconnectedFacebookAgent>(appId);
    return this;
}

// Reports under the `requestId` the object holds when the contacts arrive, so that id must still
// be the fetch's own. An empty vector is a success with an empty "contactsList", and the contacts
// keep their order.
void DefaultSocialInfo::contactsFetched(const std::vector<GoogleUser>& contacts)
{
    Value list = Value::MakeArray();
    for (const GoogleUser& contact : contacts)
        list.Append(GoogleUserValue(contact));
    Value data = Value::MakeDictionary();
    data.Set("contactsList", std::move(list));
    MTX_Events_Send_Delayed(240, requestId, data, true);
}

void DefaultSocialInfo::contactsFetchedError()
{
    // The failure goes out under the same `requestId` as a success would, with event 241 in place
    // of 240.
    MTX_Events_Send_Delayed(241, requestId, FacebookConnectionError(-1008), true);
}

} // namespace zorb
