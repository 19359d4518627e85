/*
 * Turns the social server's answers into events, updates of the shared social info and follow-up
 * requests. SocialResponse_CallBack is the entry: it sends a stream-post template, which is JSON,
 * down one path and the remaining answers, which are XML, down another, where the request state
 * picks the handler. Several handlers are steps of a longer fetch: they store their part in the
 * social info and add the next state under the same request id, so the final event still reaches
 * the original asker. The order of those steps matters, because later ones read what earlier ones
 * stored, such as the leaderboard or the achievement types.
 */
#include "zorb/wire/BackEndAnswers.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialAchievement.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/UserInfoChains.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/wire/AnswerValues.h"
#include "zorb/wire/CoreNetwork.h"
#include "zorb/wire/XmlAnswer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zorb {

namespace {

// The resource path's prefix before the back-end user id.
constexpr size_t kUserUriPrefixLength = 7;
// "d:h:mm:ss" at its shortest.
constexpr size_t kShortestExpiration = 9;
// Digits a field of the expiration may have, so that the sum cannot
// overflow.
constexpr size_t kLongestExpirationField = 9;

// User entries in an answer may belong to other applications; FriendsStatsByList and BackEndIds
// keep those whose application field equals this name.
const char* ApplicationOfDeviceUsers()
{
    return "confluo";
}

// Picks the error event matching the request that failed, so a waiting chain hears the failure of
// its own step. Both achievement states share one event because they are two steps of one fetch.
// States not listed, such as the two middle steps of the leaderboard, report the general server
// error.
int ErrorEventOf(int state)
{
    switch (state) {
    case MTX_STATE_GET_USER_INDIRECT: return 283;
    case MTX_STATE_POST_USER: return 285;
    case MTX_STATE_POST_USER_LIST: return Event_GetFriendListError;
    case MTX_STATE_GET_RUCKUS_TOKEN: return 287;
    case MTX_STATE_GET_STATS_LIST: return Event_GetFriendsScoresError;
    case MTX_STATE_POST_STAT_INDIRECT: return Event_PostScoreError;
    case MTX_STATE_GET_ACHIEVEMENTS_LIST:
    case MTX_STATE_GET_ACHIEVEMENT_TYPES: return Event_GetAchievementsError;
    case MTX_STATE_POST_ACHIEVEMENT_INDIRECT: return Event_AwardAchievementsError;
    case MTX_STATE_GET_RUCKUS_IDS: return Event_GetRuckusIdsError;
    default: return Event_SocialServerError;
    }
}

// One entry of the id lists, joining a user's application id to the back-end id. The same shape
// goes to the stored id map and into the ids event.
Value IdPair(const std::string& confluoId, const std::string& ruckusId)
{
    Value pair = Value::MakeDictionary();
    pair.SetText("confluoId", confluoId);
    pair.SetText("ruckusId", ruckusId);
    return pair;
}

Value Dictionary(const char* key, Value value)
{
    Value dictionary = Value::MakeDictionary();
    dictionary.Set(key, std::move(value));
    return dictionary;
}

// The first "URI" child among the "//Resources" nodes; none without one.
std::optional<std::string> FirstResourceUri(const XmlAnswer& xml)
{
    for (const xmlNode* resources : xml.Nodes("Resources")) {
        if (XmlAnswer::HasChild(resources, "URI"))
            return XmlAnswer::ChildText(resources, "URI");
    }
    return std::nullopt;
}

// The code may come as a number or as text, so 0 and "0" both count as success. A missing code,
// another type or text such as "00" counts as failure.
bool IsResultCodeZero(const Value* code)
{
    if (!code)
        return false;
    if (code->IsNumber())
        return code->AsNumber() == 0;
    return code->IsText() && code->AsText() == "0";
}

// Reads the leading number of a rank: "12" gives 12 and "12th" also gives 12. Text without a
// number, or one too large for the type, gives 0. errno is cleared first because strtoll sets it
// on overflow but does not reset it on success.
long long RankOf(const std::string& rank)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(rank.c_str(), &end, 10);
    return end == rank.c_str() || errno ? 0 : value;
}

