#include "social/LeaderboardKeeper.h"

#include "game/Time.h"
#include "network/OnlineFriend.h"
#include "network/OnlineManager.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/IGameLayer.h"
#include "notifications/INotificationDirector.h"
#include "notifications/NotificationType.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/String.h"
#include "qf/serialization/Database.h"
#include "social/LeaderboardNotificationUnitTest.h"
#include "symbols/Tweaks.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace qf::app {
namespace {

constexpr int32_t kUpdateTelemetry = 1782;
constexpr int32_t kCountKeyType = 15;
constexpr int32_t kFakeTownValueStep = 10000;
const serialization::FieldType kInt32Element(serialization::TYPE_INT32, 0);

// Keepers are made and released on the game thread.
LeaderboardKeeper* s_LatestKeeper = nullptr;

LeaderboardKeeper::NotificationBuilder& Builder()
{
    static LeaderboardKeeper::NotificationBuilder builder;
    return builder;
}

// The order of LeaderboardCompare as one number: the town value descending
// in the high half, the player id ascending in the low half.
uint64_t RankKey(const nimbox::LeaderboardStat& stat)
{
    const uint64_t townValue = uint32_t(int64_t(INT32_MAX) - int64_t(stat.m_TownValue));
    const uint64_t memberId = uint32_t(int64_t(stat.m_MemberId) - int64_t(INT32_MIN));
    return townValue << 32 | memberId;
}

std::wstring ThreeDigits(int value)
{
    const String text = Format(String(L"{0:d3}"), value);
    return std::wstring(text.c_str(), text.size());
}

} // namespace

LeaderboardEntry::LeaderboardEntry(const Ref<OnlineFriend>& onlineFriend)
    : m_Position(-1), m_Name(onlineFriend->GetName()), m_IsPlayer(false), m_Stat(onlineFriend->GetLeaderboardStat())
{
}

void LeaderboardEntry::Log(log::LogBuffer& buffer) const
{
    if (!buffer.IsEnabled())
        return;
    buffer.GetStream() << m_Position << ". " << StringToCString(String(m_Name.c_str())).c_str()
                       << " (TV: " << m_Stat.m_TownValue << " SC: " << m_Stat.m_ZebCount << " L: " << m_Stat.m_Level
                       << ")\n";
}

bool LeaderboardCompare(const LeaderboardEntry& a, const LeaderboardEntry& b)
{
    if (a.GetStat().m_TownValue != b.GetStat().m_TownValue)
        return a.GetStat().m_TownValue > b.GetStat().m_TownValue;
    return a.GetStat().m_MemberId < b.GetStat().m_MemberId;
}

bool LeaderboardNotificationGenerator::InCurrentBelow(int32_t id, int32_t& index) const
{
    for (int32_t j = m_PlayerIndex + 1; j < m_WindowEnd; ++j) {
        if ((*m_Entries)[j].GetStat().m_MemberId == id) {
            index = j;
            return true;
        }
    }
    return false;
}

bool LeaderboardNotificationGenerator::InSavedBelow(int32_t id) const
{
    const std::vector<int32_t>& saved = *m_SavedWindow;
    const int32_t end = std::min<int32_t>(m_SavedWindowSize, static_cast<int32_t>(saved.size()));
    for (int32_t j = m_SavedPlayerIndex + 1; j < end; ++j) {
        if (j >= 0 && saved[j] == id)
            return true;
    }
    return false;
}

