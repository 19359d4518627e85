// The default wire's measure of free storage, its connection type and its
// cancel.
#include "zorb/core/ZorbWire.h"

#include "zorb/core/ChainedRequest.h"

#include "ScriptedZorbWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ZorbWire, AFolderNotMadeYetHasTheFreeSpaceOfTheFolderThatWillHoldIt)
{
    const std::string root = zt::MakeTempDir("zorb-wire");
    const uint64_t rootSpace = zorb::FreeSpaceOf(root);
    ASSERT_GT(rootSpace, 0u);
    // Other tests write meanwhile: the same file system, not the same bytes.
    EXPECT_GT(zorb::FreeSpaceOf(root + "/Documents/ZORB"), 0u);
    EXPECT_GT(zorb::FreeSpaceOf("/no-such-folder-of-the-sdk"), 0u);
    EXPECT_EQ(zorb::FreeSpaceOf(""), 0u);
    EXPECT_EQ(zorb::FreeSpaceOf("no-slash-no-folder"), 0u);
}

TEST(ZorbWire, TheConnectionTypeFollowsTheReachabilityReport)
{
    zorb::DefaultZorbWire wire;
    zorb::SetNetworkReachable(false);
    EXPECT_EQ(wire.GetNetworkConnectionType(), "N");
    zorb::SetNetworkReachable(true);
    EXPECT_EQ(wire.GetNetworkConnectionType(), "W");
}

// A chain that only waits, and says when it was cancelled.
struct WaitingChain : zorb::ChainedRequest {
    explicit WaitingChain(bool& cancelled) : m_Cancelled(cancelled) {}
    bool cancel() override
    {
        m_Cancelled = true;
        return ChainedRequest::cancel();
    }
    bool& m_Cancelled;
};

TEST(ZorbWire, ACancelWithNoRequestRunningCancelsTheChainOfThatId)
{
    zt::ZorbCoreHarness core;
    // The default wire runs no network request: the cancel is the chain's.
    zorb::SetZorbWire(nullptr);
    bool cancelled = false;
    auto chain = std::make_unique<WaitingChain>(cancelled);
    chain->initOriginalRequestId(42, 1, 2);
    zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));

    zorb::CancelNetworkRequest(41);
    EXPECT_FALSE(cancelled);
    zorb::CancelNetworkRequest(42);
    EXPECT_TRUE(cancelled);
}

} // namespace
