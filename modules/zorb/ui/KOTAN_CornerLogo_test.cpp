// The corner logo over a view-kit game window with a scripted SDK core, the
// recording data layer and a social module that holds the badge counts:
// its frames per corner, offset and quarter turn, its badge and the poll,
// the tap, the invitations' clean-up; and the logo messages with the events
// the game hears about them.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_NewsViewController.h"
#include "zorb/ui/KOTAN_UITestSupport.h"

#include "qf/ConsoleListener.h"
#include "qf/MainThreadQueue.h"
#include "qf/NotificationCenter.h"
#include "qf/PlatformSettings.h"
#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/Timers.h"
#include "viewkit/Window.h"

#include "DataManagerHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zorb::KOTANUIMainViewController;
using zorb::KOTAN_NewsFeed;
using zorb::Value;

// Copies by length instead of up to the first zero byte, so the whole text is compared.
std::string LogoLabelText(const qf::String& text)
{
    const qf::CString bytes = qf::StringToCString(text);
    return std::string(bytes.data(), bytes.size());
}

// Fetches the wording from the same string table the overlay uses, so an expectation names a key
// and stays right when the text changes.
std::string LogoKey(int key)
{
    return zorb::KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

// Stands in for the SDK core in both directions: the flags and values are answers a test can
// change at any time, and the calls coming from the overlay are written down as short strings in
// the order they arrive. Tests compare whole lists of these, so an extra or missing call shows up
// as well.
struct ScriptedLogoSdk : zorb::KOTANUIMainSdk {
    // "event", "event data" and " later" for the delayed ones.
    std::vector<std::string> events;
    // Two forms share this list: "80041 Game" from LogEvent and "80052 23:7" from LogTypedEvent.
    // Keeping them together lets a test check the order between them.
    std::vector<std::string> telemetry;
    bool loggedIn = true;
    bool logoDisabled = false;
    // Seconds between two polls of the badge. It is read when the timer is made, so a test sets it
    // before the logo goes up.
    int pollSeconds = 300;
    int globalDisplayed = 0;
    std::optional<zorb::SocialUser> current;
    // The users known locally, by id. An id that is absent stands for a user who is not in the
    // cache.
    std::map<std::string, zorb::SocialUser> users;
    std::string pictureUrl;
    // The action of the last picture request, held until a test calls it to deliver the picture.
    // It is empty before a request and after a cancel.
    std::function<void(const zorb::PictureDelivery&)> picture;

    void SendGameEvent(int event) override { events.push_back(std::to_string(event)); }
    void SendGameEventWithData(int event, const Value& data, bool delayed) override
    {
        // Event 134 with the text "level_up", delayed, becomes "134 level_up later". Data that is
        // not text adds nothing, so the same call without a name leaves "135 later".
        events.push_back(std::to_string(event) + (data.IsText() ? " " + data.AsText() : "") +
                         (delayed ? " later" : ""));
    }
    void LogEvent(int event, const std::string& value1, const std::string& value2) override
    {
        // A second value is added after " / " only when it is not empty, so events with one value
        // read without a trailing separator.
        telemetry.push_back(std::to_string(event) + " " + value1 + (value2.empty() ? "" : " / " + value2));
    }
    void LogTypedEvent(int event, int keyType, const std::string& value) override
    {
        telemetry.push_back(std::to_string(event) + " " + std::to_string(keyType) + ":" + value);
    }
    bool IsLoggedIn() override { return loggedIn; }
    bool IsLoggingIn() override { return false; }
    bool HasFriends() override { return true; }
    bool IsVeloraUIDisabled() override { return false; }
    bool IsVeloraLogoDisabled() override { return logoDisabled; }
    bool IsConnectedToNetwork() override { return true; }
    void GetOwnGameInfo() override {}
    std::string SystemVersion() override { return "16.2"; }
    int BadgePollTimeInterval() override { return pollSeconds; }
    void SetGlobalLogoMessageDisplayed() override { ++globalDisplayed; }
    std::optional<zorb::SocialUser> CurrentUser() override { return current; }
    std::optional<zorb::SocialUser> UserImmediate(const std::string& userId) override
    {
        // An unknown id yields an empty optional and not a default user, so the caller can tell
        // "not cached" from "cached and not a friend".
        auto found = users.find(userId);
        return found == users.end() ? std::nullopt : std::optional<zorb::SocialUser>(found->second);
    }
    void GetImageFromCache(const std::string& url, const void*,
                           std::function<void(const zorb::PictureDelivery&)> action) override
    {
        // Nothing is loaded here. The request is only noted, which lets a test look at the state
        // between asking and delivery. A second request replaces the first.
        pictureUrl = url;
        picture = std::move(action);
    }
    // Drops the waiting action whoever asked for it, as only one is held at a time.
    void CancelGetImageFromCache(const void*) override { picture = nullptr; }
};

// The badge counts as the social module keeps them.
class BadgeSocial : public zorb::DefaultZorbSocial {
public:
    int invites = 0;
    int challenges = 0;
    int getFriendsBadgeCounter() override { return invites; }
    int getChallengesBadgeCounter() override { return challenges; }
};

// Images by name and size.
class LogoImagePack : public qf::TexturePack {
public:
    // Only three names are known; for others the pack returns null, which is how a picture that
    // does not load is played. The two standard logo pictures are 50 x 40 and the own logo 30 x
    // 20, so a test can tell from the size which one was taken.
    std::shared_ptr<qf::TextureImage> GetImage(const qf::CString& name, GetImageWarnings) const override
    {
        const std::string wanted(name.c_str());
        if (wanted == "logo_back_to_game_btn.png")
            return qf::ui::test::MakeImage(50, 40)->texture();
        if (wanted == "logo_back_to_game_pressed.png")
            return qf::ui::test::MakeImage(50, 40)->texture();
        if (wanted == "own_logo.png")
            return qf::ui::test::MakeImage(30, 20)->texture();
        return nullptr;
    }
};

// Listens to the console log for as long as the object lives. The destructor clears the observer
// without putting an earlier one back, so only one of these should exist at a time.
class CapturedLog final : public qf::log::ILogListener {
public:
    CapturedLog() { qf::log::ConsoleListener::GetConsoleListener().SetObserver(this); }
    ~CapturedLog() override { qf::log::ConsoleListener::GetConsoleListener().SetObserver(nullptr); }
    void OnMessage(qf::log::LogBuffer*, qf::log::LogBuffer*, const char* text, int length) override
    {
        // The text comes with a length, and that length is used, so nothing here relies on a
        // closing zero byte.
        m_Text.append(text, static_cast<size_t>(length));
    }
    const std::string& text() const { return m_Text; }

private:
    std::string m_Text;
};

// Builds a 320 x 480 game window with the overlay over it, on small layouts and pictures of known
// size, so the expected frames can be worked out by hand. Time stands still unless a test calls
// Advance. Both suites below are other names for this fixture.
class LogoFixture : public testing::Test {
public:
    void SetUp() override
    {
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        m_SavedSettings = settings;
        // The expected frames are computed from this size: 320 is the right edge, 480 the bottom
        // and 160 the middle that decides the bar's side.
        settings.m_ScreenWidth = 320;
        settings.m_ScreenHeight = 480;
        settings.m_Idiom = 0;
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        // The badge, and the bubble in its two shapes (the arrow above and
        // at the side).
        const std::initializer_list<zorb::test::OutletBox> bubble = {
            {"mBackgroundView", 0, 0, 260, 130},  {"mBkgTopImageView", 0, 0, 260, 30},
            {"mBkgMiddleImageView", 0, 30, 260, 100}, {"mBkgBottomImageView", 0, 100, 260, 130},
            {"mAnchorButton", 222, 0, 238, 8},   {"mInternalContentView", 12, 15, 248, 115},
            {"mTitleLblView", 92, 17, 242, 37},  {"mMessageLblView", 92, 39, 242, 57},
            {"mButtonView", 142, 61, 242, 89},   {"mCloseButtonView", 16, 15, 40, 39},
            {"mImageView", 46, 19, 86, 59}};
        // The boxes are given as left, top, right, bottom, not as sizes: the counter's label at 2,
        // 2, 22, 18 is 20 x 16. The badge's own 24 x 20 returns in the frames that the badge test
        // expects.
        zorb::test::LoadTestLayouts(
            {{zorb::KOTAN_CounterView::kNibName, 24, 20, {{"mCounterImg", 0, 0, 24, 20}, {"mCounterLbl", 2, 2, 22, 18}}},
             {zorb::KOTAN_LogoMessageViewController::kPortraitNibName, 260, 130, bubble},
             {zorb::KOTAN_LogoMessageViewController::kLandscapeNibName, 260, 130, bubble}},
            "corner_logo_test_layouts");
        qf::ui::Image::setImagePack(std::make_shared<LogoImagePack>());
        zorb::SetZorbSocial(&m_Social);
        m_Sdk = std::make_shared<ScriptedLogoSdk>();
        zorb::SetKOTANUIMainSdk(m_Sdk);
        m_Window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
        m_Game = std::make_shared<qf::ui::ViewController>();
        m_Window->setRootViewController(m_Game);
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        // The calling thread is made the queue's main thread and its clock reads m_Now, so timers
        // run only inside Advance. The clock holds a pointer to the fixture, which is why TearDown
        // replaces it with an empty one.
        queue.SetMainThread();
        queue.SetClock([this] { return m_Now; });
        // Entries are cleared before the factory and window are set, and the check comes last,
        // because it creates the controller from both. Tests that want a fresh controller repeat
        // these steps without the factory, which stays set.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(&KOTANUIMainViewController::create);
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        Main().setKOTANUIMode(0);
    }
    void TearDown() override
    {
        // The overlay is dropped while SDK, social module and window still exist, since it works
        // with all three. The window is held as a plain pointer and goes only with the fixture.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        zorb::SetKOTANUIMainSdk(nullptr);
        zorb::SetZorbSocial(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        qf::ui::Image::setImagePack(nullptr);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        qf::MainThreadQueue::Get().SetClock({});
        qf::PlatformSettings::Get() = m_SavedSettings;
    }

    // Looks the controller up anew on each call, because several tests reset the overlay and get
    // another one. A reference kept from before such a reset must not be used again.
    KOTANUIMainViewController& Main() const
    {
        return *dynamic_cast<KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
    }
    // Moves the clock and then runs what has come due, so effects of timers are visible as soon as
    // the call returns.
    void Advance(double seconds)
    {
        m_Now += seconds;
        qf::MainThreadQueue::Get().Pump();
    }
    // The logo as the SDK core puts it up: offsets, then the corner.
    void PutUpLogo(int position, int x, int y)
    {
        // The corner comes last so that the frame is worked out from the new offsets. For a
        // corner, offsets of 10 and 1 are stored as 20 and 2, because a margin of 10 and 1 is
        // added; a custom place keeps its numbers.
        Main().showLogoButton(position);
        Main().setLogoOffset(position, x, y);
        Main().setLogoPosition(position);
    }
    static void Post(const char* name, const Value& info)
    {
        qf::NotificationCenter::defaultCenter().postNotification(name, nullptr, info);
    }
    // The data layer's answers are dictionaries with the name of the request as key, and the
    // overlay looks its entry up by that name.
    static Value Answer(const char* key, const Value& entry)
    {
        Value info = Value::MakeDictionary();
        info.Set(key, entry);
        return info;
    }
    // The data layer's answer to a logo message request.
    static void LogoMessageArrives(const char* json)
    {
        Post("DM_GET_LOGO_MESSAGE", Answer("fetchLogoMessage:overrideValues:", zt::Json(json)));
    }
    int LogoCount() const
    {
        // Counts the window's direct subviews that are the very logo the controller holds. A
        // result of 1 shows that it was not added twice, and 0 that it is not in the window.
        int count = 0;
        for (const auto& view : m_Window->subviews())
            count += view == Main().mKOTANLogoIcon() ? 1 : 0;
        return count;
    }

    zt::DataManagerHarness m_Data;
    BadgeSocial m_Social;
    std::shared_ptr<ScriptedLogoSdk> m_Sdk;
    std::shared_ptr<qf::ui::Window> m_Window;
    std::shared_ptr<qf::ui::ViewController> m_Game;
    qf::PlatformSettings m_SavedSettings;
    // Seconds on the fake clock. Only differences matter to the timers.
    double m_Now = 1000.0;
};

using CornerLogo = LogoFixture;
using LogoMessages = LogoFixture;

// --- the corner logo -----------------------------------------------------------------------

TEST_F(CornerLogo, ShowingTwiceKeepsOneLogoAndMovesItToTheTop)
{
    KOTANUIMainViewController& main = Main();
    main.showLogoButton(zorb::VELORA_LOGO_POSITION_TOP_RIGHT);
    // Kept as a copy of the shared pointer and not a reference, so the view can still be asked for
    // its superview after the controller has let go of it.
    const auto logo = main.mKOTANLogoIcon();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(main.logoOriginalFrame(), qf::ui::MakeRect(0, 0, 50, 40));
    // Another view is laid over the logo, so the second showing has to bring the logo forward and
    // cannot pass by doing nothing.
    m_Window->addSubview(std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, 10, 10)));
    main.showLogoButton(zorb::VELORA_LOGO_POSITION_TOP_RIGHT);
    EXPECT_EQ(main.mKOTANLogoIcon(), logo) << "the same logo";
    EXPECT_EQ(LogoCount(), 1);
    EXPECT_EQ(m_Window->subviews().back(), logo);
    EXPECT_TRUE(main.isLogoButtonShowing());

    // Hiding takes the badge and its poll timer along with the icon; a timer left behind would go
    // on polling for a logo that is gone.
    main.hideKotanLogo();
    EXPECT_EQ(main.mKOTANLogoIcon(), nullptr);
    EXPECT_EQ(main.mKOTANLogoCounter(), nullptr);
    EXPECT_EQ(main.mUpdateInvitesBadgeCountTimer(), nullptr);
    EXPECT_EQ(logo->superview(), nullptr);
    EXPECT_FALSE(main.isLogoButtonShowing());
}

