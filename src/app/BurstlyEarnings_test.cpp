// Tests of paying the ad currency: when it is paid, that the save is
// written before the network is told to take the balance back, and that a
// report reaches the save only through the game thread's queue.
#include "app/BurstlyEarnings.h"

#include "game/IAppEngine.h"
#include "burstly/BurstlyQueues.h"
#include "burstly/IBurstlyCurrency.h"
#include "burstly/LocalAdNetwork.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qf::app::SaveGame;
using qf::burstly::IBurstlyCurrency;
using qf::burstly::LocalAdNetwork;

std::shared_ptr<SaveGame> EmptySave()
{
    return std::make_shared<SaveGame>(std::make_shared<qf::serialization::Database>(), SaveGame::WithoutInit {});
}

// A layer host that remembers the network's balance at each save.
class WatchingEngine final : public qf::app::IAppEngine {
public:
    qf::app::ISceneGame* GetSceneGame() const override { return nullptr; }
    std::shared_ptr<qf::app::ISaveGame> GetSaveGame() const override { return m_SaveGame; }
    void SetSaveGame(std::shared_ptr<qf::app::ISaveGame> save) { m_SaveGame = std::move(save); }
    bool CanSaveNow() const override { return true; }
    bool DoSave() override
    {
        m_BalanceAtSave.push_back(LocalAdNetwork::Get().GetCurrentBalance());
        return true;
    }
    std::vector<int> m_BalanceAtSave;
    std::shared_ptr<qf::app::ISaveGame> m_SaveGame;
};

class BurstlyEarningsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        LocalAdNetwork::Get().ResetForTest();
        IBurstlyCurrency::Init();
        IBurstlyCurrency::SetBalanceChangedCallback(&qf::app::DistributeBurstlyEarnings);
    }
    void TearDown() override
    {
        IBurstlyCurrency::Shutdown();
        LocalAdNetwork::Get().ResetForTest();
    }
    // The network reports its balance; the game thread's turn comes after.
    static void Report(int balance)
    {
        LocalAdNetwork::Get().SetBalance(balance);
        IBurstlyCurrency::UpdateBalance();
        qf::burstly::GetGameThreadQueue().Flush();
    }
};

TEST_F(BurstlyEarningsTest, APositiveBalanceIsPaidOnlyIntoALoadedSave)
{
    struct Case {
        int balance;
        bool saveLoaded;
        int expectedPoints;
        int expectedBalance;
        int expectedSaves;
    };
    const Case cases[] = {
        { 25, true, 35, 0, 1 },
        { 1, true, 11, 0, 1 },
        { 0, true, 10, 0, 0 },
        // Without a save the currency waits with the network.
        { 5, false, 10, 5, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "balance " << c.balance << (c.saveLoaded ? " with" : " without")
                                        << " a save");
        WatchingEngine engine;
        auto save = EmptySave();
        save->SetLifestylePoints(10);
        if (c.saveLoaded)
            engine.SetSaveGame(save);
        Report(c.balance);
        EXPECT_EQ(save->GetLifestylePoints(), c.expectedPoints);
        EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), c.expectedBalance);
        EXPECT_EQ(int(engine.m_BalanceAtSave.size()), c.expectedSaves);
        // The next report, of what is left, pays nothing twice.
        IBurstlyCurrency::UpdateBalance();
        qf::burstly::GetGameThreadQueue().Flush();
        EXPECT_EQ(save->GetLifestylePoints(), c.expectedPoints);
    }
}

TEST_F(BurstlyEarningsTest, TheGameIsSavedBeforeTheNetworkGivesTheBalanceUp)
{
    WatchingEngine engine;
    auto save = EmptySave();
    engine.SetSaveGame(save);
    Report(7);
    EXPECT_EQ(save->GetLifestylePoints(), 7);
    ASSERT_EQ(engine.m_BalanceAtSave.size(), 1u);
    EXPECT_EQ(engine.m_BalanceAtSave[0], 7) << "a crash before the save leaves the balance with the network";
    EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), 0);
}

TEST_F(BurstlyEarningsTest, AReportWaitsForTheGameThreadsQueue)
{
    WatchingEngine engine;
    auto save = EmptySave();
    engine.SetSaveGame(save);
    LocalAdNetwork::Get().SetBalance(4);
    LocalAdNetwork::Get().CheckForBalanceUpdate();
    EXPECT_EQ(save->GetLifestylePoints(), 0);
    qf::burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(save->GetLifestylePoints(), 4);
}

} // namespace
