// The contact matching chains.
#include "zorb/core/ContactMatchingChains.h"

#include "zorb/core/FlatRequests.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

namespace {

// A contact as the results carry it: its own key, and its account when linked.
Value ContactValue(const char* key, const std::string& text, const SocialUser& account)
{
    Value value = Value::MakeDictionary();
    value.SetText(key, text);
    // An account with neither id means the contact is not linked. The "socialUser" key is then
    // left out, so its presence is what marks a linked contact.
    if (!account.nodusId.empty() || !account.vnmobileUserId.empty())
        value.Set("socialUser", SocialUserValue(account));
    return value;
}

std::vector<SocialUser> UsersUnder(const Value& data, std::string_view key)
{
    // Records that do not give a user are skipped, so the result can be shorter than the list. Its
    // order is kept.
    std::vector<SocialUser> users;
    for (const Value* record : CappedList(data, key))
        if (std::optional<SocialUser> user = SocialUserOf(*record))
            users.push_back(*user);
    return users;
}

} // namespace

std::vector<SocialUser> SocialUsersFromBulkPersonas(const Value& answer)
{
    std::vector<SocialUser> users;
    for (const Value* entry : CappedList(answer, "bulkPersonas")) {
        std::string userId = DecimalIdOf(entry->Find("userId"));
        // A text of zeros such as "0" or "000" has no other digit and is dropped; "10" is kept.
        if (userId.empty() || userId.find_first_not_of('0') == std::string::npos)
            continue;
        SocialUser user;
        user.nodusId = userId;
        user.facebookId = entry->TextOf("facebookId");
        users.push_back(user);
    }
    return users;
}

bool CRContactMatching::Awaits(const char* state, int requestId, int event, int done, int error) const
{
    // `m_State` is a string, so this compares the text and not pointers. The check for a negative
    // id matters because `m_PendingRequestId` is -1 when nothing is pending, and an event sent
    // under id -1 would otherwise match.
    return m_State == state && requestId == m_PendingRequestId && requestId >= 0 &&
           (event == done || event == error);
}

void CRContactMatching::sendCompleteEvent()
{
    // Called once the chain is complete, so a state other than success means the error event.
    bool success = m_State == ContactMatchingState::kCompleteSuccess;
    MTX_Events_Send_By_CRManager(success ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_OriginalRequestId,
                                 m_CompletedResults, false);
    // After the send, because it may free the id the outcome has just used.
    finishChainedRequest();
}

std::vector<int> CRContactMatching::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// Facebook friends.

void CRGetFacebookFriends::initWithFacebookFriendsArray(const std::vector<FacebookUser>& friends)
{
    // The chain keeps its own copy, because the lookup starts later from a timer, when the
    // caller's list may be gone.
    m_FacebookFriendsResults = friends;
}

bool CRGetFacebookFriends::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    return Awaits(ContactMatchingState::kWaitingForKotanUsers, requestId, event,
                  Event_GetRegisteredUsersByFacebookIdDone, Event_GetRegisteredUsersByFacebookIdError);
}

void CRGetFacebookFriends::sendNextRequest()
{
    std::vector<std::string> facebookIds;
    for (const FacebookUser& user : m_FacebookFriendsResults)
        facebookIds.push_back(user.facebookId);
    m_PendingRequestId = GetRegisteredUsersByFacebookId(facebookIds);
    if (m_PendingRequestId < 0) {
        // A refused lookup is answered by nobody: the chain fails now.
        m_PendingRequestId = -1;
        Failed();
        return;
    }
    m_State = ContactMatchingState::kWaitingForKotanUsers;
}

void CRGetFacebookFriends::Failed()
{
    // Clears the shared friends list, so an earlier result does not pass for the current one. A
    // lookup that succeeds for a user without friends stores an empty list instead.
    if (ISocialInfo* socialInfo = GetSocialInfo())
        socialInfo->fbFriendsArray.reset();
    m_CompletedResults = Value();
    m_State = ContactMatchingState::kCompleteError;
}

void CRGetFacebookFriends::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    // Cleared before anything else, so the chain no longer waits for this id whichever way it
    // ends.
    m_PendingRequestId = -1;
    if (event != Event_GetRegisteredUsersByFacebookIdDone) {
        Failed();
        return;
    }
    std::vector<SocialUser> registered = UsersUnder(data, "userInfo");
    std::vector<FacebookUser> linked;
    Value friends = Value::MakeArray();
    for (const FacebookUser& user : m_FacebookFriendsResults) {
        // The link is made on a copy, and the list given to the chain stays as it was.
        FacebookUser copy = user;
        for (const SocialUser& account : registered) {
            // The first account with the same Facebook id wins. Accounts without one are passed
            // over, or a friend with an empty id would be linked to them.
            if (!account.facebookId.empty() && account.facebookId == user.facebookId) {
                copy.socialUser = account;
                break;
            }
        }
        // Runs for linked and unlinked friends alike: with friends A and B and an account for B
        // alone, the list holds A with just its id and B with its account.
        friends.Append(ContactValue("facebookId", copy.facebookId, copy.socialUser));
        linked.push_back(copy);
    }
    m_CompletedResults = data.IsDictionary() ? data : Value::MakeDictionary();
    // The raw account records are replaced by the linked list. Other keys of the answer are passed
    // on to the caller.
    m_CompletedResults.Remove("userInfo");
    m_CompletedResults.Set("friendsList", std::move(friends));
    // The shared list gets the same friends in the same order as "friendsList".
    if (ISocialInfo* socialInfo = GetSocialInfo())
        socialInfo->fbFriendsArray = linked;
    m_State = ContactMatchingState::kCompleteSuccess;
}

