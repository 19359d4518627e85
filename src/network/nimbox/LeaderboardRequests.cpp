// The leaderboard's messages. The service knows whose stat it is from the
// authentication, so the member id is not sent.
#include "network/nimbox/LeaderboardRequests.h"

#include "network/nimbox/NB_BinaryBlob_Class.h"

namespace qf::app::nimbox {

void GetFriendsLeaderboardRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_GetFriendsLeaderboard_Class");
    blob.PackInt32(m_First);
    blob.PackInt32(m_Second);
}

bool GetFriendsLeaderboardRequest::SetNimboxResponse(NB_BinaryBlob_Class& blob)
{
    const int32_t count = blob.UnpackInt32();
    // Sixteen bytes an entry: a count the bytes left cannot hold is a lie,
    // not a reason to reserve memory for it.
    if (blob.IsOverrun() || count < 0 || count > kMaxEntries || uint32_t(count) > blob.GetRemaining() / 16)
        return false;
    std::vector<LeaderboardStat> entries(static_cast<size_t>(count));
    for (LeaderboardStat& entry : entries) {
        entry.m_MemberId = blob.UnpackInt32();
        entry.m_TownValue = blob.UnpackInt32();
        entry.m_ZebCount = blob.UnpackInt32();
        entry.m_Level = blob.UnpackInt32();
    }
    if (blob.IsOverrun())
        return false;
    m_Entries = std::move(entries);
    return true;
}

void UpdateLeaderboardStatRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_UpdateLeaderboardStat_Class");
    blob.PackInt32(m_Stat.m_TownValue);
    blob.PackInt32(m_Stat.m_ZebCount);
    blob.PackInt32(m_Stat.m_Level);
}

} // namespace qf::app::nimbox
