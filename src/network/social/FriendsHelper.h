// The player's friends as the online layer knows them. The social
// networks' friend lists fill it later; until then the list is empty.
#pragma once

#include <string>
#include <vector>

namespace qf::app {

class FriendsHelper {
public:
    struct Friend {
        std::wstring m_Name;
    };

    // Forgets all friend data.
    void ClearAll() { m_Friends.clear(); }
    // Its size is the friend count.
    const std::vector<Friend>& GetCurrentFriendList() const { return m_Friends; }

private:
    std::vector<Friend> m_Friends;
};

} // namespace qf::app
