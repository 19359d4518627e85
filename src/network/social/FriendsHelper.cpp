// The merged friend list: deliveries, look-ups on the cloud service and the
// rebuild by stamps.
#include "network/social/FriendsHelper.h"

#include "network/OnlineAction.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "qf/Format.h"
#include "savegame/SaveGame.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <string>

namespace qf::app {

namespace user_templates {

// What differs between the two networks' records.
template <class User>
struct Network;

// AddFriends and SetFriendsKnown are written once for both networks and reach whatever differs
// through these static members. The primary template is declared but not defined, so a user type
// without its own specialisation does not compile.
template <>
struct Network<facebook::FacebookUser> {
    using Id = int64_t;
    static Id GetId(const facebook::FacebookUser& user) { return user.m_Id; }
    // An unknown friend without the game cannot be a member.
    static bool WorthLookingUp(const facebook::FacebookUser& user) { return user.m_Installed; }
    static Ref<OnlineFriend> Lookup(OnlineFriendCache& cache, const facebook::FacebookUser& user)
    {
        return cache.LookupFriendByFacebookId(user.m_Id);
    }
    static void Set(OnlineFriend& onlineFriend, const Ref<facebook::FacebookUser>& user) { onlineFriend.SetFBUser(user); }
};

template <>
struct Network<gamecenter::Player> {
    using Id = String;
    // The reference points into the player, so it must not outlive him; the id comparison in
    // SetFriendsKnown uses it at once.
    static const Id& GetId(const gamecenter::Player& player) { return player.m_PlayerId; }
    static bool WorthLookingUp(const gamecenter::Player&) { return true; }
    static Ref<OnlineFriend> Lookup(OnlineFriendCache& cache, const gamecenter::Player& player)
    {
        return cache.LookupFriendByGameCenterId(player.m_PlayerId);
    }
    static void Set(OnlineFriend& onlineFriend, const Ref<gamecenter::Player>& player)
    {
        onlineFriend.SetGameCenterPlayer(player);
    }
};

// Stamps the delivered users the cache knows (their full records replace
// the id-only ones read from the save) and keeps the unknown ones worth a
// look-up waiting.
template <class User>
void AddFriends(const std::vector<Ref<User>>& users, OnlineFriendCache& cache, int32_t stamp,
                std::vector<Ref<User>>& pending)
{
    // Only the latest delivery's unknown users wait. Whoever was left from an earlier one drops
    // out here, though a look-up already sent carries its own copy of him.
    pending.clear();
    for (const Ref<User>& user : users) {
        // Empty references stop here, so the code that later reads the pending users dereferences
        // them without a check.
        if (!user)
            continue;
        if (Ref<OnlineFriend> known = Network<User>::Lookup(cache, *user)) {
            Network<User>::Set(*known, user);
            // The stamp is what gets a friend listed: FinaliseList compares it with the stamp of
            // each network's latest delivery.
            cache.UpdateFriend(known->GetQtlccId(), stamp);
        } else if (Network<User>::WorthLookingUp(*user)) {
            pending.push_back(user);
        }
    }
}

// Gives each user sent with a look-up the member the answer names at his
// position (-1: none; a short answer leaves the rest unknown). A user whom a
// later delivery named again takes that delivery's record and stamp; the
// others keep the stamp of the delivery they were sent from. The sent users
// then wait no more.
template <class User>
void SetFriendsKnown(const std::vector<int32_t>& answer, const FriendsHelper::SentLookup<User>& sent,
                     std::vector<Ref<User>>& pending, OnlineFriendCache& cache, int32_t latestStamp)
{
    // Compares ids and not references, because a later delivery brings a new record object for the
    // same user.
    const auto waitingAgain = [&pending](const User& user) {
        return std::find_if(pending.begin(), pending.end(), [&user](const Ref<User>& waiting) {
            return Network<User>::GetId(*waiting) == Network<User>::GetId(user);
        });
    };
    // Bounds both sides: ids beyond the sent users are ignored, and users beyond the answer get no
    // member. With three users sent and the answer { 20, -1 }, the first becomes member 20 and the
    // other two stay unknown.
    const size_t count = std::min(answer.size(), sent.m_Users.size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t qtlccId = answer[i];
        // Must come before GetOrCreateFriend, which would be asked for a member -1 otherwise.
        if (qtlccId == -1)
            continue;
        Ref<User> user = sent.m_Users[i];
        int32_t stamp = sent.m_Stamp;
        const auto again = waitingAgain(*user);
        // Without a delivery in between, the user is found here too, and both stamps are equal. If
        // he was sent at stamp 1 and named again at stamp 2, he gets 2; if the delivery at 2 left
        // him out, he keeps 1 and falls below that network's threshold.
        if (again != pending.end()) {
            user = *again;
            stamp = latestStamp;
        }
        Network<User>::Set(*cache.GetOrCreateFriend(qtlccId), user);
        cache.UpdateFriend(qtlccId, stamp);
    }
    // A second pass, since the loop above still needs the waiting records. It covers users without
    // a member as well, or they would hold back the rebuild; users delivered since and not sent
    // keep waiting.
    for (const Ref<User>& user : sent.m_Users) {
        const auto again = waitingAgain(*user);
        if (again != pending.end())
            pending.erase(again);
    }
}

// The game network's player ids, in order.
std::vector<std::wstring> ExtractIds(const std::vector<Ref<gamecenter::Player>>& players)
{
    // The order has to match the users kept in SentLookup, because the answer names members by
    // position.
    std::vector<std::wstring> ids;
    ids.reserve(players.size());
    for (const Ref<gamecenter::Player>& player : players)
        ids.emplace_back(player->m_PlayerId.c_str(), player->m_PlayerId.size());
    return ids;
}

} // namespace user_templates

namespace {

constexpr int32_t kFriendCountTelemetry = 1847;
// Goes with the number of friends listed under the game network, not with the size of the whole
// list.
constexpr int32_t kCountKey = 15;
constexpr int32_t kLevelKey = 21;

std::wstring Wide(const String& text)
{
    return std::wstring(text.c_str(), text.size());
}

} // namespace

Ref<OnlineFriendCache> FriendsHelper::CurrentSaveCache()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetOnlineFriendCache() : nullptr;
}

