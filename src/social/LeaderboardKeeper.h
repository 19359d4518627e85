// The party boat's friends leaderboard, kept in the save's root object
// "leaderboard_keeper": the player's last rank among the friends who play,
// the ranked list of the last update, the window of neighbours around the
// player as it was at the last save, and the schedule of background
// refreshes. Each update ranks the friends by town value and chooses at most
// one party-boat notification (new friends, rank up, rank down, overtake).
#pragma once

#include "network/nimbox/LeaderboardRequests.h"
#include "qf/RefCounted.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::log {
class LogBuffer;
}

namespace qf::app {

class NotificationWidget;
class OnlineFriend;

// One ranked row of the friends leaderboard.
class LeaderboardEntry {
public:
    LeaderboardEntry(int32_t position, std::wstring name, bool isPlayer, const nimbox::LeaderboardStat& stat)
        : m_Position(position), m_Name(std::move(name)), m_IsPlayer(isPlayer), m_Stat(stat)
    {
    }
    // An unranked friend with his name and last stat.
    explicit LeaderboardEntry(const Ref<OnlineFriend>& onlineFriend);
    virtual ~LeaderboardEntry() = default;
    LeaderboardEntry(const LeaderboardEntry&) = default;
    LeaderboardEntry& operator=(const LeaderboardEntry&) = default;
    // Spelt out because the virtual destructor would otherwise leave the
    // entry copy-only: ranking and growing the list move each name rather
    // than copy it.
    LeaderboardEntry(LeaderboardEntry&&) noexcept = default;
    LeaderboardEntry& operator=(LeaderboardEntry&&) noexcept = default;

    int32_t GetPosition() const { return m_Position; }
    void SetPosition(int32_t position) { m_Position = position; }
    const std::wstring& GetName() const { return m_Name; }
    bool IsPlayer() const { return m_IsPlayer; }
    const nimbox::LeaderboardStat& GetStat() const { return m_Stat; }

    // One line, "3. Name (TV: 1200 SC: 4 L: 7)", when the channel logs.
    virtual void Log(log::LogBuffer& buffer) const;

private:
    int32_t m_Position = -1;
    std::wstring m_Name;
    bool m_IsPlayer = false;
    nimbox::LeaderboardStat m_Stat;
};

// The ranking order: higher town value first, then the smaller player id, so
// the player (id -1) ranks above any friend with the same town value.
bool LeaderboardCompare(const LeaderboardEntry& a, const LeaderboardEntry& b);

// What one comparison chose to tell the player: the notification's layout,
// its kind and what it names. Kind None queues nothing.
struct LeaderboardNotification {
    enum class Kind { None, NewFriend, NewFriends, RankUp, RankDown, Overtake };
    Kind m_Kind = Kind::None;
    std::string m_Layout;
    int32_t m_OldPosition = 0;
    int32_t m_NewPosition = 0;
    // The new friend's name (NewFriend) and the new-friend count.
    std::wstring m_FriendName;
    int32_t m_FriendCount = 0;
    // The passed friend, the passer or the overtaken or overtaking friend;
    // absent when no saved window names one.
    std::optional<LeaderboardEntry> m_Entry;
    // Overtake: true when the player overtook the friend.
    bool m_PlayerOvertook = false;
};

// One comparison of the saved window with the list of an update.
class LeaderboardNotificationGenerator {
public:
    int32_t m_OldPosition = 0;
    int32_t m_NewPosition = 0;
    Ref<OnlineFriend> m_FirstNewFriend;
    int32_t m_NewFriendCount = 0;
    // The saved "nearby" ids; absent when the save held none.
    std::optional<std::vector<int32_t>> m_SavedWindow;
    int32_t m_SavedWindowSize = 0;
    int32_t m_SavedPlayerIndex = 0;
    const std::vector<LeaderboardEntry>* m_Entries = nullptr;
    int32_t m_WindowStart = 0;
    int32_t m_WindowEnd = 0;
    int32_t m_PlayerIndex = 0;

