// Back-end id lookups and the owned-game record, as chains.
#include "zorb/core/IdLookupChains.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <set>
#include <string>

namespace zorb {

namespace {

// Each done event is paired with its error event. Two pairs serve two chains each: 182 and 183 end
// `CRGetGameInfo` and the second step of `CRGetGamesOwned`, while 180 and 181 answer both
// `CRGetGamesOwned` and `CRDidInstallApp`. The chains therefore match the request id as well as
// the event.
constexpr int kGetRuckusIdsDone = 105;
constexpr int kGetRuckusIdsError = 106;
constexpr int kGetGameInfoDone = 182;
constexpr int kGetGameInfoError = 183;
constexpr int kSetOwnedGameDone = 254;
constexpr int kSetOwnedGameError = 255;
constexpr int kGetConfluoIdsDone = 306;
constexpr int kGetConfluoIdsError = 307;
constexpr int kGetGamesOwnedDone = 180;
constexpr int kGetGamesOwnedError = 181;

// The "-21003" error object of a request the core refused.
Value RefusedError()
{
    // A refused call carries the code alone. A malformed answer uses the same code but also names
    // the field and gives a reason, which is how the two can be told apart.
    return CreateStandardErrorDictionary({}, {}, "-21003");
}

} // namespace

// Asks the server only for ids the mapping lacks. State 1 means a request is to be sent, 2 that
// its answer is awaited, 3 success and 4 failure. `m_ConfluoIds` keeps the caller's full list,
// because the result is built from that and not from the shortened one.
void CRGetRuckusIds::initWithConfluoIds(const IdList& confluoIds)
{
    m_ConfluoIds = confluoIds;
    m_ConfluoIdsToRequest.clear();
    IZorbSocial& social = ZorbSocial();
    // Drops repeats while keeping the order of first appearance: for 7, 5, 7 with 5 already
    // mapped, only a single 7 is requested.
    std::set<std::string> asked;
    for (const std::string& id : confluoIds)
        if (!social.getConfluoIdRuckusIdMapping(id) && asked.insert(id).second)
            m_ConfluoIdsToRequest.push_back(id);
    // With nothing left to ask, the result is ready without a request. An empty input list ends
    // here too, as a success with no pairs.
    if (m_ConfluoIdsToRequest.empty()) {
        BuildResult();
        m_State = 3;
    } else {
        m_State = 1;
    }
}

bool CRGetRuckusIds::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // The server-level answers end the chain too: without them a failed
    // request would leave its caller waiting for ever.
    return m_State == 2 && requestId == m_PendingRequestId && requestId >= 0 &&
           (event == kGetRuckusIdsDone || event == kGetRuckusIdsError || event == Event_ServerError ||
            event == Event_ServerUnavailable || event == Event_VeloraServerError);
}

void CRGetRuckusIds::sendNextRequest()
{
    m_PendingRequestId = GetRuckusIdsPrivate(m_ConfluoIdsToRequest);
    // A negative id means no request went out and no answer will come, so the chain has to fail
    // here and not enter state 2.
    if (m_PendingRequestId < 0) {
        m_CompletedResults = RefusedError();
        m_State = 4;
        return;
    }
    m_State = 2;
}

void CRGetRuckusIds::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    // Clearing the id first means a second answer to the same request no longer matches and is
    // ignored.
    m_PendingRequestId = -1;
    // A failed answer is handed on unchanged as the result, so the caller sees the server's own
    // error data.
    if (event != kGetRuckusIdsDone) {
        m_CompletedResults = data;
        m_State = 4;
        return;
    }
    const Value* pairs = data.Find("idPairs");
    if (!pairs || !pairs->IsArray()) {
        PRINT_LOG("GetRuckusIds: the answer has no list of id pairs.");
        m_CompletedResults = CreateStandardErrorDictionary({}, "idPairs", "-21003", "malformed answer");
        m_State = 4;
        return;
    }
    IZorbSocial& social = ZorbSocial();
    const Value::ArrayType& entries = pairs->Elements();
    // Entries past the limit are counted in the log and dropped: an answer of 1003 pairs logs 3
    // and uses the first 1000. The limit bounds how much one answer can add to the mapping.
    if (entries.size() > kMaxAnswerEntries)
        PRINT_LOG("GetRuckusIds: " + std::to_string(entries.size() - kMaxAnswerEntries) +
                  " id pairs past the first 1000 ignored.");
    for (size_t i = 0; i < entries.size() && i < kMaxAnswerEntries; ++i) {
        // A pair counts only if both ids come out non-empty. Others are skipped one by one and do
        // not fail the whole answer.
        const std::string confluoId = BackendIdOf(entries[i].Find("confluoId"));
        const std::string ruckusId = BackendIdOf(entries[i].Find("ruckusId"));
        if (!confluoId.empty() && !ruckusId.empty())
            social.updateConfluoIdRuckusIdMap(confluoId, ruckusId);
    }
    // Must follow the updates above, as the result is read back from the mapping and joins the ids
    // known before with those just learned.
    BuildResult();
    m_State = 3;
}