// Stamps and waiting users mean something for one cache only, so they are dropped together once
// the source gives another cache or none. m_RequestCount runs on: after stamps 1 and 2 on the old
// save, the first delivery on the new one gets 3.
void FriendsHelper::UpdateCache()
{
    Ref<OnlineFriendCache> current = m_CacheSource ? m_CacheSource() : nullptr;
    if (current == m_Cache)
        return;
    m_FriendList.clear();
    m_PendingFacebook.clear();
    m_PendingGameCenter.clear();
    m_FacebookStamp = 0;
    m_GameCenterStamp = 0;
    m_Cache = std::move(current);
}

void FriendsHelper::AddFriends(const std::vector<Ref<facebook::FacebookUser>>& users)
{
    UpdateCache();
    // Counting up first makes 1 the lowest stamp and leaves 0 to mean that no delivery stands.
    m_FacebookStamp = ++m_RequestCount;
    if (m_Cache)
        user_templates::AddFriends(users, *m_Cache, m_FacebookStamp, m_PendingFacebook);
    FinaliseWhenNothingWaits();
}

void FriendsHelper::AddFriends(const std::vector<Ref<gamecenter::Player>>& players)
{
    UpdateCache();
    // Both networks draw from one counter. With Facebook at 1 and the players at 2, a friend named
    // by both ends at 2, which meets both thresholds.
    m_GameCenterStamp = ++m_RequestCount;
    if (m_Cache)
        user_templates::AddFriends(players, *m_Cache, m_GameCenterStamp, m_PendingGameCenter);
    FinaliseWhenNothingWaits();
}

// Holds the rebuild until neither network has users waiting; until then the list stays as it was.
// A network that delivered nothing has none waiting and so delays nothing.
void FriendsHelper::FinaliseWhenNothingWaits()
{
    if (m_PendingFacebook.empty() && m_PendingGameCenter.empty())
        FinaliseList();
}

// Adds up to three sub-requests, leaving out those with nothing to send. Pending users are not
// removed here but when their answer comes, so a request built before that asks for them again.
void FriendsHelper::SetFriendsForRequest(OnlineAction* action, nimbox::NimboxRequestBuilder& builder)
{
    UpdateCache();
    const Ref<OnlineAction> held(action);
    if (!m_PendingFacebook.empty()) {
        std::vector<int64_t> ids;
        ids.reserve(m_PendingFacebook.size());
        for (const Ref<facebook::FacebookUser>& user : m_PendingFacebook)
            ids.push_back(user->m_Id);
        // Copies the users, their stamp and the cache, since another delivery or save may replace
        // the members before the answer comes. The callback also captures this, so the helper has
        // to outlive it.
        SentLookup<facebook::FacebookUser> sent { m_PendingFacebook, m_FacebookStamp, m_Cache };
        builder.LookUpFriendsByFacebookId(
            std::move(ids), NimboxSubRequestCallback<nimbox::LookUpFriendsByFacebookIdRequest>(
                                held, [this, sent = std::move(sent)](nimbox::LookUpFriendsByFacebookIdRequest* request) {
                                    AfterLookupFriendsByFBId(request, sent);
                                }));
    }
    if (!m_PendingGameCenter.empty()) {
        SentLookup<gamecenter::Player> sent { m_PendingGameCenter, m_GameCenterStamp, m_Cache };
        builder.LookUpFriendsByGameCenterId(
            user_templates::ExtractIds(m_PendingGameCenter),
            NimboxSubRequestCallback<nimbox::LookUpFriendsByGameCenterIdRequest>(
                held, [this, sent = std::move(sent)](nimbox::LookUpFriendsByGameCenterIdRequest* request) {
                    AfterLookupFriendsByGameCenterId(request, sent);
                }));
    }
    // Sends the list of the last rebuild; members found by this request's own look-ups go out with
    // a later one.
    if (!m_FriendList.empty()) {
        std::vector<int32_t> ids;
        ids.reserve(m_FriendList.size());
        for (const Ref<OnlineFriend>& onlineFriend : m_FriendList)
            ids.push_back(onlineFriend->GetQtlccId());
        // Only its failure matters.
        builder.SetFriendsByQtlccId(std::move(ids),
                                    NimboxSubRequestCallback<nimbox::SetFriendsByQtlccIdRequest>(held, {}));
    }
}

