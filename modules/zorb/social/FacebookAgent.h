// The platform SDK's own session of the social network: login with read and
// publish permissions, the access token kept across launches in the user
// defaults (sealed), the "me" and "me/friends" Graph requests, the
// stream-publish dialog, direct publishing and photo upload, each outcome
// reported to a delegate. It runs one request or dialog at a time: one asked
// for while another is in flight waits for it, so that every outcome is
// reported under its own state. Main thread only.
#pragma once

#include "zorb/core/ISocialInfo.h"
#include "zorb/core/Value.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::facebook {
class IClient;
}

namespace zorb {

// How a log line names a secret: whether it is there, never its text.
const char* SecretPresence(bool present);

// What the agent reports; every operation is optional (does nothing here).
class FacebookAgentDelegate {
public:
    virtual ~FacebookAgentDelegate() = default;
    virtual void fbTokenExpired() {}
    virtual void postStreamFBCancelled() {}
    virtual void postStreamFBFinished(bool /*success*/) {}
    virtual void fbDialogFailed() {}
    virtual void fbDialogCancelled() {}
    virtual void dialogWillDisappear() {}
    virtual void dialogWillAppear() {}
    virtual void getFriendsFailed() {}
    virtual void getFriendsFinished(const Value& /*friends*/) {}
    virtual void userLogInCancelled() {}
    virtual void userLoggedOut() {}
    virtual void userLogInFailed() {}
    virtual void userLoggedIn(const Value& /*myInfo*/, const std::string& /*accessToken*/) {}
    virtual void userLoggingIn() {}
};

class FacebookAgent : public IFacebookAgent {
public:
    // The request states.
    enum : int32_t { State_None = 0, State_MyInfo = 1, State_Friends = 2, State_PublishFeed = 6 };
    static constexpr const char* kAccessTokenKey = "FBAccessTokenKey";
    static constexpr const char* kExpirationDateKey = "FBExpirationDateKey";
    static constexpr const char* kFields = "id,name,gender,picture,first_name,last_name";

    FacebookAgent();
    ~FacebookAgent() override;
    FacebookAgent(const FacebookAgent&) = delete;
    FacebookAgent& operator=(const FacebookAgent&) = delete;

    // Creates the session with the installed client factory, restores the
    // stored token and reports the session as logged in or (silently)
    // logged out.
    FacebookAgent* initWithAppId(const std::string& appId, FacebookAgentDelegate* delegate);

    void fbLogin() override;
    void fbLogout(bool ignoreCallback) override;
    void extendAccessToken() override;
    bool handleOpenURL(const std::string& url) override;
    bool getMyInfo();
    bool getFriends() override;
    void publishFeed(const std::string& attachment, const Value& actionLinks,
                     const std::optional<std::string>& targetId) override;
    void publishFeedDirectly(const std::string& attachment, const Value& actionLinks) override;
    void uploadPhoto(const std::vector<uint8_t>& image);
    bool isConnected() const override;
    const std::string& GetAppId() const override { return fbApplicationId; }
    std::optional<std::string> getFBAccessToken() const;
    // The stored token: sealed with the device's key, never stored plain
    // (without a key nothing is stored).
    void storeAuthData(const std::string& token, std::optional<double> expirationDate);
    void clearAuthData();
    void tokenExpired();

    // The session's reports.
    void fbDidLogin();
    void fbDidNotLogin(bool cancelled);
    void fbDidExtendToken(const std::string& token, std::optional<double> expirationDate);
    void fbDidLogout();
    void fbSessionInvalidated();

    int32_t fbRequestState = State_None;
    std::string fbApplicationId;
    bool bIgnoreCallback = false;
    FacebookAgentDelegate* delegate = nullptr;

    // Whether a request or dialog is in flight, and how many wait for it.
    bool IsBusy() const { return m_InFlight; }
    size_t GetWaitingCount() const { return m_Waiting.size(); }

private:
    class Delegates;
    friend class Delegates;

    // Starts `start` now when nothing is in flight, else after the ones
    // before it.
    void Serially(std::function<void()> start);
    void Finished();
    void SendGraph(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parameters,
                   const std::string& method, int32_t state);
    void OnRequestAnswered();
    void OnDialogAnswered();
    void OnSessionAnswered();

    std::unique_ptr<Delegates> m_Delegates;
    std::unique_ptr<qf::facebook::IClient> facebook;
    bool m_InFlight = false;
    std::deque<std::function<void()>> m_Waiting;
};

} // namespace zorb