    // The list of the update with the window around the player at the new
    // position; `entries` must outlive the generator.
    void SetCurrent(const std::vector<LeaderboardEntry>& entries, int32_t nearbyMax);
    // The saved window's ids and the player's index in it; nothing when
    // `ids` is not there or the index lies outside them.
    void SetSavedWindow(const serialization::Array& ids, int32_t playerIndex);

    // The notification this comparison calls for.
    LeaderboardNotification GenerateNotification() const;
    // 0 none, 1 the player overtook the friend at `index`, 2 the friend at
    // `index` overtook the player; `index` is -1 with 0.
    int32_t CalculateFriendOfInterest(int32_t& index) const;

private:
    bool InCurrentBelow(int32_t id, int32_t& index) const;
    bool InSavedBelow(int32_t id) const;
};

class LeaderboardKeeper : public RefCounted {
public:
    // The local player's stat {-1, town value, Zeb count, level} of the
    // current save.
    using PlayerStatSource = std::function<nimbox::LeaderboardStat()>;
    // Builds the party-boat notification widget a choice names; the
    // notification screens install it at start-up.
    using NotificationBuilder = std::function<std::shared_ptr<NotificationWidget>(const LeaderboardNotification&)>;

    // The window of `count` entries around the player at position
    // `playerPosition` with width `nearbyMax`: [start, end) and the player's
    // index. The window never has a negative length.
    struct Window {
        int32_t m_Start = 0;
        int32_t m_End = 0;
        int32_t m_PlayerIndex = 0;
    };
    static Window ComputeWindow(int32_t count, int32_t playerPosition, int32_t nearbyMax);

    LeaderboardKeeper(const serialization::Object& keeperObject, PlayerStatSource playerStat);
    ~LeaderboardKeeper() override;
    // The keeper made last that still lives (the loaded save's), for the
    // developer commands; null without one.
    static LeaderboardKeeper* GetLatest();

    // Ranks the friends with a stat and the player, keeps the list, queues at
    // most one notification and saves. The leaderboard update action calls it
    // once the friends' stats are in the friend records.
    void Update();
    // Writes the keeper's state into its object.
    void Save();
    // Starts a background leaderboard update when one is due and no party
    // boat notification is on screen.
    void TryBackgroundUpdate();
    // The online layer's leaderboard log command: walks the entries and
    // writes nothing.
    void Log() const;

    const std::vector<LeaderboardEntry>& GetEntries() const { return m_Entries; }
    int32_t GetPlayerPosition() const { return m_PlayerPosition; }
    int32_t GetLeaderboardSize() const { return m_LeaderboardSize; }
    bool IsUpdatePending() const { return m_UpdatePending; }
    bool IsBackgroundUpdateEnabled() const { return m_BackgroundUpdateEnabled; }
    int64_t GetNextUpdateTime() const { return m_NextUpdateTime; }
    const serialization::Object& GetKeeperObject() const { return m_KeeperObject; }
    // The last update's choice (kind None before the first).
    const LeaderboardNotification& GetLastNotification() const { return m_LastNotification; }

    static void SetNotificationBuilder(NotificationBuilder builder);
    // Builds the notification the choice names and queues it; nothing for
    // kind None or without a builder.
    static void QueueNotification(const LeaderboardNotification& notification);

private:
    LeaderboardEntry MakePlayerEntry() const;

    serialization::Object m_KeeperObject;
    PlayerStatSource m_PlayerStat;
    std::vector<LeaderboardEntry> m_Entries;
    int32_t m_PlayerPosition = 1;
    int32_t m_LeaderboardSize = 1;
    int64_t m_NextUpdateTime = 0;
    bool m_UpdatePending = false;
    bool m_BackgroundUpdateEnabled = false;
    LeaderboardNotification m_LastNotification;
};

} // namespace qf::app
