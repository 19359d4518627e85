// Bytes as a saved leaderboard keeper and the friends' stats of an update:
// the keeper loads from the save's object, ranks, chooses its notification
// and saves twice, never crashing, hanging or writing a window that does not
// fit the list it ranked.
//
// Input: a little-endian 16-bit length L, L bytes of a database image whose
// root holds "leaderboard_keeper" (its sections' checksums are made to match;
// an image that does not load leaves an empty keeper), then the friends, 10
// bytes each: member id and town value (32 bits, little-endian), a flags byte
// (1 new, 2 has a stat) and a byte of stat values, whose first one also sets
// the leaderboard's sizes.
#include "social/LeaderboardKeeper.h"

#include "facebook/Facebook.h"
#include "game/Time.h"
#include "network/OnlineFriend.h"
#include "network/OnlineManager.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "symbols/Tweaks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A named namespace: the replay program compiles several targets in one unit.
namespace leaderboard_keeper_fuzz {

using namespace qf;
using namespace qf::app;

class FuzzFriends final : public OnlineManager {
public:
    const std::vector<Ref<OnlineFriend>>& GetFriendList() override { return m_Friends; }
    std::wstring GetDisplayName() override { return L"Player"; }
    int GetLatestFriendCount() override { return static_cast<int>(m_Friends.size()); }
    std::vector<Ref<OnlineFriend>> m_Friends;
};

int32_t ReadInt32(const uint8_t* bytes)
{
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24);
}

// The saved window must name entries of the list it was cut from.
void CheckSavedWindow(const LeaderboardKeeper& keeper)
{
    const serialization::Object object = keeper.GetKeeperObject();
    const serialization::Array nearby = object.GetArray("nearby");
    if (keeper.GetEntries().empty() || !nearby.IsValid())
        return;
    if (nearby.Size() > static_cast<int>(keeper.GetEntries().size()))
        std::abort();
    const int32_t index = object.Get<int32_t>("nearby_index", 0);
    if (nearby.Size() > 0 && (index < 0 || index >= nearby.Size()))
        std::abort();
}

int Run(const uint8_t* data, size_t size)
{
    static FuzzFriends* s_Friends = [] {
        auto* friends = new FuzzFriends();
        OnlineManager::Install(friends);
        Time::Get().SetFixedNowUTC(1700000000);
        return friends;
    }();
    LeaderboardKeeper::SetNotificationBuilder(
        [](const LeaderboardNotification&) { return std::shared_ptr<NotificationWidget>(); });
    if (size < 2)
        return 0;
    const size_t imageSize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    std::unique_ptr<serialization::Database> database;
    {
        const std::vector<uint8_t> image = serialization::WithMatchingChecksums(data + 2, imageSize);
        MemoryInputStream stream(image.data(), static_cast<uint32_t>(image.size()));
        database = std::make_unique<serialization::Database>(stream);
    }
    if (!database->IsValid())
        database = std::make_unique<serialization::Database>();

    s_Friends->m_Friends.clear();
    Tweaks::MAX_LEADERBOARD_SIZE = 50;
    Tweaks::MAX_LEADERBOARD_NEARBY = 10;
    constexpr size_t kFriendBytes = 10;
    for (size_t at = 2 + imageSize; at + kFriendBytes <= size; at += kFriendBytes) {
        const uint8_t* bytes = data + at;
        const int32_t id = ReadInt32(bytes);
        Ref<OnlineFriend> onlineFriend(new OnlineFriend());
        onlineFriend->SetQtlccId(id);
        Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
        user->m_Name = String(L"Friend");
        onlineFriend->SetFBUser(user);
        if (bytes[8] & 2)
            onlineFriend->UpdateLeaderboardStat({ id, ReadInt32(bytes + 4), bytes[9] & 7, bytes[9] >> 3 });
        onlineFriend->SetNew((bytes[8] & 1) != 0);
        if (s_Friends->m_Friends.empty()) {
            // Small sizes reach the edges of truncation and of the window.
            Tweaks::MAX_LEADERBOARD_SIZE = bytes[9] & 15;
            Tweaks::MAX_LEADERBOARD_NEARBY = bytes[9] >> 4;
        }
        s_Friends->m_Friends.push_back(onlineFriend);
    }

    const serialization::Object object = database->GetRoot().GetOrCreateObject("leaderboard_keeper");
    Ref<LeaderboardKeeper> keeper(new LeaderboardKeeper(object, [] { return nimbox::LeaderboardStat{ 0, 500, 4, 7 }; }));
    keeper->Save();
    keeper->Update();
    CheckSavedWindow(*keeper);
    // A second update compares with the window the first one saved.
    keeper->Update();
    CheckSavedWindow(*keeper);
    keeper->TryBackgroundUpdate();
    BackgroundActionQueue::Clear();
    return 0;
}

} // namespace leaderboard_keeper_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return leaderboard_keeper_fuzz::Run(data, size);
}
