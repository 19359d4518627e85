// The core's request parameters, download types, log-in flags and rate
// limits, and the download percentage over an installed store.
#include "zorb/core/RequestBookkeeping.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbStore.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;

// Checks the bookkeeping functions one group at a time, each test under its own ZorbCoreHarness,
// which supplies the clock, the wire and the event sink. Tests that need products install a
// ListedStore filled through Product, and take it out again before it is destroyed. Time moves
// only by changing the harness's now, so the waiting period is tested without real waiting.
zorb::MTXProduct Product(int sellId, int packSize, const char* packURL)
{
    zorb::MTXProduct product;
    product.m_iSellId = sellId;
    product.m_iPackSize = packSize;
    product.m_BinPackURL = packURL;
    return product;
}

// Returns its own map, so a test can list products directly and SetDescPack writes back into the
// same entries.
class ListedStore : public zorb::DefaultZorbStore {
public:
    std::map<std::string, zorb::MTXProduct> products;
    std::map<std::string, zorb::MTXProduct>* mtxProdsList() override { return &products; }
};

TEST(ZorbBookkeeping, ParametersAreBackedUpAndRestoredOnce)
{
    zt::ZorbCoreHarness core;
    zorb::GetGlobalRequestParams().SetText("params", "a");
    zorb::BackUpGlobalRequestParams();
    zorb::GetGlobalRequestParams().SetText("params", "b");
    zorb::RestoreGlobalRequestParamsFromBackup();
    EXPECT_EQ(zorb::GetGlobalRequestParams().TextOf("params"), "a");
    zorb::GetGlobalRequestParams().SetText("params", "c");
    // The first restore used up the backup, so this one must leave "c" alone and not bring "a"
    // back.
    zorb::RestoreGlobalRequestParamsFromBackup();
    EXPECT_EQ(zorb::GetGlobalRequestParams().TextOf("params"), "c");
}

TEST(ZorbBookkeeping, LogInCountNeverGoesBelowZero)
{
    zt::ZorbCoreHarness core;
    zorb::SetIsLoggingIn(false);
    EXPECT_FALSE(zorb::IsLoggingIn());
    // Three starts and one end leave two log-ins running.
    for (bool loggingIn : {true, true, true, false})
        zorb::SetIsLoggingIn(loggingIn);
    EXPECT_TRUE(zorb::IsLoggingIn());
    // A log-in is running, but no auto-login id is set yet.
    EXPECT_FALSE(zorb::IsAutoLoggingIn());
    // 0 is a valid request id; only negative ones mean none.
    zorb::SetAutoLoginRequestId(0);
    EXPECT_TRUE(zorb::IsAutoLoggingIn());
    zorb::SetIsLoggingIn(false);
    zorb::SetIsLoggingIn(false);
    EXPECT_FALSE(zorb::IsLoggingIn());
    // One end too many at a count of 0: if it went to -1, the start that follows would only reach
    // 0 and IsLoggingIn would stay false.
    zorb::SetIsLoggingIn(false);
    zorb::SetIsLoggingIn(true);
    EXPECT_TRUE(zorb::IsLoggingIn());
    zorb::ResetIsLoggingIn();
    EXPECT_FALSE(zorb::IsLoggingIn());
}

TEST(ZorbBookkeeping, BadgePollDefaultsToThreeHundredForNoConfiguredInterval)
{
    zt::ZorbCoreHarness core;
    // Both 0 and a negative interval count as not configured; 45 comes back unchanged.
    const std::pair<int, int> rows[] = {{0, 300}, {-5, 300}, {45, 45}};
    for (const auto& [configured, expected] : rows) {
        zorb::SetBadgePollTimeInterval(configured);
        EXPECT_EQ(zorb::GetBadgePollTimeInterval(), expected) << configured;
    }
}

TEST(ZorbBookkeeping, DirectionWaitingPeriodLastsSixtySecondsAfterAnUnavailableDirector)
{
    zt::ZorbCoreHarness core;
    // Neither the flag nor the time is set yet, and the waiting period needs both.
    EXPECT_FALSE(zorb::IsInGetDirectionWaitingPeriod());
    zorb::SetDirectorUnavailable(true);
    zorb::SetDirectionTimestamp(core.now);
    // 59 seconds is still below the limit of 60; the 2 added next make 61 and end the wait.
    core.now += 59;
    EXPECT_TRUE(zorb::IsInGetDirectionWaitingPeriod());
    core.now += 2;
    EXPECT_FALSE(zorb::IsInGetDirectionWaitingPeriod());
    // Starts the wait anew, with the unavailable flag still set, so that only the cleared time can
    // explain the false below.
    zorb::SetDirectionTimestamp(core.now);
    zorb::SetUIDTimestamp(core.now);
    zorb::ClearRateLimitTimers();
    EXPECT_FALSE(zorb::IsInGetDirectionWaitingPeriod());
    EXPECT_FALSE(zorb::GetUIDTimestamp());
}

