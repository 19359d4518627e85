// The data layer of the social overlay's screens. A screen asks the manager
// for an operation, observes one of its notification names on the default
// notification centre and receives the answer as the notification's user
// info: a dictionary with each result of the completed batch under the
// function name of the call it completed (a result that came back absent
// leaves its key out). Between the two the manager records the calls each
// screen waits for, grouped into batches, sends the SDK requests under the
// social owner, and posts a batch once every call of it has its result. The
// event handler (VNMTX_EventHandler) turns the SDK's events into those
// results. One instance per process; main thread only.
#pragma once

#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/IdentityUserProfile.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"
#include "zorb/overlay/KOTAN_MyProfile.h"
#include "zorb/overlay/KOTAN_SocialUserSearchResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf {
struct AddressBookPerson;
}

namespace zorb {

// A person of the device's address book as the friend search reads them.
struct KOTAN_AddressBookPerson {
    std::string firstName;
    std::string lastName;
    std::vector<std::string> emails;
    std::vector<std::string> phones;
    // The picture's encoded image bytes; empty when none.
    Value::Bytes picture;
};

// What the manager needs of the SDK. `Call` sends the request (or makes the
// book-keeping call) of the SDK function named, its arguments by name, and
// returns its request id (0 for a call without one); every request goes
// under the social owner. The default is the SDK itself.
class KOTAN_DataSdk {
public:
    virtual ~KOTAN_DataSdk() = default;
    virtual int Call(const std::string& function, const Value& arguments);
    virtual std::optional<SocialUser> CurrentUser();
    virtual bool IsLoggedIn();
    virtual bool IsFBLoggedIn();
    virtual std::string HardwareVersion();
    virtual std::optional<std::string> GameName();
    virtual std::optional<SocialUser> UserImmediate(const std::string& userId);
    virtual std::optional<SocialUser> UserImmediateByNodusId(const std::string& nodusId);
    virtual std::optional<Value> GameInfoImmediate(int sellId);
    virtual int AppSellId();
    virtual bool IsAppLaunchableOnDevice(int sellId, int productId);
    virtual bool IsCurrentApp(int sellId, int productId);
    virtual std::string Language();
    // An application property; empty when unset.
    virtual std::string Property(const char* key);
    // Seconds since 1970 (UTC).
    virtual double Now();

    // The device's address book, for the friend search. The authorisation
    // status: 0 not determined, 1 restricted, 2 denied, 3 authorised.
    virtual int AddressBookAuthorization();
    // Asks the user for access and calls `answered` once they answer,
    // whatever the answer, on any thread; false when no address book can
    // be made (`answered` is never called then).
    virtual bool RequestAddressBookAccess(std::function<void()> answered);
    // The address book's people; none when it cannot be opened.
    virtual std::optional<std::vector<KOTAN_AddressBookPerson>> AddressBookPeople();
    // The platform's people as the search reads them, with their pictures'
    // bytes.
    static std::vector<KOTAN_AddressBookPerson> AddressBookPeopleOf(std::vector<qf::AddressBookPerson> people);
};

// A friend search's two result lists: people on the platform, and people
// to invite.
struct KOTAN_SearchResultLists {
    std::vector<KOTAN_SocialUserSearchResult> inKotan;
    std::vector<KOTAN_SocialUserSearchResult> notInKotan;
    // {"resultInKotan": [...], "resultNotInKotan": [...]}.
    Value toValue() const;
};

class KOTAN_DataCall {
public:
    static KOTAN_DataCall dataCallForFunction(const std::string& functionName, int batchId,
                                              const std::string& notificationName);

    int mBatchId = 0;
    std::string mFunctionName;
    std::string mNotificationName;
    bool mIsComplete = false;
    // The result; none while not complete or when the result came absent.
    std::optional<Value> mData;
};

class KOTAN_DataManager {
public:
    // The standing notification types: posted again at every completion of
    // their name until their operation replaces them.
    enum { kAutoLoginType = 30, kLoadAvatarsType = 33, kServerErrorType = 36, kCustomServerErrorType = 37 };

    static KOTAN_DataManager* getSharedInstance();
    // The shared instance when it was made, else null (nothing to reset).
    static KOTAN_DataManager* getSharedInstanceIfCreated();
    // Replaces the SDK the shared manager talks to (tests; null restores
    // the SDK itself) and forgets every call, request and cached value.
    static void resetSharedInstance(std::unique_ptr<KOTAN_DataSdk> sdk);

    static std::string getNotificationTypeAsString(int type);
    // The function name whose calls a completion name completes; empty for
    // any other name.
    static std::string getCallbackNameFromNotificationName(const std::string& completionName);

    // Book-keeping.
    void registerRequestWithErrorCallback(int requestId, int errorEvent);
    void removePendingRequest(int requestId);
    // `result` none: the result came absent (its key is left out). Taken by
    // value: the one call it completes keeps it without a copy.
    void handleDataLayerCallCompleted(const std::string& completionName, std::optional<Value> result);
    void dispatchEventIfBatchComplete(int batchId);
    void checkAndRemoveNotification(const std::string& completionName);
    void cancelAllPendingNetworkRequests();

