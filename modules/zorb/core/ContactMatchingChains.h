// Matching people from outside address books to registered accounts: the
// user's Facebook friends by Facebook id, with full user infos for those
// registered, and Google contacts by e-mail address. Each hands the whole
// list back with every contact linked to its account where there is one.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FacebookUser.h"
#include "zorb/core/GoogleUser.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// The lookups' answers (the Facebook friends' own are core events).
enum ContactMatchingEvent {
    Event_GetRegisteredUsersByFacebookIdDone = 222,
    Event_GetRegisteredUsersByFacebookIdError = 223,
    Event_SearchUsersByEmailDone = 238,
    Event_SearchUsersByEmailError = 239,
    Event_GetGoogleContactsDone = 240,
    Event_GetGoogleContactsError = 241,
};

// The registered users of a bulk answer: entries whose "userId" is present,
// not empty and not zero.
std::vector<SocialUser> SocialUsersFromBulkPersonas(const Value& answer);

// The steps the three chains keep as text.
struct ContactMatchingState {
    static constexpr const char* kInitialized = "INITIALIZED";
    static constexpr const char* kWaitingForKotanUsers = "WAITING_FOR_KOTAN_USERS";
    static constexpr const char* kWaitingForUserInfo = "WAITING_FOR_USER_INFO";
    static constexpr const char* kCompleteSuccess = "COMPLETE_SUCCESS";
    static constexpr const char* kCompleteError = "COMPLETE_ERROR";
};

class CRContactMatching : public ChainedRequest {
public:
    bool isWaitingToSendNextRequest() const override { return m_State == ContactMatchingState::kInitialized; }
    bool isComplete() const override
    {
        return m_State == ContactMatchingState::kCompleteSuccess || m_State == ContactMatchingState::kCompleteError;
    }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    Value m_CompletedResults;
    std::string m_State = ContactMatchingState::kInitialized;
    int m_PendingRequestId = -1;

protected:
    bool Awaits(const char* state, int requestId, int event, int done, int error) const;
};

class CRGetFacebookFriends : public CRContactMatching {
public:
    void initWithFacebookFriendsArray(const std::vector<FacebookUser>& friends);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    void sendNextRequest() override;

    std::vector<FacebookUser> m_FacebookFriendsResults;

private:
    void Failed();
};

class CRGetRegisteredUsersByFacebookId : public CRContactMatching {
public:
    void initWithSocialUserArray(const std::vector<SocialUser>& users);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    void sendNextRequest() override;

    std::vector<SocialUser> m_FBIdSearchResults;
};

class CRGetGoogleContacts : public CRContactMatching {
public:
    void initWithGoogleContactsArray(const std::vector<GoogleUser>& contacts);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    void sendNextRequest() override;

    std::vector<GoogleUser> m_GoogleContactResults;
};

} // namespace zorb
