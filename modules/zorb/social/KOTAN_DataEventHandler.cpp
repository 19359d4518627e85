// The SDK's events of the social data layer's requests, turned into the
// results the screens receive. Payloads are untrusted: a missing entry or
// one of another kind reads as empty, never as a crash.
#include "zorb/social/KOTAN_DataManager.h"

#include "zorb/social/KOTAN_DataPayload.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/ErrorMessageLog.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/wire/ContentRecordArchive.h"

#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

namespace {

// Friend-list answers that follow an app-user check: those complete with
// the flags then known, so a friend whose flag the check could not settle
// never starts another round.
int s_DataFriendListsAfterAppUserCheck = 0;

// Only a dictionary counts as a payload. The empty Value that event 37 passes on therefore takes
// the no-payload path in the cases that ask.
bool DataHasPayload(const Value& payload) { return payload.IsDictionary(); }

Value DataText(const char* text) { return Value::MakeText(text); }

Value DataUsersValue(const std::vector<SocialUser>& users)
{
    Value list = Value::MakeArray();
    for (const SocialUser& user : users)
        list.Append(user.encodeWithCoder());
    return list;
}

// Dates of payloads within this many seconds of 1970 are read; others
// (and those that are not numbers) give no text.
constexpr double kDataReadableSeconds = 1e11;

// The finite check and the bound come before any cast to an integer type, because converting a
// double that is out of range is undefined. The bound is a little under 3200 years either side of
// 1970.
bool DataIsReadableDate(double date) { return std::isfinite(date) && std::fabs(date) < kDataReadableSeconds; }

// Formats in the device's local zone, for example "Jan 05, 2021", so one moment can show as
// different days in different zones. An unreadable date gives an empty text. The month names are
// fixed here and do not follow the locale.
std::string DataCreatedTime(double date)
{
    if (!DataIsReadableDate(date))
        return {};
    const std::time_t seconds = static_cast<std::time_t>(date);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    char text[64];
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::snprintf(text, sizeof text, "%s %02d, %04d", kMonths[local.tm_mon % 12], local.tm_mday,
                  local.tm_year + 1900);
    return text;
}

// The challenge flag changes three things: the feed type is fixed instead of derived from the
// category label, mConfluoId comes from the actor instead of the owner, and mTitle stays unset.
// DataNewsFeedAnswer relies on the owner being there when it looks up avatars.
KOTAN_NewsFeed DataConvertFeed(const NewsFeed_Content& content, bool challenge)
{
    KOTAN_NewsFeed feed;
    feed.mUserName = content.m_title;
    feed.mMessage = content.m_message;
    feed.mCreatedTime = DataCreatedTime(content.m_createdDate);
    feed.mPictureLink = content.m_imageUrl;
    feed.mChallengeable = content.m_challengeable;
    feed.mFeedType = challenge ? KOTAN_NewsFeed::kFeedTypeChallenge
                              : KOTAN_NewsFeed::feedTypeOfCategory(content.m_categoryLabel);
    // Only the first action link is used; a feed without links keeps its default target.
    if (!content.m_actionLinks.empty())
        feed.mTargetLink = content.m_actionLinks.front().m_link;
    feed.mNewsFeedId = content.m_newsFeedId;
    feed.mMetadata = content.m_metadata;
    feed.mSellId = std::to_string(content.m_sellId);
    feed.mProductId = std::to_string(content.m_productId);
    feed.mConfluoId = challenge ? content.m_actor : content.m_owner;
    if (!challenge)
        feed.mTitle = content.m_title;
    return feed;
}

std::vector<NewsFeed_Content> DataFeedsOf(const Value& payload, const char* key)
{
    std::vector<NewsFeed_Content> feeds;
    for (const Value* entry : CappedList(payload, key))
        if (entry->IsDictionary())
            feeds.push_back(UnarchiveNewsFeedContent(*entry));
    return feeds;
}

// Asks for one game, the running app's own, with its sell id sent as text. The request id is not
// kept and no error event is registered for it.
void DataRequestThisGamesInfo(KOTAN_DataManager& manager)
{
    Value sellIds = Value::MakeArray();
    sellIds.Append(Value::MakeText(std::to_string(manager.sdk().AppSellId())));
    Value arguments = Value::MakeDictionary();
    arguments.Set("sellIds", std::move(sellIds));
    manager.sdk().Call("SBGetGameInfo", arguments);
}

// The message id is sent as text: "-1" when a registration answer held no message id to report,
// and an empty text when the fetch itself failed.
void DataTelemetry80032(KOTAN_DataManager& manager, const std::string& messageId)
{
    Value telemetry = Value::MakeDictionary();
    telemetry.SetNumber("event", 80032);
    telemetry.SetNumber("type1", 18);
    telemetry.SetText("value1", messageId);
    telemetry.SetNumber("type2", 15);
    manager.sdk().Call("LogVNServer", telemetry);
}

// The settings-change failures: the server's error code, when it sent one.
Value DataSettingErrorList(const Value& payload)
{
    Value list = Value::MakeArray();
    if (const Value* code = payload.Find("errorCode"))
        list.Append(*code);
    return list;
}

// Splits the friends into app users and others, which can take two rounds. If some flags are
// unknown, the first round sends SBIsAppUser for those friends and completes nothing; its answer,
// event 107, fetches the list again, and that second answer completes the screen's call whatever
// is still unknown.
void DataFriendListAnswer(KOTAN_DataManager& manager, const Value& payload)
{
    if (!DataHasPayload(payload))
        return;
    // One count is used up per answer with a payload, so a later list that follows no check may
    // start a check of its own.
    const bool afterCheck = s_DataFriendListsAfterAppUserCheck > 0;
    if (afterCheck)
        --s_DataFriendListsAfterAppUserCheck;
    Value has = Value::MakeArray();
    Value dontHave = Value::MakeArray();
    std::vector<std::string> avatarIds;
    Value checkIds = Value::MakeArray();
    for (const SocialUser& user : DataUsersOf(payload, "friendsList")) {
        // This stands before the app-user test and its continue, so friends waiting for a check
        // get their avatars requested too.
        if (!user.isAvatarFetched && !user.nodusId.empty())
            avatarIds.push_back(user.nodusId);
        // A friend with an unknown flag but no vnmobileUserId cannot be checked, so it goes
        // straight to the "don't have" list. After a check, any friend still unknown lands there
        // as well.
        if (!afterCheck && user.is_app_user == SocialFlagUnknown && !user.vnmobileUserId.empty()) {
            checkIds.Append(Value::MakeText(user.vnmobileUserId));
            continue;
        }
        (user.is_app_user == SocialFlagYes ? has : dontHave).Append(user.encodeWithCoder());
    }
    // With even one id to check, the two lists built so far are dropped, since the whole friend
    // list is fetched again. Of five friends with two unknown, the three sorted ones are not
    // delivered early.
    if (checkIds.Size() == 0) {
        Value result = Value::MakeDictionary();
        result.Set("resultHas", std::move(has));
        result.Set("resultDontHave", std::move(dontHave));
        manager.handleDataLayerCallCompleted("DL_FRIENDS_RETRIEVED", std::move(result));
    } else {
        Value arguments = Value::MakeDictionary();
        arguments.Set("userIds", std::move(checkIds));
        const int requestId = manager.sdk().Call("SBIsAppUser", arguments);
        // Should the check end in the general server error, event 37 raises 108 for this request,
        // which completes the screen's call with an empty dictionary.
        manager.registerRequestWithErrorCallback(requestId, 108);
    }
    DataRequestAvatars(manager, avatarIds);
}

void DataNewsFeedAnswer(KOTAN_DataManager& manager, const Value& payload)
{
    if (!DataHasPayload(payload))
        return;
    Value result = Value::MakeArray();
    std::vector<std::string> avatarIds;
    for (const NewsFeed_Content& content : DataFeedsOf(payload, "newsFeedData")) {
        KOTAN_NewsFeed feed = DataConvertFeed(content, false);
        // For a plain feed mConfluoId is the owner's id. Owners for whom UserImmediate gives no
        // user are passed over, so they add no avatar request.
        if (std::optional<SocialUser> owner = manager.sdk().UserImmediate(feed.mConfluoId))
            if (!owner->isAvatarFetched && !owner->nodusId.empty())
                avatarIds.push_back(owner->nodusId);
        result.Append(feed.toValue());
    }
    manager.handleDataLayerCallCompleted("DL_NEWS_UPDATES_RETRIEVED", std::move(result));
    manager.fetchOwnedGames();
    DataRequestAvatars(manager, avatarIds);
    // The pending date becomes the last update only now that the feed has arrived; the failure
    // event 44 leaves both dates alone. The copy must come before the pending date is cleared, or
    // the cleared value would be stored.
    manager.setNewsFeedLastUpdateDate(manager.getNewsFeedLastUpdateDatePending());
    manager.setNewsFeedLastUpdateDatePending(std::nullopt);
}

// Completes with the games of one user only. An answer holding the current user and a friend gives
// the friend's games, as the current user is skipped; an answer with a single user gives that
// user's games, even if it is the current one. A user without a games list gives an empty array.
void DataOwnedGamesAnswer(KOTAN_DataManager& manager, const Value& payload)
{
    if (!DataHasPayload(payload))
        return;
    const std::vector<SocialUser> users = DataUsersOf(payload, "userInfo");
    std::optional<SocialUser> current = manager.sdk().CurrentUser();
    const std::string currentId = current ? current->vnmobileUserId : std::string();
    for (const SocialUser& user : users) {
        if (users.size() != 1 && user.vnmobileUserId == currentId)
            continue;
        Value games = Value::MakeArray();
        if (user.gamesOwned)
            for (const GameInfo& game : *user.gamesOwned)
                games.Append(ArchiveGameInfo(game));
        manager.handleDataLayerCallCompleted("DL_OWNED_GAMES_RETRIEVED", std::move(games));
        return;
    }
}

void DataRegistrationMessagesAnswer(KOTAN_DataManager& manager, const Value& payload)
{
    const std::vector<const Value*> messages = CappedList(payload, "registrationMessagesData");
    PRINT_LOG("Event_GetRegistrationMessagesDone, resultCode(" + payload.TextOf("resultCode") + ")");
    PRINT_LOG("Event_GetRegistrationMessagesDone, messageArray(" + std::to_string(messages.size()) + ")");
    // Stays -1 unless a message of type 10 carries an id; if several do, the last one is reported
    // in the telemetry.
    int messageId = -1;
    bool completed = false;
    for (const Value* message : messages) {
        // Type and id may each arrive as text or as a number, so both forms are read. Text that is
        // not a number reads as 0 through atoi and so never matches 10.
        const Value* type = message->Find("type");
        if (!type || (type->IsText() ? std::atoi(type->AsText().c_str()) : type->AsInt()) != 10)
            continue;
        manager.handleDataLayerCallCompleted("DL_FETCH_REGISTRATION_MSG", Value::MakeText(message->TextOf("message")));
        completed = true;
        if (const Value* id = message->Find("messageId"))
            messageId = id->IsText() ? std::atoi(id->AsText().c_str()) : id->AsInt();
    }
    // No message for the screen: its call still completes, without one.
    if (!completed)
        manager.handleDataLayerCallCompleted("DL_FETCH_REGISTRATION_MSG", std::nullopt);
    DataTelemetry80032(manager, std::to_string(messageId));
}

// Keeps the terms or privacy text on the manager before completing, so a receiver of the
// completion can already read it there. Documents with other names are delivered but not kept.
void DataLegalDocumentAnswer(KOTAN_DataManager& manager, const Value& payload)
{
    const Value* content = payload.Find("content");
    if (!content || !content->IsText()) {
        manager.handleDataLayerCallCompleted("DL_FETCH_HTML_DOCUMENT", std::nullopt);
        return;
    }
    const std::string& version = payload.TextOf("version");
    // The name is what stands before the first slash, so "webterms/3" gives "webterms". Without a
    // slash, find returns npos and the whole text is the name.
    const std::string name = version.substr(0, version.find('/'));
    if (name == "termsandconditions" || name == "webterms")
        manager.setMTOSText(content->AsText());
    else if (name == "webprivacy")
        manager.setMPrivacyText(content->AsText());
    manager.handleDataLayerCallCompleted("DL_FETCH_HTML_DOCUMENT", *content);
}

// An absent gallery, or one that is not a dictionary, gives none, while an empty dictionary gives
// a gallery with id 0 and no avatars. Avatars that AvatarOf cannot read are left out.
std::optional<IdentityAvatarGallery> DataGalleryOf(const Value* gallery)
{
    if (!gallery || !gallery->IsDictionary())
        return std::nullopt;
    IdentityAvatarGallery result;
    result.galleryName = gallery->TextOf("galleryName");
    result.galleryId = IntIdOf(gallery->Find("galleryId")).value_or(0);
    for (const Value* avatar : CappedList(*gallery, "avatars"))
        if (std::optional<IdentityAvatar> parsed = AvatarOf(*avatar))
            result.avatars.push_back(*parsed);
    return result;
}

std::optional<Value> DataHeldProfile(KOTAN_DataManager& manager)
{
    if (KOTAN_MyProfile* profile = manager.getMyProfile())
        return profile->toValue();
    return std::nullopt;
}

// Maps one SDK event to the completion its screen waits for, and returns whether the number is
// known. Simple actions complete with the text "1" or "0"; fetches complete with a record or list,
// and their failure events with an empty one or none. Several settings go onto the held profile
// first, and their completion then only signals that the profile can be read.
bool DataHandle(KOTAN_DataManager& m, int event, int requestId, const Value& payload)
{
    const Value none;
    const Value emptyList = Value::MakeArray();
    const Value emptyDictionary = Value::MakeDictionary();
    auto complete = [&m](const char* name, std::optional<Value> result) {
        m.handleDataLayerCallCompleted(name, std::move(result));
    };
    // Null while no profile is held, so the cases that use it test it first. It is read before the
    // switch and does not reflect a profile set by a case below.
    KOTAN_MyProfile* held = m.getMyProfile();
    switch (event) {
    case 22:
        if (DataHasPayload(payload)) {
            // The banner is wrapped in a list of one, so that success and the empty list of event
            // 23 have the same shape.
            Value list = Value::MakeArray();
            list.Append(payload);
            complete("DL_BANNER_RETRIEVED", list);
        }
        return true;
    case 23: complete("DL_BANNER_RETRIEVED", emptyList); return true;
    // The general server error completes its own call, then replays the failure event registered
    // for the request. An avatar request registered with 110, for instance, also completes
    // DL_LOAD_AVATARS with "0".
    case 37: {
        complete("DL_SERVER_ERROR", DataText("0"));
        // This works only while the request is still registered, which is why VNMTX_EventHandler
        // removes the request after DataHandle and not before. A request without an error event
        // gives 0, and nothing is replayed.
        const int errorEvent = m.errorEventOf(requestId).value_or(0);
        // A request registered with the server error itself would raise it
        // again and again.
        if (errorEvent != 0 && errorEvent != 37)
            VNMTX_EventHandler(errorEvent, requestId, none);
        return true;
    }
    case 43: DataNewsFeedAnswer(m, payload); return true;
    case 44: complete("DL_NEWS_UPDATES_RETRIEVED", emptyList); return true;
    case 48: complete("DL_NEWS_STORY_DELETED", DataText("1")); return true;
    case 49: complete("DL_NEWS_STORY_DELETED", DataText("0")); return true;
    case 68:
        complete("DL_FB_LOGIN", DataText("1"));
        m.facebookLoginAnswered(requestId, true);
        return true;
    case 69:
    case 71:
        complete("DL_FB_LOGIN", DataText("0"));
        m.facebookLoginAnswered(requestId, false);
        return true;
    // Both logout outcomes, this one and 72, put the stored request id back to -1, so a failed
    // logout does not leave its id behind.
    case 70:
        complete("DL_FB_LOGOUT", DataText("1"));
        KOTAN_DataManager::s_FacebookLogoutRequestId = -1;
        return true;
    case 72:
        complete("DL_FB_LOGOUT", DataText("0"));
        KOTAN_DataManager::s_FacebookLogoutRequestId = -1;
        return true;
    case 79:
        PRINT_LOG("FB FRiend Done");
        m.facebookFriendsAnswered(payload);
        return true;
    case 80: complete("DL_FRIENDS_SEARCH_RETRIEVED", emptyDictionary); return true;
    case 96:
        if (DataHasPayload(payload)) {
            const Value* message = payload.Find("message");
            complete("DL_GET_TEMPLATE_MESSAGE", message ? std::optional<Value>(*message) : std::nullopt);
        }
        return true;
    case 97: complete("DL_GET_TEMPLATE_MESSAGE", Value::MakeText("")); return true;
    case 98: complete("DL_GET_IT_INVITE_SENT", DataText("1")); return true;
    case 99: complete("DL_GET_IT_INVITE_SENT", DataText("0")); return true;
    case 101: complete("DL_ADD_FRIEND_FETCHED", DataText("1")); return true;
    case 102: complete("DL_ADD_FRIEND_FETCHED", DataText("0")); return true;
    case 103: complete("DL_FRIENDS_RETRIEVED", emptyDictionary); return true;
    case 104: DataFriendListAnswer(m, payload); return true;
    // The app-user check has answered, and the friend list is fetched again to pick up the flags.
    // The count goes up before the call, so the list's answer finds it in place however soon it
    // arrives. Event 103 is registered as that request's failure.
    case 107: {
        ++s_DataFriendListsAfterAppUserCheck;
        Value arguments = Value::MakeDictionary();
        arguments.Set("forceRefresh", Value::MakeBool(false));
        m.registerRequestWithErrorCallback(m.sdk().Call("SBGetFriendList", arguments), 103);
        return true;
    }
    case 108: complete("DL_FRIENDS_RETRIEVED", emptyDictionary); return true;
    // Of the users in the answer, only the held profile's own is stored, as the manager's user
    // avatar. The completion follows whether or not that user was found.
    case 109:
        if (DataHasPayload(payload) && held) {
            for (const SocialUser& user : DataUsersOf(payload, "userInfo")) {
                if (user.vnmobileUserId == held->vnmobileUserId) {
                    m.setUserAvatar(user.avatar);
                    break;
                }
            }
        }
        complete("DL_LOAD_AVATARS", DataText("1"));
        return true;
    case 110: complete("DL_LOAD_AVATARS", DataText("0")); return true;
    case 112:
        complete("DL_USER_LOGOUT", DataText("1"));
        KOTAN_DataManager::s_AccountLogoutRequestId = -1;
        return true;
    case 113:
        // A failed logout is not reported as a success.
        complete("DL_USER_LOGOUT", DataText("0"));
        KOTAN_DataManager::s_AccountLogoutRequestId = -1;
        return true;
    // Events 119 and 120 differ only in the text they complete with, "1" or "2"; both then ask for
    // this game's information. Events 121 and 122 both give "0", but only 121 also shows a popup.
    case 119:
        complete("DL_AUTO_LOGIN", DataText("1"));
        DataRequestThisGamesInfo(m);
        return true;
    case 120:
        complete("DL_AUTO_LOGIN", DataText("2"));
        DataRequestThisGamesInfo(m);
        return true;
    case 121: {
        complete("DL_AUTO_LOGIN", DataText("0"));
        KOTAN_StringManager* strings = KOTAN_StringManager::getSharedInstance();
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
            strings->getStringWithKey(78), strings->getStringWithKey(422), nullptr, strings->getStringWithKey(60),
            std::nullopt, 1, true);
        return true;
    }
    case 122: complete("DL_AUTO_LOGIN", DataText("0")); return true;
    case 148: complete("DL_FACEBOOK_INVITE", DataText("1")); return true;
    case 149:
    case 150: complete("DL_FACEBOOK_INVITE", DataText("0")); return true;
    case 160: {
        if (!DataHasPayload(payload))
            return true;
        Value list = Value::MakeArray();
        // A request made only for badges still completes, with an empty list, and the feeds are
        // not even read.
        if (!m.getBadgesOnlyRequest())
            for (const NewsFeed_Content& content : DataFeedsOf(payload, "challengesFeedData"))
                list.Append(DataConvertFeed(content, true).toValue());
        complete("DL_NEWS_CHALLENGES_RETRIEVED", list);
        return true;
    }
    case 161: complete("DL_NEWS_CHALLENGES_RETRIEVED", emptyList); return true;
    case 172:
    case 173:
        if (DataHasPayload(payload)) {
            const Value* messages = payload.Find("logoMessagesData");
            complete("DL_GET_LOGO_MESSAGE", messages ? std::optional<Value>(*messages) : std::nullopt);
        }
        return true;
    // Delivers the invited users first and requests missing avatars afterwards, so the list does
    // not wait for pictures. Their arrival is told separately through DL_LOAD_AVATARS.
    case 174: {
        if (!DataHasPayload(payload))
            return true;
        std::vector<SocialUser> users;
        std::vector<std::string> avatarIds;
        for (const Value* invitation : CappedList(payload, "invitations")) {
            const Value* record = invitation->Find("user");
            if (!record || !record->IsDictionary())
                continue;
            SocialUser user = DataUserOf(*record);
            if (!user.isAvatarFetched && !user.nodusId.empty())
                avatarIds.push_back(user.nodusId);
            // The last login is cast to an integer only once DataIsReadableDate has accepted it;
            // otherwise the log line ends without a time.
            PRINT_LOG("Sent Invites: Last Login: " + user.getDisplayname() + " :: " +
                      (user.lastLogin && DataIsReadableDate(*user.lastLogin)
                           ? std::to_string(static_cast<long long>(*user.lastLogin))
                           : std::string()));
            users.push_back(std::move(user));
        }
        complete("DL_FRIENDS_SENT_INVITES_RETRIEVED", DataUsersValue(users));
        DataRequestAvatars(m, avatarIds);
        return true;
    }
    case 175: complete("DL_FRIENDS_SENT_INVITES_RETRIEVED", emptyList); return true;
    // Turns the received invitations into news feeds of the friend-request type, so they have the
    // same record form as other feeds. The message text is the same for all of them and is fetched
    // once before the loop.
    case 176: {
        if (!DataHasPayload(payload))
            return true;
        Value list = Value::MakeArray();
        std::vector<std::string> avatarIds;
        const std::string body = KOTAN_StringManager::getSharedInstance()->getStringWithKey(98);
        for (const Value* invitation : CappedList(payload, "invitations")) {
            const Value* record = invitation->Find("user");
            if (!record || !record->IsDictionary())
                continue;
            const SocialUser inviter = DataUserOf(*record);
            KOTAN_NewsFeed feed;
            feed.mNodusId = inviter.nodusId;
            feed.mUserName = inviter.getDisplayname();
            feed.mMessage = body;
            feed.mFeedType = KOTAN_NewsFeed::kFeedTypeFriendRequest;
            // An avatar already fetched gives its link at once. Otherwise the link stays empty and
            // the avatar is requested, provided there is an id to ask with.
            if (inviter.isAvatarFetched)
                feed.mPictureLink = inviter.avatar.imageUrl;
            else if (!inviter.nodusId.empty())
                avatarIds.push_back(inviter.nodusId);
            list.Append(feed.toValue());
        }
        complete("DL_FRIENDS_RECEIVED_INVITES_RETRIEVED", list);
        DataRequestAvatars(m, avatarIds);
        return true;
    }
    case 177: complete("DL_FRIENDS_RECEIVED_INVITES_RETRIEVED", emptyList); return true;
    case 178:
        if (!DataHasPayload(payload))
            return true;
        if (held) {
            // The status is either the flag itself or a dictionary with "discoverableByEmail", the
            // key that EmailOptInValue writes, so the two must be changed together. A missing
            // status or key reads as not discoverable.
            const Value* status = payload.Find("status");
            const Value* flag = status ? (status->IsDictionary() ? status->Find("discoverableByEmail") : status)
                                       : nullptr;
            held->setEmailDiscoverable(flag && flag->AsBool());
        }
        complete("DL_EMAIL_DISCOVERABLE_RETRIEVED", emptyList);
        return true;
    case 179: complete("DL_EMAIL_DISCOVERABLE_RETRIEVED", emptyList); return true;
    case 180: DataOwnedGamesAnswer(m, payload); return true;
    case 181: complete("DL_OWNED_GAMES_RETRIEVED", emptyList); return true;
    case 184:
        if (!DataHasPayload(payload))
            return true;
        if (held) {
            // The setting may be text or a number; a missing one reads as 0. The result is in the
            // data layer's numbering, so it goes through translatePrivacyFromDataLayer before it
            // reaches the profile.
            const Value* setting = payload.Find("privacySetting");
            const int relation =
                setting ? (setting->IsText() ? std::atoi(setting->AsText().c_str()) : setting->AsInt()) : 0;
            held->setPrivacy(KOTAN_DataManager::translatePrivacyFromDataLayer(relation));
        }
        complete("DL_PROFILE_PRIVACY_RETRIEVED", emptyList);
        return true;
    case 185: complete("DL_PROFILE_PRIVACY_RETRIEVED", emptyList); return true;
    case 201:
    case 239: complete("DL_FRIENDS_SEARCH_RETRIEVED", emptyDictionary); return true;
    case 200: m.userSearchAnswered(payload); return true;
    case 238: m.emailSearchAnswered(payload); return true;
    case 240: m.googleContactsAnswered(payload); return true;
    // The marker entry lets the screen tell a contacts failure from the empty dictionary with
    // which events 201 and 239 complete the same call.
    case 241: {
        Value result = Value::MakeDictionary();
        result.SetText("googleContactsError", "YES");
        complete("DL_FRIENDS_SEARCH_RETRIEVED", result);
        return true;
    }
    case 204: {
        Value list = Value::MakeArray();
        if (DataHasPayload(payload))
            list.Append(DataText("passwordFailure"));
        complete("DL_SAVE_SETTIGNS_RETRIEVED", list);
        return true;
    }
    // Settings of several kinds share one completion name, so the screen cannot tell from it which
    // setting was answered. The group below uses the same name and adds the server's error code
    // when there is one.
    case 205:
    case 226:
    case 234:
    case 236:
    case 246:
    case 252:
    case 266:
    case 294: complete("DL_SAVE_SETTIGNS_RETRIEVED", emptyList); return true;
    case 227:
    case 235:
    case 237:
    case 247:
    case 253:
    case 267:
    case 295:
        PRINT_LOG("Results: " + std::string(DataHasPayload(payload) ? "payload" : "none"));
        complete("DL_SAVE_SETTIGNS_RETRIEVED", DataSettingErrorList(payload));
        return true;
    case 206: complete("DL_FETCH_HTML_DOCUMENT", Value::MakeText("")); return true;
    case 207: DataLegalDocumentAnswer(m, payload); return true;
    // The update dates are reset before the completion, so a screen that fetches again in response
    // already works from the reset dates.
    case 208:
        m.resetUpdateDates();
        complete("DL_ACCEPT_FRIEND_FETCHED", DataText("1"));
        return true;
    case 209: complete("DL_ACCEPT_FRIEND_FETCHED", DataText("0")); return true;
    case 210: complete("DL_REJECT_FRIEND_FETCHED", DataText("1")); return true;
    case 211: complete("DL_REJECT_FRIEND_FETCHED", DataText("0")); return true;
    case 212:
        // The stored id is used before it is reset, because the reference may point into the
        // manager. A removed friend's news feeds are deleted along with the friendship; the
        // failure event 213 only forgets the id and leaves the feeds.
        if (const std::optional<std::string>& removed = m.getDeleteFriendConfluoId()) {
            Value arguments = Value::MakeDictionary();
            arguments.SetText("userId", *removed);
            m.sdk().Call("DeleteNewsFeedsFromUser", arguments);
            m.resetDeleteFriendConfluoId();
        }
        complete("DL_DELETE_FRIEND_FETCHED", DataText("1"));
        return true;
    case 213:
        m.resetDeleteFriendConfluoId();
        complete("DL_DELETE_FRIEND_FETCHED", DataText("0"));
        return true;
    case 216: complete("DL_USER_BLOCKED", DataText("1")); return true;
    case 217: complete("DL_USER_BLOCKED", DataText("0")); return true;
    case 224:
        if (!DataHasPayload(payload))
            return true;
        if (held) {
            const std::string& optin = payload.TextOf("facebookOptin");
            // "EVERYONE" gives 2, "NO_ONE" gives 1, and any other or missing text gives 0, the
            // same value that the failure event 225 sets.
            held->setFacebookDiscoverable(optin == "EVERYONE" ? 2 : optin == "NO_ONE" ? 1 : 0);
        }
        complete("DL_FACEBOOK_DISCOVERABLE_RETRIEVED", emptyList);
        return true;
    case 225:
        if (held)
            held->setFacebookDiscoverable(0);
        complete("DL_FACEBOOK_DISCOVERABLE_RETRIEVED", emptyList);
        return true;
    case 228:
        if (!DataHasPayload(payload))
            return true;
        // An unreadable gallery replaces the held one with none, and the call then completes
        // without a result rather than with the earlier gallery.
        m.setAvatarGallery(DataGalleryOf(payload.Find("gallery")));
        complete("DL_AVATAR_GALLERY_RETRIEVED",
                 m.getAvatarGallery() ? std::optional<Value>(GalleryValue(*m.getAvatarGallery())) : std::nullopt);
        return true;
    case 229: complete("DL_AVATAR_GALLERY_RETRIEVED", emptyList); return true;
    case 242: DataRegistrationMessagesAnswer(m, payload); return true;
    case 243:
        PRINT_LOG("GetRegistrationMessagesError, resultCode(" + payload.TextOf("errorCode") + ")");
        DataTelemetry80032(m, "");
        // Nothing answers the screen otherwise: its call completes without
        // a message.
        complete("DL_FETCH_REGISTRATION_MSG", std::nullopt);
        return true;
    case 248: complete("DL_USER_RERPORTED", DataText("1")); return true;
    case 249: complete("DL_USER_RERPORTED", DataText("0")); return true;
    case 250:
        if (!DataHasPayload(payload))
            return true;
        // Only the first user in the answer counts, and only if it carries a profile; otherwise
        // the held profile stays as it was.
        if (std::vector<SocialUser> users = DataUsersOf(payload, "userInfo"); !users.empty() && users.front().profile)
            m.setProfileData(*users.front().profile);
        // The profile is asked for again here instead of using the pointer taken before the
        // switch, so that what setProfileData just stored is delivered. The failure event 251
        // delivers the profile held so far.
        complete("DL_USER_PROFILE_RETRIEVED", DataHeldProfile(m));
        return true;
    case 251: complete("DL_USER_PROFILE_RETRIEVED", DataHeldProfile(m)); return true;
    case 292:
        if (!DataHasPayload(payload))
            return true;
        if (held) {
            // A number is on when it is not 0, other kinds are read through AsBool, and a missing
            // key is off. The three switches are therefore all set on each answer, even if the
            // payload names only one.
            auto flag = [&payload](const char* key) {
                const Value* found = payload.Find(key);
                return found && (found->IsNumber() ? found->AsNumber() != 0 : found->AsBool());
            };
            held->setScoresNewsEnabled(flag("velora_score"));
            held->setAchievementsNewsEnabled(flag("velora_achievement"));
            held->setGamesPlayedNewsEnabled(flag("velora_gameplay"));
        }
        complete("DL_NEWS_AUTOPOST_RETRIEVED", emptyList);
        return true;
    case 293: complete("DL_NEWS_AUTOPOST_RETRIEVED", emptyList); return true;
    // Takes the first message whatever its type, unlike event 242, which looks for type 10. A
    // missing or non-text message completes the call without a result.
    case 298: {
        std::vector<const Value*> messages = CappedList(payload, "registrationMessagesData");
        const Value* text = messages.empty() ? nullptr : messages.front()->Find("message");
        complete("DL_FETCH_VELORA_DISABLED_MSG",
                 text && text->IsText() ? std::optional<Value>(*text) : std::nullopt);
        return true;
    }
    case 299:
        // Nothing answers the screen otherwise: its call completes without
        // a message.
        complete("DL_FETCH_VELORA_DISABLED_MSG", std::nullopt);
        return true;
    default: return false;
    }
}

} // namespace

