/*
 * Checks the address table from its defaults to the director's answer: which director each
 * environment gets, which bases are accepted, which queued requests move and what is logged for
 * absent module addresses. The table is shared by the whole process, so the test that changes it
 * resets it first. The rewrite callback and the console text are recorded and compared, so no
 * network or request queue is needed.
 */
#include "zorb/core/ServerAddresses.h"

#include "zorb/core/CoreRoutines.h"

#include "ConsoleText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ZorbServerAddresses, EnvironmentsPickTheirDirectorAndOtherServicesWaitForIt) {
    EXPECT_EQ(zorb::GetDefaultServerAddress("dev", "director"), zorb::GetDefaultServerAddress("test", "director"));
    // "qa" has no branch of its own and takes the live director.
    EXPECT_EQ(zorb::GetDefaultServerAddress("qa", "director"), zorb::GetDefaultServerAddress("live", "director"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // address has this prefix.
    EXPECT_EQ(zorb::GetDefaultServerAddress("dev", "director").rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(zorb::GetDefaultServerAddress("int", "director").rfind("http://127.0.0.1:8081", 0), 0u);
    EXPECT_EQ(zorb::GetDefaultServerAddress("stage", "director").rfind("https://", 0), 0u);
    EXPECT_EQ(zorb::GetDefaultServerAddress("live", "director").rfind("https://", 0), 0u);
    EXPECT_EQ(zorb::GetDefaultServerAddress("dev", "user"), "http://<not-specified>");
    EXPECT_EQ(zorb::GetDefaultServerAddress("dev", "akamai"), "http://<not-specified>/akamai/");

    struct Case {
        const char* base;
        bool allowed;
    } cases[] = {
        {"https://user.example.invalid", true}, {"http://127.0.0.1:8079", true}, {"http://localhost/x", true},
        {"http://[::1]:80", true},              {"http://10.0.0.1", false},      {"http://127.0.0.1.evil", false},
        {"ftp://127.0.0.1", false},             {"", false},                     {"https://", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zorb::IsAllowedServerBase(c.base), c.allowed) << c.base;
}

TEST(ZorbServerAddresses, TheDirectorsAnswerMovesQueuedRequestsOfThatServiceOnly) {
    zorb::ResetServerAddresses("dev");
    std::vector<std::string> rewrites;
    auto record = [&](const std::string& marker, const std::string& from, const std::string& to) {
        rewrites.push_back(marker + " " + from + " " + to);
    };
    // Straight after the reset every base equals its default, so nothing may be rewritten.
    zorb::UpdateServerURLsInPendingRequests(record);
    EXPECT_TRUE(rewrites.empty());

    EXPECT_TRUE(zorb::SetServerBase(zorb::ZorbService::User, "https://user.example.invalid"));
    // Plain HTTP to another host is refused and the placeholder stays, which is why only the user
    // service is rewritten below.
    EXPECT_FALSE(zorb::SetServerBase(zorb::ZorbService::Drm, "http://drm.example.invalid"));
    EXPECT_EQ(zorb::GetServerBase(zorb::ZorbService::Drm), "http://<not-specified>");
    zorb::UpdateServerURLsInPendingRequests(record);
    ASSERT_EQ(rewrites.size(), 1u);
    EXPECT_EQ(rewrites[0], "/user/ http://<not-specified> https://user.example.invalid");
    EXPECT_EQ(zorb::MTX_GetUserServerAddress(), "https://user.example.invalid");
}

TEST(ZorbServerAddresses, MissingModuleAddressesAreFramedInTheDebugLog) {
    zorb::Value answer = zorb::Value::MakeDictionary();
    // Every required key except ruckus.url, so exactly one address is reported.
    for (const char* key : {"confluo.m2u", "confluo.user", "confluo.product", "confluo.tracking", "confluo.drm",
                            "confluo.cipgl", "akamai.url", "pvq.url", "friends.url", "avatars.url", "confluo.s2s"})
        answer.SetText(key, "https://x.invalid");
    zorb::SetDebugOutputEnabled(true);
    {
        // The block ends this console before the second one is made, keeping the two captures
        // apart.
        zt::ConsoleText console;
        // The result is 1 with an address missing as well as with none missing, so only the log
        // tells the two apart.
        EXPECT_EQ(zorb::CheckModuleURLs(answer), 1);
        EXPECT_NE(console.m_Text.find("MODULE URLS ARE MISSING FROM GETDIRECTIONBYBUNDLE RESPONSE !!!"), std::string::npos);
        EXPECT_NE(console.m_Text.find("***     Missing URL for (ruckus.url)\n"), std::string::npos);
        EXPECT_EQ(console.m_Text.find("Missing URL for (confluo"), std::string::npos);
    }
    answer.SetText("ruckus.url", "https://r.invalid");
    zt::ConsoleText console;
    EXPECT_EQ(zorb::CheckModuleURLs(answer), 1);
    // Switched off again before the last check, so the tests that follow start without debug
    // output.
    zorb::SetDebugOutputEnabled(false);
    EXPECT_EQ(console.m_Text, "");
}

} // namespace
