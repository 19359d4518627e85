// Sharing from the reward screens: the share text's one-pass fill, the
// short message's availability and its notice, the posts and messages handed
// to the online manager, and the share telemetry by the action's end.
#include "game/IGameApplication.h"
#include "network/OnlineManager.h"
#include "notifications/NotificationType.h"
#include "social/FacebookShare.h"
#include "social/ShareText.h"
#include "social/TwitterShare.h"
#include "symbols/SymbolConstants.h"
#include "symbols/ZebSymbol.h"
#include "ui/StringHelper.h"

#include "InfoLogText.h"
#include "RecordingMessageBoxes.h"
#include "RecordingTelemetry.h"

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

// An online manager that records the shares it is asked to run and answers
// the short-message checks as set.
class RecordingShareManager final : public OnlineManager {
public:
    // Takes the place of the global manager for as long as this object lives. Two must not
    // overlap, since the first one destroyed would clear the place for both.
    RecordingShareManager() { OnlineManager::Install(this); }
    // Clears the global place, so that later tests don't reach a destroyed object.
    ~RecordingShareManager() override { OnlineManager::Install(nullptr); }

    // Keeps the callback without calling it, so a recorded post never counts as finished and logs
    // no telemetry.
    Ref<OnlineAction> FacebookPost(const std::wstring& name, const std::wstring& caption,
                                   const std::wstring& description, const std::string& link,
                                   const std::string& pictureUrl, const OnlineActionCallback& callback,
                                   OnlineAction_InteractionMode mode) override
    {
        m_Posts.push_back({ name, caption, description, link, pictureUrl, mode });
        m_Callback = callback;
        return nullptr;
    }
    Ref<OnlineAction> Tweet(const std::wstring& text, const std::string& link, const OnlineActionCallback& callback,
                            OnlineAction_InteractionMode mode) override
    {
        // A tweet has one text, stored as the caption; name, description and picture stay empty,
        // which lets posts and tweets share one record type.
        m_Tweets.push_back({ L"", text, L"", link, "", mode });
        m_Callback = callback;
        return nullptr;
    }
    bool IsTwitterSupported() override { return m_Supported; }
    bool IsTwitterAvailable() override { return m_Available; }

    struct Share {
        std::wstring m_Name, m_Caption, m_Description;
        std::string m_Link, m_Picture;
        OnlineAction_InteractionMode m_Mode;
    };
    std::vector<Share> m_Posts;
    std::vector<Share> m_Tweets;
    OnlineActionCallback m_Callback;
    // Both answers start as no, so a test has to switch on what it needs.
    bool m_Supported = false;
    bool m_Available = false;
};

class ShareLinksApplication final : public IGameApplication {
public:
    // Registered on construction, which makes GetApplication find it; a test must declare it
    // before it shares anything.
    ShareLinksApplication() { RegisterApplication(this); }
    ~ShareLinksApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    // The tweet and post pages differ, so a mix-up of the two links would show in the recorded
    // shares.
    CString GetTwitterShareUrl() const override { return CString("http://127.0.0.1:1/page"); }
    CString GetFacebookShareUrl() const override { return CString("http://127.0.0.1:1/fbpage"); }
    // Ends in a slash, so that an image name such as "levels/5.png" can follow it directly.
    CString GetFacebookImageBaseUrl() const override { return CString("http://127.0.0.1:1/fb/"); }
};

// An action ended with a result, as the online manager hands it back.
class EndedAction final : public OnlineAction {
public:
    // The type is Facebook even in the tweet cases; the expected button there comes from the
    // callback and not from the action.
    explicit EndedAction(OnlineAction_Result result) : OnlineAction(OnlineAction_Type_FacebookPost, OnlineAction_LoginType_Facebook)
    {
        // Puts the action straight into its finished state, so the callback can be given it
        // without a run.
        SetState(OnlineAction_State_Done);
        SetResult(result);
    }
    void Run() override {}
    void Retry() override {}
};

TEST(ShareTwitter, TheNoticeSaysWhetherTheDeviceCannotTweetOrCannotTweetNowAndComesFirst)
{
    struct Case {
        bool supported;
        const char* body;
    };
    const Case cases[] = {
        { false, "STRING_ONLINE_TWITTER_UNSUPPORTED" },
        { true, "STRING_ONLINE_TWITTER_UNAVAILABLE" },
    };
    // Availability stays false in both rounds, so only the support answer changes the body. The
    // manager of each round is destroyed before the next is installed.
    for (const Case& c : cases) {
        RecordingShareManager manager;
        manager.m_Supported = c.supported;
        EXPECT_FALSE(CanShareTweet());
        test::RecordingMessageBoxes boxes;
        ShowNoTwitterDialog();
        // An assertion and not an expectation, because the next line reads element 0, which must
        // exist.
        ASSERT_EQ(boxes.m_Priorities, std::vector<int32_t>{ NOTIFICATION_PRIORITY_TOP }) << c.body;
        EXPECT_EQ(boxes.m_Titles[0], Symbol("STRING_ONLINE_HEADER_TWEET"));
        EXPECT_EQ(boxes.m_PriorityBodies, std::vector<Symbol>{ Symbol(c.body) });
        EXPECT_EQ(boxes.m_Other, 0);
    }
    RecordingShareManager manager;
    // The last check needs a manager of its own, made after the loop's have gone, to show that an
    // available service allows the tweet.
    manager.m_Supported = manager.m_Available = true;
    EXPECT_TRUE(CanShareTweet());
}