int32_t LeaderboardNotificationGenerator::CalculateFriendOfInterest(int32_t& index) const
{
    index = -1;
    if (!m_SavedWindow || m_SavedWindow->empty() || m_SavedWindowSize <= 0 || !m_Entries)
        return 0;
    const std::vector<int32_t>& saved = *m_SavedWindow;
    const int32_t savedCount = std::min<int32_t>(m_SavedWindowSize, static_cast<int32_t>(saved.size()));
    // A friend saved d places above the player now below him.
    auto above = [&](int32_t d, int32_t& found) {
        const int32_t k = m_SavedPlayerIndex - d;
        return k >= 0 && k < savedCount && InCurrentBelow(saved[k], found);
    };
    // A friend now d places above the player saved below him.
    auto below = [&](int32_t d, int32_t& found) {
        const int32_t k = m_PlayerIndex - d;
        if (k < m_WindowStart || k < 0 || !InSavedBelow((*m_Entries)[k].GetStat().m_MemberId))
            return false;
        found = k;
        return true;
    };
    auto inBounds = [&](int32_t d) { return d <= m_SavedPlayerIndex || d <= m_PlayerIndex - m_WindowStart; };
    int32_t result = 0;
    for (int32_t d = 1; inBounds(d); ++d) {
        for (int32_t kind = 1; kind <= 2; ++kind) {
            auto check = [&](int32_t at, int32_t& found) { return kind == 1 ? above(at, found) : below(at, found); };
            int32_t found = -1;
            if (!check(d, found))
                continue;
            // A run of matches of the same kind reports the farthest.
            result = kind;
            index = found;
            for (int32_t further = d + 1; inBounds(further) && check(further, found); ++further)
                index = found;
            return result;
        }
    }
    return result;
}

void LeaderboardNotificationGenerator::SetCurrent(const std::vector<LeaderboardEntry>& entries, int32_t nearbyMax)
{
    m_Entries = &entries;
    const LeaderboardKeeper::Window window =
        LeaderboardKeeper::ComputeWindow(static_cast<int32_t>(entries.size()), m_NewPosition, nearbyMax);
    m_WindowStart = window.m_Start;
    m_WindowEnd = window.m_End;
    m_PlayerIndex = window.m_PlayerIndex;
}

void LeaderboardNotificationGenerator::SetSavedWindow(const serialization::Array& ids, int32_t playerIndex)
{
    if (!ids.IsValid())
        return;
    // A saved index outside the saved ids (a damaged save) places the player
    // nowhere in them: the window compares with nothing, rather than naming
    // arbitrary friends or walking the whole range of the index.
    if (ids.Size() > 0 && (playerIndex < 0 || playerIndex >= ids.Size()))
        return;
    std::vector<int32_t> saved;
    for (int i = 0; i < ids.Size(); ++i)
        saved.push_back(ids.Get<int32_t>(i, -1));
    m_SavedWindowSize = static_cast<int32_t>(saved.size());
    m_SavedWindow = std::move(saved);
    m_SavedPlayerIndex = playerIndex;
}

LeaderboardNotification LeaderboardNotificationGenerator::GenerateNotification() const
{
    LeaderboardNotification notification;
    notification.m_OldPosition = m_OldPosition;
    notification.m_NewPosition = m_NewPosition;
    if (m_NewFriendCount == 1) {
        notification.m_Kind = LeaderboardNotification::Kind::NewFriend;
        notification.m_Layout = "hud_event_neighbours_single";
        notification.m_FriendName = m_FirstNewFriend ? m_FirstNewFriend->GetName() : std::wstring();
        notification.m_FriendCount = 1;
        return notification;
    }
    if (m_NewFriendCount >= 2) {
        notification.m_Kind = LeaderboardNotification::Kind::NewFriends;
        notification.m_Layout = "hud_event_neighbours_multi";
        notification.m_FriendCount = m_NewFriendCount;
        return notification;
    }
    if (!m_Entries || m_Entries->size() <= 1)
        return notification;
    const std::vector<LeaderboardEntry>& entries = *m_Entries;
    notification.m_Layout = "hud_event_leaderboard_rank";
    if (m_NewPosition < m_OldPosition) {
        notification.m_Kind = LeaderboardNotification::Kind::RankUp;
        if (m_SavedWindow) {
            const int32_t savedCount = std::min<int32_t>(m_SavedWindowSize, static_cast<int32_t>(m_SavedWindow->size()));
            for (int32_t k = 0; k < std::min(m_SavedPlayerIndex, savedCount) && !notification.m_Entry; ++k) {
                int32_t found = -1;
                if (InCurrentBelow((*m_SavedWindow)[k], found))
                    notification.m_Entry = entries[found];
            }
        }
    } else if (m_NewPosition > m_OldPosition) {
        notification.m_Kind = LeaderboardNotification::Kind::RankDown;
        if (m_SavedWindow) {
            for (int32_t k = std::max(m_WindowStart, 0); k < m_PlayerIndex && !notification.m_Entry; ++k) {
                if (InSavedBelow(entries[k].GetStat().m_MemberId))
                    notification.m_Entry = entries[k];
            }
        }
    } else {
        int32_t index = -1;
        const int32_t result = CalculateFriendOfInterest(index);
        if (result == 0) {
            notification.m_Layout.clear();
            return notification;
        }
        notification.m_Kind = LeaderboardNotification::Kind::Overtake;
        notification.m_Entry = entries[index];
        notification.m_PlayerOvertook = result == 1;
    }
    return notification;
}

