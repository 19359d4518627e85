// The social network module's start and start-up facts, set from several
// threads while others read them.
#include "facebook/Facebook.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Facebook, InitKeepsTheLastEnvironmentAndStartUpFactsAreSettable)
{
    EXPECT_EQ(qf::facebook::GetEnvironment(), -1);
    EXPECT_FALSE(qf::facebook::StartedFromFacebook());
    EXPECT_TRUE(qf::facebook::GetStartupContext().empty());

    qf::facebook::Init(qf::facebook::kEnvironmentLive);
    qf::facebook::Init(qf::facebook::kEnvironmentStaging);
    EXPECT_EQ(qf::facebook::GetEnvironment(), qf::facebook::kEnvironmentStaging);

    // A context and its extra text are always seen together.
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([i] {
            for (int round = 0; round < 200; ++round) {
                if (i % 2 == 0) {
                    qf::facebook::SetStartup(true, L"request", L"extra");
                } else {
                    (void)qf::facebook::StartedFromFacebook();
                    (void)qf::facebook::GetStartupContext();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(qf::facebook::StartedFromFacebook());
    EXPECT_EQ(qf::facebook::GetStartupContext(), L"request");
    EXPECT_EQ(qf::facebook::GetStartupContextExtra(), L"extra");
}

} // namespace