TEST(ShareTwitter, WithoutMessageBoxesTheNoticeIsDroppedQuietly)
{
    // No message boxes are set up here, so the test passes when the call returns without showing
    // anything.
    ShowNoTwitterDialog();
}

TEST(ShareFacebook, APostCarriesTheHeadlineTheTextTheShareLinkAndThePictureUnderTheSharePictures)
{
    RecordingShareManager manager;
    ShareLinksApplication application;
    // Must exist before the shares below, as it collects the log lines they write.
    test::InfoLogText capture;
    // The text holds "{0}" on purpose: it must reach both the log and the caption unchanged, with
    // no second fill.
    ShareFacebookPost(String(L"Ann {0}"), CString("levels/5.png"), FacebookShareTelemetryCallback(CString("level_up")));
    ShareTweet(String(L"Ann went"), TwitterShareTelemetryCallback(CString("level_up")));
    EXPECT_NE(capture.m_Text.find("share: facebook \"Ann {0}\" image \"levels/5.png\"\n"), std::string::npos);
    EXPECT_NE(capture.m_Text.find("share: twitter \"Ann went\"\n"), std::string::npos);

    ASSERT_EQ(manager.m_Posts.size(), 1u);
    const RecordingShareManager::Share& post = manager.m_Posts[0];
    // The title is looked up by its symbol, so the test holds whatever the localised string says.
    const String title =
        StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_LEADERBOARD_SHARE_FACEBOOK_TITLE"));
    EXPECT_EQ(post.m_Name, std::wstring(title.c_str()));
    EXPECT_EQ(post.m_Caption, L"Ann {0}");
    EXPECT_EQ(post.m_Description, L"");
    EXPECT_EQ(post.m_Link, "http://127.0.0.1:1/fbpage");
    EXPECT_EQ(post.m_Picture, "http://127.0.0.1:1/fb/levels/5.png");
    EXPECT_EQ(post.m_Mode, OnlineAction_InteractionMode_Interactive);

    ASSERT_EQ(manager.m_Tweets.size(), 1u);
    EXPECT_EQ(manager.m_Tweets[0].m_Caption, L"Ann went");
    EXPECT_EQ(manager.m_Tweets[0].m_Link, "http://127.0.0.1:1/page");
    EXPECT_EQ(manager.m_Tweets[0].m_Mode, OnlineAction_InteractionMode_Interactive);
}

TEST(ShareTelemetry, OnlyAFinishedShareIsLoggedAndTheFeedsAlsoAsAWallPost)
{
    // Each expected line is the event type, the first value and the second value, joined by
    // spaces.
    struct Case {
        bool facebook;
        OnlineAction_Result result;
        std::vector<std::string> expected;
    };
    // A successful post gives two events in this order, the button and then the wall post, while a
    // tweet gives only the button. A cancelled action, or one without a result, gives none.
    const Case cases[] = {
        { true, OnlineAction_Result_Succeeded, { "1793 BTN_FACEBOOK promotion", "80062 Wall promotion" } },
        { false, OnlineAction_Result_Succeeded, { "1793 BTN_TWITTER promotion" } },
        { true, OnlineAction_Result_Cancelled, {} },
        { false, OnlineAction_Result_Cancelled, {} },
        { true, OnlineAction_Result_None, {} },
    };
    for (const Case& c : cases) {
        // New for each case, so events from earlier cases are not counted again.
        zorb::RecordingTelemetry telemetry;
        const OnlineActionCallback callback = c.facebook ? FacebookShareTelemetryCallback(CString("promotion"))
                                                         : TwitterShareTelemetryCallback(CString("promotion"));
        Ref<EndedAction> action(new EndedAction(c.result));
        // Called directly with the ended action, in place of the online manager.
        callback(*action);
        std::vector<std::string> lines;
        for (const zorb::TelemetryEvent& event : telemetry.Get())
            lines.push_back(std::to_string(event.m_EventType) + " " +
                            StringToCString(String(event.m_Value1.c_str())).c_str() + " " +
                            StringToCString(String(event.m_Value2.c_str())).c_str());
        EXPECT_EQ(lines, c.expected) << c.facebook << " " << c.result;
    }
}

} // namespace
} // namespace qf::app