LeaderboardKeeper::Window LeaderboardKeeper::ComputeWindow(int32_t count, int32_t playerPosition, int32_t nearbyMax)
{
    Window window;
    window.m_PlayerIndex = std::min(count, playerPosition) - 1;
    const int32_t half = nearbyMax / 2;
    window.m_Start = std::max(window.m_PlayerIndex - half, 0);
    window.m_End = std::max(std::min(count, window.m_PlayerIndex + half), window.m_Start);
    return window;
}

LeaderboardKeeper::LeaderboardKeeper(const serialization::Object& keeperObject, PlayerStatSource playerStat)
    : m_KeeperObject(keeperObject), m_PlayerStat(std::move(playerStat))
{
    m_PlayerPosition = m_KeeperObject.Get<int32_t>("player_position", 1);
    m_LeaderboardSize = m_KeeperObject.Get<int32_t>("leaderboard_size", 1);
    m_BackgroundUpdateEnabled = m_KeeperObject.Get<bool>("background_update_enabled", false);
    s_LatestKeeper = this;
    RegisterLeaderboardSelfCheck();
}

LeaderboardKeeper::~LeaderboardKeeper()
{
    if (s_LatestKeeper == this)
        s_LatestKeeper = nullptr;
}

LeaderboardKeeper* LeaderboardKeeper::GetLatest()
{
    return s_LatestKeeper;
}

void LeaderboardKeeper::SetNotificationBuilder(NotificationBuilder builder)
{
    Builder() = std::move(builder);
}

LeaderboardEntry LeaderboardKeeper::MakePlayerEntry() const
{
    nimbox::LeaderboardStat stat;
    if (m_PlayerStat)
        stat = m_PlayerStat();
    stat.m_MemberId = -1;
    return LeaderboardEntry(-1, OnlineManagerUtils::GetDisplayName(), true, stat);
}

