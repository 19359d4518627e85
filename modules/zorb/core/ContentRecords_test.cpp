/*
 * Feeds JSON fixtures to the record parsers and checks both what they return and what they leave
 * in the process-wide records. A second test saves two versions of a stored switch and loads them
 * one after the other, to show that the newer one stays in force. The records and switches outlive
 * a single test, so the switch test starts by resetting its own.
 */
#include "zorb/core/ContentRecords.h"

#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ValueJson.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A file that does not parse is reported with its name, but the test goes on with whatever value
// was read.
zorb::Value Fixture(const char* name) {
    zorb::Value value;
    EXPECT_TRUE(zorb::ParseJson(zt::ReadFile(std::string(ZT_ZORB_FIXTURE "/") + name), value)) << name;
    return value;
}

TEST(ZorbRecords, TickerBannerAndRegistrationAnswersBecomeRecords) {
    // This refers to the kept list, not to a copy. The call with a malformed answer at the end of
    // the test empties it, so it must stay behind the checks on these tickers.
    const std::vector<zorb::Ticker>& tickers = zorb::GetTickerList(Fixture("tickers.json"));
    ASSERT_EQ(tickers.size(), 3u);
    EXPECT_EQ(tickers[0].m_iTickerId, 7);
    EXPECT_EQ(tickers[0].m_Message, "All hats half price");
    EXPECT_EQ(tickers[1].m_iTickerId, 8);
    EXPECT_EQ(tickers[2].m_iTickerId, 0);
    EXPECT_EQ(tickers[2].m_URL, "");
    EXPECT_NE(zorb::GetContentRecords().tickersUpdatedtime, 0);
    // Passes the second list entry as if it were a whole answer, which works because a single
    // ticker has the same keys as an entry.
    zorb::GetTickerObj(Fixture("tickers.json").Find("tickers")->Elements()[1]);
    EXPECT_EQ(zorb::GetContentRecords().m_CurrTicker->m_Title, "News");

    const std::vector<zorb::Banner>& banners = zorb::GetThumbNails(Fixture("banners.json"));
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0].m_iBannerId, 3);
    // The picture's Base64 keeps its bytes across the line break.
    EXPECT_EQ(banners[0].m_ImgData, (zorb::Value::Bytes{0x89, 'P', 'N', 'G', '\r', '\n'}));
    EXPECT_TRUE(banners[1].m_ImgData.empty());

    std::vector<zorb::RegistrationMessage> messages;
    zorb::Value parsed = zorb::ParseRegistrationMessagesResponse(Fixture("registration-messages.json"), 5, -20093, &messages);
    EXPECT_EQ(parsed.TextOf("resultCode"), "-20093");
    ASSERT_EQ(parsed.Find("registrationMessagesData")->Size(), 2u);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].m_messageId, 11);
    EXPECT_EQ(messages[0].m_type, 2);
    EXPECT_EQ(messages[1].m_type, 13);

    // Answers of another shape give empty lists, never a crash.
    EXPECT_TRUE(zorb::GetTickerList(zorb::Value::MakeText("x")).empty());
    EXPECT_EQ(zorb::ParseRegistrationMessagesResponse(zorb::Value(), 0, 0).Find("registrationMessagesData")->Size(), 0u);
}

TEST(ZorbRecords, AnOlderSwitchFileLoadedAfterANewerOneChangesNothing) {
    const std::string root = zt::MakeTempDir("zorb-fixture");
    zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    zorb::ResetDefensiveSwitches();
    // The newer switch goes first, so the older one is loaded over it. Both are saved under the
    // same name, and the timestamp checked below must still be the newer one's.
    for (const char* name : {"switch-newer.json", "switch-older.json"}) {
        ASSERT_TRUE(zorb::SavePreferences(zorb::ArchiveValue(Fixture(name)), "UseUdid", true, false));
        zorb::LoadUseUdid();
    }
    EXPECT_FALSE(zorb::UseUdid());
    EXPECT_EQ(zorb::GetSwitchEntry(zorb::DefensiveSwitch::UseUdid)->mUpdateTimeStamp, 1735566300);
}

} // namespace