// Takes the message from the template and hands it to the Facebook agent. The template must be a
// JSON dictionary with a zero result code; otherwise the publish error goes out, carrying the
// server's code when there was one.
void StreamPostTemplate(const std::string& body, int requestId)
{
    Value answer;
    const bool parsed = ParseJson(body, answer) && answer.IsDictionary();
    // Stays null for a body that is not a dictionary, which IsResultCodeZero then treats as a
    // failure.
    const Value* resultCode = parsed ? answer.Find("resultCode") : nullptr;
    ISocialInfo* social = GetSocialInfo();
    if (!IsResultCodeZero(resultCode) || !social) {
        Value data = Value::MakeDictionary();
        if (resultCode)
            data.Set("resultCode", *resultCode);
        SendChainFirst(Event_PublishFeedError, requestId, data);
        return;
    }
    const std::string message = answer.TextOf("message");
    social->setRequestId(requestId);
    const std::string key = std::to_string(requestId);
    std::optional<std::string> friendId;
    if (const Value* pending = social->friendsIdsQ.Find(key)) {
        friendId = CheckNullString(pending);
        // The queued friend is read before the entry is removed, since pending points into the
        // queue. Removing it makes the entry serve a single answer, and this happens even when
        // there is no agent to post with.
        social->friendsIdsQ.Remove(key);
        PRINT_LOG("Posting message on friend(" + *friendId + ")'s wall. Request Id: " + key);
    }
    if (!social->mFacebookAgent)
        return;
    IFacebookAgent& agent = *social->mFacebookAgent;
    // A post on a friend's wall takes precedence. Otherwise the post goes through publishFeed when
    // the dialog is wanted or the publish permission is absent, and is published directly when
    // neither holds.
    if (friendId)
        agent.publishFeed(message, Value(), friendId);
    else if (social->showDialog || !agent.getPermission("publish_stream"))
        agent.publishFeed(message, Value(), std::nullopt);
    else
        agent.publishFeedDirectly(message, Value());
}

// Answers both the lookup and the creation of a back-end user, with 282 or 283 for the lookup and
// 284 or 285 for the creation.
void BackEndUser(const XmlAnswer& xml, int state, int requestId)
{
    const std::optional<std::string> uri = FirstResourceUri(xml);
    const std::optional<std::string> userId = uri ? BackEndUserIdOfUri(*uri) : std::nullopt;
    // A creation answer without any URI still counts as done, but its event has no user id. A
    // lookup without a URI falls through to the error below.
    if (state == MTX_STATE_POST_USER && !uri) {
        SendChainFirst(284, requestId, Value::MakeDictionary());
        return;
    }
    if (!userId) {
        // No resource path, or one too short to hold an id: a failed answer.
        SendChainFirst(state == MTX_STATE_POST_USER ? 285 : 283, requestId,
                       CreateStandardErrorDictionary({}, {}, "-1001"));
        return;
    }
    SendChainFirst(state == MTX_STATE_POST_USER ? 284 : 282, requestId,
                   Dictionary("ruckusUserId", Value::MakeText(*userId)));
}

// Fills in the back-end ids of the friends already held in friendsArray, matching on the
// application id. Users in the answer who are not in that array are ignored.
void BackEndUserList(const XmlAnswer& xml, ISocialInfo& social, int requestId)
{
    for (const xmlNode* user : xml.Nodes("User")) {
        const std::string applicationUserId = XmlAnswer::ChildText(user, "applicationUserId");
        for (SocialUser& friendUser : social.friendsArray) {
            if (friendUser.ruckusApplicationUserId == applicationUserId) {
                friendUser.ruckusUserId = XmlAnswer::ChildText(user, "ruckusUserId");
                break;
            }
        }
    }
    Value pairs = Value::MakeArray();
    // The pairs are built from the whole friends array, so friends the answer did not mention are
    // passed on with the id they already had.
    for (const SocialUser& friendUser : social.friendsArray)
        pairs.Append(IdPair(friendUser.ruckusApplicationUserId, friendUser.ruckusUserId));
    ZorbSocial().updateConfluoIdRuckusIdMapWithArray(pairs);
    // When this list was fetched for a leaderboard, the stats request follows and no friend list
    // event is sent from here.
    if (social.gettingLeaderboard)
        social.makeFriendsStatsRequest();
    else
        SendChainFirst(Event_GetFriendListDone, requestId,
                       Dictionary("friendsList", SocialUsersValue(social.friendsArray)));
}

