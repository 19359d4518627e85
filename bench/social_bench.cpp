// The friends leaderboard, the screenshot and the party boat's friends page,
// each against the plain work at its core; the program prints the ratios.
// - The keeper's update over 500 friends with stats against sorting the same
//   stats by the same order.
// - The screenshot task on a 960 x 640 read-back against copying the same
//   bytes and encoding them once as the shared JPEG.
// - The friends page with 51 rows against making the 51 row layouts alone.
#include "BenchSupport.h"
#include "DroppedInformation.h"
#include "RunFolderSupport.h"

#include "facebook/Facebook.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "network/OnlineFriend.h"
#include "network/OnlineManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/PlatformImage.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "social/LeaderboardKeeper.h"
#include "social/ui/GiftWidget.h"
#include "social/ui/PartyBoatLayer.h"
#include "social/ui/PartyBoatTestApplication.h"
#include "social/ui/ScreenshotTask.h"
#include "symbols/Tweaks.h"
#include "tests/TestAppEngine.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qf;
using namespace qf::app;

constexpr int kBenchFriends = 500;
constexpr int kPageRows = 51;

class BenchFriends final : public OnlineManager {
public:
    const std::vector<Ref<OnlineFriend>>& GetFriendList() override { return m_Friends; }
    std::wstring GetDisplayName() override { return L"Player"; }
    int GetLatestFriendCount() override { return static_cast<int>(m_Friends.size()); }

    void SetFriends(int count)
    {
        m_Friends.clear();
        for (int i = 0; i < count; ++i) {
            Ref<OnlineFriend> onlineFriend(new OnlineFriend());
            onlineFriend->SetQtlccId(1000 + i);
            Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
            user->m_Name = String((L"Friend " + std::to_wstring(i + 1)).c_str());
            onlineFriend->SetFBUser(user);
            // Town values in no order, some equal, so that the ids decide too.
            onlineFriend->UpdateLeaderboardStat({ 1000 + i, 100000 + (i * 7919) % 997 * 100, 3, 12 });
            m_Friends.push_back(onlineFriend);
        }
    }
    std::vector<Ref<OnlineFriend>> m_Friends;
};

BenchFriends& Friends()
{
    static BenchFriends* s_Friends = [] {
        auto* friends = new BenchFriends();
        OnlineManager::Install(friends);
        return friends;
    }();
    return *s_Friends;
}

// Each benchmark's work of one iteration is a function of its own, so that an
// instruction count (callgrind's --toggle-collect=*Step*) reads it alone.
[[gnu::noinline]] void KeeperUpdateStep(LeaderboardKeeper& keeper)
{
    keeper.Update();
    benchmark::DoNotOptimize(keeper.GetPlayerPosition());
}

void BM_KeeperUpdate(benchmark::State& state)
{
    BenchFriends& friends = Friends();
    friends.SetFriends(kBenchFriends);
    Tweaks::MAX_LEADERBOARD_SIZE = 50;
    Tweaks::MAX_LEADERBOARD_NEARBY = 10;
    serialization::Database database;
    Ref<LeaderboardKeeper> keeper(new LeaderboardKeeper(database.GetRoot().GetOrCreateObject("leaderboard_keeper"),
                                                        [] { return nimbox::LeaderboardStat{ 0, 150000, 4, 7 }; }));
    // Each update logs its line.
    const zt::bench::DroppedInformation quiet;
    for (auto _ : state)
        KeeperUpdateStep(*keeper);
}
BENCHMARK(BM_KeeperUpdate);

[[gnu::noinline]] void SortStatsStep(const std::vector<nimbox::LeaderboardStat>& unsorted,
                                     std::vector<nimbox::LeaderboardStat>& stats)
{
    stats = unsorted;
    std::sort(stats.begin(), stats.end(), [](const nimbox::LeaderboardStat& a, const nimbox::LeaderboardStat& b) {
        return a.m_TownValue != b.m_TownValue ? a.m_TownValue > b.m_TownValue : a.m_MemberId < b.m_MemberId;
    });
    benchmark::DoNotOptimize(stats.data());
}

void BM_SortStats(benchmark::State& state)
{
    BenchFriends& friends = Friends();
    friends.SetFriends(kBenchFriends);
    std::vector<nimbox::LeaderboardStat> unsorted;
    for (const Ref<OnlineFriend>& onlineFriend : friends.m_Friends)
        unsorted.push_back(onlineFriend->GetLeaderboardStat());
    unsorted.push_back({ -1, 150000, 4, 7 });
    std::vector<nimbox::LeaderboardStat> stats;
    for (auto _ : state)
        SortStatsStep(unsorted, stats);
}
BENCHMARK(BM_SortStats);

// A 960 x 640 frame read back into a 1024 x 1024 texture.
ScreenshotFrame BenchFrame()
{
    ScreenshotFrame frame;
    frame.width = 960;
    frame.height = 640;
    frame.textureWidth = 1024;
    frame.textureHeight = 1024;
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height) * 4);
    // A picture JPEG has work to do with: gradients and a few edges.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            uint8_t* pixel = &frame.pixels[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            pixel[0] = uint8_t(x / 4);
            pixel[1] = uint8_t(y / 3);
            pixel[2] = uint8_t((x / 40 + y / 40) % 2 ? 220 : 40);
            pixel[3] = 255;
        }
    return frame;
}

