// The cloud-save pages: the upload time by bands, the root page's status and
// its refresh prompt once stale, the four reasons a download never reaches
// the ready page, the ready page's summary, and the ways back.
#include "network/ui/CloudsaveMenu.h"

#include "CloudSaveTestSupport.h"
#include "network/ui/CloudSaveDownloadWidget.h"
#include "network/ui/CloudSaveMenuWidget.h"
#include "network/ui/CloudSaveUtils.h"
#include "symbols/Tweaks.h"
#include "toolkit/TextBox.h"
#include "worldview/ui/AnimatingNumberPanel.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using test::CloudSaveScreensTest;
using test::KeepingMessageBoxes;

// Drives a CloudsaveMenu through its pages with a test double in place of the online manager. A
// test sets the cloud copy, opens a page or presses a button on the current one, checks which
// action is pending and completes it by hand, then reads the texts of the page that the menu now
// holds. The clock is fixed, so ages in the expected texts follow from the seconds given to the
// cloud copy. The fixture counts closes and upload successes through the callbacks it hands to the
// menu, and its helpers must run in page order: the root page first, then a download from it.
std::string Narrow(const String& text)
{
    return std::string(StringToCString(text).c_str());
}

// The cases sit on both sides of each band's edge, because the count within a band is rounded
// down: 119 seconds is still "1 min" and 120 is "2 min", while 86399 is "23 h" and one second more
// is "1 day".
TEST_F(CloudSaveScreensTest, RelativeTimeTellsTheBandOfTheTimeSinceTheUpload)
{
    struct Case {
        int64_t m_Ago;
        const char* m_Text;
    };
    const Case cases[] = {
        { -86400, "now" }, // another device's clock ahead of this one
        { 0, "now" },
        { 59, "now" },
        { 60, "1 min" },
        { 119, "1 min" },
        { 120, "2 min" },
        { 3599, "59 min" },
        { 3600, "1 h" },
        { 7200, "2 h" },
        { 86399, "23 h" },
        { 86400, "1 day" },
        { 172800, "2 days" },
        { 604799, "6 days" },
        { 604800, "1 week" }, // exactly seven days
        { 1209599, "1 week" },
        { 1209600, "2 weeks" },
        { test::kCloudTestNow + 1, "2976 weeks" }, // an upload time never set (-1)
    };
    for (const Case& c : cases) {
        // A negative age gives an upload time ahead of the clock, and an age of now + 1 gives
        // exactly -1.
        const int64_t time = test::kCloudTestNow - c.m_Ago;
        EXPECT_EQ(Narrow(CloudSaveUtils::RelativeTime(int32_t(time))), c.m_Text) << c.m_Ago;
    }
}

// Holds one menu per test. Its callbacks write into the fixture's own members, so the menu has to
// be released before the fixture goes.
class CloudsaveMenuTest : public CloudSaveScreensTest {
protected:
    void SetUp() override
    {
        CloudSaveScreensTest::SetUp();
        // In seconds: the root page goes stale once its check is older than this, which the
        // timeout test crosses by setting the clock to 301 seconds after the check.
        Tweaks::CLOUDSAVE_REFRESH_TIMEOUT = 300;
        m_Menu = std::make_shared<CloudsaveMenu>(
            [this](const std::shared_ptr<MenuWidget>& page) { m_Shown.push_back(page); },
            [this](const UIButton*, uint32_t) { ++m_Closed; });
    }
    void TearDown() override
    {
        // The menu and the collected pages are released first, so that neither is still held when
        // the base fixture tears down its own state.
        m_Menu.reset();
        m_Shown.clear();
        CloudSaveScreensTest::TearDown();
    }