TEST(ZorbBookkeeping, DirectionAndUserIdAreNeededOnlyWhenMissingAndNotQueued)
{
    zt::ZorbCoreHarness core;
    // A negative hardware id counts as missing, which makes the direction needed.
    zorb::mtxUserInfo().m_iHWID = -1;
    EXPECT_TRUE(zorb::GetDirectionNeedsToBeCalled());
    EXPECT_TRUE(zorb::GetUIDNeedsToBeCalled());
    // One queued request of this state satisfies both checks, as both ids are still missing at
    // this point.
    zorb::CoreController::Get().addState(zorb::MTX_STATE_GETLATESTVNUID, 3);
    EXPECT_FALSE(zorb::GetDirectionNeedsToBeCalled());
    EXPECT_FALSE(zorb::GetUIDNeedsToBeCalled());
}

TEST(ZorbBookkeeping, DownloadTypesAreKeptPerRequestIdAndMinusOneWhenUnset)
{
    zt::ZorbCoreHarness core;
    EXPECT_EQ(zorb::GetDownloadTypeForRequestId(8), -1);
    zorb::SetDownloadTypeForRequestId(8, 3);
    EXPECT_EQ(zorb::GetDownloadTypeForRequestId(8), 3);
    // Clearing must bring back -1, the same answer as for an id that was never set.
    zorb::ClearDownloadTypeForRequestId(8);
    EXPECT_EQ(zorb::GetDownloadTypeForRequestId(8), -1);
}

TEST(ZorbBookkeeping, PercentDownloadedIsWholePercentOfTheRunningDownloadOnly)
{
    struct Case {
        bool listed;
        int packSize;
        int runningSellId;
        int networkState;
        int expected;
    };
    // The first row is the one that counts: 200 + 259 = 459 bytes of 1000, or 45.9, cut to 45.
    // Each other row breaks one condition of it: the pack size, the running item, the network
    // state or the listing.
    const Case cases[] = {
        {true, 1000, 12, zorb::MTX_STATE_DOWNLOADITEM, 45},
        {true, 0, 12, zorb::MTX_STATE_DOWNLOADITEM, 0},
        {true, 1000, 13, zorb::MTX_STATE_DOWNLOADITEM, 0},
        {true, 1000, 12, zorb::MTX_STATE_GETITEMS, 0},
        {false, 1000, 12, zorb::MTX_STATE_DOWNLOADITEM, 0},
    };
    for (const Case& c : cases) {
        zt::ZorbCoreHarness core;
        ListedStore store;
        if (c.listed)
            store.products["12"] = Product(12, c.packSize, "https://p/12");
        // The store is a local of this pass, so the nullptr below must take it out before the pass
        // ends, or a dangling pointer would stay installed.
        zorb::SetZorbStore(&store);
        core.wire.progress = {c.runningSellId, c.networkState, 200, 259};
        EXPECT_EQ(zorb::GetPercentDownloaded(12), c.expected) << c.packSize << " " << c.runningSellId;
        zorb::SetZorbStore(nullptr);
    }
}

TEST(ZorbBookkeeping, DescriptionPacksGoToTheProductOfTheirAddress)
{
    zt::ZorbCoreHarness core;
    // Before a store with products is installed, a lookup gives no value.
    EXPECT_FALSE(zorb::GetDescPack("https://p/1"));
    ListedStore store;
    store.products["1"] = Product(1, 10, "https://p/1");
    zorb::SetZorbStore(&store);
    zorb::SetDescPack({7, 8}, "https://p/1");
    // No product has this address, so nothing may be stored: the pack of product 1 stays {7, 8}
    // and this address still has none.
    zorb::SetDescPack({9}, "https://p/none");
    EXPECT_EQ(zorb::GetDescPack("https://p/1"), (Value::Bytes{7, 8}));
    EXPECT_FALSE(zorb::GetDescPack("https://p/none"));
    zorb::SetZorbStore(nullptr);
}

TEST(ZorbBookkeeping, MoreGamesPanelForwardsOnlyItsExitAndFreesTheId)
{
    zt::ZorbCoreHarness core;
    // Enters id 9 in the controller by hand, so that there is an id in use for the exit to free.
    zorb::CoreController::Get().networkRequests.SetText("9", "9");
    // 33 is not the exit event, so nothing may reach the sink.
    zorb::MTX_PVQEventHandler(33, 9, Value());
    EXPECT_TRUE(core.sink.events.empty());
    zorb::MTX_PVQEventHandler(zorb::Event_MoreGamesExit, 9, Value());
    EXPECT_EQ(core.sink.events, (std::vector<zt::RecordingZorbSink::Event>{{'o', zorb::Event_MoreGamesExit, 9, {}}}));
    // The exit ends the panel's request, so its id must be free afterwards.
    EXPECT_FALSE(zorb::CoreController::Get().IsRequestIdInUse(9));
}

} // namespace
