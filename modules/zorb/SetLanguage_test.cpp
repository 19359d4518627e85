// The language setting's record, written from several threads.
#include "zorb/SetLanguage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SetLanguage, RecordsEveryCodeFromSeveralThreadsUntilCleared)
{
    qf::zorb::ClearSetLanguages();
    qf::zorb::SetLanguage("fr");
    qf::zorb::SetLanguage(nullptr);
    EXPECT_EQ(qf::zorb::GetSetLanguages(), (std::vector<std::string> { "fr", "" }));

    qf::zorb::ClearSetLanguages();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                qf::zorb::SetLanguage(t % 2 ? "en" : "de");
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> codes = qf::zorb::GetSetLanguages();
    EXPECT_EQ(codes.size(), 800u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "en"), 400);
    qf::zorb::ClearSetLanguages();
    EXPECT_TRUE(qf::zorb::GetSetLanguages().empty());
}

} // namespace