void FriendsHelper::AfterLookupFriendsByFBId(nimbox::LookUpFriendsByFacebookIdRequest* request,
                                             const SentLookup<facebook::FacebookUser>& sent)
{
    // Has to run before the comparison below, so that a change of save since the sending is
    // noticed.
    UpdateCache();
    // Asked for another save's friends: that save's deliveries are gone.
    if (!m_Cache || sent.m_Cache != m_Cache)
        return;
    user_templates::SetFriendsKnown(request->GetAnswerIds(), sent, m_PendingFacebook, *m_Cache, m_FacebookStamp);
    FinaliseWhenNothingWaits();
}

void FriendsHelper::AfterLookupFriendsByGameCenterId(nimbox::LookUpFriendsByGameCenterIdRequest* request,
                                                     const SentLookup<gamecenter::Player>& sent)
{
    UpdateCache();
    if (!m_Cache || sent.m_Cache != m_Cache)
        return;
    user_templates::SetFriendsKnown(request->GetAnswerIds(), sent, m_PendingGameCenter, *m_Cache,
                                    m_GameCenterStamp);
    // Whichever network's answer empties the last waiting users brings about the rebuild.
    FinaliseWhenNothingWaits();
}

void FriendsHelper::FinaliseList()
{
    UpdateCache();
    m_FriendList.clear();
    int32_t facebookCount = 0;
    int32_t gameCenterCount = 0;
    if (m_Cache) {
        // With Facebook at 3 and the game network at 2, a friend stamped 2 who has both records
        // fails the first test and is listed by the second. The tests against 0 matter after a
        // reset: any stamp from 0 up would pass a threshold of 0.
        m_Cache->ForEach([this, &facebookCount, &gameCenterCount](OnlineFriend& onlineFriend, int32_t stamp) {
            // A friend both networks named counts once, as a Facebook friend.
            if (m_FacebookStamp > 0 && stamp >= m_FacebookStamp && onlineFriend.GetFBUser()) {
                m_FriendList.emplace_back(&onlineFriend);
                ++facebookCount;
            } else if (m_GameCenterStamp > 0 && stamp >= m_GameCenterStamp && onlineFriend.GetGameCenterPlayer()) {
                m_FriendList.emplace_back(&onlineFriend);
                ++gameCenterCount;
            }
        });
    }
    // Logs at each rebuild while a game-network delivery stands, even when it counts no friend.
    // The level is padded to three digits, so 1 goes out as 001.
    if (m_GameCenterStamp != 0) {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        const int32_t level = save ? save->GetMetascoreLevel() : 0;
        zorb::LogTelemetry(kFriendCountTelemetry, kCountKey, Wide(Format(String(L"{0}"), gameCenterCount)),
                           kLevelKey, Wide(Format(String(L"{0:d3}"), level)));
    }
}

void FriendsHelper::DeleteFacebookFriends()
{
    // Returning here spares a rebuild, and with it a repeated telemetry event, when there is
    // nothing to forget.
    if (m_FacebookStamp == 0)
        return;
    m_PendingFacebook.clear();
    m_FacebookStamp = 0;
    // Rebuilds at once, even if game-network users still wait. An answer to a Facebook look-up
    // sent earlier can still enter the cache, but the stamp 0 keeps Facebook's branch of the
    // rebuild shut.
    FinaliseList();
}

void FriendsHelper::DeleteGameCenterFriends()
{
    if (m_GameCenterStamp == 0)
        return;
    m_PendingGameCenter.clear();
    m_GameCenterStamp = 0;
    FinaliseList();
}

// Empties the list directly instead of rebuilding it, so no telemetry is logged. The cache, its
// records and the request count stay.
void FriendsHelper::ClearAll()
{
    m_FriendList.clear();
    m_PendingFacebook.clear();
    m_PendingGameCenter.clear();
    m_FacebookStamp = 0;
    m_GameCenterStamp = 0;
}

} // namespace qf::app
