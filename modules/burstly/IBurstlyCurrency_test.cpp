// The currency facade over the local ad network: reports reach the game
// only through the game thread's queue and only while an observer is
// installed with its callback, the balance never goes below 0, and reports
// from the main thread race the game thread's start and end of the facade
// safely (run under the thread sanitizer).
#include "burstly/IBurstlyCurrency.h"

#include "burstly/BurstlyQueues.h"
#include "burstly/LocalAdNetwork.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using qf::burstly::IBurstlyCurrency;
using qf::burstly::LocalAdNetwork;

// The callback type is a bare function pointer with no argument, so what it saw has to be kept in
// globals. The -1 below is a balance the network cannot report, because SetBalance raises negative
// values to 0.
std::atomic<int> s_Reports { 0 };
std::atomic<int> s_LastBalance { -1 };
void CountReport(int balance)
{
    s_Reports.fetch_add(1);
    s_LastBalance = balance;
}

class IBurstlyCurrencyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        LocalAdNetwork::Get().ResetForTest();
        s_Reports = 0;
        s_LastBalance = -1;
    }
    void TearDown() override
    {
        // The order matters: Shutdown stops new reports first, then the flush runs those already
        // queued, so none of them is counted in the next test.
        IBurstlyCurrency::Shutdown();
        qf::burstly::GetGameThreadQueue().Flush();
        LocalAdNetwork::Get().ResetForTest();
    }
};

TEST_F(IBurstlyCurrencyTest, AReportReachesTheGameOnlyThroughItsQueueWhileAnObserverListens)
{
    struct Case {
        const char* name;
        bool init;
        bool callback;
        int reports;
    };
    const Case cases[] = {
        { "before Init", false, true, 0 },
        { "without a callback", true, false, 0 },
        { "installed", true, true, 1 },
    };
    // Each round starts from Shutdown, so a callback set by an earlier case cannot answer for a
    // later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IBurstlyCurrency::Shutdown();
        s_Reports = 0;
        if (c.init)
            IBurstlyCurrency::Init();
        if (c.callback)
            IBurstlyCurrency::SetBalanceChangedCallback(&CountReport);
        // SetBalance only stores the number; a report comes from the check that UpdateBalance
        // queues.
        LocalAdNetwork::Get().SetBalance(25);
        IBurstlyCurrency::UpdateBalance();
        EXPECT_EQ(s_Reports.load(), 0) << "the check leaves at the queue's flush";
        // The check runs inside this flush and hands its report to the same queue, so the
        // installed case needs this one flush to deliver both.
        qf::burstly::GetGameThreadQueue().Flush();
        EXPECT_EQ(s_Reports.load(), c.reports);
    }
    EXPECT_EQ(s_LastBalance.load(), 25);
    // A second Init drops the callback.
    IBurstlyCurrency::Init();
    // The count stays at the 1 left by the last case; a callback that outlived the second Init
    // would make it 2.
    IBurstlyCurrency::UpdateBalance();
    qf::burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(s_Reports.load(), 1);
}

TEST_F(IBurstlyCurrencyTest, TheBalanceNeverGoesBelowZero)
{
    // Taking 30 from 25 stops at 0, a negative decrease of -5 is ignored, and setting -4 already
    // stores 0.
    const struct {
        int set, decrease, expected;
    } cases[] = { { 25, 25, 0 }, { 25, 30, 0 }, { 10, -5, 10 }, { -4, 0, 0 }, { 7, 3, 4 } };
    for (const auto& c : cases) {
        LocalAdNetwork::Get().SetBalance(c.set);
        IBurstlyCurrency::DecreaseBalance(c.decrease);
        EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), c.expected) << c.set << " - " << c.decrease;
    }
}

TEST_F(IBurstlyCurrencyTest, MainThreadReportsRaceTheFacadesStartAndEndSafely)
{
    std::atomic<bool> done { false };
    // This thread plays the main thread and calls the observer directly, while the test's own
    // thread installs and releases it as the game thread would.
    std::thread main([&] {
        while (!done) {
            LocalAdNetwork::Get().SetBalance(3);
            LocalAdNetwork::Get().CheckForBalanceUpdate();
        }
    });
    for (int round = 0; round < 200; ++round) {
        IBurstlyCurrency::Init();
        IBurstlyCurrency::SetBalanceChangedCallback(&CountReport);
        qf::burstly::GetGameThreadQueue().Flush();
        IBurstlyCurrency::Shutdown();
    }
    done = true;
    main.join();
    // Reports queued before the last Shutdown may still be waiting. Running them before the count
    // is read means that only a new report could change it.
    qf::burstly::GetGameThreadQueue().Flush();
    const int reports = s_Reports.load();
    LocalAdNetwork::Get().CheckForBalanceUpdate();
    qf::burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(s_Reports.load(), reports) << "nothing after Shutdown";
}

} // namespace