// Reads a record that may come in the coder's form or the chains' form. The coder's reading is the
// base; where SocialUserOf also succeeds, its ids replace the base's, but names and avatar do so
// only if the record has them, so that absent keys do not wipe values already read.
SocialUser DataUserOf(const Value& record)
{
    SocialUser user = SocialUser::initWithCoder(record);
    if (std::optional<SocialUser> chained = SocialUserOf(record)) {
        user.nodusId = chained->nodusId;
        user.vnmobileUserId = chained->vnmobileUserId;
        if (record.Find("firstName"))
            user.firstName = chained->firstName;
        if (record.Find("lastName"))
            user.lastName = chained->lastName;
        if (const Value* avatar = record.Find("avatar"))
            if (std::optional<IdentityAvatar> parsed = AvatarOf(*avatar))
                user.avatar = *parsed;
    }
    // The two flags and the games list are read last and directly from the record, so when present
    // they override both earlier readings; when absent, the earlier values stay.
    if (const Value* flag = record.Find("is_app_user"))
        user.is_app_user = flag->AsInt();
    if (const Value* fetched = record.Find("isAvatarFetched"))
        user.isAvatarFetched = fetched->AsBool();
    if (const Value* games = record.Find("gamesOwned"); games && games->IsArray()) {
        std::vector<GameInfo> owned;
        for (const Value& game : games->Elements()) {
            // A game is either a full dictionary or just its sell id as a number, in which case
            // the other fields keep their defaults. Entries of other kinds are skipped.
            if (game.IsDictionary()) {
                owned.push_back(UnarchiveGameInfo(game));
            } else if (game.IsNumber()) {
                GameInfo info;
                info.m_sellId = game.AsInt();
                owned.push_back(info);
            }
        }
        user.gamesOwned = std::move(owned);
    }
    return user;
}

