// The player's friends as the online layer knows them. The merged friend
// list of both social networks fills it later; until then the list is empty
// and the networks' deliveries are let go.
#pragma once

#include "facebook/Facebook.h"
#include "gamecenter/GameCenter.h"

#include <string>
#include <vector>

namespace qf::app {

class FriendsHelper {
public:
    struct Friend {
        std::wstring m_Name;
    };

    // The game network's friends after a login with friends.
    void AddFriends(const std::vector<Ref<gamecenter::Player>>& players) { (void)players; }
    // Forgets the game network's friends (logout, disable, another user).
    void DeleteGameCenterFriends() {}
    // The social network's friends after a login with friends.
    void AddFriends(const std::vector<Ref<facebook::FacebookUser>>& users) { (void)users; }
    // Forgets the social network's friends (logout, disable, another user).
    void DeleteFacebookFriends() {}
    // Forgets all friend data.
    void ClearAll() { m_Friends.clear(); }
    // Its size is the friend count.
    const std::vector<Friend>& GetCurrentFriendList() const { return m_Friends; }

private:
    std::vector<Friend> m_Friends;
};

} // namespace qf::app