// Walks the caller's list in its order, repeats included, and leaves out ids that still have no
// mapping. The result can be shorter than the request, so callers must match by "confluoId" and
// not by position.
void CRGetRuckusIds::BuildResult()
{
    IZorbSocial& social = ZorbSocial();
    Value pairs = Value::MakeArray();
    for (const std::string& id : m_ConfluoIds) {
        std::optional<std::string> ruckusId = social.getConfluoIdRuckusIdMapping(id);
        if (!ruckusId)
            continue;
        Value pair = Value::MakeDictionary();
        pair.SetText("confluoId", id);
        pair.SetText("ruckusId", *ruckusId);
        pairs.Append(std::move(pair));
    }
    m_CompletedResults = Value::MakeDictionary();
    m_CompletedResults.Set("idPairs", std::move(pairs));
    m_CompletedResults.SetText("resultCode", "0");
}

std::vector<int> CRGetRuckusIds::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

// The result goes out under the id the caller was given, not that of the sub-request. Any state
// but 3 counts as a failure.
void CRGetRuckusIds::sendCompleteEvent()
{
    const int event = m_State == 3 ? m_OriginalSuccessEvent : m_OriginalErrorEvent;
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

// The users come from the social cache, and their fetched flag, not the id itself, decides who is
// asked about. States 1 to 4 mean the same as in `CRGetRuckusIds`, and 5 is added for an answer
// that reports failure.
void CRGetConfluoIdsWithNodusIds::initWithNodusIds(const IdList& nodusIds)
{
    m_NodusIds = nodusIds;
    m_NodusIdsToRequest.clear();
    std::set<std::string> asked;
    for (const SocialUser& user : ZorbSocial().getFullSocialUserWithNodusIds(&nodusIds, nullptr))
        if (!user.isVnmobileUserIdFetched && asked.insert(user.nodusId).second)
            m_NodusIdsToRequest.push_back(user.nodusId);
    if (m_NodusIdsToRequest.empty()) {
        BuildResult();
        m_State = 3;
    } else {
        m_State = 1;
    }
}

// The state is not tested here, unlike in `CRGetRuckusIds`; the handler tests it itself before it
// takes an answer.
bool CRGetConfluoIdsWithNodusIds::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    return requestId == m_PendingRequestId && requestId >= 0 &&
           (event == kGetConfluoIdsDone || event == kGetConfluoIdsError || IsServerLevelFailure(event, true));
}

void CRGetConfluoIdsWithNodusIds::sendNextRequest()
{
    m_PendingRequestId = GetConfluoIdsWithNodusIdsPrivate(m_NodusIdsToRequest);
    if (m_PendingRequestId < 0) {
        m_CompletedResults = RefusedError();
        m_State = 4;
        return;
    }
    m_State = 2;
}

