#include "store/IBurstlyCurrency.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qf::burstly {
namespace {

class BurstlyCurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { IBurstlyCurrency::ResetForTest(); }
    // Also drops a callback that still refers to locals of the finished test body.
    void TearDown() override { IBurstlyCurrency::ResetForTest(); }
};

TEST_F(BurstlyCurrencyTest, AReportedBalanceIsStoredBeforeTheCallbackRuns)
{
    // A value the test never reports, so a callback that did not run shows up as -100.
    int seenArgument = -100;
    int seenBalance = -100;
    IBurstlyCurrency::SetBalanceChangedCallback([&](int balance) {
        seenArgument = balance;
        seenBalance = IBurstlyCurrency::GetCurrentBalance();
    });
    IBurstlyCurrency::SetBalanceForTest(7);
    EXPECT_EQ(seenArgument, 7);
    EXPECT_EQ(seenBalance, 7);

    // Spending lowers the stored balance from 7 to 2.
    IBurstlyCurrency::DecreaseBalance(5);
    EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), 2);
}

TEST_F(BurstlyCurrencyTest, NoCallbackRunsAfterShutdownOrClearing)
{
    int calls = 0;
    auto counting = [&](int) { ++calls; };
    struct Case {
        const char* name;
        void (*stop)();
    };
    const Case cases[] = {
        { "shutdown", [] { IBurstlyCurrency::Shutdown(); } },
        { "empty callback", [] { IBurstlyCurrency::SetBalanceChangedCallback({}); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the counter, as the lambda captures it by reference, so each starts
        // again from 0.
        calls = 0;
        IBurstlyCurrency::Init();
        IBurstlyCurrency::SetBalanceChangedCallback(counting);
        IBurstlyCurrency::SetBalanceForTest(1);
        c.stop();
        // The stopped callback misses this report, so the count stays at 1, yet the balance still
        // moves from 1 to 2.
        IBurstlyCurrency::SetBalanceForTest(2);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(IBurstlyCurrency::GetCurrentBalance(), 2);
    }
}

TEST_F(BurstlyCurrencyTest, ACallbackMayReplaceItselfWhileRunning)
{
    int secondCalls = 0;
    IBurstlyCurrency::SetBalanceChangedCallback([&](int) {
        // The running callback is a copy made by SetBalanceForTest and the lock is free by now, so
        // this call neither deadlocks nor destroys the function being run. The first report
        // installs the inner callback and the second report reaches it, hence one call.
        IBurstlyCurrency::SetBalanceChangedCallback([&](int) { ++secondCalls; });
    });
    IBurstlyCurrency::SetBalanceForTest(1);
    IBurstlyCurrency::SetBalanceForTest(2);
    EXPECT_EQ(secondCalls, 1);
}

// The service reports from threads of its own while the game thread sets
// and spends the balance.
TEST_F(BurstlyCurrencyTest, ReportsFromSeveralThreadsReachTheCallbackEachTime)
{
    std::atomic<int> calls { 0 };
    // Installed before any thread starts, and later only swapped for an equal one, so no report
    // finds the callback empty.
    IBurstlyCurrency::SetBalanceChangedCallback([&](int) { calls.fetch_add(1); });
    constexpr int kReportsPerThread = 200;
    std::vector<std::thread> reporters;
    for (int t = 0; t < 4; ++t)
        reporters.emplace_back([] {
            for (int i = 0; i < kReportsPerThread; ++i)
                IBurstlyCurrency::SetBalanceForTest(i);
        });
    for (int i = 0; i < kReportsPerThread; ++i) {
        IBurstlyCurrency::SetBalanceChangedCallback([&](int) { calls.fetch_add(1); });
        IBurstlyCurrency::DecreaseBalance(1);
        (void)IBurstlyCurrency::GetCurrentBalance();
    }
    for (std::thread& reporter : reporters)
        reporter.join();
    // Four threads with 200 reports each give 800 calls, whichever copy of the callback ran. The
    // final balance depends on how the threads interleave, so it is not checked.
    EXPECT_EQ(calls.load(), 4 * kReportsPerThread);
}

TEST_F(BurstlyCurrencyTest, UpdateBalanceIsCountedAndInitIsRemembered)
{
    EXPECT_FALSE(IBurstlyCurrency::IsInitialised());
    IBurstlyCurrency::Init();
    IBurstlyCurrency::UpdateBalance();
    IBurstlyCurrency::UpdateBalance();
    EXPECT_TRUE(IBurstlyCurrency::IsInitialised());
    EXPECT_EQ(IBurstlyCurrency::GetUpdateBalanceCount(), 2);
}

} // namespace
} // namespace qf::burstly