    // Fetches and actions.
    void fetchNewsUpdates();
    void fetchNewsUpdatesBatch();
    void loadMoreNewsUpdates();
    void resetNewsfeedsCurrentPage() { mNewsfeedsCurrentPage = 0; }
    void fetchBanner(int banner);
    void fetchNewsChallenges();
    void fetchNewsInvitesBatch(bool badgesOnly);
    void fetchReceivedInvites();
    void fetchSentInvites();
    void fetchMyFriends();
    void fetchMyFriendsBatch();
    void fetchUserProfile();
    void fetchOwnedGames();
    void fetchAvatarGallery();
    void fetchProfilePrivacy();
    void fetchEmailDiscoverable();
    void fetchFBDiscoverable();
    void fetchPostStoryPrivacySettings();
    void fetchProfileBatch(const SocialUser& user);
    void saveProfileSettings(int settingType, const Value& values);
    void addFriend(const KOTAN_SocialUserSearchResult& result);
    void acceptFriend(const std::string& inviterNodusId);
    void rejectFriend(const std::string& inviterNodusId);
    void deleteFriend(const SocialUser& user);
    void deleteStory(const std::string& storyId);
    void sendGetItInvite(const std::string& targetUserId);
    void blockUser(const std::string& nodusId);
    void reportUser(const std::string& nodusId, const std::string& message);
    void inviteFacebookFriend(const KOTAN_SocialUserSearchResult& result);
    void fbLogin();
    void fbLogout();
    void userLogout();
    void fetchDocument(const std::string& documentName);
    void fetchTemplateMessage(const std::string& templateLabel, const std::optional<Value>& values);
    void fetchLogoMessage(const std::optional<std::string>& logoMessageType, const Value& overrideValues);
    void fetchRegistrationMessage();
    void fetchVeloraDisabledMessage();
    void notifyAutoLoginDone();
    void notifyAvatarsLoaded();
    void notifyServerError();
    void notifyCustomServerErrorMessage();

    // Friend search. Sources: 0 the address book, 1 a user name or e-mail
    // address ("username"), 2 the Facebook friends, 3 the web-mail contacts
    // ("username", "password": passed on, never kept). Every answer, a
    // failed one included, posts "DM_FRIENDS_SEARCH_RETRIEVED".
    void fetchSearchFriendsResult(int source, const Value& parameters);
    void fetchLocalContacts();
    void handleGoogleContactsSearchRetrieved();
    // The answers the event handler hands over (no payload: nothing).
    void userSearchAnswered(const Value& payload);
    void emailSearchAnswered(const Value& payload);
    void facebookFriendsAnswered(const Value& payload);
    void googleContactsAnswered(const Value& payload);
    // A Facebook login has answered: when a Facebook search asked for it,
    // the search goes on to the friends, or ends empty when the login
    // failed or was cancelled.
    void facebookLoginAnswered(int requestId, bool loggedIn);

    // Profile state.
    void setUser(const SocialUser& user);
    void setProfileData(const IdentityUserProfile& profile);
    void setUserAvatar(const IdentityAvatar& avatar);
    KOTAN_MyProfile* getMyProfile() { return mMyProfile ? &*mMyProfile : nullptr; }
    void setMyProfile(const std::optional<KOTAN_MyProfile>& profile) { mMyProfile = profile; }
    const std::optional<IdentityAvatarGallery>& getAvatarGallery() const { return avatarGallery; }
    void setAvatarGallery(const std::optional<IdentityAvatarGallery>& gallery) { avatarGallery = gallery; }
    const std::string& getMTOSText() const { return mTOSText; }
    void setMTOSText(const std::string& text) { mTOSText = text; }
    const std::string& getMPrivacyText() const { return mPrivacyText; }
    void setMPrivacyText(const std::string& text) { mPrivacyText = text; }
    // Address-book contacts of the current friend search by e-mail or phone.
    std::optional<Value>& contactsList() { return mContactsList; }
    // The error event registered for a request id; none when none was.
    // Registrations are kept for the process, so a late server error still
    // finds its request's event.
    std::optional<int> errorEventOf(int requestId) const
    {
        auto found = mRequestIdCallbacks.find(requestId);
        return found == mRequestIdCallbacks.end() ? std::nullopt : std::optional<int>(found->second);
    }
    const std::set<int>& getPendingRequests() const { return mPendingRequests; }
    std::optional<double> getNewsFeedLastUpdateDate() const { return newsFeedLastUpdateDate; }
    void setNewsFeedLastUpdateDate(std::optional<double> date) { newsFeedLastUpdateDate = date; }
    std::optional<double> getNewsFeedLastUpdateDatePending() const { return newsFeedLastUpdateDatePending; }
    void setNewsFeedLastUpdateDatePending(std::optional<double> date) { newsFeedLastUpdateDatePending = date; }
    bool getBadgesOnlyRequest() const { return mBadgesOnlyRequest; }
    void setBadgesOnlyRequest(bool badgesOnly) { mBadgesOnlyRequest = badgesOnly; }
    const std::optional<std::string>& getDeleteFriendConfluoId() const { return mDeleteFriendConfluoId; }
    void resetDeleteFriendConfluoId() { mDeleteFriendConfluoId.reset(); }
    int getNewsfeedsCurrentPage() const { return mNewsfeedsCurrentPage; }
    void setNewsfeedsCurrentPage(int page) { mNewsfeedsCurrentPage = page; }
    int getDeviceType() const { return mDeviceType; }
    void resetUpdateDates();
    const std::vector<KOTAN_DataCall>& calls() const { return mCalls; }