// Registered users by Facebook id, with their user infos.

void CRGetRegisteredUsersByFacebookId::initWithSocialUserArray(const std::vector<SocialUser>& users)
{
    m_FBIdSearchResults = users;
}

bool CRGetRegisteredUsersByFacebookId::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // Here the error number is the lower one, 170, unlike the lookups where it follows the success
    // number.
    return Awaits(ContactMatchingState::kWaitingForUserInfo, requestId, event, 171, 170);
}

void CRGetRegisteredUsersByFacebookId::sendNextRequest()
{
    std::vector<std::string> nodusIds;
    for (const SocialUser& user : m_FBIdSearchResults)
        nodusIds.push_back(user.nodusId);
    m_PendingRequestId = GetUserInfo(nodusIds, {});
    m_State = ContactMatchingState::kWaitingForUserInfo;
}

void CRGetRegisteredUsersByFacebookId::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    // Set before the event is checked, so a failure hands the answer's own data to the caller. The
    // other two chains send no data when they fail.
    m_CompletedResults = data.IsDictionary() ? data : Value::MakeDictionary();
    if (event != 171) {
        m_State = ContactMatchingState::kCompleteError;
        return;
    }
    std::vector<SocialUser> infos = UsersUnder(data, "userInfo");
    Value collected = Value::MakeArray();
    // The result follows the order of the users asked for, not that of the answer. With users 7, 8
    // and 9 and infos for 9 and 7, it holds 7 then 9; user 8 is left out.
    for (const SocialUser& user : m_FBIdSearchResults) {
        for (const SocialUser& info : infos) {
            if (info.nodusId != user.nodusId)
                continue;
            SocialUser copy = info;
            // The info takes the Facebook id the user was found by, whatever the answer holds for
            // it.
            copy.facebookId = user.facebookId;
            collected.Append(SocialUserValue(copy));
        }
    }
    m_CompletedResults.Set("userInfo", std::move(collected));
    m_State = ContactMatchingState::kCompleteSuccess;
}

// Google contacts.

void CRGetGoogleContacts::initWithGoogleContactsArray(const std::vector<GoogleUser>& contacts)
{
    // A copy of its own, which the answer later links in place.
    m_GoogleContactResults = contacts;
}

bool CRGetGoogleContacts::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    return Awaits(ContactMatchingState::kWaitingForKotanUsers, requestId, event, Event_SearchUsersByEmailDone,
                  Event_SearchUsersByEmailError);
}

void CRGetGoogleContacts::sendNextRequest()
{
    std::vector<std::string> emails;
    for (const GoogleUser& contact : m_GoogleContactResults)
        if (!contact.email.empty())
            emails.push_back(contact.email);
    m_PendingRequestId = SearchUsersByEmail(emails);
    if (m_PendingRequestId < 0) {
        // A refused search is answered by nobody: the chain fails now.
        m_PendingRequestId = -1;
        // `m_CompletedResults` has not been filled yet, so the error outcome carries no data.
        m_State = ContactMatchingState::kCompleteError;
        return;
    }
    m_State = ContactMatchingState::kWaitingForKotanUsers;
}

void CRGetGoogleContacts::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    if (event != Event_SearchUsersByEmailDone) {
        m_CompletedResults = Value();
        m_State = ContactMatchingState::kCompleteError;
        return;
    }
    std::vector<SocialUser> registered = UsersUnder(data, "registeredUsersData");
    Value contacts = Value::MakeArray();
    // By reference, so the account is stored in the chain's own list. A contact without a match
    // keeps the `socialUser` it came with.
    for (GoogleUser& contact : m_GoogleContactResults) {
        for (const SocialUser& account : registered) {
            // The comparison is exact, including upper and lower case. Without the check for an
            // empty e-mail, a contact that has none would be linked to the first account that has
            // none.
            if (!contact.email.empty() && account.email == contact.email) {
                contact.socialUser = account;
                break;
            }
        }
        // Outside the inner loop, so "contactsList" has one entry for each contact, in the order
        // given.
        contacts.Append(ContactValue("email", contact.email, contact.socialUser));
    }
    m_CompletedResults = data.IsDictionary() ? data : Value::MakeDictionary();
    m_CompletedResults.Remove("userInfo");
    m_CompletedResults.Set("contactsList", std::move(contacts));
    m_State = ContactMatchingState::kCompleteSuccess;
}

} // namespace zorb