[[gnu::noinline]] void ScreenshotTaskStep(const ScreenshotFrame& frame)
{
    ScreenshotTask task(frame, 1.0f);
    task.Run();
    benchmark::DoNotOptimize(task.GetScreenshot().get());
}

void BM_ScreenshotTask(benchmark::State& state)
{
    const ScreenshotFrame frame = BenchFrame();
    for (auto _ : state)
        ScreenshotTaskStep(frame);
}
BENCHMARK(BM_ScreenshotTask)->UseRealTime();

[[gnu::noinline]] void CopyAndEncodeStep(const ScreenshotFrame& frame)
{
    std::vector<uint8_t> copy = frame.pixels;
    const PlatformImage image(frame.width, frame.height, std::move(copy));
    benchmark::DoNotOptimize(image.ToJPEG(0.5f).size());
}

void BM_CopyAndEncode(benchmark::State& state)
{
    const ScreenshotFrame frame = BenchFrame();
    for (auto _ : state)
        CopyAndEncodeStep(frame);
}
BENCHMARK(BM_CopyAndEncode)->UseRealTime();

// The published content, a save from its template whose keeper ranks 50
// friends above the player, and an application with the boat's widgets.
struct BoatWorld {
    PartyBoatTestApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
};

BoatWorld* s_BoatWorld = nullptr;

bool PrepareBoatWorld(const std::string& folder)
{
    if (!zt::bench::MountRunFolder(folder))
        return false;
    s_BoatWorld = new BoatWorld();
    s_BoatWorld->m_Save =
        std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
    s_BoatWorld->m_Save->Init(true);
    s_BoatWorld->m_Engine.SetSaveGame(s_BoatWorld->m_Save);
    StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    Friends().SetFriends(kPageRows - 1);
    const Ref<LeaderboardKeeper>& keeper = s_BoatWorld->m_Save->GetLeaderboardKeeper();
    if (!keeper)
        return false;
    Tweaks::MAX_LEADERBOARD_SIZE = 50;
    Tweaks::MAX_LEADERBOARD_NEARBY = 10;
    keeper->Update();
    return static_cast<int>(keeper->GetEntries().size()) == kPageRows &&
           UILayoutFactory::CreateLayoutOfType<UIListItem>(qf::app::Symbol("ROW"), CString("btn_partyboat_neighbour"));
}

[[gnu::noinline]] void FriendsPageStep(PartyBoatLayer& layer)
{
    layer.SetupLeaderboard();
    benchmark::DoNotOptimize(layer.GetFriendsList().get());
}

void BM_FriendsPage(benchmark::State& state)
{
    auto layer = std::make_shared<PartyBoatLayer>("Bench");
    layer->SetupLeaderboard();
    if (!layer->GetFriendsList() || layer->GetFriendsList()->GetChildren().size() != size_t(kPageRows)) {
        state.SkipWithError("the friends page holds no row for each entry");
        return;
    }
    for (auto _ : state)
        FriendsPageStep(*layer);
}
BENCHMARK(BM_FriendsPage)->UseRealTime();

[[gnu::noinline]] void RowLayoutsStep(std::vector<std::shared_ptr<UIListItem>>& rows)
{
    std::vector<std::shared_ptr<UIListItem>> made;
    made.reserve(kPageRows);
    for (int row = 1; row <= kPageRows; ++row) {
        const std::string id = "LEADERBOARD_ENTRY_" + std::to_string(row);
        made.push_back(UILayoutFactory::CreateLayoutOfType<UIListItem>(qf::app::Symbol(id.c_str()),
                                                                       CString("btn_partyboat_neighbour")));
    }
    rows.swap(made);
    benchmark::DoNotOptimize(rows.data());
}

void BM_RowLayouts(benchmark::State& state)
{
    // The last set of rows lives while the next is made, as the page's old
    // list does while the page is built again (so the cache keeps the row's
    // layout loaded in both).
    std::vector<std::shared_ptr<UIListItem>> rows;
    for (auto _ : state)
        RowLayoutsStep(rows);
}
BENCHMARK(BM_RowLayouts)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, &PrepareBoatWorld, "social_bench: the published content or its save could not be opened",
        { { "keeper update / sort time, 500 friends", "BM_KeeperUpdate", "BM_SortStats", zt::bench::AtMost(2.0) },
          { "screenshot task / copy and JPEG time, 960 x 640", "BM_ScreenshotTask", "BM_CopyAndEncode",
            zt::bench::AtMost(1.5) },
          { "friends page / row layouts time, 51 rows", "BM_FriendsPage", "BM_RowLayouts",
            zt::bench::AtMost(1.25) } },
        [] {
            if (s_BoatWorld)
                s_BoatWorld->m_Engine.SetSaveGame(nullptr);
            OnlineManager::Install(nullptr);
        });
}