// Entries that are not dictionaries are dropped, so the result can be shorter than the payload's
// list, and is empty when no entry can be used.
std::vector<SocialUser> DataUsersOf(const Value& payload, const char* key)
{
    std::vector<SocialUser> users;
    for (const Value* record : CappedList(payload, key))
        if (record->IsDictionary())
            users.push_back(DataUserOf(*record));
    return users;
}

// Callers can pass their list unchecked: with no ids, no request is sent. The answer comes as
// event 109, and a server error on the request is turned into 110.
void DataRequestAvatars(KOTAN_DataManager& manager, const std::vector<std::string>& nodusIds)
{
    if (nodusIds.empty())
        return;
    Value ids = Value::MakeArray();
    for (const std::string& id : nodusIds)
        ids.Append(Value::MakeText(id));
    Value arguments = Value::MakeDictionary();
    arguments.Set("nodusIds", std::move(ids));
    const int requestId = manager.sdk().Call("SBGetAvatarsByUserIds", arguments);
    manager.registerRequestWithErrorCallback(requestId, 110);
}

// The count outlives a single event, so it has to be cleared when handling starts afresh; a
// leftover count would make the next friend list skip its app-user check.
void VNMTX_ResetEventHandler() { s_DataFriendListsAfterAppUserCheck = 0; }

// Handles one SDK event in a fixed order: first the event itself, then removal of the pending
// request, then any message logged for that request. It can run inside itself, as event 37 calls
// it with the request's own failure event; that inner call removes the request and its message
// before the outer one continues.
void VNMTX_EventHandler(int event, int requestId, const Value& payload)
{
    KOTAN_DataManager& manager = *KOTAN_DataManager::getSharedInstance();
    DataHandle(manager, event, requestId, payload);
    manager.removePendingRequest(requestId);
    ErrorMessageLog& log = ErrorMessageLog::getInstance();
    // A message logged for the request is delivered in addition to the event's own completion,
    // with the request id beside it. It is removed from the log before the completion runs, so it
    // is not delivered a second time; the pointer must not be used after that.
    if (const Value* message = log.getMessage(requestId)) {
        Value info = Value::MakeDictionary();
        info.Set("userMessage", *message);
        info.SetNumber("requestId", requestId);
        log.removeMessage(requestId);
        manager.handleDataLayerCallCompleted("DL_CUSTOM_SERVER_ERROR_MSG", std::move(info));
    }
}

} // namespace zorb