void CRGetConfluoIdsWithNodusIds::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event) || m_State != 2)
        return;
    m_PendingRequestId = -1;
    if (event != kGetConfluoIdsDone) {
        m_CompletedResults = data;
        // State 5 keeps a failure reported by an answer apart from state 4, because the two go out
        // as different events.
        m_State = 5;
        return;
    }
    if (!HasList(data, "idPairs")) {
        PRINT_LOG("GetConfluoIdsWithNodusIds: the answer has no list of id pairs.");
        m_CompletedResults = CreateStandardErrorDictionary({}, "idPairs", "-21003", "malformed answer");
        // A malformed answer ends in 4 like a refused call, so it is reported with the chain's own
        // error event.
        m_State = 4;
        return;
    }
    IZorbSocial& social = ZorbSocial();
    std::vector<SocialUser> users;
    for (const Value* pair : CappedList(data, "idPairs")) {
        const std::string nodusId = DecimalIdOf(pair->Find("nodusId"));
        const std::string confluoId = DecimalIdOf(pair->Find("confluoId"));
        if (nodusId.empty() || confluoId.empty())
            continue;
        // Starts from the cached user so that the fields already known travel back with the new
        // id. A fresh `SocialUser` would hand the update empty ones.
        std::vector<SocialUser> cached = social.getBasicUserInfoWithNodusIds({nodusId});
        SocialUser user = cached.empty() ? SocialUser() : cached.front();
        user.nodusId = nodusId;
        user.vnmobileUserId = confluoId;
        user.isVnmobileUserIdFetched = true;
        users.push_back(std::move(user));
    }
    // The cache has to be updated before the result is built, since `BuildResult` takes its users
    // from there.
    social.updateBasicUserInfoWithSocialUsers(users);
    BuildResult();
    m_State = 3;
}

// A user without a known id still gets a pair, holding "nodusId" only, but adds nothing to
// "confluoIds". With user 11 matched to 21 and user 12 unmatched, "idPairs" has two entries and
// "confluoIds" just "21", so the two lists cannot be read side by side by index.
void CRGetConfluoIdsWithNodusIds::BuildResult()
{
    std::vector<SocialUser> users = ZorbSocial().getFullSocialUserWithNodusIds(&m_NodusIds, nullptr);
    Value pairs = Value::MakeArray();
    Value confluoIds = Value::MakeArray();
    for (const SocialUser& user : users) {
        Value pair = Value::MakeDictionary();
        pair.SetText("nodusId", user.nodusId);
        if (!user.vnmobileUserId.empty()) {
            pair.SetText("confluoId", user.vnmobileUserId);
            confluoIds.Append(Value::MakeText(user.vnmobileUserId));
        }
        pairs.Append(std::move(pair));
    }
    m_CompletedResults = Value::MakeDictionary();
    m_CompletedResults.Set("userInfo", SocialUsersValue(users));
    m_CompletedResults.Set("idPairs", std::move(pairs));
    m_CompletedResults.Set("confluoIds", std::move(confluoIds));
    m_CompletedResults.SetText("resultCode", "0");
}

std::vector<int> CRGetConfluoIdsWithNodusIds::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRGetConfluoIdsWithNodusIds::sendCompleteEvent()
{
    // Every failed answer, the service's own refusal included, reports a
    // server error; only a refused call reports the chain's error event.
    int event = m_OriginalErrorEvent;
    if (m_State == 3)
        event = m_OriginalSuccessEvent;
    else if (m_State == 5)
        event = Event_ServerError;
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

// Runs two requests in turn: the games each user owns, then the details of those games. State 1 is
// ready for the first and 2 awaits it, 3 is ready for the second and 4 awaits that; 5 is success,
// 6 an error, 7 a server error and 8 cancelled. Unlike in the other chains here, 3 is not an end
// state.
void CRGetGamesOwned::initWithConfluoIds(const IdList& confluoIds)
{
    // The set removes repeats and sorts the ids as text, so "10" comes before "9" and the caller's
    // order is lost.
    std::set<std::string> unique(confluoIds.begin(), confluoIds.end());
    m_confluoIds.assign(unique.begin(), unique.end());
    m_confluoIdsToRequest.clear();
    IZorbSocial& social = ZorbSocial();
    // A user cached with an empty list counts as known and is not asked about again; only a
    // missing entry is requested.
    for (const std::string& id : m_confluoIds)
        if (!social.getGamesOwned(id))
            m_confluoIdsToRequest.push_back(id);
    m_State = m_confluoIdsToRequest.empty() ? 3 : 1;
}

bool CRGetGamesOwned::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // "Unavailable" ends it as well: the stand-in wire answers every request
    // that way, and its callers would otherwise wait for ever.
    if (IsServerLevelFailure(event, true))
        return true;
    // The chain's own events count only in the step that asked for them, so a game info event
    // cannot end the wait for owned games.
    return (m_State == 2 && (event == kGetGamesOwnedDone || event == kGetGamesOwnedError)) ||
           (m_State == 4 && (event == kGetGameInfoDone || event == kGetGameInfoError));
}