// Collects the session key and its remaining lifetime. With several Token nodes the last one
// holding a field wins, and the two fields may come from different nodes. A field that was not
// found is left out of the event.
void BackEndToken(const XmlAnswer& xml, int requestId)
{
    std::optional<std::string> sessionKey;
    std::optional<std::string> expiration;
    for (const xmlNode* token : xml.Nodes("Token")) {
        if (XmlAnswer::HasChild(token, "sessionKey"))
            sessionKey = XmlAnswer::ChildText(token, "sessionKey");
        if (XmlAnswer::HasChild(token, "expirationDate"))
            expiration = XmlAnswer::ChildText(token, "expirationDate");
    }
    Value data = Value::MakeDictionary();
    if (sessionKey)
        data.SetText("sessionKey", *sessionKey);
    // A date too short to parse leaves the key out, while a malformed one of sufficient length is
    // sent as "0", meaning already expired.
    if (const std::optional<long long> seconds = expiration ? SecondsToExpiration(*expiration) : std::nullopt)
        data.SetText("secondsToExpiration", std::to_string(*seconds));
    SendChainFirst(286, requestId, data);
}

// First step of the leaderboard: stores the scores by back-end user id and then asks who those
// users are. FriendsStatsByList finishes the work under the same request id.
void Leaderboard(const XmlAnswer& xml, ISocialInfo& social, int requestId)
{
    std::string userIds;
    Value leaderboard = Value::MakeDictionary();
    for (const xmlNode* stat : xml.Nodes("Stat")) {
        const std::string userId = XmlAnswer::ChildText(stat, "userId");
        userIds += userId + ",";
        Value entry = Value::MakeDictionary();
        entry.SetText("value", XmlAnswer::ChildText(stat, "value"));
        entry.SetText("rank", XmlAnswer::ChildText(stat, "rank"));
        // The metadata arrives URL-encoded and is stored decoded.
        entry.SetText("metadata", stringURLDecode(XmlAnswer::ChildText(stat, "stringValue")));
        leaderboard.Set(userId, std::move(entry));
    }
    social.setLeaderboard(leaderboard, requestId);
    // Each id was added with a comma behind it, so "7,9," becomes "7,9". With no Stat nodes the
    // string is empty, and pop_back on an empty string would be undefined.
    if (!userIds.empty())
        userIds.pop_back();
    social.friendsList = userIds;
    // Added after the leaderboard and the id list are stored, since the next step depends on them.
    CoreController::Get().addState(MTX_STATE_POST_USER_LIST_STATS, requestId);
}

// Second step of the leaderboard: the scores stored under back-end ids are put under application
// ids, and a chained request then fetches the users' details.
void FriendsStatsByList(const XmlAnswer& xml, ISocialInfo& social, int requestId)
{
    std::vector<std::string> confluoIds;
    Value pairs = Value::MakeArray();
    Value leaderboard = Value::MakeDictionary();
    const Value* stored = social.getLeaderboard(requestId);
    for (const xmlNode* user : xml.Nodes("User")) {
        if (XmlAnswer::ChildText(user, "application") != ApplicationOfDeviceUsers())
            continue;
        const std::string confluoId = XmlAnswer::ChildText(user, "applicationUserId");
        const std::string ruckusId = XmlAnswer::ChildText(user, "ruckusUserId");
        confluoIds.push_back(confluoId);
        pairs.Append(IdPair(confluoId, ruckusId));
        // A user without a stored score gets no leaderboard entry, but stays in the id pairs and
        // in the list of users to look up.
        if (const Value* entry = stored ? stored->Find(ruckusId) : nullptr) {
            // A copy is changed because the stored leaderboard is const here and is replaced only
            // after the loop.
            Value copy = *entry;
            copy.SetText("applicationUserId", confluoId);
            copy.SetText("ruckusUserId", ruckusId);
            leaderboard.Set(confluoId, std::move(copy));
        }
    }
    ZorbSocial().updateConfluoIdRuckusIdMapWithArray(pairs);
    social.setLeaderboard(leaderboard, requestId);
    auto chain = std::make_unique<CRPostUserListStatsGetUserInfo>();
    chain->initWithNodusIds({}, confluoIds);
    // Ties the chain to the asker's request id and gives the scores error as its event, before the
    // chain is handed to the manager.
    chain->initOriginalRequestId(requestId, -1, Event_GetFriendsScoresError);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
}

