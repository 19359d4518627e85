// The player's friend list: the friends of both social networks merged by
// their member id on the cloud service. Deliveries of either network stamp
// the friends the save's cache knows; unknown ones wait for a look-up that
// rides on the next cloud bulk request, and the list is rebuilt from the
// stamps once nothing waits. Run-loop thread only.
#pragma once

#include "facebook/Facebook.h"
#include "gamecenter/GameCenter.h"
#include "network/OnlineFriend.h"
#include "network/OnlineFriendCache.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qf::app {

class OnlineAction;

namespace nimbox {
class NimboxRequestBuilder;
class LookUpFriendsByFacebookIdRequest;
class LookUpFriendsByGameCenterIdRequest;
} // namespace nimbox

class FriendsHelper {
public:
    // What a look-up was sent with: its answer is matched to these users,
    // whatever was delivered while it was under way.
    template <class User>
    struct SentLookup {
        std::vector<Ref<User>> m_Users;
        int32_t m_Stamp = 0;
        Ref<OnlineFriendCache> m_Cache;
    };

    // Where UpdateCache finds the current cache; by default the current save
    // game's. Tools that run without a save give their own.
    using CacheSource = std::function<Ref<OnlineFriendCache>()>;
    static Ref<OnlineFriendCache> CurrentSaveCache();

    explicit FriendsHelper(CacheSource source = CurrentSaveCache) : m_CacheSource(std::move(source)) {}
    FriendsHelper(const FriendsHelper&) = delete;
    FriendsHelper& operator=(const FriendsHelper&) = delete;

    // A network's friends after a login with friends.
    void AddFriends(const std::vector<Ref<facebook::FacebookUser>>& users);
    void AddFriends(const std::vector<Ref<gamecenter::Player>>& players);
    // Adds the look-ups of the waiting friends and the friend list rebuilt
    // last to the bulk request being built for `action`.
    void SetFriendsForRequest(OnlineAction* action, nimbox::NimboxRequestBuilder& builder);
    void AfterLookupFriendsByFBId(nimbox::LookUpFriendsByFacebookIdRequest* request,
                                  const SentLookup<facebook::FacebookUser>& sent);
    void AfterLookupFriendsByGameCenterId(nimbox::LookUpFriendsByGameCenterIdRequest* request,
                                          const SentLookup<gamecenter::Player>& sent);
    void FinaliseList();
    // Forgets a network's delivery (logout, disable, another user); the
    // cache keeps its records.
    void DeleteFacebookFriends();
    void DeleteGameCenterFriends();
    // Forgets every delivery without rebuilding the list.
    void ClearAll();
    // Takes the current save's cache; another save's cache drops every
    // delivery of this one.
    void UpdateCache();

    const std::vector<Ref<OnlineFriend>>& GetFriendList() const { return m_FriendList; }
    const Ref<OnlineFriendCache>& GetCache() const { return m_Cache; }
    int32_t GetFacebookStamp() const { return m_FacebookStamp; }
    int32_t GetGameCenterStamp() const { return m_GameCenterStamp; }
    const std::vector<Ref<facebook::FacebookUser>>& GetPendingFacebook() const { return m_PendingFacebook; }
    const std::vector<Ref<gamecenter::Player>>& GetPendingGameCenter() const { return m_PendingGameCenter; }

private:
    void FinaliseWhenNothingWaits();

    CacheSource m_CacheSource;
    Ref<OnlineFriendCache> m_Cache;
    std::vector<Ref<OnlineFriend>> m_FriendList;
    int32_t m_RequestCount = 0;
    int32_t m_FacebookStamp = 0;
    int32_t m_GameCenterStamp = 0;
    std::vector<Ref<facebook::FacebookUser>> m_PendingFacebook;
    std::vector<Ref<gamecenter::Player>> m_PendingGameCenter;
};

} // namespace qf::app