    // Pass-through queries.
    bool isUserLoggedIn();
    bool isFBLoggedIn();
    std::optional<SocialUser> getUserImmediate(const std::string& userId);
    std::optional<SocialUser> getUserImmediateByNodusId(const std::string& nodusId);
    std::optional<Value> getGameInfoImmediate(int sellId);
    void setChallengesBadgeCount(int count);
    int getChallengesBadgeCount();
    int fetchNewsInvitesBadgeCount();
    void resetNewsInvitesBadgeCount();
    std::optional<std::string> gameName();
    std::string getCurrentLanguage();

    // Privacy values between the settings screen and the data layer's
    // relations (4 everyone, 1 no one).
    static int translatePrivacyToDataLayer(int privacy) { return privacy != 0 ? 1 : 4; }
    static int translatePrivacyFromDataLayer(int relation) { return relation == 4 ? 0 : 2; }
    static int translateBooleanPrivacyToDataLayer(bool flag) { return flag ? 4 : 1; }
    static bool translateBooleanPrivacyFromDataLayer(int relation) { return relation == 4; }

    // Entries of status 1 (not on the platform) go to the second list, every
    // other to the first; each list sorted by display name without regard
    // to case, entries of equal names in their given order.
    static KOTAN_SearchResultLists splitSearchResults(std::vector<KOTAN_SocialUserSearchResult> entries);

    // The screens' text and link utilities.
    std::string getLastLoginString(std::optional<double> date);
    std::string getStringFromDate(std::optional<double> date);
    static std::string getFullnameString(const SocialUser* user);
    std::string getProductLink(int productId);
    std::string getMoreGamesLink();
    int getGameActionType(int sellId, int productId, int context);

    KOTAN_DataSdk& sdk() { return *mSdk; }

    // The requests the cancel spares; -1 while none is under way.
    static int s_FacebookLogoutRequestId;
    static int s_AccountLogoutRequestId;

private:
    explicit KOTAN_DataManager(std::unique_ptr<KOTAN_DataSdk> sdk);
    void init();
    // Records one call per function, all under a fresh batch id.
    int record(const std::vector<std::string>& functions, int notificationType);
    void recordInBatch(const std::string& function, int batchId, int notificationType);
    // Sends the request and registers its error event (none: not registered).
    int send(const std::string& function, Value arguments, std::optional<int> errorEvent);
    void sendUserFeeds(int page, std::optional<double> since);
    void standingCall(const std::string& completionName, const std::string& function, int type);
    std::string currentUserId();
    std::string currentUserDisplayName();
    static bool isStandingNotification(const std::string& name);
    void completeSearch(const std::optional<Value>& result);
    // One entry per contact of the payload's list, filled by `fill` and
    // linked to the contact's service record ("socialUser"), then the
    // search's result.
    void completeSearchWithContacts(const Value& payload, const char* list,
                                    const std::function<void(const Value&, KOTAN_SocialUserSearchResult&)>& fill);
    int searchFriendStatus(const SocialUser& user, int status);

    std::unique_ptr<KOTAN_DataSdk> mSdk;
    int mBatchIncrementer = 0;
    std::vector<KOTAN_DataCall> mCalls;
    std::optional<KOTAN_MyProfile> mMyProfile;
    std::optional<Value> mContactsList;
    // The Facebook login a Facebook search waits for; none when none does.
    std::optional<int> mSearchFacebookLoginRequestId;
    std::optional<IdentityAvatarGallery> avatarGallery;
    std::string mTOSText;
    std::string mPrivacyText;
    std::unordered_map<int, int> mRequestIdCallbacks;
    std::set<int> mPendingRequests;
    std::optional<double> newsFeedLastUpdateDate;
    std::optional<double> newsFeedLastUpdateDatePending;
    int mDeviceType = 0;
    bool mBadgesOnlyRequest = false;
    std::optional<std::string> mDeleteFriendConfluoId;
    int mNewsfeedsCurrentPage = 0;
};

// The SDK's events of the manager's requests (the social owner).
void VNMTX_EventHandler(int event, int requestId, const Value& payload);
// Forgets the friend-list answers the handler still expects after an
// app-user check (a new manager).
void VNMTX_ResetEventHandler();

} // namespace zorb