void LeaderboardKeeper::Update()
{
    OnlineManager& manager = OnlineManager::GetInstance();
    if (m_UpdatePending) {
        m_UpdatePending = false;
        const nimbox::LeaderboardStat player = MakePlayerEntry().GetStat();
        zorb::LogTelemetry(kUpdateTelemetry, kCountKeyType, ThreeDigits(OnlineManagerUtils::GetLatestFriendCount()),
                           kCountKeyType, ThreeDigits(player.m_ZebCount));
    }
    m_NextUpdateTime = Time::Get().NowUTC() + static_cast<int64_t>(Tweaks::LEADERBOARD_FREQUENCY) * 60;
    m_BackgroundUpdateEnabled = true;

    LeaderboardNotificationGenerator generator;
    generator.m_OldPosition = m_PlayerPosition;

    // The friends are ranked by their stats alone, and only the entries the
    // list keeps are made: past the list's maximum most of a long friend
    // list is dropped, and making every friend's name would be most of an
    // update's work. Each ranked stat is its order as one number (see
    // RankKey) and its index in the list of the update: the friends with a
    // stat, the player, then the placeholders.
    struct Ranked {
        uint64_t m_Key;
        uint32_t m_Index;
    };
    m_Entries.clear();
    const std::vector<Ref<OnlineFriend>>& friends = manager.GetFriendList();
    std::vector<Ranked> ranked;
    // The friend of each index below the player's.
    std::vector<const Ref<OnlineFriend>*> rankedFriends;
    std::vector<nimbox::LeaderboardStat> placeholders;
    ranked.reserve(friends.size() + 1 + size_t(std::max(manager.GetDebugAdditionalFriends(), 0)));
    rankedFriends.reserve(friends.size());
    for (const Ref<OnlineFriend>& onlineFriend : friends) {
        if (!onlineFriend)
            continue;
        if (manager.GetDebugNewFriends() > 0) {
            manager.SetDebugNewFriends(manager.GetDebugNewFriends() - 1);
            onlineFriend->SetNew(true);
        }
        if (onlineFriend->IsNew()) {
            ++generator.m_NewFriendCount;
            if (!generator.m_FirstNewFriend)
                generator.m_FirstNewFriend = onlineFriend;
            onlineFriend->SetNew(false);
        }
        if (onlineFriend->HasLeaderboardStat()) {
            ranked.push_back({RankKey(onlineFriend->GetLeaderboardStat()), uint32_t(ranked.size())});
            rankedFriends.push_back(&onlineFriend);
        }
    }
    LeaderboardEntry playerEntry = MakePlayerEntry();
    const uint32_t playerIndex = uint32_t(ranked.size());
    ranked.push_back({RankKey(playerEntry.GetStat()), playerIndex});
    int32_t fakeTownValue = 0;
    for (int i = 0; i < manager.GetDebugAdditionalFriends(); ++i) {
        const int32_t n = static_cast<int32_t>(ranked.size());
        placeholders.push_back(nimbox::LeaderboardStat{-1, fakeTownValue, n % 17, n % 37});
        ranked.push_back({RankKey(placeholders.back()), uint32_t(n)});
        fakeTownValue += kFakeTownValueStep;
    }

    // Equal stats keep the order of the list, as a stable sort would.
    const auto ranksAbove = [](const Ranked& a, const Ranked& b) {
        return a.m_Key != b.m_Key ? a.m_Key < b.m_Key : a.m_Index < b.m_Index;
    };
    const int32_t count = static_cast<int32_t>(ranked.size());
    const Ranked player = ranked[playerIndex];
    m_PlayerPosition = 1 + static_cast<int32_t>(std::count_if(
                               ranked.begin(), ranked.end(), [&](const Ranked& r) { return ranksAbove(r, player); }));
    m_LeaderboardSize = count;

    // The list keeps the first entries up to the maximum; a player ranked
    // below them follows as the last entry at his real position. A player
    // just past the maximum of a list one longer keeps the whole list rather
    // than losing his own entry.
    const int32_t maxSize = Tweaks::MAX_LEADERBOARD_SIZE;
    int32_t kept = count;
    bool playerAfter = false;
    if (m_PlayerPosition > maxSize && count > maxSize + 1) {
        kept = std::max(maxSize, 0);
        playerAfter = true;
    } else if (count > maxSize && m_PlayerPosition <= maxSize) {
        kept = std::max(maxSize, 0);
    }
    // Only the kept entries need their order.
    if (kept < count)
        std::nth_element(ranked.begin(), ranked.begin() + kept, ranked.end(), ranksAbove);
    std::sort(ranked.begin(), ranked.begin() + kept, ranksAbove);

    auto makeEntry = [&](int32_t position) {
        const uint32_t index = ranked[size_t(position)].m_Index;
        if (index == playerIndex) {
            playerEntry.SetPosition(position + 1);
            return std::move(playerEntry);
        }
        if (index > playerIndex)
            return LeaderboardEntry(position + 1, L"Placeholder Neighbour", false,
                                    placeholders[index - playerIndex - 1]);
        LeaderboardEntry entry(*rankedFriends[index]);
        entry.SetPosition(position + 1);
        return entry;
    };
    m_Entries.reserve(size_t(kept) + (playerAfter ? 1 : 0));
    for (int32_t i = 0; i < kept; ++i)
        m_Entries.push_back(makeEntry(i));
    if (playerAfter) {
        playerEntry.SetPosition(m_PlayerPosition);
        m_Entries.push_back(std::move(playerEntry));
    }

    generator.m_NewPosition = m_PlayerPosition;
    generator.SetCurrent(m_Entries, Tweaks::MAX_LEADERBOARD_NEARBY);
    generator.SetSavedWindow(m_KeeperObject.GetArray("nearby"), m_KeeperObject.Get<int32_t>("nearby_index", 0));

    m_LastNotification = generator.GenerateNotification();
    log::info.GetStream() << "LeaderboardKeeper: updated: the player ranks " << m_PlayerPosition << " of "
                          << m_LeaderboardSize << ", " << generator.m_NewFriendCount << " new friends\n";
    QueueNotification(m_LastNotification);
    Save();
}

