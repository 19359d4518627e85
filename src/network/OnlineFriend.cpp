// One friend known to the cloud service.
#include "network/OnlineFriend.h"

namespace qf::app {

// Keeps one friend's member id equal in two places, the friend and his leaderboard stat, by
// writing it again whenever either is replaced, and picks his name from whichever record has one.
void OnlineFriend::SetQtlccId(int32_t id)
{
    m_QtlccId = id;
    m_LeaderboardStat.m_MemberId = id;
}

void OnlineFriend::UpdateLeaderboardStat(const nimbox::LeaderboardStat& stat)
{
    m_HasLeaderboardInfo = true;
    m_HasLeaderboardStat = true;
    m_LeaderboardStat = stat;
    // Must follow the copy, which brings in the answer's own id.
    m_LeaderboardStat.m_MemberId = m_QtlccId;
}

void OnlineFriend::UpdateNoLeaderboardStat()
{
    m_HasLeaderboardInfo = true;
    m_HasLeaderboardStat = false;
}

std::wstring OnlineFriend::GetName() const
{
    if (m_FBUser && !m_FBUser->m_Name.empty())
        return std::wstring(m_FBUser->m_Name.c_str(), m_FBUser->m_Name.size());
    if (m_GameCenterPlayer && !m_GameCenterPlayer->m_Alias.empty())
        return std::wstring(m_GameCenterPlayer->m_Alias.c_str(), m_GameCenterPlayer->m_Alias.size());
    return std::wstring();
}

} // namespace qf::app
