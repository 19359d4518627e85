// The Friends screen's search for people to add: in the address book, the
// service's user directory, the Facebook friends or the web-mail contacts.
// Each source's answer becomes one result, the people already on the
// platform apart from those to invite, both sorted by name.
#include "zorb/social/KOTAN_DataManager.h"

#include "zorb/core/SocialChainValues.h"
#include "zorb/social/KOTAN_DataPayload.h"

#include "qf/MainThreadQueue.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorb {

namespace {

// Runs one search from request to result. fetchSearchFriendsResult records the search in a new
// batch, joined by the friend list and sent invites when logged in, and sends the request of the
// chosen source. The matching answer method turns the payload into entries, gives each a friend
// status, and ends in completeSearch. Two members carry state between those steps: mContactsList
// holds the address-book people while their e-mails are looked up, and
// mSearchFacebookLoginRequestId marks the login a search waits for. Both are cleared when a new
// search starts.
constexpr const char* kSearchFunction = "fetchSearchFriendsResult:parameters:";
constexpr const char* kSearchCompletion = "DL_FRIENDS_SEARCH_RETRIEVED";
constexpr int kSearchNotificationType = 18;

enum SearchSource { kAddressBook = 0, kUserDirectory = 1, kFacebookFriends = 2, kWebMailContacts = 3 };
// Only these two states matter here: 0 leads to asking for access, and every other state goes
// straight to the read, which accepts 3 alone.
enum { kAddressBookAuthorized = 3, kAddressBookNotDetermined = 0 };

bool SearchLessWithoutCase(const std::string& left, const std::string& right)
{
    // The casts are needed because tolower is undefined for negative values, which bytes of
    // accented letters have where char is signed.
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The e-mail lookup sends the addresses in small letters and the service
// answers them so: contacts are keyed by that form to be found again.
std::string SearchEmailKey(std::string email)
{
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return email;
}

Value SearchTextList(const std::vector<std::string>& texts)
{
    Value list = Value::MakeArray();
    for (const std::string& text : texts)
        list.Append(Value::MakeText(text));
    return list;
}

// The service's record of a Facebook friend or web-mail contact: the
// chains' linked "socialUser", else the friend's own identity id; none
// for a person without one.
std::optional<SocialUser> SearchServiceRecordOf(const Value& entry)
{
    // A linked record without either id identifies nobody, so it is passed over in favour of the
    // entry's own nodusId.
    if (const Value* linked = entry.Find("socialUser"); linked && linked->IsDictionary()) {
        SocialUser user = DataUserOf(*linked);
        if (!user.nodusId.empty() || !user.vnmobileUserId.empty())
            return user;
    }
    if (const std::string& nodusId = entry.TextOf("nodusId"); !nodusId.empty()) {
        SocialUser user;
        user.nodusId = nodusId;
        return user;
    }
    return std::nullopt;
}

// The service user's picture, or their identity id kept for an avatar
// request when the avatar is not fetched yet.
void SearchTakePicture(const SocialUser& user, KOTAN_SocialUserSearchResult& entry,
                       std::vector<std::string>& avatarIds)
{
    if (user.isAvatarFetched)
        entry.mPictureUrl = user.avatar.imageUrl;
    else if (!user.nodusId.empty())
        avatarIds.push_back(user.nodusId);
}

} // namespace

// Gives 3 for a friend, 4 for the current user, and 0 for another user who is not a friend. When
// the friend flag is neither yes nor no, the caller's status stands, so an address-book contact
// that came in with 1 stays among those to invite.
int KOTAN_DataManager::searchFriendStatus(const SocialUser& user, int status)
{
    if (user.is_friend == SocialFlagYes)
        return 3;
    if (user.is_friend == SocialFlagNo) {
        const std::optional<SocialUser> current = mSdk->CurrentUser();
        // The check for an empty id keeps a user without one from being taken for a current user
        // who has none either.
        return current && !user.nodusId.empty() && current->nodusId == user.nodusId ? 4 : 0;
    }
    return status;
}

void KOTAN_DataManager::completeSearch(const std::optional<Value>& result)
{
    handleDataLayerCallCompleted(kSearchCompletion, result);
}

void KOTAN_DataManager::fetchSearchFriendsResult(int source, const Value& parameters)
{
    // Contacts left from an earlier address-book search would make emailSearchAnswered drop
    // everyone who is not among them, and an old login id would let that login answer the new
    // search.
    mContactsList.reset();
    mSearchFacebookLoginRequestId.reset();
    // All calls of the search share this number, so the screen gets one post holding the search,
    // the friends and the sent invites. The counter moves on only after they are recorded.
    const int batch = mBatchIncrementer;
    recordInBatch(kSearchFunction, batch, kSearchNotificationType);
    if (mSdk->IsLoggedIn()) {
        recordInBatch("fetchMyFriends", batch, kSearchNotificationType);
        recordInBatch("fetchSentInvites", batch, kSearchNotificationType);
        Value friends = Value::MakeDictionary();
        friends.Set("forceRefresh", Value::MakeBool(true));
        send("SBGetFriendList", std::move(friends), 103);
        send("SBGetPendingSentInvites", Value(), 175);
    }
    ++mBatchIncrementer;

    const std::string& text = parameters.TextOf("username");
    switch (source) {
    case kAddressBook:
        if (mSdk->AddressBookAuthorization() == kAddressBookNotDetermined) {
            // The answer may come on another thread; the read runs on the
            // main thread, on the manager of that moment.
            const bool asked = mSdk->RequestAddressBookAccess([] {
                qf::MainThreadQueue::Get().Run(
                    [] {
                        if (KOTAN_DataManager* manager = getSharedInstanceIfCreated())
                            manager->fetchLocalContacts();
                    },
                    false);
            });
            // Without an address book nobody would answer the screen.
            if (!asked)
                completeSearch(KOTAN_SearchResultLists().toValue());
        } else {
            // A refusal also comes here: fetchLocalContacts checks the authorization itself and
            // completes with empty lists.
            fetchLocalContacts();
        }
        return;
    case kUserDirectory: {
        Value arguments = Value::MakeDictionary();
        // An '@' makes the text an e-mail lookup, anything else a name search that asks for page
        // 1. No contacts are held at this point, so emailSearchAnswered lists every user it is
        // given.
        if (text.find('@') != std::string::npos) {
            arguments.Set("emails", SearchTextList({text}));
            send("SBSearchUsersByEmail", std::move(arguments), 239);
        } else {
            arguments.SetText("username", text);
            arguments.SetNumber("page", 1);
            send("SBSearchUser", std::move(arguments), 201);
        }
        return;
    }
    case kFacebookFriends:
        if (mSdk->IsFBLoggedIn())
            send("SBGetFacebookFriends", Value(), 80);
        else
            mSearchFacebookLoginRequestId = send("SBFBLogin", Value(), 69);
        return;
    case kWebMailContacts: {
        Value arguments = Value::MakeDictionary();
        arguments.SetText("username", text);
        arguments.SetText("password", parameters.TextOf("password"));
        send("SBGetGoogleContacts", std::move(arguments), 241);
        return;
    }
    default:
        // No source answers: the calls wait until cancelled.
        return;
    }
}

void KOTAN_DataManager::facebookLoginAnswered(int requestId, bool loggedIn)
{
    // Logins started elsewhere are ignored: while the search waits for request 12, an answer for
    // 15 changes nothing.
    if (!mSearchFacebookLoginRequestId || *mSearchFacebookLoginRequestId != requestId)
        return;
    // Cleared before going on, so that a repeated answer to the same login neither asks for the
    // friends again nor completes the search twice.
    mSearchFacebookLoginRequestId.reset();
    // A search that waited for a login that failed or was cancelled would
    // otherwise never answer its screen.
    if (loggedIn)
        send("SBGetFacebookFriends", Value(), 80);
    else
        completeSearch(KOTAN_SearchResultLists().toValue());
}

// Delivers empty lists; the contacts themselves arrive through googleContactsAnswered.
void KOTAN_DataManager::handleGoogleContactsSearchRetrieved()
{
    completeSearch(KOTAN_SearchResultLists().toValue());
}

void KOTAN_DataManager::fetchLocalContacts()
{
    std::optional<std::vector<KOTAN_AddressBookPerson>> people = mSdk->AddressBookPeople();
    if (!people || mSdk->AddressBookAuthorization() != kAddressBookAuthorized) {
        completeSearch(KOTAN_SearchResultLists().toValue());
        return;
    }
    // The last name decides only when the first names are equal without case. This is also the
    // order in which the addresses are sent.
    std::stable_sort(people->begin(), people->end(),
                     [](const KOTAN_AddressBookPerson& a, const KOTAN_AddressBookPerson& b) {
                         if (SearchLessWithoutCase(a.firstName, b.firstName))
                             return true;
                         if (SearchLessWithoutCase(b.firstName, a.firstName))
                             return false;
                         return SearchLessWithoutCase(a.lastName, b.lastName);
                     });
    mContactsList = Value::MakeDictionary();
    std::vector<std::string> emails;
    for (const KOTAN_AddressBookPerson& person : *people) {
        std::string name = person.firstName;
        if (!person.lastName.empty())
            name += " " + person.lastName;
        KOTAN_SocialUserSearchResult entry;
        // Everybody starts as a person to invite; the e-mail lookup changes that for those it
        // finds.
        entry.mFriendStatus = 1;
        entry.mDisplayName = name;
        entry.mPicture = person.picture;
        std::string key;
        // Only the first e-mail and the first phone number are considered. The number serves as
        // the key when that e-mail is missing or empty, and a person with neither is left out.
        if (!person.emails.empty() && !person.emails.front().empty()) {
            entry.mEmail = person.emails.front();
            key = SearchEmailKey(entry.mEmail);
            emails.push_back(entry.mEmail);
        } else if (!person.phones.empty() && !person.phones.front().empty()) {
            entry.mMobileNo = key = person.phones.front();
        } else {
            continue;
        }
        if (entry.mDisplayName.empty())
            entry.mDisplayName = entry.mEmail.empty() ? entry.mMobileNo : entry.mEmail;
        mContactsList->Set(key, entry.toValue());
    }
    // With at least one address the search stays open until emailSearchAnswered. With phone
    // numbers alone there is nothing to look up, so it completes below with everyone listed as to
    // invite.
    if (!emails.empty()) {
        Value arguments = Value::MakeDictionary();
        arguments.Set("emails", SearchTextList(emails));
        send("SBSearchUsersByEmail", std::move(arguments), 239);
        return;
    }
    std::vector<KOTAN_SocialUserSearchResult> entries;
    for (const auto& [key, entry] : mContactsList->Entries())
        entries.push_back(KOTAN_SocialUserSearchResult::fromValue(entry));
    completeSearch(splitSearchResults(std::move(entries)).toValue());
}

void KOTAN_DataManager::userSearchAnswered(const Value& payload)
{
    if (!payload.IsDictionary())
        return;
    std::vector<KOTAN_SocialUserSearchResult> entries;
    std::vector<std::string> avatarIds;
    for (const SocialUser& user : DataUsersOf(payload, "userInfo")) {
        KOTAN_SocialUserSearchResult entry;
        entry.mDisplayName = user.getDisplayname();
        entry.mFriendStatus = searchFriendStatus(user, entry.mFriendStatus);
        entry.mVNMobileId = user.vnmobileUserId;
        entry.mNodusId = user.nodusId;
        SearchTakePicture(user, entry, avatarIds);
        entries.push_back(std::move(entry));
    }
    completeSearch(splitSearchResults(std::move(entries)).toValue());
    // The result does not wait for pictures: users whose avatar was not fetched are listed without
    // one, and their avatars are asked for afterwards.
    DataRequestAvatars(*this, avatarIds);
}

void KOTAN_DataManager::emailSearchAnswered(const Value& payload)
{
    if (!payload.IsDictionary())
        return;
    std::vector<KOTAN_SocialUserSearchResult> entries;
    std::vector<std::string> avatarIds;
    for (const SocialUser& user : DataUsersOf(payload, "registeredUsersData")) {
        // Answers both a typed address, when no contacts are held, and the address-book lookup. In
        // the second case a user whose address matches no contact is skipped.
        Value* stored = mContactsList ? mContactsList->Find(SearchEmailKey(user.email)) : nullptr;
        if (mContactsList && !stored)
            continue;
        // Starting from the stored contact keeps its picture and address, while the status, ids
        // and display name come from the service.
        KOTAN_SocialUserSearchResult entry =
            stored ? KOTAN_SocialUserSearchResult::fromValue(*stored) : KOTAN_SocialUserSearchResult();
        entry.mFriendStatus = searchFriendStatus(user, entry.mFriendStatus);
        entry.mVNMobileId = user.vnmobileUserId;
        entry.mDisplayName = user.getDisplayname();
        entry.mNodusId = user.nodusId;
        SearchTakePicture(user, entry, avatarIds);
        // Written back in place and not added to the entries, because the loop below lists every
        // contact, found or not; adding it here too would show the person twice.
        if (stored)
            *stored = entry.toValue();
        else
            entries.push_back(std::move(entry));
    }
    if (mContactsList)
        for (const auto& [key, stored] : mContactsList->Entries())
            entries.push_back(KOTAN_SocialUserSearchResult::fromValue(stored));
    completeSearch(splitSearchResults(std::move(entries)).toValue());
    DataRequestAvatars(*this, avatarIds);
}

void KOTAN_DataManager::completeSearchWithContacts(
    const Value& payload, const char* list,
    const std::function<void(const Value&, KOTAN_SocialUserSearchResult&)>& fill)
{
    if (!payload.IsDictionary())
        return;
    std::vector<KOTAN_SocialUserSearchResult> entries;
    for (const Value* contact : CappedList(payload, list)) {
        if (!contact->IsDictionary())
            continue;
        KOTAN_SocialUserSearchResult entry;
        fill(*contact, entry);
        // A contact with a service record takes its status and ids from it; one without is a
        // person to invite, status 1.
        if (std::optional<SocialUser> user = SearchServiceRecordOf(*contact)) {
            entry.mFriendStatus = searchFriendStatus(*user, entry.mFriendStatus);
            entry.mVNMobileId = user->vnmobileUserId;
            entry.mNodusId = user->nodusId;
        } else {
            entry.mFriendStatus = 1;
        }
        entries.push_back(std::move(entry));
    }
    completeSearch(splitSearchResults(std::move(entries)).toValue());
}

void KOTAN_DataManager::facebookFriendsAnswered(const Value& payload)
{
    completeSearchWithContacts(payload, "friendsList", [](const Value& friendOf, KOTAN_SocialUserSearchResult& entry) {
        entry.mDisplayName = friendOf.TextOf("full_name");
        entry.mPictureUrl = friendOf.TextOf("pic_square");
        entry.mFacebookId = friendOf.TextOf("facebookId");
    });
}

void KOTAN_DataManager::googleContactsAnswered(const Value& payload)
{
    completeSearchWithContacts(payload, "contactsList", [](const Value& contact, KOTAN_SocialUserSearchResult& entry) {
        const std::string& title = contact.TextOf("title");
        entry.mEmail = contact.TextOf("email");
        // A contact without a title is shown, and therefore sorted, by its e-mail.
        entry.mDisplayName = title.empty() ? entry.mEmail : title;
        entry.mPictureUrl = contact.TextOf("profileIcon");
        entry.mMobileNo = contact.TextOf("mobileNumber");
    });
}

} // namespace zorb