void CRGetGamesOwned::sendNextRequest()
{
    // Called once for each step. State 1 sends the first request, and any other state is taken to
    // be 3, with all the owned games that could be learned in the cache.
    if (m_State == 1) {
        m_PendingRequestId = GetGamesOwnedPrivate(m_confluoIdsToRequest);
        m_State = 2;
        return;
    }
    IZorbSocial& social = ZorbSocial();
    // Merges the games of all the users, those cached before the chain began included, so that a
    // shared game is asked for once: owners of 3, 5 and of 5, 8 lead to a request for 3, 5, 8.
    std::set<int> sellIds;
    for (const std::string& id : m_confluoIds)
        if (std::optional<std::vector<int>> owned = social.getGamesOwned(id))
            sellIds.insert(owned->begin(), owned->end());
    m_PendingRequestId = GetGameInfo(std::vector<int>(sellIds.begin(), sellIds.end()));
    m_State = 4;
}

namespace {

// The owned games of an answer, kept only under users' ids and as sell ids;
// none when the answer holds no dictionary of them.
std::optional<Value> OwnedGamesOf(const Value& data)
{
    const Value* owned = data.Find("uids");
    if (!owned || !owned->IsDictionary())
        return std::nullopt;
    Value kept = Value::MakeDictionary();
    size_t users = 0;
    for (const auto& [userId, games] : owned->Entries()) {
        // Only users that were kept count towards the limit, so skipped keys do not use it up.
        if (users == kMaxAnswerEntries) {
            PRINT_LOG("GetGamesOwned: users past the first 1000 ignored.");
            break;
        }
        const Value key = Value::MakeText(userId);
        // The key is wrapped in a `Value` so that it passes the same id check as ids found inside
        // answers. A key that fails it is dropped with its games.
        if (BackendIdOf(&key).empty())
            continue;
        Value sellIds = Value::MakeArray();
        for (const Value* sellId : CappedList(games, ""))
            if (std::optional<int> id = IntIdOf(sellId))
                sellIds.Append(Value::MakeNumber(*id));
        // A user with no usable sell id is still kept, with an empty array. That differs from a
        // user who is absent from the answer.
        kept.Set(userId, std::move(sellIds));
        ++users;
    }
    return kept;
}

} // namespace

void CRGetGamesOwned::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    // These two events discard the answer's data and end in 7, which is reported as a server
    // error. An "unavailable" answer is not among them: it falls through to the end, keeps its
    // data and goes out as the chain's error event.
    if (event == Event_ServerError || event == Event_VeloraServerError) {
        m_completedResults = Value();
        m_State = 7;
        return;
    }
    if (event == kGetGamesOwnedDone) {
        std::optional<Value> owned = OwnedGamesOf(data);
        if (!owned) {
            PRINT_LOG("GetGamesOwned: the answer has no dictionary of owned games.");
            m_completedResults = CreateStandardErrorDictionary({}, "uids", "-21003", "malformed answer");
            m_State = 6;
            return;
        }
        ZorbSocial().updateGamesOwnedWithArray(*owned);
        // State 3 asks for a second send; the result is not built until the game info has arrived.
        m_State = 3;
        return;
    }
    if (event == kGetGameInfoDone) {
        const Value* games = data.Find("gamesData");
        // Missing game info is no failure here: the chain succeeds with an empty "gamesData". A
        // missing "uids" above does fail it, since the second request depends on it.
        m_gameInfos = games && games->IsDictionary() ? *games : Value::MakeDictionary();
        BuildResult();
        m_State = 5;
        return;
    }
    // What gets this far is a failure with data worth passing on, from either of the two steps.
    m_completedResults = data;
    m_State = 6;
}

// "userInfo" is read from the social cache, so this may run only once the first answer has been
// stored there.
void CRGetGamesOwned::BuildResult()
{
    std::vector<SocialUser> users = ZorbSocial().getFullSocialUserWithNodusIds(nullptr, &m_confluoIds);
    m_completedResults = Value::MakeDictionary();
    m_completedResults.Set("userInfo", SocialUsersValue(users));
    m_completedResults.Set("gamesData", m_gameInfos.IsDictionary() ? m_gameInfos : Value::MakeDictionary());
    m_completedResults.SetText("resultCode", "0");
}

bool CRGetGamesOwned::cancel()
{
    ChainedRequest::cancel();
    // The id is copied and cleared before the network request is cancelled, so an answer that
    // turns up meanwhile no longer matches the chain.
    const int pending = m_PendingRequestId;
    m_PendingRequestId = -1;
    // Only a real sub-request is cancelled, and never one that shares the chain's original id.
    if (pending >= 0 && pending != m_OriginalRequestId)
        CancelNetworkRequest(pending);
    m_State = 8;
    return true;
}