// A corner adds the margin, so (10, 1) is stored as (20, 2). A custom place, position 4, is stored
// as given and compared with half the screen's width: 200 and exactly 160 choose side 1, 100
// chooses side 0. A side set beforehand wins, which is why the last row stays at 0 with x = 200.
TEST_F(CornerLogo, OffsetsTakeTheCornerMarginAndACustomPlaceChoosesTheBarsSide)
{
    const struct {
        const char* name;
        int position, x, y;
        int expandedBefore; // -1: not set explicitly
        int storedX, storedY, expanded;
    } rows[] = {
        {"a corner gets the margin", 1, 10, 1, -1, 20, 2, 0},
        {"custom in the right half", 4, 200, 5, -1, 200, 5, 1},
        {"custom exactly at the middle", 4, 160, 5, -1, 160, 5, 1},
        {"custom in the left half", 4, 100, 5, -1, 100, 5, 0},
        {"custom, the side set before", 4, 200, 5, 0, 200, 5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a new controller, as a side set explicitly in one row would otherwise
        // decide the next.
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        KOTANUIMainViewController& main = Main();
        main.setKOTANUIMode(0);
        if (row.expandedBefore >= 0)
            main.setLogoExpandedPosition(row.expandedBefore == 0 ? 0 : 1);
        main.setLogoOffset(row.position, row.x, row.y);
        EXPECT_EQ(main.getLogoOffsetX(), row.storedX);
        EXPECT_EQ(main.getLogoOffsetY(), row.storedY);
        EXPECT_EQ(main.mLogoPositionExpanded(), row.expanded);
    }
}

TEST_F(CornerLogo, APlaceOffTheScreenIsWarnedAboutAndKept)
{
    CapturedLog log;
    KOTANUIMainViewController& main = Main();
    main.showLogoButton(1);
    // 290 plus the margin of 10 is stored as 300. With a logo 50 wide the left edge comes to 320 -
    // 350 = -30 and the right edge to 20, so most of it is off the screen. The offset is kept and
    // not pulled back in.
    main.setLogoOffset(1, 290, 1);
    EXPECT_EQ(main.getLogoOffsetX(), 300);
    EXPECT_NE(log.text().find("Warning!!!!!! Velora logo position is out of bounds."), std::string::npos);
    // Measured from the right edge: 320 - (300 + 50).
    EXPECT_NE(log.text().find("Logo rect bounds is (left=-30, top=2, right=20, bottom=42) and screensize is "
                              "(w=320.00, h="),
              std::string::npos)
        << log.text();
}

// Unturned, the right-hand corners give x = 320 - 20 - 50 = 250 and the bottom ones y = 480 - 2 -
// 40 = 438. A quarter turn swaps the logo's sides to 40 x 50 and the offsets' axes with them:
// position 0 turned once stands at x = 320 - 2 - 40 = 278, y = 20. Two turns put the logo in the
// opposite corner with its size unchanged.
TEST_F(CornerLogo, FramesFollowTheCornerTheOffsetsAndTheQuarterTurn)
{
    // A 50 x 40 logo on a 320 x 480 screen, offsets 20 and 2 once placed.
    const struct {
        int position;
        int quarterTurn;
        qf::ui::Rect frame;
    } rows[] = {
        {0, 0, qf::ui::MakeRect(20, 2, 50, 40)},    {1, 0, qf::ui::MakeRect(250, 2, 50, 40)},
        {2, 0, qf::ui::MakeRect(250, 438, 50, 40)}, {3, 0, qf::ui::MakeRect(20, 438, 50, 40)},
        {0, 1, qf::ui::MakeRect(278, 20, 40, 50)},  {1, 1, qf::ui::MakeRect(278, 410, 40, 50)},
        {2, 1, qf::ui::MakeRect(2, 410, 40, 50)},   {3, 1, qf::ui::MakeRect(2, 20, 40, 50)},
        {0, 2, qf::ui::MakeRect(250, 438, 50, 40)}, {2, 2, qf::ui::MakeRect(20, 2, 50, 40)},
        {0, 3, qf::ui::MakeRect(2, 410, 40, 50)},   {2, 3, qf::ui::MakeRect(278, 20, 40, 50)},
        // Past the last quarter turn: the original place, the size turned.
        {1, 5, qf::ui::MakeRect(0, 0, 40, 50)},
    };
    KOTANUIMainViewController& main = Main();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "position " << row.position << ", turn " << row.quarterTurn);
        PutUpLogo(row.position, 10, 1);
        if (row.quarterTurn == 0) {
            EXPECT_EQ(main.mKOTANLogoIcon()->frame(), row.frame);
        } else {
            // The angle is stored as given, while the frame follows from the quarter turn alone.
            // The value 0.5 matches no quarter turn, so the check shows that neither is derived
            // from the other.
            main.resetLogoFrame(row.quarterTurn, 0.5f, false);
            EXPECT_EQ(main.mKOTANLogoIcon()->frame(), row.frame);
            EXPECT_EQ(main.mKOTANLogoIcon()->transform().rotation, 0.5f);
        }
    }
    // A custom place is the offsets themselves.
    PutUpLogo(4, 100, 300);
    EXPECT_EQ(main.mKOTANLogoIcon()->frame(), qf::ui::MakeRect(100, 300, 50, 40));
}

