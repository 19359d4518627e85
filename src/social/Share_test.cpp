// Sharing from the reward screens: the share text's one-pass fill, the
// short message's availability and its notice, and the stand-in posts that
// log one "share" line and report success.
#include "notifications/NotificationType.h"
#include "social/FacebookShare.h"
#include "social/ShareText.h"
#include "social/TwitterShare.h"
#include "symbols/ZebSymbol.h"

#include "InfoLogText.h"
#include "RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

TEST(ShareText, EveryPlaceholderIsFilledInOnePassAndInsertedTextIsNeverReadAgain)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { L"{1} and {2} are friends", L"Ann", L"Bob", L"Ann and Bob are friends" },
        // A name that holds placeholders stays that text.
        { L"{1} and {2} are friends", L"{2}{0}", L"Bob", L"{2}{0} and Bob are friends" },
        { L"{1} and {2} are friends", L"Ann", L"{1}", L"Ann and {1} are friends" },
        // {0} keeps its specifier out: the zero value replaces the whole placeholder.
        { L"{0:n} reached {1}", L"Level 5", L"", L"XXXXXX reached Level 5" },
        { L"{1}{1} {3}", L"ab", L"", L"abab {3}" },
        { L"no placeholders", L"Ann", L"Bob", L"no placeholders" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillShareText(String(c.pattern), String(L"XXXXXX"), String(c.first), String(c.second)),
                  String(c.expected))
            << StringToCString(String(c.pattern)).c_str();
}

TEST(ShareTwitter, WithoutAnAccountNoMessageCanGoOutAndTheNoticeComesFirstInTheQueue)
{
    EXPECT_FALSE(CanShareTweet());
    test::RecordingMessageBoxes boxes;
    ShowNoTwitterDialog();
    ASSERT_EQ(boxes.m_Priorities.size(), 1u);
    EXPECT_EQ(boxes.m_Priorities[0], NOTIFICATION_PRIORITY_TOP);
    EXPECT_EQ(boxes.m_Titles[0], Symbol("STRING_TWITTER_UNAVAILABLE_TITLE"));
    EXPECT_EQ(boxes.m_Other, 0);
}

TEST(ShareTwitter, WithoutMessageBoxesTheNoticeIsDroppedQuietly)
{
    ShowNoTwitterDialog();
}

TEST(ShareTwitter, APostLogsOneShareLineAndReportsSuccess)
{
    struct Case {
        const char* network;
        void (*post)(const ShareTelemetryCallback&);
        const char* line;
    };
    const Case cases[] = {
        { "twitter", [](const ShareTelemetryCallback& done) { ShareTweet(String(L"Ann {0} went"), done); },
          "share: twitter \"Ann {0} went\"\n" },
        { "facebook",
          [](const ShareTelemetryCallback& done) { ShareFacebookPost(String(L"Ann {0}"), CString("levels/5.png"), done); },
          "share: facebook \"Ann {0}\" image \"levels/5.png\"\n" },
    };
    for (const Case& c : cases) {
        test::InfoLogText capture;
        std::vector<bool> results;
        c.post([&results](bool succeeded) { results.push_back(succeeded); });
        EXPECT_EQ(capture.m_Text, c.line) << c.network;
        EXPECT_EQ(results, std::vector<bool>{ true }) << c.network;
        // The telemetry makers' callbacks take the result without harm.
        c.post(c.network[0] == 't' ? TwitterShareTelemetryCallback(CString("level_up"))
                                   : FacebookShareTelemetryCallback(CString("level_up")));
        c.post(ShareTelemetryCallback());
    }
}

} // namespace
} // namespace qf::app