std::vector<int> CRGetGamesOwned::getSubRequestIds() const
{
    if (m_State == 2 || m_State == 4)
        return SubRequestIdsOf(m_PendingRequestId);
    return {};
}

void CRGetGamesOwned::sendCompleteEvent()
{
    // A cancelled chain sends no event but must still be finished, so only the sending is skipped.
    if (m_State != 8) {
        int event = m_State == 5 ? m_OriginalSuccessEvent : m_OriginalErrorEvent;
        if (m_State == 7)
            event = Event_ServerError;
        MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_completedResults, false);
    }
    finishChainedRequest();
}

// Asks for the games missing from the cache, each once and in the order first seen. `m_sellIds`
// keeps the full list for the result. States 1 to 4 are those of `CRGetRuckusIds`.
void CRGetGameInfo::initWithSellIds(const std::vector<int>& sellIds)
{
    m_sellIds = sellIds;
    m_sellIdsToRequest.clear();
    IZorbSocial& social = ZorbSocial();
    std::set<int> asked;
    for (int sellId : sellIds)
        if (!social.getGameInfo(sellId) && asked.insert(sellId).second)
            m_sellIdsToRequest.push_back(sellId);
    if (m_sellIdsToRequest.empty()) {
        BuildResult();
        m_State = 3;
    } else {
        m_State = 1;
    }
}

bool CRGetGameInfo::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // Besides its own answers and the server error, the other server-level
    // answers end it: its owner would wait for ever otherwise.
    return m_State == 2 && requestId == m_PendingRequestId && requestId >= 0 &&
           (event == kGetGameInfoDone || event == kGetGameInfoError || event == Event_ServerError ||
            event == Event_ServerUnavailable || event == Event_VeloraServerError);
}

void CRGetGameInfo::sendNextRequest()
{
    m_PendingRequestId = GetGameInfoPrivate(m_sellIdsToRequest);
    // Nothing was sent if the id is negative, so the refusal is recorded as the result at once.
    if (m_PendingRequestId < 0) {
        m_completedResults = RefusedError();
        m_State = 4;
        return;
    }
    m_State = 2;
}

void CRGetGameInfo::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    if (event != kGetGameInfoDone) {
        m_completedResults = data;
        m_State = 4;
        return;
    }
    const Value* games = data.Find("gamesData");
    if (!games || !games->IsDictionary()) {
        PRINT_LOG("GetGameInfo: the answer has no dictionary of games.");
        m_completedResults = CreateStandardErrorDictionary({}, "gamesData", "-21003", "malformed answer");
        m_State = 4;
        return;
    }
    // Only entries under a sell id's decimal text reach the cache.
    Value kept = Value::MakeDictionary();
    // Counts the entries kept, not those looked at, so keys that are skipped leave room for valid
    // ones.
    size_t count = 0;
    for (const auto& [key, info] : games->Entries()) {
        if (count == kMaxAnswerEntries) {
            PRINT_LOG("GetGameInfo: games past the first 1000 ignored.");
            break;
        }
        // Nine digits at most keep the number within a 32-bit `int`: "999999999" passes, while
        // "1000000000", "-5" and "12a" are dropped.
        if (key.empty() || key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos)
            continue;
        kept.Set(key, info);
        ++count;
    }
    ZorbSocial().updateGameInfoWithDictionary(kept);
    // Has to come before `BuildResult`, which keeps the other fields of the answer and swaps out
    // its "gamesData".
    m_completedResults = data;
    BuildResult();
    m_State = 3;
}

void CRGetGameInfo::BuildResult()
{
    // When everything was cached there is no answer to build on, so a plain success dictionary is
    // made first.
    if (!m_completedResults.IsDictionary()) {
        m_completedResults = Value::MakeDictionary();
        m_completedResults.SetText("resultCode", "0");
    }
    IZorbSocial& social = ZorbSocial();
    Value games = Value::MakeDictionary();
    for (int sellId : m_sellIds)
        if (std::optional<Value> info = social.getGameInfo(sellId))
            games.Set(std::to_string(sellId), std::move(*info));
    // Overwrites the answer's own "gamesData" with the cached entries of the requested ids. Games
    // nobody asked for are left out, and so are requested ones that remain unknown.
    m_completedResults.Set("gamesData", std::move(games));
}