// Mode 0 turns the logo only for orientation 2, by half a turn, and leaves it upright for
// orientation 3. Modes 1 and 2 turn it a quarter one way for orientation 3 and the other way for
// 4, and mode 1 treats orientation 1 like 3. The rows run on one logo without a reset, so each
// also shows that the turn is set anew and not added to the last one.
TEST_F(CornerLogo, TheGamesOrientationTurnsTheLogoByUIMode)
{
    const struct {
        int mode, orientation;
        float angle;
        qf::ui::Rect frame;
    } rows[] = {
        {0, 1, 0.0f, qf::ui::MakeRect(20, 2, 50, 40)},
        {0, 2, 3.1415927f, qf::ui::MakeRect(250, 438, 50, 40)},
        {0, 3, 0.0f, qf::ui::MakeRect(20, 2, 50, 40)},
        {1, 3, 1.5707964f, qf::ui::MakeRect(278, 20, 40, 50)},
        {1, 1, 1.5707964f, qf::ui::MakeRect(278, 20, 40, 50)},
        {1, 4, -1.5707964f, qf::ui::MakeRect(2, 410, 40, 50)},
        {2, 3, 1.5707964f, qf::ui::MakeRect(278, 20, 40, 50)},
        {2, 4, -1.5707964f, qf::ui::MakeRect(2, 410, 40, 50)},
    };
    KOTANUIMainViewController& main = Main();
    PutUpLogo(0, 10, 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", orientation " << row.orientation);
        main.setKOTANUIMode(row.mode);
        main.setShowVeloraUIFirstTimeOrientation(row.orientation);
        EXPECT_EQ(main.mKOTANLogoIcon()->transform().rotation, row.angle);
        EXPECT_EQ(main.mKOTANLogoIcon()->frame(), row.frame);
    }
}

