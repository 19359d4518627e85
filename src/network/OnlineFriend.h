// One friend known to the cloud service: his member id there, the social
// networks' records that name him, and his last leaderboard answer.
#pragma once

#include "facebook/Facebook.h"
#include "gamecenter/GameCenter.h"
#include "network/nimbox/LeaderboardRequests.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <string>

namespace qf::app {

class OnlineFriend : public RefCounted {
public:
    OnlineFriend() = default;
    ~OnlineFriend() override = default;

    // The leaderboard stat names the same member.
    void SetQtlccId(int32_t id);
    int32_t GetQtlccId() const { return m_QtlccId; }

    void SetFBUser(Ref<facebook::FacebookUser> user) { m_FBUser = std::move(user); }
    const Ref<facebook::FacebookUser>& GetFBUser() const { return m_FBUser; }
    void SetGameCenterPlayer(Ref<gamecenter::Player> player) { m_GameCenterPlayer = std::move(player); }
    const Ref<gamecenter::Player>& GetGameCenterPlayer() const { return m_GameCenterPlayer; }

    // A leaderboard answer that held a stat for him; the stat keeps his own
    // member id whatever the answer said.
    void UpdateLeaderboardStat(const nimbox::LeaderboardStat& stat);
    // A leaderboard answer without him: the last stat stays.
    void UpdateNoLeaderboardStat();
    bool HasLeaderboardInfo() const { return m_HasLeaderboardInfo; }
    bool HasLeaderboardStat() const { return m_HasLeaderboardStat; }
    const nimbox::LeaderboardStat& GetLeaderboardStat() const { return m_LeaderboardStat; }

    bool IsNew() const { return m_IsNew; }
    void SetNew(bool isNew) { m_IsNew = isNew; }

    // The Facebook name, else the game network's alias, else empty.
    std::wstring GetName() const;

private:
    int32_t m_QtlccId = -1;
    Ref<facebook::FacebookUser> m_FBUser;
    Ref<gamecenter::Player> m_GameCenterPlayer;
    bool m_HasLeaderboardInfo = false;
    bool m_HasLeaderboardStat = false;
    nimbox::LeaderboardStat m_LeaderboardStat;
    bool m_IsNew = true;
};

} // namespace qf::app
