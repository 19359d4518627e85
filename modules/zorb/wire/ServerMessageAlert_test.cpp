/*
 * Checks that queued server messages reach the player one at a time and that the button picked
 * decides what becomes of each. A scripted presenter stands in for the platform alert: a test
 * queues messages in the user info, calls showMessages and advances the harness, which is when the
 * presenter is asked and its answer handled. Results are read back from the message queue, the
 * excluded ids, the telemetry records and the game event sink. One case answers through the
 * headless platform alert instead, and the last checks which addresses a server link may open.
 */
#include "zorb/wire/ServerMessageAlert.h"

#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/wire/LinkRouter.h"

#include "ScriptedZorbWire.h"

#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;

// All three button titles are filled in, so the buttons offered in a test depend on the link and
// not on a missing title.
zorb::IAMessage AlertMessage(int id, std::string url = {})
{
    zorb::IAMessage message;
    message.mID = id;
    message.mTitle = "News " + std::to_string(id);
    message.mMessage = "Body";
    message.mURL = std::move(url);
    message.mBut1Title = "Close";
    message.mBut2Title = "Go";
    message.mBut3Title = "Later";
    return message;
}

class CoreUserInfoMessages : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    zorb::ServerMessageAlert& alert = zorb::ServerMessageAlert::Get();
    struct Shown {
        std::string text;
        std::vector<std::string> buttons;
    };
    std::vector<Shown> shown;
    // Button indexes handed out front first, 0 being the first button of the list shown.
    std::vector<int> answers;

    void SetUp() override
    {
        zorb::SetLoggingDisable(false);
        // The alert and the start-up state outlive a test, so a resume flag or an open alert left
        // by an earlier one is cleared before the presenter goes in.
        zorb::sdkStartUpState().bRequiredToShowAlert = false;
        alert.DismissAlert();
        alert.SetPresenter([this](const std::string& text, const std::vector<std::string>& buttons) {
            shown.push_back({text, buttons});
            // With no answer scripted the call is still recorded, and -1 matches no button.
            if (answers.empty())
                return -1;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    // The presenter captures this fixture, so it has to leave the longer-lived alert before the
    // fixture is destroyed.
    void TearDown() override { alert.SetPresenter({}); }

    // The telemetry event types recorded so far.
    static std::vector<int> TelemetryTypes()
    {
        std::vector<int> types;
        for (const auto& [key, record] : zorb::mtxUserInfo().m_TrackingData.Entries()) {
            // std::stoi throws on text that does not start with a number, so each record here
            // needs a numeric eventType. Other telemetry may lie in the same store; the range,
            // both ends included, keeps only the message events.
            const int type = std::stoi(record.TextOf("eventType"));
            if (type >= zorb::kMessageShownEvent && type <= zorb::kMessageKeptEvent)
                types.push_back(type);
        }
        return types;
    }
    std::vector<int> GameEvents() const
    {
        std::vector<int> events;
        for (const auto& e : core.sink.events)
            events.push_back(e.event);
        return events;
    }
};

TEST_F(CoreUserInfoMessages, TheLinkButtonOpensRemovesAndExcludesThenTheNextIsShown)
{
    zorb::AddMessage(zorb::mtxUserInfo(), AlertMessage(1, "https://example.com/offer"));
    zorb::AddMessage(zorb::mtxUserInfo(), AlertMessage(2));
    answers = {1};

    alert.showMessages();
    // The alert counts as visible as soon as showMessages returns, while the presenter is not
    // asked until the harness advances.
    EXPECT_TRUE(alert.IsAlertVisible());
    core.Advance(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "News 1\n\nBody");
    // The third title, "Later", is set on the message but not offered.
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Close", "Go"}));
    EXPECT_FALSE(alert.IsAlertVisible());
    EXPECT_EQ(zorb::FirstMessage(zorb::mtxUserInfo())->mID, 2);
    // Id 1 is no longer queued, yet adding it again is refused because opening its link excluded
    // it.
    EXPECT_FALSE(zorb::AddMessage(zorb::mtxUserInfo(), AlertMessage(1)));
    EXPECT_EQ(TelemetryTypes(), (std::vector<int>{zorb::kMessageShownEvent, zorb::kMessageLinkOpenedEvent}));
    EXPECT_EQ(GameEvents(), (std::vector<int>{zorb::Event_IAMWillAppear, zorb::Event_IAMWillDisappear}));

    // Without a link only the first button is offered; it dismisses.
    answers = {0};
    alert.showMessages();
    core.Advance(0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].buttons, (std::vector<std::string>{"Close"}));
    EXPECT_FALSE(zorb::FirstMessage(zorb::mtxUserInfo()));
    // Both ids are excluded now: 1 through its link, 2 through its dismissal.
    EXPECT_EQ(zorb::mtxUserInfo().m_ExcludedMessageIds.Size(), 2u);

    alert.showMessages();
    core.Advance(0);
    EXPECT_EQ(shown.size(), 2u) << "nothing queued, nothing shown";
}

TEST_F(CoreUserInfoMessages, APauseKeepsTheMessageAndResumeShowsItAgain)
{
    zorb::AddMessage(zorb::mtxUserInfo(), AlertMessage(4, "https://example.com/"));
    alert.showMessages();
    ASSERT_TRUE(alert.IsAlertVisible());

    // Pausing closes the alert without an answer and leaves a flag, so the message stays queued
    // for the resume.
    zorb::PauseZORB();
    EXPECT_TRUE(zorb::sdkStartUpState().bRequiredToShowAlert);
    EXPECT_FALSE(alert.IsAlertVisible());
    core.Advance(0);
    EXPECT_TRUE(shown.empty()) << "a closed alert is never answered";
    EXPECT_EQ(zorb::FirstMessage(zorb::mtxUserInfo())->mID, 4);

    // Resuming puts the alert up again by itself, with no call to showMessages, so the answer is
    // scripted first.
    answers = {0};
    zorb::ResumeZORB();
    EXPECT_FALSE(zorb::sdkStartUpState().bRequiredToShowAlert);
    core.Advance(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "News 4\n\nBody");
    EXPECT_FALSE(zorb::FirstMessage(zorb::mtxUserInfo()));
}

TEST_F(CoreUserInfoMessages, TheHeadlessPlatformAlertAnswersWithItsDefault)
{
    alert.SetPresenter({});
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    // The setting is shared by the whole process, so the old answer is kept and put back for later
    // tests.
    const int32_t before = settings.m_MessageBoxAnswer;
    settings.m_MessageBoxAnswer = 0;
    zorb::AddMessage(zorb::mtxUserInfo(), AlertMessage(6, "https://example.com/"));
    alert.showMessages();
    core.Advance(0);
    settings.m_MessageBoxAnswer = before;
    EXPECT_FALSE(zorb::FirstMessage(zorb::mtxUserInfo()));
    EXPECT_EQ(TelemetryTypes(), (std::vector<int>{zorb::kMessageShownEvent, zorb::kMessageDismissedEvent}));
}

TEST(CoreUserInfoMessageLink, OnlyWebLinksAndThisAppsOwnSchemeOpen)
{
    zt::ZorbCoreHarness core;
    // The sell id forms the app's own scheme: 321 makes "vn321" open and "vn999" refused. The
    // upper-case HTTP row shows that the case of a web scheme does not matter.
    zorb::mtxUserInfo().m_iAppSellId = 321;
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/a", true},
        {"HTTP://example.com/a", true},
        {"vn321://open", true},
        {"vn999://open", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zorb::OpenServerLink(c.url), c.opens) << c.url;
}

} // namespace