TEST_F(CornerLogo, AGameWindowLaidOutTurnedGetsTheLogoInItsOwnCornerUnturned)
{
    // The host shows a landscape game in a landscape window on the upright
    // screen: the window holds the turn already.
    auto wide = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 480, 320));
    wide->setRootViewController(std::make_shared<qf::ui::ViewController>());
    // The old controller belongs to the fixture's window, so it is dropped before the wide one is
    // named and a new controller made.
    zorb::ResetOverlayEntries();
    zorb::SetGameWindow(wide.get());
    zorb::CheckKOTANUIViewController();
    KOTANUIMainViewController& main = Main();
    main.setKOTANUIMode(1);
    PutUpLogo(1, 0, 0);
    for (int orientation : {3, 4}) {
        SCOPED_TRACE(orientation);
        main.setShowVeloraUIFirstTimeOrientation(orientation);
        EXPECT_EQ(main.mKOTANLogoIcon()->transform().rotation, 0.0f);
        // The frame is worked out in the window's own size: x = 480 - 10 - 50 = 420 and y = 1,
        // which is the bare margin, as the offsets are 0. Turning the logo again for orientations
        // 3 and 4 would turn it twice.
        EXPECT_EQ(main.mKOTANLogoIcon()->frame(), qf::ui::MakeRect(420, 1, 50, 40));
    }
    EXPECT_EQ(main.mKOTANLogoIcon()->superview(), wide.get());
    // The window here is local and was handed over as a plain pointer, so the overlay has to go
    // before the window does at the end of the test.
    zorb::ResetOverlayEntries();
}

// The badge's place is in the logo's own coordinates, and its x is negative for the right-hand
// corners, where it hangs over the logo's left edge. The shadow's signs change with the corner in
// the same way. A custom place takes the badge's place from top left but has no shadow offset.
TEST_F(CornerLogo, TheBadgeSitsOnTheLogoByCornerAndShowsThePendingCount)
{
    const struct {
        int position;
        qf::ui::Point badge;
        float shadowX, shadowY;
    } rows[] = {
        {0, {21, 0}, -10, 10}, {1, {-10, 0}, 10, 10}, {2, {-10, -3}, 10, -10},
        {3, {20, -3}, -10, -10}, {4, {21, 0}, 0, 0},
    };
    // Set before the logo goes up, because the badge takes its count at that moment and nothing in
    // this test updates it later.
    m_Social.invites = 3;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        KOTANUIMainViewController& main = Main();
        PutUpLogo(row.position, 10, 1);
        ASSERT_NE(main.mKOTANLogoCounter(), nullptr);
        EXPECT_EQ(main.mKOTANLogoCounter()->frame(), qf::ui::MakeRect(row.badge.x, row.badge.y, 24, 20));
        EXPECT_EQ(main.mKOTANLogoCounter()->superview(), main.mKOTANLogoIcon().get());
        EXPECT_EQ(LogoLabelText(main.mKOTANLogoCounter()->mCounterLbl()->text()), "3");
        EXPECT_FALSE(main.mKOTANLogoCounter()->mCounterImg()->isHidden());
        EXPECT_EQ(main.getLogoShadowXOffset(), row.shadowX);
        EXPECT_EQ(main.getLogoShadowYOffset(), row.shadowY);
        // The position indexes the list of endings, which works only for 0 to 4; the name for a
        // value outside them is checked after the loop.
        EXPECT_STREQ(KOTANUIMainViewController::getLogoPositionName(row.position),
                     std::string("VELORA_LOGO_POSITION_")
                         .append(std::vector<const char*> {"TOP_LEFT", "TOP_RIGHT", "BOTTOM_RIGHT", "BOTTOM_LEFT",
                                                           "CUSTOM"}[row.position])
                         .c_str());
    }
    EXPECT_STREQ(KOTANUIMainViewController::getLogoPositionName(7), "Invalid VELORA_LOGO_POSITION");
}