// Joins the answer's scores with the friends and the player held in the social info, and sends
// them ordered by rank. Stats of unknown users are dropped.
void FriendsStats(const XmlAnswer& xml, ISocialInfo& social, int requestId)
{
    // The record keeps the score in its 32-bit field; the answer's event
    // carries the back-end's whole value and its rank as sent.
    struct Row {
        SocialUser record;
        // Kept beside the record because the cast into its int can lose the upper bits: with a
        // 32-bit int, 5000000000 becomes 705032704 there, while the event still gets 5000000000.
        long long score = 0;
        std::string rank;
    };
    std::vector<Row> records;
    const std::string& ownBackEndId = social.getRuckusUserId();
    for (const xmlNode* stat : xml.Nodes("Stat")) {
        const std::string userId = XmlAnswer::ChildText(stat, "userId");
        // Copies the user, so the scores of this answer do not change the shared friends array or
        // the player's own record.
        const auto add = [&](const SocialUser& user) {
            Row row;
            row.record = user;
            row.score = std::strtoll(XmlAnswer::ChildText(stat, "value").c_str(), nullptr, 10);
            row.rank = XmlAnswer::ChildText(stat, "rank");
            row.record.score = static_cast<int>(row.score);
            row.record.rank = static_cast<int>(RankOf(row.rank));
            row.record.metaData = stringURLDecode(XmlAnswer::ChildText(stat, "stringValue"));
            records.push_back(std::move(row));
        };
        for (const SocialUser& friendUser : social.friendsArray) {
            // Friends whose back-end id is not yet known hold an empty one, so an empty user id in
            // the answer must not match them.
            if (!userId.empty() && friendUser.ruckusUserId == userId)
                add(friendUser);
        }
        // The player is checked apart from the friends. If no user record is held, a blank one
        // carries the score.
        if (!userId.empty() && ownBackEndId == userId)
            add(social.mUser.value_or(SocialUser{}));
    }
    // Ranks compare as numbers, so "10" comes after "9". Equal ranks keep the order in which they
    // were added, and unreadable ranks count as 0 and so precede positive ones.
    std::stable_sort(records.begin(), records.end(),
                     [](const Row& a, const Row& b) { return RankOf(a.rank) < RankOf(b.rank); });
    Value list = Value::MakeArray();
    for (const Row& row : records) {
        Value value = SocialUserValue(row.record);
        value.SetText("ruckusApplicationUserId", row.record.ruckusApplicationUserId);
        // Set after the record's own fields so that the event carries the full score and the rank
        // text as the server sent it.
        value.SetNumber("score", double(row.score));
        value.SetText("rank", row.rank);
        value.SetText("metadata", row.record.metaData);
        list.Append(std::move(value));
    }
    SendChainFirst(Event_GetFriendsScoresDone, requestId, Dictionary("leaderkey", std::move(list)));
}