void LeaderboardKeeper::QueueNotification(const LeaderboardNotification& notification)
{
    if (notification.m_Kind == LeaderboardNotification::Kind::None || !Builder())
        return;
    INotificationDirector* director = INotificationDirector::GetCurrent();
    std::shared_ptr<NotificationWidget> widget = Builder()(notification);
    if (director && widget) {
        director->AddNotification(widget);
        log::info.GetStream() << "LeaderboardKeeper: queued the notice \"" << notification.m_Layout << "\"\n";
    }
}

void LeaderboardKeeper::Save()
{
    if (!m_KeeperObject.IsValid())
        return;
    m_KeeperObject.Set<int32_t>("player_position", m_PlayerPosition);
    m_KeeperObject.Set<int32_t>("leaderboard_size", m_LeaderboardSize);
    m_KeeperObject.Set<bool>("background_update_enabled", m_BackgroundUpdateEnabled);
    // Before the first update the list is empty: the saved window stays as
    // it was rather than being replaced by an empty one.
    if (m_Entries.empty())
        return;
    const Window window =
        ComputeWindow(static_cast<int32_t>(m_Entries.size()), m_PlayerPosition, Tweaks::MAX_LEADERBOARD_NEARBY);
    const int32_t length = window.m_End - window.m_Start;
    serialization::Array nearby = m_KeeperObject.GetOrCreateArray("nearby", kInt32Element, length);
    // A damaged save may hold the window with elements of another type, which
    // refuse the ids (text) or change them (a float rounds a large id): a new
    // array of ids takes its place where the object lets it.
    if (nearby.IsValid() && nearby.GetElementType() != kInt32Element) {
        const serialization::Array ids = m_KeeperObject.GetDatabase()->CreateArray(kInt32Element, length);
        if (ids.IsValid() && m_KeeperObject.Set("nearby", ids))
            nearby = ids;
    }
    nearby.Resize(length);
    bool stored = nearby.Size() == length;
    for (int32_t i = 0; i < length && stored; ++i) {
        const int32_t id = m_Entries[window.m_Start + i].GetStat().m_MemberId;
        stored = nearby.Set<int32_t>(i, id) && nearby.Get<int32_t>(i, ~id) == id;
    }
    // A numeric field of another type keeps its type and may not hold the
    // index (a bool holds 0 or 1): an ad-hoc object takes a field of the
    // index's own type instead.
    const int32_t index = window.m_PlayerIndex - window.m_Start;
    const auto storeIndex = [&] {
        return m_KeeperObject.Set<int32_t>("nearby_index", index) &&
               m_KeeperObject.Get<int32_t>("nearby_index", ~index) == index;
    };
    if (stored && !storeIndex())
        stored = m_KeeperObject.Unset("nearby_index") && storeIndex();
    // A window whose ids or index the object cannot hold is left empty: the
    // next update then compares with nothing rather than with a window that
    // does not fit the list.
    if (!stored)
        nearby.Resize(0);
}

void LeaderboardKeeper::TryBackgroundUpdate()
{
    if (!m_BackgroundUpdateEnabled || Time::Get().NowUTC() < m_NextUpdateTime)
        return;
    if (const INotificationDirector* director = INotificationDirector::GetCurrent())
        if (director->IsDisplayingNotificationOfType(NOTIFICATION_PARTY_BOAT))
            return;
    // The party boat reads the list itself while it is open.
    if (const IGameLayer* gameLayer = IGameLayer::GetCurrent())
        if (gameLayer->HasOpenMenuNamed("PartyBoatLayer"))
            return;
    m_UpdatePending = true;
    BackgroundActionQueue::TryBackgroundAction([] {
        OnlineManager::GetInstance().UpdateLeaderboard(NoOpOnlineActionCallback(), OnlineAction_InteractionMode_Background);
    });
}

void LeaderboardKeeper::Log() const
{
    // A developer's hook: the entries' own lines are not written here.
    for (const LeaderboardEntry& entry : m_Entries)
        (void)entry;
}

} // namespace qf::app