TEST_F(CornerLogo, APositionOutsideTheFiveGoesTopLeftWithALogLine)
{
    CapturedLog log;
    KOTANUIMainViewController& main = Main();
    for (int position : {7, -1}) {
        SCOPED_TRACE(position);
        // The logo of the round before is taken down first, so each invalid position is tried on a
        // logo that is newly put up.
        main.hideKotanLogo();
        PutUpLogo(position, 10, 1);
        // The position is replaced by 0, not just drawn as if it were, so the corner margin
        // applies too: (10, 1) becomes (20, 2).
        EXPECT_EQ(main.getLogoPosition(), 0);
        EXPECT_EQ(main.mKOTANLogoIcon()->frame(), qf::ui::MakeRect(20, 2, 50, 40));
        EXPECT_EQ(main.mKOTANLogoCounter()->frame().origin, (qf::ui::Point {21, 0}));
    }
    EXPECT_NE(log.text().find("Invalid VELORA_LOGO_POSITION 7: the logo goes top left"), std::string::npos);
}

TEST_F(CornerLogo, AnImageThatDoesNotLoadIsWarnedAboutAndTheOwnLogoTaken)
{
    CapturedLog log;
    KOTANUIMainViewController& main = Main();
    main.setCustomLogoIcon(std::string("missing.png"), std::string("own_logo.png"));
    // An empty string and a missing value both mean "leave as it is". If either replaced the
    // earlier names, neither the warning about missing.png nor the 30 x 20 pressed picture below
    // would appear.
    main.setCustomLogoIcon(std::string(), std::nullopt); // neither replaces anything
    main.showLogoButton(0);
    EXPECT_NE(log.text().find("Warning!!!!!! Custom Velora logo (normal state) image could not be loaded, please "
                              "make sure image file \"missing.png\" is included in the project. Switching to "
                              "Original Velora logo image."),
              std::string::npos)
        << log.text();
    // The two states are handled apart: the pressed picture was found, so only the normal one is
    // warned about and replaced by the standard 50 x 40 picture.
    EXPECT_EQ(log.text().find("(pressed state)"), std::string::npos);
    const auto& logo = main.mKOTANLogoIcon();
    EXPECT_EQ(logo->imageForState(qf::ui::ControlState::Normal)->size(), (qf::ui::Size {50, 40}));
    EXPECT_EQ(logo->imageForState(qf::ui::ControlState::Highlighted)->size(), (qf::ui::Size {30, 20}));
}

// Pending invitations choose the feed's tab 1, none choose tab 0; the screen is 1 either way. The
// full-expand flag leaves the tab alone and changes only the source that is recorded, from the
// corner button to the game.
TEST_F(CornerLogo, ATapOpensTheInvitesWhenSomeArePendingElseTheFirstScreen)
{
    const struct {
        int invites;
        bool expand;
        int feedTab;
        const char* telemetry;
    } rows[] = {
        {3, false, 1, "80041 Velora Corner Button"},
        {0, false, 0, "80041 Velora Corner Button"},
        {0, true, 0, "80041 Game"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.invites);
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        KOTANUIMainViewController& main = Main();
        main.setKOTANUIMode(0);
        m_Social.invites = row.invites;
        // Emptied for each row because the SDK object outlives the overlay reset; the first entry
        // afterwards then belongs to this row.
        m_Sdk->telemetry.clear();
        PutUpLogo(1, 0, 0);
        main.setShowUIFullExpand(row.expand);
        // A finger going down on the logo is enough.
        main.mKOTANLogoIcon()->touchesBegan(qf::ui::Touch {main.mKOTANLogoIcon()->center(), 0});
        EXPECT_TRUE(main.isKOTANUIShowing());
        EXPECT_EQ(main.getCurrentScreen(), 1);
        EXPECT_EQ(main.mNewsViewController()->mFeedTab, row.feedTab);
        ASSERT_FALSE(m_Sdk->telemetry.empty());
        EXPECT_EQ(m_Sdk->telemetry.front(), row.telemetry);
        EXPECT_EQ(main.getKotanSource(), row.expand ? "Game" : "Velora UI Button");
        EXPECT_FALSE(main.isLogoButtonShowing()) << "the overlay hides the logo";
        // It was up when the overlay opened: it comes back.
        main.exitAndGoToGamePlay();
        EXPECT_TRUE(main.isLogoButtonShowing());
        EXPECT_EQ(LogoCount(), 1);
    }
}

TEST_F(CornerLogo, TheBadgeIsPolledAtTheServersPeriodOnlyWhileNothingIsPending)
{
    // Differs from the default of 300, so the timer's 120 can only have come from the SDK's
    // answer.
    m_Sdk->pollSeconds = 120;
    KOTANUIMainViewController& main = Main();
    PutUpLogo(1, 0, 0);
    const auto& timer = main.mUpdateInvitesBadgeCountTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->timeInterval(), 120.0);
    const size_t before = m_Data.sdk.sent.size();
    // One second short of the period nothing may be sent; the next second completes the 120. The
    // later step of another 120 shows that the timer repeats.
    Advance(119);
    EXPECT_EQ(m_Data.sdk.sent.size(), before);
    Advance(1);
    EXPECT_GT(m_Data.sdk.sent.size(), before) << "the invites batch asked for";
    const size_t once = m_Data.sdk.sent.size();
    Advance(120);
    EXPECT_GT(m_Data.sdk.sent.size(), once) << "and again";
    // The answer puts the count on the logo's badge.
    m_Social.invites = 2;
    // The count is read from the social module when the answer arrives, so the empty list in the
    // answer does not matter for the 2 on the badge. The controller stops listening after the one
    // answer.
    Post("DM_NEWS_INVITES_DATA_RETRIEVED", Answer("fetchNewsChallenges", Value::MakeArray()));
    EXPECT_EQ(LogoLabelText(main.mKOTANLogoCounter()->mCounterLbl()->text()), "2");
    EXPECT_EQ(qf::NotificationCenter::defaultCenter().observerCount("DM_NEWS_INVITES_DATA_RETRIEVED"), 1u)
        << "only the harness still listens";
    main.pause();
    EXPECT_EQ(main.mUpdateInvitesBadgeCountTimer(), nullptr);

    // With invitations pending, no poll starts.
    main.hideKotanLogo();
    // The count is still 2 from the answer above, and that alone keeps the timer from being made.
    PutUpLogo(1, 0, 0);
    EXPECT_EQ(main.mUpdateInvitesBadgeCountTimer(), nullptr);
    // Nobody logged in: neither poll nor request.
    main.hideKotanLogo();
    m_Social.invites = 0;
    m_Sdk->loggedIn = false;
    PutUpLogo(1, 0, 0);
    EXPECT_EQ(main.mUpdateInvitesBadgeCountTimer(), nullptr);
    const size_t loggedOut = m_Data.sdk.sent.size();
    // Without a login even a direct call sends nothing, so the check for it sits in the fetch
    // itself and not only where the timer is started.
    main.fetchInvites();
    EXPECT_EQ(m_Data.sdk.sent.size(), loggedOut);
}