// Second step of the achievements fetch: marks the types that AchievementTypes stored as owned,
// with their counts. Types the player lacks stay in the list unmarked.
void Achievements(const XmlAnswer& xml, ISocialInfo& social, int requestId)
{
    // Without stored types the event carries an empty list, and achievements of an unknown type
    // are dropped.
    if (!social.achievementTypes.IsArray())
        social.achievementTypes = Value::MakeArray();
    for (const xmlNode* achievement : xml.Nodes("Achievement")) {
        const std::string typeId = XmlAnswer::ChildText(achievement, "achievementTypeId");
        for (size_t i = 0; i < social.achievementTypes.Size(); ++i) {
            Value& type = *social.achievementTypes.At(i);
            // The search goes on after a match, so types sharing an id are all marked.
            if (type.TextOf("achievementId") != typeId)
                continue;
            type.SetNumber("count", std::atoi(XmlAnswer::ChildText(achievement, "count").c_str()));
            type.Set("userHasAchievement", Value::MakeBool(true));
        }
    }
    SendChainFirst(Event_GetAchievementsDone, requestId, Dictionary("achievementList", social.achievementTypes));
}

// First step of the achievements fetch: replaces the stored types, which also drops marks made by
// an earlier fetch, and then requests the player's own achievements.
void AchievementTypes(const XmlAnswer& xml, ISocialInfo& social, int requestId)
{
    Value types = Value::MakeArray();
    for (const xmlNode* type : xml.Nodes("AchievementType")) {
        Value properties = Value::MakeDictionary();
        for (auto& [name, text] : XmlAnswer::Children(type))
            properties.SetText(name, std::move(text));
        types.Append(SocialAchievement::initWithDictionaryContents(properties).ToValue());
    }
    social.achievementTypes = std::move(types);
    // The types must be in place before this request is added, because Achievements has nothing to
    // mark otherwise.
    CoreController::Get().addState(MTX_STATE_GET_ACHIEVEMENTS_LIST, requestId);
}

// Sends the id pairs of this application's users straight to the asker. Unlike the list handlers
// above, it leaves the stored id map alone.
void BackEndIds(const XmlAnswer& xml, int requestId)
{
    Value pairs = Value::MakeArray();
    for (const xmlNode* user : xml.Nodes("User")) {
        if (XmlAnswer::ChildText(user, "application") == ApplicationOfDeviceUsers())
            pairs.Append(IdPair(XmlAnswer::ChildText(user, "applicationUserId"),
                                XmlAnswer::ChildText(user, "ruckusUserId")));
    }
    Value data = Dictionary("idPairs", std::move(pairs));
    data.SetText("resultCode", "0");
    SendChainFirst(Event_GetRuckusIdsDone, requestId, data);
}

// False for an error answer, whose events went out.
bool HandleXmlAnswer(int state, const std::string& body, int requestId)
{
    // The handlers get xmlNode pointers from this object, so it has to stay alive until they
    // return.
    const XmlAnswer xml(body);
    const std::vector<const xmlNode*> errors = xml.Nodes("error");
    ISocialInfo* social = GetSocialInfo();
    if (!errors.empty()) {
        const xmlNode* first = errors.front();
        const Value error = CreateStandardErrorDictionary(
            XmlAnswer::AttributeOf(first, "type"), XmlAnswer::AttributeOf(first, "field"),
            XmlAnswer::AttributeOf(first, "code"), XmlAnswer::AttributeOf(first, "reason"),
            XmlAnswer::AttributeOf(first, "severity"));
        // Two events go out for one error: a general one with no particular request (-1), then the
        // one for the failed state under its own request id. Only the first error node is
        // reported.
        SBSendGameEvent(Event_RuckusServerError, -1, error);
        // The friends are dropped when their back-end ids could not be fetched, so no later step
        // works on a half-filled list.
        if (state == MTX_STATE_POST_USER_LIST && social)
            social->friendsArray.clear();
        SendChainFirst(ErrorEventOf(state), requestId, error);
        return false;
    }
    // These states need no social info and are handled even when there is none. A state found here
    // matches no case in the second switch, so it is not handled twice.
    switch (state) {
    case MTX_STATE_GET_USER_INDIRECT:
    case MTX_STATE_POST_USER: BackEndUser(xml, state, requestId); break;
    case MTX_STATE_GET_RUCKUS_TOKEN: BackEndToken(xml, requestId); break;
    case MTX_STATE_POST_STAT_INDIRECT: SendChainFirst(Event_PostScoreDone, requestId, Value()); break;
    case MTX_STATE_POST_ACHIEVEMENT_INDIRECT: SendChainFirst(Event_AwardAchievementsDone, requestId, Value()); break;
    case MTX_STATE_GET_RUCKUS_IDS: BackEndIds(xml, requestId); break;
    default: break;
    }
    // The rest work on the social info, which a started core always has.
    if (!social)
        return true;
    switch (state) {
    case MTX_STATE_POST_USER_LIST: BackEndUserList(xml, *social, requestId); break;
    case MTX_STATE_GET_STATS: Leaderboard(xml, *social, requestId); break;
    case MTX_STATE_POST_USER_LIST_STATS: FriendsStatsByList(xml, *social, requestId); break;
    case MTX_STATE_GET_STATS_LIST: FriendsStats(xml, *social, requestId); break;
    case MTX_STATE_GET_ACHIEVEMENTS_LIST: Achievements(xml, *social, requestId); break;
    case MTX_STATE_GET_ACHIEVEMENT_TYPES: AchievementTypes(xml, *social, requestId); break;
    default: break;
    }
    return true;
}

} // namespace

