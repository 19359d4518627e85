// The numbering of the platform SDK's requests (core states) and of the
// answers it gives (event identifiers), with the names the debug log shows.
// Both travel as plain ints.
#pragma once

#include <string>

namespace zorb {

// The declaration is enough here because the registry is only passed by reference; code that
// builds or fills one includes ModuleRegistry.h.
class ModuleRegistry;

// Core states 0 to 82. 72 stands for every request of a registered module;
// 53 and 71 only bracket the back-end block 54 to 70.
inline constexpr int MTX_STATE_NONE = 0;
// Each number is written out, so adding a line leaves the others unchanged. Nothing in these
// declarations stops two constants from sharing a number, so a new state needs one that is still
// free.
inline constexpr int MTX_STATE_LOGSERVER = 1;
inline constexpr int MTX_STATE_PROCESSING = 2;
// State and event numbers are independent: 3 is this state, but as an event it is
// Event_RegisterTokenBegin. Since both travel as ints, the compiler does not notice when one is
// passed in place of the other.
inline constexpr int MTX_STATE_GETVNUID = 3;
inline constexpr int MTX_STATE_GETANONVNUID = 4;
inline constexpr int MTX_STATE_GETLATESTVNUID = 5;
inline constexpr int MTX_STATE_GET_ENCRYPTED_TOKEN = 6;
inline constexpr int MTX_STATE_STOP = 7;
inline constexpr int MTX_STATE_GETHWID = 8;
inline constexpr int MTX_STATE_SETVNUID = 9;
inline constexpr int MTX_STATE_GETSELLIDSTATUS = 10;
inline constexpr int MTX_STATE_REGISTERTOKEN = 11;
inline constexpr int MTX_STATE_GETAPPSELLID = 12;
// Not the same state as MTX_STATE_DOWNLOADITEM_GETURL, 29, despite the shared beginning of the
// name.
inline constexpr int MTX_STATE_DOWNLOADITEM = 13;
inline constexpr int MTX_STATE_GET_USERFEEDS = 14;
inline constexpr int MTX_STATE_POST_STORY = 15;
inline constexpr int MTX_STATE_DELETESTORY = 16;
inline constexpr int MTX_STATE_CLEAR_USERFEEDS = 17;
inline constexpr int MTX_STATE_GETREGISTRATIONMESSAGES = 18;
inline constexpr int MTX_STATE_GETOPTIONALREGISTRATIONFIELDS = 19;
inline constexpr int MTX_STATE_GETLOGOMESSAGES = 20;
inline constexpr int MTX_STATE_DIDINSTALLAPP = 21;
inline constexpr int MTX_STATE_GETBANNER = 22;
inline constexpr int MTX_STATE_GETTICKER = 23;
inline constexpr int MTX_STATE_GETMESSAGE = 24;
inline constexpr int MTX_STATE_IS_FACEBOOK_ENABLED = 25;
inline constexpr int MTX_STATE_GETITEMS = 26;
inline constexpr int MTX_STATE_GET_PURCHASEDITEMS = 27;
inline constexpr int MTX_STATE_PURCHASEDLIST = 28;
inline constexpr int MTX_STATE_DOWNLOADITEM_GETURL = 29;
inline constexpr int MTX_STATE_RECORDPURCHASE = 30;
inline constexpr int MTX_STATE_GETREVOKEDLIST = 31;
inline constexpr int MTX_STATE_CONFIRMREVOKEDLIST = 32;
inline constexpr int MTX_STATE_GETPROFILE = 33;
inline constexpr int MTX_STATE_RESTOREITEMS = 34;
inline constexpr int MTX_STATE_GETTHUMBS = 35;
inline constexpr int MTX_STATE_GETCATS = 36;
inline constexpr int MTX_STATE_GETSELLIDS = 37;
inline constexpr int MTX_STATE_FREEITEMS_RESTORE = 38;
inline constexpr int MTX_STATE_GET_IS_APP_USER = 39;
inline constexpr int MTX_STATE_GET_USER_PROFILE = 40;
inline constexpr int MTX_STATE_CHANGE_USER_PROFILE = 41;
// Whether a state belongs to the back-end block follows from its number and not from its name:
// this one, 42, lies outside it, while MTX_STATE_GET_PENDING_CHALLENGES, 62, lies inside.
inline constexpr int MTX_STATE_GET_CHALLENGES = 42;
// Single and multi user are separate states, 43 and 44, but the event list has one pair of that
// name, Event_GetGamesOwnedDone and Event_GetGamesOwnedError. The event number alone therefore
// does not tell the two apart. The same holds for 45 and 46 with Event_GetGameInfoDone and
// Event_GetGameInfoError.
inline constexpr int MTX_STATE_GETGAMESOWNED_SINGLEUSER = 43;
inline constexpr int MTX_STATE_GETGAMESOWNED_MULTIUSER = 44;
inline constexpr int MTX_STATE_GETGAMEINFO_SINGLE = 45;
inline constexpr int MTX_STATE_GETGAMEINFO_MULTI = 46;
inline constexpr int MTX_STATE_SETOWNEDGAME = 47;
inline constexpr int MTX_STATE_GET_POST_STORY_PRIVACY_SETTINGS = 48;
inline constexpr int MTX_STATE_CHANGE_POST_STORY_PRIVACY_SETTINGS = 49;
inline constexpr int MTX_STATE_GET_VELORA_DISABLED_MESSAGE = 50;
inline constexpr int MTX_STATE_GET_CONFLUO_IDS = 51;
inline constexpr int MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES = 52;
// Lower bound of the block, itself outside it: a state belongs when it is greater than 53 and less
// than 71, so 54 passes and 53 does not. The block has no free number left, so a further back-end
// state cannot simply be appended to it.
inline constexpr int MTX_STATE_SOCIALBEGIN = 53;
inline constexpr int MTX_STATE_GET_USER_INDIRECT = 54;
inline constexpr int MTX_STATE_POST_USER = 55;
inline constexpr int MTX_STATE_POST_USER_LIST = 56;
inline constexpr int MTX_STATE_GET_RUCKUS_TOKEN = 57;
inline constexpr int MTX_STATE_GET_STATS = 58;
inline constexpr int MTX_STATE_GET_STATS_LIST = 59;
inline constexpr int MTX_STATE_POST_USER_LIST_STATS = 60;
inline constexpr int MTX_STATE_POST_STAT_INDIRECT = 61;
inline constexpr int MTX_STATE_GET_PENDING_CHALLENGES = 62;
inline constexpr int MTX_STATE_POST_CHALLENGE = 63;
inline constexpr int MTX_STATE_PUT_CHALLENGE = 64;
inline constexpr int MTX_STATE_GET_ACHIEVEMENTS_LIST = 65;
inline constexpr int MTX_STATE_POST_ACHIEVEMENT_INDIRECT = 66;
inline constexpr int MTX_STATE_GET_ACHIEVEMENT_TYPES = 67;
inline constexpr int MTX_STATE_GET_MESSAGE_TEMPLATE_FOR_STREAM_POST = 68;
inline constexpr int MTX_STATE_CUSTOM_RUCKUS_REQUEST = 69;
inline constexpr int MTX_STATE_GET_RUCKUS_IDS = 70;
// Upper bound, also exclusive: 70 is the last state inside. It still has a name of its own for the
// log, as 53 does.
inline constexpr int MTX_STATE_SOCIALEND = 71;
// This number alone does not identify a request; the module id and the module's own state number
// have to travel with it, which is why GetStateName takes three numbers.
inline constexpr int MTX_STATE_MODULE = 72;
// The core's own states go on after the module number, so a check such as "below 72" would miss 73
// to 82. Compare with MTX_STATE_MODULE itself to tell module requests from core ones.
inline constexpr int MTX_STATE_GET_IPLOCATION = 73;
inline constexpr int MTX_STATE_GET_IPLOCATION_CIPGL = 74;
inline constexpr int MTX_STATE_POST_PUSH_NOTIFICATION = 75;
// Distinct from MTX_STATE_GET_MESSAGE_TEMPLATE_FOR_STREAM_POST, 68, which lies inside the back-end
// block; this one does not.
inline constexpr int MTX_STATE_GET_MESSAGE_TEMPLATE = 76;
inline constexpr int MTX_STATE_GET_NODUS_ENTITLEMENT = 77;
inline constexpr int MTX_STATE_POST_NODUS_ENTITLEMENT = 78;
inline constexpr int MTX_STATE_ADTRACK_GET_STATUS = 79;
inline constexpr int MTX_STATE_ADTRACK_POST_EVENTS = 80;
inline constexpr int MTX_STATE_VALIDATE_DEVICEID = 81;
inline constexpr int MTX_STATE_GETVNDEVICEID = 82;
// One more than the highest state, 82 + 1, so valid states satisfy 0 <= state < 83. It is a
// separate literal and does not follow the list: a state appended as 83 needs this raised to 84,
// and a name for the log as well.
inline constexpr int kCoreStateCount = 83;

// The named answers 0 to 189 (16 has no name); identifiers from 190 on belong
// to the social module and the chained requests and stay unnamed here.
enum MTX_EventID : int {
    // The enumeration is fixed to int, so a number without an enumerator, such as 212 from the
    // chained requests, can still be held in the type with defined behaviour. A switch over it
    // therefore needs a default branch.
    Event_None = 0,
    Event_PostEventsDone = 1,
    Event_PostEventsError = 2,
    // Five operations have a Begin event ahead of Done and Error: this one, GetAvailableItems,
    // DownloadItem, PurchaseItem and RestoreItems. Others, such as GetPurchasedItems at 9 and 10,
    // have just the two outcomes.
    Event_RegisterTokenBegin = 3,
    Event_RegisterTokenDone = 4,
    Event_RegisterTokenError = 5,
    Event_GetAvailableItemsBegin = 6,
    Event_GetAvailableItemsDone = 7,
    Event_GetAvailableItemsError = 8,
    Event_GetPurchasedItemsDone = 9,
    Event_GetPurchasedItemsError = 10,
    Event_DownloadItemBegin = 11,
    Event_DownloadItemDone = 12,
    Event_DownloadItemError = 13,
    Event_UnlockItem = 14,
    Event_PurchaseItemBegin = 15,
    // The number jumps from 15 to 17, so the explicit value matters: left to count by itself, this
    // enumerator would become 16 and disagree with the name lookup, which treats 16 as unnamed.
    Event_PurchaseItemDone = 17,
    Event_PurchaseItemError = 18,
    Event_RestoreItemsBegin = 19,
    Event_RestoreItemsDone = 20,
    Event_RestoreItemsError = 21,
    Event_GetBannerDone = 22,
    Event_GetBannerError = 23,
    // One letter away from Event_GetBannerDone, 22; singular and plural are separate pairs, 22 and
    // 23 against 24 and 25.
    Event_GetBannersDone = 24,
    Event_GetBannersError = 25,
    Event_GetTickerDone = 26,
    Event_GetTickerError = 27,
    Event_GetMessageDone = 28,
    Event_GetMessageError = 29,
    Event_GetCategoriesDone = 30,
    Event_GetCategoriesError = 31,
    Event_GetStoreBadgesCountDone = 32,
    Event_GetStoreBadgesCountError = 33,
    Event_MoreGamesExit = 34,
    Event_StoreExit = 35,
    Event_CleanUpError = 36,
    // There are several broad error events, not one: besides this there are Event_UnknownError,
    // Event_GeneralError, Event_SocialServerError, Event_RuckusServerError and
    // Event_VeloraServerError, scattered from 38 to 111. Code that reacts to failures in general
    // has to list them, as no number range covers them alone.
    Event_ServerError = 37,
    Event_UnknownError = 38,
    Event_DownloadAssetDone = 39,
    Event_DownloadAssetError = 40,
    Event_GetAppSellIdDone = 41,
    Event_GetAppSellIdError = 42,
    Event_GetUserFeedsDone = 43,
    Event_GetUserFeedsError = 44,
    // A third outcome beside Done and Error. A listener that waits for just those two would miss
    // it.
    Event_GetUserFeedsNoUpdate = 45,
    Event_PostStoryDone = 46,
    Event_PostStoryError = 47,
    Event_DeleteStoryDone = 48,
    Event_DeleteStoryError = 49,
    Event_ClearFeedsDone = 50,
    Event_ClearFeedsError = 51,
    Event_DidInstallAppDone = 52,
    Event_DidInstallAppError = 53,
    Event_IsFacebookEnabledDone = 54,
    Event_IsFacebookEnabledError = 55,
    Event_HandleInGameURL = 56,
    Event_ServerUnavailable = 57,
    Event_ServerURLsRetrieved = 58,
    // These three are alternative results and none of them is named as an error, so a handler has
    // to tell 59, 60 and 61 apart by value.
    Event_AppVersionOk = 59,
    Event_AppVersionUpdateRecommended = 60,
    Event_AppVersionUpdateRequired = 61,
    Event_GetNodusEntitlementDone = 62,
    Event_GetNodusEntitlementError = 63,
    Event_PostNodusEntitlementDone = 64,
    Event_PostNodusEntitlementError = 65,
    Event_GeneralError = 66,
    Event_SocialServerError = 67,
    Event_FBLoginDone = 68,
    Event_FBLoginError = 69,
    Event_FBLogoutDone = 70,
    // Sits between Event_FBLogoutDone, 70, and Event_FBLogoutError, 72, so that pair is not
    // adjacent. An error number cannot be worked out as Done plus one.
    Event_LoginCancelled = 71,
    Event_FBLogoutError = 72,
    Event_GetFBLoginButtonDone = 73,
    Event_GetFBLoginButtonError = 74,
    Event_FBDialogCancelled = 75,
    Event_FBDialogFailedToLoad = 76,
    Event_FBDialogWillAppear = 77,
    Event_FBDialogWillDisappear = 78,
    Event_GetFacebookFriendsDone = 79,
    Event_GetFacebookFriendsError = 80,
    Event_GetFriendsScoresDone = 81,
    Event_GetFriendsScoresError = 82,
    Event_PostScoreDone = 83,
    Event_PostScoreError = 84,
    Event_GetAchievementsDone = 85,
    Event_GetAchievementsError = 86,
    Event_AwardAchievementsDone = 87,
    Event_AwardAchievementsError = 88,
    Event_SendPushNotificationDone = 89,
    Event_SendPushNotificationError = 90,
    Event_FBAccessTokenExpired = 91,
    Event_CustomRuckusRequestDone = 92,
    Event_CustomRuckusRequestError = 93,
    Event_AuthenticateSocialDone = 94,
    Event_AuthenticateSocialError = 95,
    Event_GetMessageTemplateDone = 96,
    Event_GetMessageTemplateError = 97,
    Event_SendChallengeDone = 98,
    Event_SendChallengeError = 99,
    Event_RuckusServerError = 100,
    Event_InviteFriendDone = 101,
    Event_InviteFriendError = 102,
    // Error comes before Done here, 103 and then 104, the reverse of the usual order; the same
    // happens at 168 and 169 and at 170 and 171. Keep the numbers when tidying, since they are
    // what is passed around.
    Event_GetFriendListError = 103,
    Event_GetFriendListDone = 104,
    Event_GetRuckusIdsDone = 105,
    Event_GetRuckusIdsError = 106,
    Event_IsAppUserDone = 107,
    Event_IsAppUserError = 108,
    Event_GetAvatarsByUserIdsDone = 109,
    Event_GetAvatarsByUserIdsError = 110,
    Event_VeloraServerError = 111,
    Event_LogoutDone = 112,
    Event_LogoutError = 113,
    Event_RenewAuthTokenDone = 114,
    Event_RenewAuthTokenError = 115,
    Event_RenewRuckusTokenDone = 116,
    Event_RenewRuckusTokenError = 117,
    Event_AutoLoginStarted = 118,
    Event_AutoLoginDone = 119,
    // Another form of success: a handler that checks just for Event_AutoLoginDone, 119, would
    // overlook 120.
    Event_AutoLoginDoneIdentityChanged = 120,
    Event_AutoLoginError = 121,
    // Spelt with one "l", unlike Event_LoginCancelled and the other Cancelled events, so a search
    // of the log for "Cancelled" does not find it.
    Event_AutoLoginCanceled = 122,
    Event_AnonymousLoginDone = 123,
    Event_AnonymousLoginError = 124,
    Event_VeloraUIWillAppear = 125,
    Event_VeloraUIWillDisappear = 126,
    Event_VeloraUIWillNotAppear = 127,
    Event_VeloraUIExit = 128,
    Event_VeloraUIError = 129,
    Event_VeloraGameAboutLinkPressed = 130,
    Event_RegistrationComplete = 131,
    Event_UserLoggedIn = 132,
    Event_UserLoggedOut = 133,
    Event_VeloraMessageWillAppear = 134,
    // The order differs from the VeloraUI events: here WillNotAppear, 135, precedes WillDisappear,
    // 136, while there WillDisappear is 126 and WillNotAppear 127. A fixed offset from WillAppear
    // does not work for both groups.
    Event_VeloraMessageWillNotAppear = 135,
    Event_VeloraMessageWillDisappear = 136,
    Event_FriendAddSent = 137,
    Event_FriendAddAccepted = 138,
    Event_FriendRemoved = 139,
    Event_IAMWillAppear = 140,
    Event_IAMWillDisappear = 141,
    Event_ChallengeInitiated = 142,
    Event_ChallengeInitiatedError = 143,
    Event_ChallengeAccepted = 144,
    Event_ChallengeAcceptedError = 145,
    Event_DownloadDescPackDone = 146,
    Event_DownloadDescPackError = 147,
    Event_PublishFeedDone = 148,
    Event_PublishFeedError = 149,
    Event_PublishFeedCancelled = 150,
    Event_GetFBLikeStateDone = 151,
    Event_GetFBLikeStateError = 152,
    Event_AskPermissionDone = 153,
    Event_AskPermissionError = 154,
    Event_AskPermissionCancelled = 155,
    Event_PostChallengeDone = 156,
    Event_PostChallengeError = 157,
    Event_UpdateChallengeDone = 158,
    Event_UpdateChallengeError = 159,
    Event_GetChallengesDone = 160,
    Event_GetChallengesError = 161,
    Event_GetVNMobileIdDone = 162,
    Event_GetVNMobileIdError = 163,
    Event_GetAnonVNMobileIdDone = 164,
    Event_GetAnonVNMobileIdError = 165,
    Event_GetLatestVNMobileIdDone = 166,
    Event_GetLatestVNMobileIdError = 167,
    Event_AuthenticateVeloraUserError = 168,
    Event_AuthenticateVeloraUserDone = 169,
    Event_GetUserInfoError = 170,
    Event_GetUserInfoDone = 171,
    Event_GetLogoMessagesDone = 172,
    Event_GetLogoMessagesError = 173,
    Event_GetPendingSentInvitesDone = 174,
    Event_GetPendingSentInvitesError = 175,
    Event_GetPendingReceivedInvitesDone = 176,
    Event_GetPendingReceivedInvitesError = 177,
    Event_GetEmailOptInStatusDone = 178,
    Event_GetEmailOptInStatusError = 179,
    Event_GetGamesOwnedDone = 180,
    Event_GetGamesOwnedError = 181,
    Event_GetGameInfoDone = 182,
    Event_GetGameInfoError = 183,
    Event_GetProfilePrivacyDone = 184,
    Event_GetProfilePrivacyError = 185,
    Event_ValidateDeviceIdDone = 186,
    Event_ValidateDeviceIdError = 187,
    Event_GetVNDeviceIdDone = 188,
    // The last number with a name; GetEventIDName answers 190 with "UNKNOWN EVENT ID, 190". Naming
    // a further event takes an entry here and one in the name lookup.
    Event_GetVNDeviceIdError = 189,
};

// The name of `state` for the debug log: the table's name for 0 to 82 but 72;
// for 72 "UNDEFINED MODULE" when `moduleId` or `moduleState` is negative, the
// registered module's own name of `moduleState`, or "UNKNOWN MODULE ID, <id>"
// when no module has that id; any other number "UNKNOWN STATE ID, <state>".
// Callers that know no module pass -1, -1. The first form asks the
// process's registry.
std::string GetStateName(int state, int moduleId, int moduleState);
// Takes the registry from the caller, so names can be looked up without touching the process's own
// one, as the tests do. Negative ids are sorted out before the lookup: 72, 65536, -1 gives
// "UNDEFINED MODULE" even when no module 65536 is registered.
std::string GetStateName(int state, int moduleId, int moduleState, const ModuleRegistry& modules);

// The name of `event`, or "UNKNOWN EVENT ID, <event>" for an identifier
// without one (16, negative ones, 190 and above).
std::string GetEventIDName(int event);

} // namespace zorb