// A challenge goes when its sender is not known to be a friend, whether flagged so, not fetched or
// not cached. One from a friend goes only when it cannot be challenged and its game is owned, here
// sell id 44. "44x" does not count as 44, so that entry is kept.
TEST_F(CornerLogo, TheCleanUpDeletesChallengesOfStrangersAndOfOwnedGamesThatCannotBeChallenged)
{
    auto user = [](int isFriend) {
        zorb::SocialUser u;
        u.is_friend = isFriend;
        return u;
    };
    // The sender "nobody" in the table below is left out of this map on purpose of the row
    // "uncached": the SDK then returns no user at all, which is another path than a user with a
    // flag.
    m_Sdk->users = {{"friend", user(zorb::SocialFlagYes)},
                    {"stranger", user(zorb::SocialFlagNo)},
                    {"unfetched", user(zorb::SocialFlagUnknown)}};
    zorb::SocialUser me;
    zorb::GameInfo owned;
    owned.m_sellId = 44;
    me.gamesOwned = std::vector<zorb::GameInfo> {owned};
    m_Sdk->current = me;
    const struct {
        const char* id;
        const char* sender;
        bool challengeable;
        const char* sellId;
        bool deleted;
    } rows[] = {
        {"keep-friend", "friend", true, "44", false},
        {"keep-not-owned", "friend", false, "45", false},
        {"owned-not-challengeable", "friend", false, "44", true},
        {"stranger", "stranger", true, "45", true},
        {"unfetched", "unfetched", true, "45", true},
        {"uncached", "nobody", true, "45", true},
        {"damaged-sell-id", "friend", false, "44x", false},
    };
    Value items = Value::MakeArray();
    for (const auto& row : rows) {
        KOTAN_NewsFeed feed;
        feed.mNewsFeedId = row.id;
        feed.mConfluoId = row.sender;
        feed.mChallengeable = row.challengeable;
        feed.mSellId = row.sellId;
        feed.mFeedType = KOTAN_NewsFeed::kFeedTypeChallenge;
        items.Append(feed.toValue());
    }
    // Not a record: no id to delete, and it does not count.
    items.Append(Value::MakeText("junk"));
    const struct {
        int challenges;
        int left;
    } counts[] = {{9, 4}, {3, 0}};
    for (const auto& count : counts) {
        SCOPED_TRACE(count.challenges);
        // Requests of the round before are removed, so the list of deletions gathered below holds
        // only this round's.
        m_Data.sdk.sent.clear();
        m_Social.challenges = count.challenges;
        // The fetch has to come before the answer is posted, as the controller listens for it only
        // from then on.
        Main().fetchInvites();
        Post("DM_NEWS_INVITES_DATA_RETRIEVED", Answer("fetchNewsChallenges", items));
        std::vector<std::string> deleted;
        for (const auto& sent : m_Data.sdk.sent)
            if (sent.function == "SBDeleteStory")
                deleted.push_back(sent.arguments.TextOf("storyId"));
        std::vector<std::string> wanted;
        for (const auto& row : rows)
            if (row.deleted)
                wanted.push_back(row.id);
        EXPECT_EQ(deleted, wanted);
        // The new count does not fall below zero: with 3 challenges and four deletions it is set
        // to 0 and not to -1.
        const auto* set = m_Data.sdk.Last("SBSetChallengesBadgeCount");
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->arguments.Find("count")->AsInt(), count.left);
    }
}

TEST_F(CornerLogo, TheCleanUpTellsTheNewsScreensInvitesTab)
{
    KOTANUIMainViewController& main = Main();
    main.showKOTANUI();
    ASSERT_EQ(main.getCurrentScreen(), 1);
    // Set after the overlay is open, so the 4 on the tab can only have come from the answer and
    // not from the first fill of the screen.
    m_Social.invites = 4;
    main.fetchInvites();
    Post("DM_NEWS_INVITES_DATA_RETRIEVED", Answer("fetchNewsChallenges", Value::MakeArray()));
    EXPECT_EQ(main.mNewsViewController()->mRightTabNumber, 4);
}

// --- logo messages -------------------------------------------------------------------------

