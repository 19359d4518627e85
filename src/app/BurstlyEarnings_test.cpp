// Tests of paying the ad currency: when it is paid, and that a report from
// the currency service's own thread changes the save only on the game thread.
#include "app/BurstlyEarnings.h"

#include "savegame/SaveGame.h"
#include "app/AppEngine.h"
#include "qf/FutureQueue.h"
#include "qf/serialization/Database.h"
#include "store/IBurstlyCurrency.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using qf::FutureQueue;
using qf::app::AppEngine;
using qf::app::SaveGame;
using qf::burstly::IBurstlyCurrency;

std::shared_ptr<SaveGame> EmptySaveForEarnings()
{
    return std::make_shared<SaveGame>(std::make_shared<qf::serialization::Database>(), SaveGame::WithoutInit {});
}

class BurstlyEarningsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        IBurstlyCurrency::ResetForTest();
        IBurstlyCurrency::SetBalanceChangedCallback(&qf::app::DistributeBurstlyEarnings);
        qf::app::SetBurstlyEarningsQueue(&m_GameThreadQueue);
    }
    void TearDown() override
    {
        qf::app::SetBurstlyEarningsQueue(nullptr);
        IBurstlyCurrency::ResetForTest();
    }

    FutureQueue m_GameThreadQueue;
    AppEngine m_Engine;
};

TEST_F(BurstlyEarningsTest, APositiveBalanceIsPaidOnlyIntoALoadedSave)
{
    struct Case {
        int balance;
        bool saveLoaded;
        int expectedPoints;
        int expectedBalance;
        bool expectedSaveRequest;
    };
    const Case cases[] = {
        { 5, true, 15, 0, true },
        { 1, true, 11, 0, true },
        { 0, true, 10, 0, false },
        { -1, true, 10, -1, false },
        // Without a save the currency waits with the service.
        { 5, false, 10, 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "balance " << c.balance << (c.saveLoaded ? " with" : " without")
                                        << " a save");
        AppEngine engine;
        std::shared_ptr<SaveGame> save = EmptySaveForEarnings();
        save->SetLifestylePoints(10);
        if (c.saveLoaded)
            engine.SetSaveGame(save);
        IBurstlyCurrency::SetBalanceForTest(c.balance);
        m_GameThreadQueue.Flush();
        EXPECT_EQ(save->GetLifestylePoints(), c.expectedPoints);
        EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), c.expectedBalance);
        EXPECT_EQ(engine.IsSavePending(), c.expectedSaveRequest);
    }
}

TEST_F(BurstlyEarningsTest, AReportFromTheServicesThreadIsPaidOnTheGameThread)
{
    AppEngine* engine = &m_Engine;
    std::shared_ptr<SaveGame> save = EmptySaveForEarnings();
    engine->SetSaveGame(save);
    std::thread service([] { IBurstlyCurrency::SetBalanceForTest(7); });
    service.join();
    // The service's thread has returned and the save is untouched.
    EXPECT_EQ(save->GetLifestylePoints(), 0);
    EXPECT_FALSE(engine->IsSavePending());

    m_GameThreadQueue.Flush();
    EXPECT_EQ(save->GetLifestylePoints(), 7);
    EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), 0);
    EXPECT_TRUE(engine->IsSavePending());
}

TEST_F(BurstlyEarningsTest, ManyReportsWhileTheGameThreadRunsPayTheBalanceOnce)
{
    std::shared_ptr<SaveGame> save = EmptySaveForEarnings();
    m_Engine.SetSaveGame(save);
    IBurstlyCurrency::SetBalanceForTest(10);
    std::vector<std::thread> reporters;
    for (int t = 0; t < 4; ++t)
        reporters.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                qf::app::DistributeBurstlyEarnings(i);
        });
    for (int i = 0; i < 100; ++i)
        m_GameThreadQueue.Flush();
    for (std::thread& reporter : reporters)
        reporter.join();
    m_GameThreadQueue.Flush();
    EXPECT_EQ(save->GetLifestylePoints(), 10);
    EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), 0);
}

TEST_F(BurstlyEarningsTest, WithoutAQueueTheBalanceWaitsForALaterReport)
{
    std::shared_ptr<SaveGame> save = EmptySaveForEarnings();
    m_Engine.SetSaveGame(save);
    qf::app::SetBurstlyEarningsQueue(nullptr);
    IBurstlyCurrency::SetBalanceForTest(3);
    m_GameThreadQueue.Flush();
    EXPECT_EQ(save->GetLifestylePoints(), 0);

    qf::app::SetBurstlyEarningsQueue(&m_GameThreadQueue);
    IBurstlyCurrency::SetBalanceForTest(4);
    m_GameThreadQueue.Flush();
    EXPECT_EQ(save->GetLifestylePoints(), 4);
}

} // namespace