std::vector<int> CRGetGameInfo::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRGetGameInfo::sendCompleteEvent()
{
    const int event = m_State == 3 ? m_OriginalSuccessEvent : m_OriginalErrorEvent;
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_completedResults, false);
    finishChainedRequest();
}

bool CRSetOwnedGame::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    return m_State == 2 && requestId == m_PendingRequestId && requestId >= 0 &&
           (event == kSetOwnedGameDone || event == kSetOwnedGameError || event == Event_ServerError);
}

void CRSetOwnedGame::sendNextRequest()
{
    m_PendingRequestId = SetOwnedGamePrivate();
    m_State = 2;
}

void CRSetOwnedGame::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    m_CompletedResults = data;
    // The user id is recorded only once the server has confirmed the game; on a failure the last
    // recorded one stays as it was. The answer's data becomes the result in both cases.
    if (event == kSetOwnedGameDone) {
        ZorbSocial().updateLastUIDBySetOwnedGame(mtxUserInfo().m_VNUID);
        m_State = 3;
    } else {
        m_State = 4;
    }
}

std::vector<int> CRSetOwnedGame::getSubRequestIds() const
{
    return SubRequestIdsOf(m_PendingRequestId);
}

void CRSetOwnedGame::sendCompleteEvent()
{
    const int event = m_State == 3 ? m_OriginalSuccessEvent : m_OriginalErrorEvent;
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

// Keeps the sell id as text and goes straight to state 1, so the server is asked even if the
// user's games are cached. State 3 is an answer, 4 an error and 5 a server error.
void CRDidInstallApp::initWithSellId(const std::string& sellId)
{
    m_SellId = sellId;
    m_State = 1;
}

void CRDidInstallApp::sendNextRequest()
{
    m_PendingRequestId = GetGamesOwnedPrivate({mtxUserInfo().m_VNUID});
    m_State = 2;
}

bool CRDidInstallApp::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || isComplete())
        return false;
    return event == Event_ServerError || event == Event_VeloraServerError ||
           (m_State == 2 && (event == kGetGamesOwnedDone || event == kGetGamesOwnedError));
}

// The result is a plain text, not a dictionary: "1" if the current user owns the game, "0" if not,
// an error code in state 4 and nothing in state 5.
void CRDidInstallApp::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    m_PendingRequestId = -1;
    if (event == Event_ServerError || event == Event_VeloraServerError) {
        m_CompletedResults.clear();
        m_State = 5;
        return;
    }
    if (event == kGetGamesOwnedError) {
        // Only the code of a failed answer is handed on; its other fields are dropped.
        m_CompletedResults = CheckNullString(data.Find("resultCode"));
        m_State = 4;
        return;
    }
    std::optional<Value> owned = OwnedGamesOf(data);
    // An answer without its dictionary says nothing of what is installed:
    // "0" would tell the caller the game is not.
    if (!owned) {
        PRINT_LOG("DidInstallApp: the answer has no dictionary of owned games.");
        m_CompletedResults = "-21003";
        m_State = 4;
        return;
    }
    // The whole answer is cached before the one game is looked up, so later owned-games lookups
    // can use it.
    ZorbSocial().updateGamesOwnedWithArray(*owned);
    // "0" is the starting point and stays if the user is not in the answer or the game is not in
    // their list.
    m_CompletedResults = "0";
    if (const Value* games = owned->Find(mtxUserInfo().m_VNUID)) {
        // The ids are compared as text, so a sell id given as "042" is not taken for 42.
        for (const Value& sellId : games->Elements())
            if (CheckNullString(&sellId) == m_SellId)
                m_CompletedResults = "1";
    }
    m_State = 3;
}

void CRDidInstallApp::sendCompleteEvent()
{
    const int event = m_State == 3 ? m_OriginalSuccessEvent : m_State == 5 ? int(Event_ServerError) : m_OriginalErrorEvent;
    // With a negative event there is nothing to report to, so the chain just finishes.
    if (event >= 0)
        MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, Value::MakeText(m_CompletedResults), false);
    finishChainedRequest();
}

std::vector<int> CRDidInstallApp::getSubRequestIds() const
{
    if (m_PendingRequestId < 0)
        return {};
    return {m_PendingRequestId};
}

} // namespace zorb