TEST_F(LogoMessages, ServerMessagesAreShownOnceAndTheGameHearsWhy)
{
    // Event 134 tells the game that a message was shown and 135 that it was not, both delayed. The
    // name sent along comes from the answer and not from the request, which is "level_up" in all
    // rows; the type velora_logo_dynamic is passed on as velora_logo_message. An answer that is no
    // record has no type, so its event carries no name.
    const struct {
        const char* name;
        bool logoDisabled;
        bool oneShownAlready;
        const char* answer;
        bool shown;
        std::vector<std::string> events;
    } rows[] = {
        {"a game message", false, false,
         R"({"messageId": 4, "messageType": "level_up", "title": "T", "body": "B", "buttonTitle": "Go"})", true,
         {"134 level_up later"}},
        {"the global message under its game name", false, false,
         R"({"messageId": 9, "messageType": "velora_logo_dynamic", "body": "B"})", true,
         {"134 velora_logo_message later"}},
        {"nothing new: id -1", false, false, R"({"messageId": -1, "messageType": "velora_logo_dynamic"})", false,
         {"135 velora_logo_message later"}},
        {"the logo switched off", true, false, R"({"messageId": 4, "messageType": "level_up"})", false,
         {"135 level_up later"}},
        {"another message is up", false, true, R"({"messageId": 5, "messageType": "level_up"})", false,
         {"135 level_up later"}},
        {"no message in the answer", false, false, R"("not a message")", false, {"135 later"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zorb::ResetOverlayEntries();
        zorb::SetGameWindow(m_Window.get());
        zorb::CheckKOTANUIViewController();
        KOTANUIMainViewController& main = Main();
        main.setKOTANUIMode(0);
        PutUpLogo(1, 0, 0);
        // A first message is put up for the row that needs one. Its bubble has to stay when the
        // second answer is turned down.
        if (row.oneShownAlready) {
            main.triggerLogoMessage("level_up", nullptr);
            LogoMessageArrives(R"({"messageId": 1, "messageType": "level_up", "body": "first"})");
            ASSERT_TRUE(main.isLogoMessageShowing());
        }
        // The first message has already sent an event and raised the counter, so both are cleared
        // before the part that is checked.
        m_Sdk->events.clear();
        m_Sdk->globalDisplayed = 0;
        // Switched off only once the logo is up, so the refusal happens when the answer is handled
        // and not because there was no logo.
        m_Sdk->logoDisabled = row.logoDisabled;
        main.triggerLogoMessage("level_up", nullptr);
        ASSERT_NE(m_Data.sdk.Last("SBGetLogoMessages"), nullptr);
        LogoMessageArrives(row.answer);
        EXPECT_EQ(m_Sdk->events, row.events);
        EXPECT_EQ(main.isLogoMessageShowing(), row.shown || row.oneShownAlready);
        // Counted for any server message that is shown, the game's own as well as the global one.
        EXPECT_EQ(m_Sdk->globalDisplayed, row.shown ? 1 : 0);
        EXPECT_EQ(qf::NotificationCenter::defaultCenter().observerCount("DM_GET_LOGO_MESSAGE"), 1u)
            << "only the harness still listens";
        if (row.shown) {
            const auto& bubble = main.mLogoMessageViewController();
            // Over the game's window, pointing at the logo in its corner.
            EXPECT_EQ(bubble->view()->superview(), m_Window.get());
            // The bubble takes the logo's centre as its anchor, so it needs the logo in place
            // before the message arrives. In mode 0 the arrow has style 2.
            EXPECT_EQ(bubble->mAnchorPoint(), main.mKOTANLogoIcon()->center());
            EXPECT_EQ(bubble->mLogoPosition(), 1);
            EXPECT_EQ(bubble->mArrowStyle(), 2);
        }
        // The SDK object is shared by all rows, so the switch is put back for the next one.
        m_Sdk->logoDisabled = false;
    }
}

// With a button on the message, a tap on the logo does the same as the button itself, only with
// the corner button's own telemetry in front. The first entry is therefore checked and removed,
// and what is left is compared for both rows alike.
TEST_F(LogoMessages, TheButtonRecordsClosesAndLandsOnTheMessagesLink)
{
    KOTANUIMainViewController& main = Main();
    PutUpLogo(1, 0, 0);
    const struct {
        const char* name;
        bool byLogoTap;
    } rows[] = {{"the bubble's button", false}, {"a tap on the logo", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        main.triggerLogoMessage("level_up", nullptr);
        LogoMessageArrives(R"({"messageId": 12, "messageType": "level_up", "body": "B", "buttonTitle": "See",
                               "actionLink": "vnvelora://friends/myfriends"})");
        ASSERT_TRUE(main.isLogoMessageShowing());
        // Cleared after the message is up, so its 134 does not mix with the 136 that closing
        // sends.
        m_Sdk->events.clear();
        m_Sdk->telemetry.clear();
        if (row.byLogoTap)
            main.kotanLogoPressed();
        else
            main.mLogoMessageViewController()->button1Pressed();
        EXPECT_FALSE(main.isLogoMessageShowing());
        std::vector<std::string> telemetry(m_Sdk->telemetry.begin(), m_Sdk->telemetry.end());
        if (row.byLogoTap) {
            ASSERT_FALSE(telemetry.empty());
            EXPECT_EQ(telemetry.front(), "80041 Velora Corner Button");
            telemetry.erase(telemetry.begin());
        }
        ASSERT_GE(telemetry.size(), 2u);
        // The number after the colon is the message's id, 12. This entry is written before the one
        // for opening the overlay, and the order is checked by index.
        EXPECT_EQ(telemetry[0], "80051 23:12");
        EXPECT_EQ(telemetry[1], "80041 Logo Message");
        ASSERT_FALSE(m_Sdk->events.empty());
        EXPECT_EQ(m_Sdk->events.front(), "136 level_up") << "closing is told at once";
        EXPECT_EQ(main.getKotanSource(), "Logo Message");
        EXPECT_TRUE(main.isKOTANUIShowing());
        // The message's link decides the screen: friends/myfriends leads to 2, where opening by
        // the logo alone gives 1.
        EXPECT_EQ(main.getCurrentScreen(), 2);
        // Back to the game, as both rows use the same controller and the next message has to
        // appear over the game again.
        main.exitAndGoToGamePlay();
    }
}

TEST_F(LogoMessages, TheCloseControlRecordsTheMessageAndCloses)
{
    KOTANUIMainViewController& main = Main();
    PutUpLogo(1, 0, 0);
    main.triggerLogoMessage("level_up", nullptr);
    LogoMessageArrives(R"({"messageId": 7, "messageType": "level_up", "body": "B"})");
    m_Sdk->events.clear();
    main.mLogoMessageViewController()->closeMessage();
    EXPECT_FALSE(main.isLogoMessageShowing());
    // The whole list is compared, so closing records this one entry and opens nothing. The code is
    // 80052, where the button has 80051; the 7 is the message's id.
    EXPECT_EQ(m_Sdk->telemetry, (std::vector<std::string> {"80052 23:7"}));
    EXPECT_EQ(m_Sdk->events, (std::vector<std::string> {"136 level_up"}));
    // Without a button a tap on the logo opens the overlay instead.
    main.triggerLogoMessage("level_up", nullptr);
    LogoMessageArrives(R"({"messageId": 8, "messageType": "level_up", "body": "B"})");
    // This message has no buttonTitle, so there is no button for the tap to stand for; the message
    // closes and the overlay opens on its first screen.
    main.kotanLogoPressed();
    EXPECT_FALSE(main.isLogoMessageShowing());
    EXPECT_TRUE(main.isKOTANUIShowing());
    EXPECT_EQ(main.getCurrentScreen(), 1);
}

// This greeting is made on the device: the trigger sends no request for a message but waits for
// the avatars' notification. The flag that a welcome is due is cleared when it is shown, so a
// second trigger does nothing even after the notification comes again.
TEST_F(LogoMessages, WelcomeBackGreetsOnceByNameAndClosesAfterFiveSeconds)
{
    KOTANUIMainViewController& main = Main();
    zorb::SocialUser me;
    me.displayname = "Ann";
    m_Sdk->current = me;
    PutUpLogo(1, 0, 0);
    ASSERT_TRUE(main.mNeedsToShowWelcome());
    main.triggerLogoMessage("velora_logo_welcomeback", nullptr);
    EXPECT_EQ(m_Data.sdk.Last("SBGetLogoMessages"), nullptr) << "made here, not asked for";
    // The data layer answers once the avatars are known.
    Post("DM_LOAD_AVATARS", Value::MakeDictionary());
    ASSERT_TRUE(main.isLogoMessageShowing());
    EXPECT_TRUE(main.mLocalLogoMessage());
    EXPECT_FALSE(main.mNeedsToShowWelcome());
    const auto expected = zorb::KOTAN_StringManager::getSharedInstance()->getStringWithKeyAndData(
        357, "%USERNAME%", std::string("Ann"));
    EXPECT_EQ(main.mCurrLogoMessageParams()->mMessage, expected);
    // The user here has no avatar address, so there is no picture to wait for and the message
    // appears at once.
    EXPECT_EQ(main.mCurrLogoMessageParams()->mImage, nullptr);
    m_Sdk->events.clear();
    // The two steps stand on either side of the five seconds: still up at 4.9 and gone at 5.1.
    Advance(4.9);
    EXPECT_TRUE(main.isLogoMessageShowing());
    Advance(0.2);
    EXPECT_FALSE(main.isLogoMessageShowing());
    EXPECT_FALSE(main.mLocalLogoMessage());
    EXPECT_EQ(m_Sdk->events, (std::vector<std::string> {"136 velora_logo_welcomeback"}));
    // Shown once: asked again, nothing.
    main.triggerLogoMessage("velora_logo_welcomeback", nullptr);
    Post("DM_LOAD_AVATARS", Value::MakeDictionary());
    EXPECT_FALSE(main.isLogoMessageShowing());
}

TEST_F(LogoMessages, WelcomeBackWaitsForTheAvatarPicture)
{
    KOTANUIMainViewController& main = Main();
    zorb::SocialUser me;
    me.displayname = "Ann";
    me.avatar.imageUrl = "http://127.0.0.1/ann.png";
    m_Sdk->current = me;
    PutUpLogo(1, 0, 0);
    main.triggerLogoMessage("velora_logo_welcomeback", nullptr);
    Post("DM_LOAD_AVATARS", Value::MakeDictionary());
    EXPECT_FALSE(main.isLogoMessageShowing()) << "not before the picture";
    EXPECT_EQ(m_Sdk->pictureUrl, me.avatar.imageUrl);
    ASSERT_TRUE(m_Sdk->picture);
    // The delivery carries a null picture and the message still appears: it waits for the answer
    // to the request, not for a picture that loaded.
    m_Sdk->picture(zorb::PictureDelivery {nullptr, me.avatar.imageUrl});
    EXPECT_TRUE(main.isLogoMessageShowing());
}

// Mode 0 gives the bubble arrow style 2, modes 1 and 2 style 1. No logo is put up here, so the
// reminder does not need one. Each row lets its message run out, 9.9 and then 10.1 seconds, so the
// next one starts with nothing showing.
TEST_F(LogoMessages, ThePasswordReminderPointsByModeAndClosesAfterTenSeconds)
{
    const struct {
        int mode;
        int arrowStyle;
    } rows[] = {{0, 2}, {1, 1}, {2, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        KOTANUIMainViewController& main = Main();
        main.setKOTANUIMode(row.mode);
        main.showLogoMessageEnterPassword();
        ASSERT_TRUE(main.isLogoMessageShowing());
        EXPECT_EQ(main.mCurrLogoMessageParams()->mMessage, LogoKey(414));
        EXPECT_EQ(main.mLogoMessageViewController()->mArrowStyle(), row.arrowStyle);
        EXPECT_TRUE(main.mLogoMessageViewController()->mInVeloraUI());
        Advance(9.9);
        EXPECT_TRUE(main.isLogoMessageShowing());
        Advance(0.2);
        EXPECT_FALSE(main.isLogoMessageShowing());
    }
}

TEST_F(LogoMessages, WithTheLogoSwitchedOffNothingIsShown)
{
    KOTANUIMainViewController& main = Main();
    zorb::SocialUser me;
    me.displayname = "Ann";
    m_Sdk->current = me;
    PutUpLogo(1, 0, 0);
    // Switched off after the logo is up, so it is the SDK's answer that stops the messages and not
    // a missing logo.
    m_Sdk->logoDisabled = true;
    main.showLogoMessageWelcomeBack(nullptr);
    main.showLogoMessageEnterPassword();
    EXPECT_FALSE(main.isLogoMessageShowing());
    // The two messages made on the device are dropped without a word to the game, whereas a server
    // message that was asked for gets its 135 further down.
    EXPECT_TRUE(m_Sdk->events.empty());
    main.triggerLogoMessage("level_up", nullptr);
    LogoMessageArrives(R"({"messageId": 3, "messageType": "level_up", "body": "B"})");
    EXPECT_FALSE(main.isLogoMessageShowing());
    EXPECT_EQ(m_Sdk->events, (std::vector<std::string> {"135 level_up later"}));
}

// The first reminder starts at 0 and would run out at 10; it is dismissed at 8 and a second one
// put up, due at 18. At 11 the second has to be up still, which fails if the first timer is left
// running. At 18.5 its own timer has closed it.
TEST_F(LogoMessages, AnOlderLocalTimerDoesNotCloseANewerMessage)
{
    KOTANUIMainViewController& main = Main();
    PutUpLogo(1, 0, 0);
    main.showLogoMessageEnterPassword();
    Advance(8);
    main.logoMessageDismissed();
    main.showLogoMessageEnterPassword();
    Advance(3);
    EXPECT_TRUE(main.isLogoMessageShowing()) << "the first reminder's timer is gone";
    Advance(7.5);
    EXPECT_FALSE(main.isLogoMessageShowing());
}

} // namespace
