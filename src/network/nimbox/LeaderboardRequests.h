// The friends' leaderboard on the cloud save service: a player's stat sent
// up, and the stats of the player's friends read back.
#pragma once

#include "network/nimbox/SubRequestBase.h"

#include <cstdint>
#include <vector>

namespace qf::app::nimbox {

struct LeaderboardStat {
    int32_t m_MemberId = -1;
    int32_t m_TownValue = -1;
    int32_t m_ZebCount = -1;
    int32_t m_Level = -1;
};

class GetFriendsLeaderboardRequest : public SubRequest<GetFriendsLeaderboardRequest> {
public:
    // No answer is read that claims more entries than this.
    static constexpr int32_t kMaxEntries = 100000;

    GetFriendsLeaderboardRequest(int32_t first, int32_t second) : m_First(first), m_Second(second) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override;
    const std::vector<LeaderboardStat>& GetEntries() const { return m_Entries; }

private:
    int32_t m_First;
    int32_t m_Second;
    std::vector<LeaderboardStat> m_Entries;
};

class UpdateLeaderboardStatRequest : public SubRequest<UpdateLeaderboardStatRequest> {
public:
    explicit UpdateLeaderboardStatRequest(const LeaderboardStat& stat) : m_Stat(stat) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    const LeaderboardStat& GetStat() const { return m_Stat; }

private:
    LeaderboardStat m_Stat;
};

} // namespace qf::app::nimbox