    // The root page after a check of the cloud copy as it is now.
    std::shared_ptr<CloudSaveMenuWidget> OpenRootPage()
    {
        // The kind stays at none while the check is pending, since the page shown until then is
        // the empty one. The result is null when the current page is of another type, so callers
        // assert on it before use.
        m_Menu->InitialiseRootMenu([this](const UIButton*, uint32_t) { ++m_UploadSuccesses; });
        EXPECT_EQ(m_Menu->GetPageKind(), CloudsaveMenu::PageKind_None);
        EXPECT_EQ(m_Online->Pending(), "check");
        EXPECT_TRUE(m_Online->Complete(OnlineAction_Result_Succeeded));
        EXPECT_EQ(m_Menu->GetPageKind(), CloudsaveMenu::PageKind_Root);
        return std::dynamic_pointer_cast<CloudSaveMenuWidget>(m_Menu->GetCurrentPage());
    }
    std::string Status(const std::shared_ptr<CloudSaveMenuWidget>& page)
    {
        return Narrow(Text(page->GetCastNodeNoCreate<scene2d_new::Text>(CString("STATUS"))));
    }
    // Looks the button up on the current page, so the page that owns it must already be showing. A
    // missing button ends only this helper, not the test that called it.
    void Press(const char* name)
    {
        const std::shared_ptr<UIButton> button =
            m_Menu->GetCurrentPage()->GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_NE(button, nullptr) << name;
        button->OnClick();
    }
    // The download page after a download of the cloud copy as it is now.
    std::shared_ptr<MenuWidget> Download()
    {
        // Returns whatever page the completed download led to, ready or failed; the caller finds
        // out which by casting it.
        Press("BTN_2");
        EXPECT_EQ(m_Online->Pending(), "download");
        EXPECT_TRUE(m_Online->Complete(OnlineAction_Result_Succeeded));
        return m_Menu->GetCurrentPage();
    }