// Converts a lifetime in days, hours, minutes and seconds to seconds: "1:02:03:04" gives 86400 +
// 7200 + 180 + 4 = 93784. Text too short after trimming gives no value; longer text of the wrong
// shape gives 0. Hours, minutes and seconds are not limited to their usual ranges, so 90 minutes
// is simply counted as 5400 seconds.
std::optional<long long> SecondsToExpiration(std::string_view text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // Blank text is caught first, because substr throws when its start is past the end.
    const std::string_view expiration = first == std::string_view::npos
                                            ? std::string_view()
                                            : text.substr(first, text.find_last_not_of(blanks) - first + 1);
    if (expiration.size() < kShortestExpiration)
        return std::nullopt;
    long long fields[4] = {};
    size_t field = 0;
    size_t digits = 0;
    for (const char c : expiration) {
        if (c == ':') {
            // Refuses an empty field, as in "1::03:0004", and a fourth colon, which would move the
            // index past the four fields.
            if (digits == 0 || ++field == 4)
                return 0;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < kLongestExpirationField) {
            // The digit limit counts leading zeros too. At nine digits the days add at most
            // 999999999 * 86400, about 8.6e13, well inside a long long.
            fields[field] = fields[field] * 10 + (c - '0');
            ++digits;
        } else {
            return 0;
        }
    }
    // Too few colons leave field below 3, and a trailing colon leaves the last field without
    // digits.
    if (field != 3 || digits == 0)
        return 0;
    return fields[0] * 86400 + fields[1] * 3600 + fields[2] * 60 + fields[3];
}

// Cuts the fixed-length prefix without checking what it says. A path of seven characters or fewer
// has no id: nine characters give the last two, seven give nothing.
std::optional<std::string> BackEndUserIdOfUri(const std::string& uri)
{
    if (uri.size() <= kUserUriPrefixLength)
        return std::nullopt;
    return uri.substr(kUserUriPrefixLength);
}

// Entry for a finished social request. The outcome reaches callers through events and the social
// info; the return value is 0 for errors as well.
int SocialResponse_CallBack(int state, const std::string& body, int /*unused*/, int requestId)
{
    // The body can hold session data, so it passes through MaskRequestSecrets before it is logged.
    PRINT_LOG("response: '" + MaskRequestSecrets(body) + "'\nLength: " + std::to_string(body.size()) +
              " State: " + std::to_string(state));
    bool handled = true;
    if (state == MTX_STATE_GET_MESSAGE_TEMPLATE_FOR_STREAM_POST)
        StreamPostTemplate(body, requestId);
    else
        handled = HandleXmlAnswer(state, body, requestId);
    // The queue this answer's dispatch held goes on whatever the answer
    // held: an error answer left it blocked for every later answer.
    if (state == MTX_STATE_POST_USER_LIST_STATS)
        CoreController::Get().bResponseInPending = false;
    // An error answer has already sent its events, so it just skips the closing log line.
    if (handled)
        PRINT_LOG("Response End: State: " + std::to_string(state));
    return 0;
}

} // namespace zorb
