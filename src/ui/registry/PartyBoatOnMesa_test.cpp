// The party boat screen as the player sees it: the published layouts and
// the boat's pack with the two-locale fixture's fonts and texts, drawn on
// Mesa and matched with their reference pictures. With two friends the boat's
// page offers its first two gifts and shows the other three locked; the
// friends page ranks the three friends with the player, whose row is lit.
#include "social/ui/PartyBoatLayer.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TestAppEngine.h"
#include "TwoLocalesInterface.h"
#include "network/OnlineFriend.h"
#include "network/OnlineManager.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "savegame/SaveGame.h"
#include "social/LeaderboardKeeper.h"
#include "social/ui/SocialGiftData.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/MenuWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Runs one layer through two pages and compares each drawn frame with a stored picture. The
// fixture installs a save and a fake online manager as the global ones, and the test adds friends
// to that manager before it builds each page. The layer is then stepped until its page has
// settled, drawn into the shared pixel buffer and matched before the next draw. Friends must be
// added before a page is set up, and a page must settle before it is drawn.
constexpr int kBoatWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kBoatHeight = LayoutFactoryTestApplication::kHeight;

// Serves friends from a plain list that the fixture fills directly, so the count and the list
// agree.
class BoatFriends final : public OnlineManager {
public:
    int GetLatestFriendCount() override { return int(m_Friends.size()); }
    std::wstring GetDisplayName() override { return L"Robin"; }
    const std::vector<Ref<OnlineFriend>>& GetFriendList() override { return m_Friends; }
    std::vector<Ref<OnlineFriend>> m_Friends;
};

class PartyBoatOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        static bool s_First = true;
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", s_First));
        s_First = false;
        // These mounts must come before the gift database is reloaded, since its path lies under
        // /published/data.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/savegames",
                             "/published/savegames");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/data", "/published/data");
        ASSERT_TRUE(GetSocialGiftDatabase().Reload(CString("/published/data/social_gifts.sb")));
        // Saved before the overrides below; TearDown reads them back by position, size first and
        // nearby second.
        m_SavedTweaks = { Tweaks::MAX_LEADERBOARD_SIZE, Tweaks::MAX_LEADERBOARD_NEARBY };
        Tweaks::MAX_LEADERBOARD_SIZE = 50;
        Tweaks::MAX_LEADERBOARD_NEARBY = 10;
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Save->Init(true);
        if (m_Save->GetSynchronizationValue() == 0)
            m_Save->GetProgress().UpdateSynchronizationValue();
        m_Save->SetMetascoreLevel(6);
        m_Engine.SetSaveGame(m_Save);
        OnlineManager::Install(&m_Manager);
    }
    void TearDown() override
    {
        // The manager is a member of this fixture, so the global pointer is cleared before the
        // member is destroyed.
        OnlineManager::Install(nullptr);
        m_Engine.SetSaveGame(nullptr);
        Tweaks::MAX_LEADERBOARD_SIZE = m_SavedTweaks[0];
        Tweaks::MAX_LEADERBOARD_NEARBY = m_SavedTweaks[1];
    }

    // Adds `count` friends to those already there and does not set a total: 2 and then 1 leave
    // three.
    void SetFriends(int count)
    {
        static const wchar_t* const names[] = { L"Ada", L"Bram", L"Cleo" };
        for (int n = 0; n < count; ++n) {
            // Numbering goes on from the list's size, so ids stay distinct across calls. The third
            // friend has i = 2, which gives Cleo, id 202 and the figures 50000, 2 and 6.
            const int i = int(m_Manager.m_Friends.size());
            Ref<OnlineFriend> onlineFriend(new OnlineFriend());
            onlineFriend->SetQtlccId(200 + i);
            Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
            user->m_Name = String(names[i % 3]);
            onlineFriend->SetFBUser(user);
            onlineFriend->UpdateLeaderboardStat({ 200 + i, 90000 - i * 20000, 4 - i, 12 - i * 3 });
            m_Manager.m_Friends.push_back(onlineFriend);
        }
        // Updated once the whole batch is in the list.
        m_Save->GetLeaderboardKeeper()->Update();
    }
    // Frames until the page built last stands shown.
    bool Settle(PartyBoatLayer& layer)
    {
        for (int frame = 0; frame < 200; ++frame) {
            // A pending page means the current one is still to be replaced, so without this check
            // the old page could pass as settled.
            if (!layer.GetPendingPage() && layer.GetCurrentPage() &&
                layer.GetCurrentPage()->GetMenuState() == MenuWidget::MenuStateShown)
                return true;
            // At most 200 steps of 50 ms, ten seconds of layer time, so a page that never settles
            // fails the test instead of hanging it.
            layer.OnUpdate(Timestep(50));
        }
        return false;
    }

    // Declared first, so it is built before the application and engine and destroyed after them.
    zt::LayerMesaFrame m_Frame{kBoatWidth, kBoatHeight};
    LayoutFactoryTestApplication m_Application;
    TestAppEngine m_Engine;
    BoatFriends m_Manager;
    std::shared_ptr<SaveGame> m_Save;
    std::vector<int> m_SavedTweaks;
    m3g::FramePixels m_Pixels;
};

// One drawing context for both pages: the boat's page, then its friends
// button's page.
TEST_F(PartyBoatOnMesa, TheBoatsPageWithTwoGiftsOpenThenTheFriendsPage)
{
    SetFriends(2);
    PartyBoatLayer layer("Map Icon");
    layer.SetSize(kBoatWidth, kBoatHeight);
    layer.Setup(false);
    ASSERT_TRUE(Settle(layer));
    EXPECT_EQ(layer.GetAvailableGifts(), std::vector<int>({ 0, 1 }));
    ASSERT_TRUE(m_Frame.Draw(layer, m_Pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/PartyBoatPage.png"));

    // Brings the list to three friends while the layer lives on.
    SetFriends(1);
    layer.SetupLeaderboard();
    ASSERT_TRUE(Settle(layer));
    ASSERT_FALSE(layer.IsPartyBoatPageShown());
    ASSERT_TRUE(m_Frame.Draw(layer, m_Pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/PartyBoatFriends.png"));
}

} // namespace
} // namespace qf::app