    static std::string PanelText(const std::shared_ptr<AnimatingNumberPanel>& panel)
    {
        // A missing panel or text box becomes a readable mismatch in the comparison instead of a
        // null dereference.
        if (!panel || !panel->GetTextBox())
            return "(no panel)";
        return Narrow(Text(panel->GetTextBox()->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"))));
    }

    std::shared_ptr<CloudsaveMenu> m_Menu;
    // Shared ownership keeps each page alive after the menu has moved on to another one.
    std::vector<std::shared_ptr<MenuWidget>> m_Shown;
    int m_Closed = 0;
    int m_UploadSuccesses = 0;
};

TEST_F(CloudsaveMenuTest, TheRootPageSaysWhenAndFromWhichDeviceTheCloudCopyCame)
{
    struct Case {
        const char* m_Name;
        bool m_Exists;
        bool m_OwnUpload;
        const char* m_Status;
    };
    const Case cases[] = {
        { "another device's upload", true, false, "5 min from Tablet" },
        { "this save's own upload", true, true, "mine 5 min" },
        { "no copy", false, false, "none" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // 300 seconds before the fixed clock, which reads as "5 min".
        SetCloudCopy(300, L"Tablet");
        CloudInfo().m_Exists = c.m_Exists;
        // The copy counts as this save's own upload when the last uploaded info matches the
        // cloud's. Otherwise an older record with a different hash stands in, so the device name
        // is shown.
        m_Save->GetCloud().SetLastUploadedInfo(
            c.m_OwnUpload ? CloudInfo() : s3::SavegameFileInfo("older-md5", int32_t(test::kCloudTestNow - 9000)));
        const std::shared_ptr<CloudSaveMenuWidget> page = OpenRootPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Status(page), c.m_Status);
        EXPECT_EQ(Narrow(Text(page->GetHeaderText())), "Cloud");
        EXPECT_EQ(m_Menu->GetLastCheckTime(), int32_t(test::kCloudTestNow));
    }
}

TEST_F(CloudsaveMenuTest, ARootPageLeftOpenPastTheTimeoutAsksForARefreshWithinThirtySeconds)
{
    SetCloudCopy(300, L"Tablet");
    const std::shared_ptr<CloudSaveMenuWidget> page = OpenRootPage();
    ASSERT_NE(page, nullptr);
    page->TransitionIn();
    // 29 seconds on: the page still tells the time, as of its last rebuild.
    Time::Get().SetFixedNowUTC(test::kCloudTestNow + 29);
    // Updates of 1000 ms add up to 29 seconds, one short of the 30-second rebuild.
    for (int second = 0; second < 29; ++second)
        page->OnUpdate(Timestep(1000));
    EXPECT_EQ(Status(page), "5 min from Tablet");
    // The thirtieth second triggers the rebuild. The copy is now 329 seconds old, still "5 min",
    // and the check is only 29 seconds old, well inside the timeout.
    page->OnUpdate(Timestep(1000));
    EXPECT_EQ(Status(page), "5 min from Tablet") << "rebuilt at 30 s with the time advanced";
    // Past the timeout the next rebuild asks for a refresh.
    Time::Get().SetFixedNowUTC(test::kCloudTestNow + 301);
    // Allows one full rebuild interval at most and stops as soon as the prompt appears. Without
    // the prompt the text would have moved on to "10 min", the copy being 601 seconds old.
    for (int second = 0; second < 30 && Status(page) != "refresh"; ++second)
        page->OnUpdate(Timestep(1000));
    EXPECT_EQ(Status(page), "refresh");
    EXPECT_EQ(m_Online->m_Log, (std::vector<std::string> { "check" })) << "a rebuild downloads nothing";
}

// A cloud copy that is missing, this save's own upload, of a newer save
// version or changed since the root page never reaches the ready page.
TEST_F(CloudsaveMenuTest, ADownloadReadiesOnlyANewCopyOfASupportedVersionAsTheRootPageShowedIt)
{
    struct Case {
        const char* m_Name;
        // Runs between the root page and the download, so the menu has already recorded the copy
        // as it was before the change.
        std::function<void(CloudsaveMenuTest&)> m_ChangeCloud;
        const char* m_Message; // null: the ready page
    };
    const int newer = SaveGame::GetSupportedSavegameVersion() + 1;
    const Case cases[] = {
        { "a new copy", [](CloudsaveMenuTest&) {}, nullptr },
        { "missing", [](CloudsaveMenuTest& t) { t.CloudInfo().m_Exists = false; }, "none" },
        { "this save's own upload",
          [](CloudsaveMenuTest& t) { t.m_Save->GetCloud().SetLastUploadedInfo(t.CloudInfo()); }, "own 5 min" },
        { "a newer save version", [newer](CloudsaveMenuTest& t) { t.CloudInfo().m_SaveVersionNumber = newer; },
          "update" },
        { "uploaded again since the root page", [](CloudsaveMenuTest& t) { t.SetCloudCopy(10, L"Phone"); },
          "changed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The own-upload case records the cloud copy as this save's upload; without this reset the
        // record would carry over into the cases after it.
        m_Save->GetCloud().SetLastUploadedInfo(s3::SavegameFileInfo("older-md5", 1));
        SetCloudCopy(300, L"Tablet");
        ASSERT_NE(OpenRootPage(), nullptr);
        c.m_ChangeCloud(*this);
        const std::shared_ptr<MenuWidget> page = Download();
        // The failed page has the download kind too, so the kind alone doesn't tell success from
        // failure; the widget's type does.
        EXPECT_EQ(m_Menu->GetPageKind(), CloudsaveMenu::PageKind_Download);
        if (!c.m_Message) {
            EXPECT_NE(std::dynamic_pointer_cast<CloudSaveDownloadWidget>(page), nullptr);
            continue;
        }
        const auto failed = std::dynamic_pointer_cast<CloudSaveMenuWidget>(page);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(Narrow(Text(failed->GetMessageText())), c.m_Message);
    }
}

// No root page has shown this copy, so the first download reports it as changed before its version
// matters. The refresh then meets the same copy again, and only now does the unsupported version
// decide the message.
TEST_F(CloudsaveMenuTest, InDownloadModeANewerVersionIsFirstAChangeThenAfterRefreshAnUpdate)
{
    SetCloudCopy(300, L"Tablet", SaveGame::GetSupportedSavegameVersion() + 1);
    m_Menu->InitialiseDownload();
    EXPECT_FALSE(m_Menu->IsRootMode());
    ASSERT_EQ(m_Online->Pending(), "download");
    ASSERT_TRUE(m_Online->Complete(OnlineAction_Result_Succeeded));
    auto page = std::dynamic_pointer_cast<CloudSaveMenuWidget>(m_Menu->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Narrow(Text(page->GetMessageText())), "changed");
    Press("BTN_REFRESH");
    ASSERT_EQ(m_Online->Pending(), "download if changed");
    ASSERT_TRUE(m_Online->Complete(OnlineAction_Result_Succeeded));
    page = std::dynamic_pointer_cast<CloudSaveMenuWidget>(m_Menu->GetCurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Narrow(Text(page->GetMessageText())), "update");
    // Back in download mode closes the menu.
    EXPECT_EQ(m_Closed, 0);
    Press("BTN_BACK");
    EXPECT_EQ(m_Closed, 1);
    // Closing also lets go of the page, besides calling the close callback.
    EXPECT_EQ(m_Menu->GetCurrentPage(), nullptr);
}

TEST_F(CloudsaveMenuTest, BackFromAChangedCopyShowsTheRootPageWithTheNewDeviceAndTime)
{
    m_Save->GetCloud().SetLastUploadedInfo(s3::SavegameFileInfo("older-md5", 1));
    SetCloudCopy(300, L"Tablet");
    ASSERT_NE(OpenRootPage(), nullptr);
    // A newer upload replaces the copy that the root page showed: 120 seconds old, hence "2 min"
    // after going back.
    SetCloudCopy(120, L"Phone");
    Download();
    Press("BTN_BACK");
    const auto root = std::dynamic_pointer_cast<CloudSaveMenuWidget>(m_Menu->GetCurrentPage());
    ASSERT_EQ(m_Menu->GetPageKind(), CloudsaveMenu::PageKind_Root);
    EXPECT_EQ(Status(root), "2 min from Phone");
    // The root page is rebuilt from what the download learned about the copy, so going back costs
    // no further network action.
    EXPECT_EQ(m_Online->m_Log, (std::vector<std::string> { "check", "download" })) << "no new check";
    Press("BTN_BACK");
    EXPECT_EQ(m_Closed, 1);
}

TEST_F(CloudsaveMenuTest, TheReadyPageShowsTheDownloadedSummaryAndAFullBarAtTheMaximumLevel)
{
    MetascoreData levels;
    levels.LoadMetascoreData();
    MetascoreData* previous = MetascoreData::m_Instance;
    MetascoreData::m_Instance = &levels;
    const int maximum = int(levels.GetMaxLevel());
    // Level 2 must lie below the maximum for the partial bar, and the requirement must be at least
    // 2 so that half of it isn't zero.
    ASSERT_GT(maximum, 2);
    const int required = m_Save->GetXPRequiredForLevel(2);
    ASSERT_GE(required, 2);
    struct Case {
        int m_Level;
        int m_XP;
        const char* m_Percent;
        float m_Bar;
    };
    const Case cases[] = {
        { 2, required / 2, nullptr, float(required / 2) / float(required) },
        { maximum, 0, "100%", 1.0f },
        { 2, required * 3, "100%", 1.0f }, // more than the level asks: a damaged copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Level);
        m_Save->GetCloud().SetLastUploadedInfo(s3::SavegameFileInfo("older-md5", 1));
        SetCloudCopy(300, L"Tablet");
        // The four amounts all differ, so a value shown on the wrong panel fails the comparison.
        SetDownloadedSummary(1234, 56, 7, 8900, c.m_Level, c.m_XP);
        ASSERT_NE(OpenRootPage(), nullptr);
        const auto page = std::dynamic_pointer_cast<CloudSaveDownloadWidget>(Download());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Narrow(Text(page->GetDeviceNameText())), "Tablet");
        EXPECT_EQ(Narrow(Text(page->GetUploadTimeText())), "5 min");
        EXPECT_EQ(PanelText(page->GetZebcoinsPanel()), "1234Z");
        EXPECT_EQ(PanelText(page->GetLifepointsPanel()), "56LP");
        EXPECT_EQ(PanelText(page->GetZebsPanel()), "7");
        EXPECT_EQ(PanelText(page->GetTownPanel()), "8900Z");
        EXPECT_EQ(Narrow(Text(page->GetLevelNumberText())), std::to_string(c.m_Level));
        // The cast drops the fraction, so the expected percentage is rounded down.
        const std::string percent = c.m_Percent ? c.m_Percent : std::to_string(int(c.m_Bar * 100.0f)) + "%";
        EXPECT_EQ(Narrow(Text(page->GetLevelPercentageText())), percent);
        EXPECT_FLOAT_EQ(page->GetProgressBar()->GetShown(), c.m_Bar);
        // OK restarts the game from the downloaded copy.
        m_Application.m_Loads.clear();
        Press("BTN_OK");
        // The comparison covers the order as well: alarms are cancelled before the downloaded save
        // is loaded.
        EXPECT_EQ(m_Application.m_Loads, (std::vector<std::string> { "alarms cancelled", "saved downloaded" }));
    }
    MetascoreData::m_Instance = previous;
}

TEST_F(CloudsaveMenuTest, UploadAsksFirstAndACancelOrAFailureBringsTheRootPageBack)
{
    SetCloudCopy(300, L"Tablet");
    const std::shared_ptr<CloudSaveMenuWidget> root = OpenRootPage();
    ASSERT_NE(root, nullptr);
    root->TransitionIn();
    // Ends the transition by hand so that the page counts as shown before the first press.
    root->TransitionFinished();
    ASSERT_EQ(root->GetMenuState(), MenuWidget::MenuStateShown);
    // Cancelled at the question: the page comes back, nothing uploads.
    Press("BTN_1");
    // The page goes out as soon as the question is asked, so refusing the question has to bring it
    // back in.
    EXPECT_EQ(root->GetMenuState(), MenuWidget::MenuStateTransitionOut);
    KeepingMessageBoxes::Press(m_Boxes.m_No);
    EXPECT_EQ(root->GetMenuState(), MenuWidget::MenuStateTransitionIn);
    root->TransitionFinished();
    EXPECT_TRUE(m_Online->m_Started.empty());
    // Confirmed, then failed: the same page comes back.
    Press("BTN_1");
    KeepingMessageBoxes::Press(m_Boxes.m_Yes);
    ASSERT_EQ(m_Online->Pending(), "upload");
    ASSERT_TRUE(m_Online->Complete(OnlineAction_Result_Cancelled));
    EXPECT_EQ(root->GetMenuState(), MenuWidget::MenuStateTransitionIn);
    // It is the same object, not a rebuilt page, which is why the test can keep using its first
    // pointer.
    EXPECT_EQ(m_Menu->GetCurrentPage(), root);
    root->TransitionFinished();
    // Confirmed and uploaded: the success notice's OK runs the owner's
    // callback.
    Press("BTN_1");
    KeepingMessageBoxes::Press(m_Boxes.m_Yes);
    ASSERT_TRUE(m_Online->Complete(OnlineAction_Result_Succeeded));
    EXPECT_EQ(m_Boxes.m_Shown.back(), "STRING_ONLINE_HEADER_UPLOAD_SAVE: STRING_ONLINE_MSG_SUCCESS_UPLOAD_SAVE");
    // The callback waits for the notice to be dismissed; completing the upload doesn't run it.
    EXPECT_EQ(m_UploadSuccesses, 0);
    KeepingMessageBoxes::Press(m_Boxes.m_Ok);
    EXPECT_EQ(m_UploadSuccesses, 1);
    // Two uploads, the failed and the successful one; the cancelled question never started any.
    EXPECT_EQ(m_Online->m_Log, (std::vector<std::string> { "check", "upload", "upload" }));
}

// A refusal that answers inside the call (another action runs) leaves the
// page shown, as any failure does.
TEST_F(CloudsaveMenuTest, AnActionRefusedAtOnceLeavesThePageShown)
{
    SetCloudCopy(300, L"Tablet");
    const std::shared_ptr<CloudSaveMenuWidget> root = OpenRootPage();
    ASSERT_NE(root, nullptr);
    root->TransitionIn();
    root->TransitionFinished();
    // From here on an action's completion runs before the call that started it returns. The menu
    // must send the page out before starting, or the page's return would be undone by its own
    // exit.
    m_Online->m_RefuseAtOnce = true;
    for (const char* button : { "BTN_REFRESH", "BTN_2" }) {
        SCOPED_TRACE(button);
        Press(button);
        EXPECT_NE(root->GetMenuState(), MenuWidget::MenuStateTransitionOut);
        EXPECT_NE(root->GetMenuState(), MenuWidget::MenuStateHidden);
        EXPECT_EQ(m_Menu->GetCurrentPage(), root);
        // Settles the page again so that the second button starts from the same state as the
        // first.
        root->TransitionFinished();
    }
}

TEST_F(CloudsaveMenuTest, AFailedFirstActionClosesTheMenuAndALateCompletionReachesNoMenu)
{
    // An empty success callback is allowed. The failed check leaves only the empty page, so the
    // menu closes instead of showing a page again.
    m_Menu->InitialiseRootMenu({});
    ASSERT_TRUE(m_Online->Complete(OnlineAction_Result_Cancelled));
    EXPECT_EQ(m_Closed, 1) << "no page to go back to";
    // The owner dropped the menu before the action ended.
    m_Menu->InitialiseDownload();
    // Drops the only owner while the download is pending. The action itself still completes, but
    // the close count stays at 1 because its callback finds no living menu.
    m_Menu.reset();
    EXPECT_TRUE(m_Online->Complete(OnlineAction_Result_Succeeded));
    EXPECT_EQ(m_Closed, 1);
}

} // namespace
} // namespace qf::app
