// The HUD's status widgets: the clock's 12-hour text, the battery's held
// frame and reading times, and the news ticker through its whole life over a
// scripted ticker service: a list that arrives early or late, a failure, a
// cancel, scrolling speeds and cycling, taps on web, empty and other
// addresses, and a widget gone before its answer.
#include "worldview/ui/BatteryIndicator.h"
#include "worldview/ui/Ticker.h"
#include "worldview/ui/TimePanel.h"

#include "TestAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "savegame/DayData.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGameTestSupport.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "worldgrid/Tile.h"
#include "zorb/LogTelemetry.h"

#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TextNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::AnimationClip;
using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// Drives three HUD widgets with time, charge and ticker answers set by the test, then compares
// text, boxes and visibility with worked values. The clock reads its minutes from a fake scene and
// the battery its level from the shared platform settings. The ticker's request is answered
// through a queue that the test flushes by hand, so a test chooses whether the answer comes before
// or after an update. Day data, fixed time, settings, telemetry sink and ticker queue are global,
// so each fixture puts back what its tests change. This helper turns widget text into a plain
// string for those comparisons.
std::string Narrow(const String& text)
{
    return StringToCString(text).c_str();
}

// ---- the clock ----

class ClockScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    int GetGameTimeAbs() const override { return m_Minutes; }
    int m_Minutes = 0;
};

// Points the global day data at the fixture's own copy and makes a scene with a settable minute
// count current. A test sets m_Scene.m_Minutes, sends a RefreshEvent and reads the result through
// Shown().
class TimePanelTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        m_Days.LoadDays();
        m_PreviousDays = DayData::m_Instance;
        DayData::m_Instance = &m_Days;
        m_Engine.SetSceneGame(&m_Scene);
        // The panel is built without a layout entity, so its text child is added by hand; Shown()
        // dereferences GetTextNode() and needs it.
        m_Panel->AppendChild(std::make_shared<scene2d_new::Text>(nullptr));
    }
    void TearDown() override
    {
        // The global must stop pointing at m_Days before the fixture, which owns it, is destroyed.
        DayData::m_Instance = m_PreviousDays;
        TimePanel::s_DebugShowUTC = false;
        Time::Get().ClearFixedNowUTC();
        test::SaveGameTest::TearDown();
    }
    std::string Shown() const { return Narrow(m_Panel->GetTextNode()->GetText()); }

    DayData m_Days;
    DayData* m_PreviousDays = nullptr;
    TestAppEngine m_Engine;
    ClockScene m_Scene;
    std::shared_ptr<TimePanel> m_Panel = std::make_shared<TimePanel>(nullptr);
};

TEST_F(TimePanelTest, ARefreshWritesTheDayAndTheTwelveHourTime)
{
    struct Case {
        int minutes;
        const char* shown;
    };
    constexpr int day = 1440;
    // Minutes count from midnight on a Monday. 780 is 13 * 60, so 1:00 PM; hours 0 and 12 both
    // print as 12. 6 * 1440 + 1385 falls on Sunday at 23:05, and seven full days wrap round to
    // Monday again.
    const Case cases[] = {
        {0, "Monday 12:00 AM"},
        {780, "Monday 1:00 PM"},
        {659, "Monday 10:59 AM"},
        {720, "Monday 12:00 PM"},
        {day + 59, "Tuesday 12:59 AM"},
        {6 * day + 23 * 60 + 5, "Sunday 11:05 PM"},
        {7 * day + 12 * 60 + 30, "Monday 12:30 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        m_Scene.m_Minutes = c.minutes;
        // Hidden before each refresh, so the visibility check below proves that the event itself
        // shows the panel.
        m_Panel->SetVisible(false);
        m_Panel->OnEvent(RefreshEvent(0));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(m_Panel->GetVisible());
    }

    // The developer's switch shows the UTC time of day.
    TimePanel::s_DebugShowUTC = true;
    // Twenty whole days drop out of the seconds, leaving 7 h 4 min 9 s. The hour is printed
    // without a leading zero, minutes and seconds with one.
    Time::Get().SetFixedNowUTC(86400 * 20 + 7 * 3600 + 4 * 60 + 9);
    m_Panel->OnEvent(RefreshEvent(0));
    EXPECT_EQ(Shown(), "7:04:09");
}

// ---- the battery ----

// A widget entity whose one child plays "ACTIVE", moving its left edge from
// 0 to 100 over `seconds`, when `seconds` is not negative.
struct BatteryEntities {
    explicit BatteryEntities(float seconds)
    {
        // The widget holds the clip's length, while the child holds the track that moves. Both
        // clips are named ACTIVE and both are left out when `seconds` is negative.
        m_Widget = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        m_Widget->SetVisible(true);
        m_Child = std::make_shared<LayoutEntity>(LayoutEntity::EntityGroup);
        m_Child->SetVisible(true);
        if (seconds < 0.0f)
            return;
        // The clip runs at 10 frames a second, so 2 seconds give 20 frames, with the left edge at
        // 0 on frame 0 and at 100 on frame 20.
        const int frames = int(seconds * 10.0f);
        AnimationClip::StoredTrack left{"left", {{0, 0.0f, 1}, {frames, 100.0f, 1}}};
        m_Widget->AddChildClip(qf::Symbol("ACTIVE"), seconds);
        m_Child->AddClip(std::make_shared<AnimationClip>(qf::Symbol("ACTIVE"), 0, frames, 10.0f,
                                                         AnimationClip::RepeatOnce, std::vector{left},
                                                         std::vector<AnimationClip::StoredEvent>{}));
    }
    std::shared_ptr<SubLayoutEntity> m_Widget;
    std::shared_ptr<LayoutEntity> m_Child;
};

class BatteryIndicatorTest : public testing::Test {
protected:
    // The level lives in settings shared by the whole process, so the value a test wrote must not
    // reach the next one.
    void TearDown() override { PlatformSettings::Get().m_BatteryLevel = -1.0f; }
};

TEST_F(BatteryIndicatorTest, TheChargeIsTheHeldFrameOfActiveReadAfterThreeQuartersOfASecondThenEveryFive)
{
    BatteryEntities entities(2.0f);
    auto indicator = std::make_shared<BatteryIndicator>(entities.m_Widget);
    auto child = std::make_shared<scene2d_new::Node>(entities.m_Child);
    indicator->AppendChild(child);
    indicator->SetVisible(false);
    struct Step {
        float level;
        int frameMs;
        bool visible;
        float left;
    };
    // The waits add up from step to step, so the order matters. 700 + 50 ms reaches the first
    // reading at 750 ms; 4999 + 1 ms reaches the next one 5000 ms later. A charge of 0.5 holds the
    // 2 second clip at 1 second, where the left edge is 50; 0.25 holds it at 25.
    const Step steps[] = {
        {0.5f, 700, false, 0.0f},   // not read yet
        {0.5f, 50, true, 50.0f},    // half the charge, half the clip
        {1.0f, 4999, true, 50.0f},  // the next reading is 5 s later
        {1.0f, 1, true, 100.0f},
        {0.25f, 5000, true, 25.0f},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // The level is changed before the update, and in the third step the edge still stays at
        // 50. That shows the new charge is picked up by a timed reading and not on each update.
        PlatformSettings::Get().m_BatteryLevel = steps[i].level;
        indicator->OnUpdate(Timestep(steps[i].frameMs));
        EXPECT_EQ(indicator->GetVisible(), steps[i].visible);
        EXPECT_NEAR(child->GetLeft(), steps[i].left, 0.5f);
    }
    EXPECT_FLOAT_EQ(indicator->GetAnimationLength(), 2.0f);
    EXPECT_EQ(child->GetClip(), nullptr) << "the clip is stopped at the frame";
}

TEST_F(BatteryIndicatorTest, ALayoutWithoutActiveHidesTheIndicatorForGood)
{
    BatteryEntities entities(-1.0f);
    auto indicator = std::make_shared<BatteryIndicator>(entities.m_Widget);
    PlatformSettings::Get().m_BatteryLevel = 0.5f;
    // 750 ms is when the first reading falls due, so this is the earliest update at which the
    // missing clip can matter.
    indicator->OnUpdate(Timestep(750));
    EXPECT_FALSE(indicator->GetVisible());
    EXPECT_EQ(indicator->GetAnimationLength(), 0.0f);
    // Shown again from outside, the indicator must be hidden once more by the next reading, not
    // merely stay hidden from before.
    indicator->SetVisible(true);
    indicator->OnUpdate(Timestep(5000));
    EXPECT_FALSE(indicator->GetVisible());
}

// ---- the news ticker ----

std::vector<zorb::Ticker> ThreeTickers()
{
    // The fourth field is the message the widget shows; the second never appears in the expected
    // text. The order matters to the cycling test, which expects Second, Third and then First
    // again.
    return {{7, L"one", L"http://news.invalid/1", L"First"},
            {8, L"two", L"https://news.invalid/2", L"Second"},
            {9, L"three", L"", L"Third"}};
}

// Builds a ticker with a clicker and a text line and sends its requests through m_Queue. A test
// scripts the answer with SetTickerAnswer(), calls Init(), and flushes the queue when the answer
// should arrive.
class TickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        zorb::SetTickerFutureQueue(&m_Queue);
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) { m_Telemetry.push_back(event); });
        // The arguments are left, top, width and height, so the widget spans 10 to 210 across and
        // 50 to 70 down. The clicker's top lies 2 below the widget's and the text's 5 below; the
        // tests expect those offsets to be kept.
        m_Ticker->SetBox(10.0f, 50.0f, 200.0f, 20.0f, false);
        auto clickerEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        clickerEntity->SetIdentifier(qf::Symbol("CLICKER"));
        clickerEntity->SetVisible(true);
        m_Clicker = std::make_shared<UIButton>(clickerEntity);
        m_Clicker->SetBox(10.0f, 52.0f, 40.0f, 16.0f, false);
        auto textEntity = std::make_shared<scene2d_new::layouts::TextEntity>();
        textEntity->SetIdentifier(qf::Symbol("TICKER"));
        textEntity->SetVisible(true);
        m_Text = std::make_shared<scene2d_new::Text>(textEntity);
        m_Text->SetBox(10.0f, 55.0f, 40.0f, 10.0f, false);
        m_Ticker->AppendChild(m_Clicker);
        m_Ticker->AppendChild(m_Text);
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is replaced before the fixture goes away.
        zorb::InstallTelemetrySink({});
        zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, {});
        zorb::SetTickerFutureQueue(nullptr);
        // Runs whatever is still queued while the fixture's members exist.
        m_Queue.Flush();
        PlatformSettings::Get().m_Idiom = m_Idiom;
    }
    std::string Message() const { return Narrow(m_Text->GetText()); }

    FutureQueue m_Queue;
    std::vector<zorb::TelemetryEvent> m_Telemetry;
    std::shared_ptr<Ticker> m_Ticker = std::make_shared<Ticker>(nullptr);
    std::shared_ptr<UIButton> m_Clicker;
    std::shared_ptr<scene2d_new::Text> m_Text;
    // Taken when the fixture is constructed, before a test can switch the idiom to a phone, and
    // written back in TearDown().
    int32_t m_Idiom = PlatformSettings::Get().m_Idiom;
};

TEST_F(TickerTest, TheLineFollowsTheWidgetAsTheHUDSlidesIt)
{
    zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, ThreeTickers());
    m_Ticker->Init();
    m_Queue.Flush();
    // The first line starts while the widget is still sliding in from
    // above the screen, then the widget comes to rest lower down.
    m_Ticker->SetBox(10.0f, -30.0f, 200.0f, 20.0f, false);
    // Text and clicker keep their offsets of 5 and 2 from the widget's top, now at -30.
    m_Text->SetBox(10.0f, -25.0f, 40.0f, 10.0f, false);
    m_Clicker->SetBox(10.0f, -28.0f, 40.0f, 16.0f, false);
    m_Ticker->OnUpdate(Timestep(0));
    ASSERT_EQ(Message(), "First");
    m_Ticker->SetBox(10.0f, 50.0f, 200.0f, 20.0f, false);
    m_Ticker->OnUpdate(Timestep(1000));
    EXPECT_FLOAT_EQ(m_Text->GetTop(), 55.0f);
    EXPECT_FLOAT_EQ(m_Text->GetBottom(), 65.0f);
    EXPECT_FLOAT_EQ(m_Clicker->GetTop(), 52.0f);
    EXPECT_FLOAT_EQ(m_Text->GetLeft(), 162.0f);
}

TEST_F(TickerTest, AListBeforeTheFirstUpdateShowsThenAndTheLinesScrollAndCycle)
{
    ASSERT_EQ(m_Ticker->GetClicker(), m_Clicker);
    ASSERT_EQ(m_Ticker->GetText(), m_Text);
    zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, ThreeTickers());
    m_Ticker->Init();
    EXPECT_FALSE(m_Ticker->GetVisible());
    m_Queue.Flush();
    EXPECT_TRUE(m_Ticker->GetVisible());
    EXPECT_FALSE(m_Ticker->HasRequest()) << "released once answered";
    EXPECT_EQ(m_Ticker->GetCurrentIndex(), -1) << "shown on the first update";

    ASSERT_TRUE(Platform::GetPlatform()->IsTargetDeviceiPad()) << "the test platform is a tablet";
    // A step of no time starts the line without moving it. The position is measured from the
    // widget's left edge, so 200 puts the text at 10 + 200 = 210.
    m_Ticker->OnUpdate(Timestep(0));
    EXPECT_EQ(m_Ticker->GetCurrentIndex(), 0);
    EXPECT_EQ(Message(), "First");
    EXPECT_FLOAT_EQ(m_Ticker->GetSpeed(), Ticker::kTabletSpeed);
    EXPECT_FLOAT_EQ(m_Text->GetLeft(), 210.0f) << "just beyond the right edge";
    EXPECT_FLOAT_EQ(m_Text->GetTop(), 55.0f);
    EXPECT_FLOAT_EQ(m_Clicker->GetLeft(), 210.0f);
    EXPECT_FLOAT_EQ(m_Clicker->GetTop(), 52.0f);

    m_Ticker->OnUpdate(Timestep(1000));
    // A second at tablet speed takes 48 from the position, 200 to 152, and text and clicker move
    // together.
    EXPECT_FLOAT_EQ(m_Ticker->GetPosition(), 152.0f);
    EXPECT_FLOAT_EQ(m_Text->GetLeft(), 162.0f);
    EXPECT_FLOAT_EQ(m_Clicker->GetLeft(), 162.0f);

    // A line that has left the widget gives way to the next, and the last
    // to the first; a phone scrolls slower.
    PlatformSettings::Get().m_Idiom = 0;
    const char* expected[] = {"Second", "Third", "First"};
    for (const char* message : expected) {
        SCOPED_TRACE(message);
        // Ten seconds are enough for the line to leave. The next one starts in the same update at
        // exactly 200, so the overshoot is not carried over, and the speed now follows the changed
        // idiom.
        m_Ticker->OnUpdate(Timestep(10000));
        EXPECT_EQ(Message(), message);
        EXPECT_FLOAT_EQ(m_Ticker->GetPosition(), 200.0f);
        EXPECT_FLOAT_EQ(m_Ticker->GetSpeed(), Ticker::kPhoneSpeed);
    }
}

// The layout clips the line to the bar; the clicker, which a tap finds
// whatever is drawn, covers only the part of the line the bar shows.
TEST_F(TickerTest, TheLineIsTappableOnlyWhereTheBarShowsIt)
{
    zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, ThreeTickers());
    m_Ticker->Init();
    m_Queue.Flush();
    m_Ticker->OnUpdate(Timestep(0));
    ASSERT_EQ(Message(), "First");
    // A line 120 units long, starting at the widget's right edge (210).
    m_Text->SetBoxSize(120.0f, 10.0f, true);
    struct Case {
        int32_t ms;
        float textLeft;
        float clickerLeft;
        float clickerRight;
    };
    // The steps add up at 48 units a second. After 1 s the text covers 162 to 282 and the clicker
    // stops at the bar's right edge, 210. After 4 s it covers 18 to 138 and fits whole. After 5 s
    // it covers -30 to 90 and the clicker starts at the bar's left edge, 10.
    const Case cases[] = {
        {1000, 162.0f, 162.0f, 210.0f},
        {3000, 18.0f, 18.0f, 138.0f},
        {1000, -30.0f, 10.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textLeft);
        m_Ticker->OnUpdate(Timestep(c.ms));
        EXPECT_FLOAT_EQ(m_Text->GetLeft(), c.textLeft);
        // The text keeps its full width while the clicker is cut to the bar.
        EXPECT_FLOAT_EQ(m_Text->GetRight() - m_Text->GetLeft(), 120.0f);
        EXPECT_FLOAT_EQ(m_Clicker->GetLeft(), c.clickerLeft);
        EXPECT_FLOAT_EQ(m_Clicker->GetRight(), c.clickerRight);
        EXPECT_FLOAT_EQ(m_Clicker->GetTop(), 52.0f);
    }
}

TEST_F(TickerTest, TheAnswersOutcomeDecidesWhatShows)
{
    struct Case {
        const char* what;
        zorb::TickerOutcome outcome;
        bool updateFirst;
        bool visible;
        int index;
        bool requestHeld;
    };
    const Case cases[] = {
        {"a list after the first update shows at once", zorb::TickerOutcome::Finish, true, true, 0, false},
        {"a failure hides and stops", zorb::TickerOutcome::Fail, true, false, -1, false},
        {"a cancel is ignored", zorb::TickerOutcome::Cancel, true, false, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new widget for each case, so a request held after one outcome cannot affect the next.
        // It has no clicker or text child, so the outcomes are also handled without them.
        auto ticker = std::make_shared<Ticker>(nullptr);
        zorb::SetTickerAnswer(c.outcome, ThreeTickers());
        ticker->Init();
        // With an update already past, a list must start its first line on arrival instead of
        // waiting for the next update.
        if (c.updateFirst)
            ticker->OnUpdate(Timestep(16));
        m_Queue.Flush();
        EXPECT_EQ(ticker->GetVisible(), c.visible);
        EXPECT_EQ(ticker->GetCurrentIndex(), c.index);
        EXPECT_EQ(ticker->HasRequest(), c.requestHeld);
        EXPECT_EQ(ticker->GetSpeed(), c.outcome == zorb::TickerOutcome::Finish ? Ticker::kTabletSpeed : 0.0f);
    }

    // An empty list shows nothing to scroll.
    zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, {});
    m_Ticker->Init();
    m_Queue.Flush();
    m_Ticker->OnUpdate(Timestep(16));
    EXPECT_EQ(m_Ticker->GetCurrentIndex(), -1);
    EXPECT_EQ(m_Ticker->GetSpeed(), 0.0f);
}

TEST_F(TickerTest, OnlyAWebAddressIsLoggedAndOpened)
{
    // Clicked before Init(), so there is no current line whose address could be logged.
    m_Clicker->OnClick();
    EXPECT_TRUE(m_Telemetry.empty()) << "no line shown yet";

    struct Case {
        const wchar_t* address;
        bool opened;
    };
    // The scheme is matched whatever its case and must stand at the very start, so a leading space
    // is refused. A scheme with nothing after it is refused too.
    const Case cases[] = {
        {L"http://news.invalid/a", true},
        {L"HTTPS://news.invalid/b", true},
        {L"", false},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"ftp://news.invalid/c", false},
        {L"http://", false},
        {L" http://news.invalid/d", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToCString(String(c.address)).c_str());
        m_Telemetry.clear();
        zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, {{31, L"t", c.address, L"m"}});
        m_Ticker->Init();
        m_Queue.Flush();
        m_Ticker->OnUpdate(Timestep(16));
        // Makes sure a line is showing, so a missing event below can only come from its address.
        ASSERT_EQ(m_Ticker->GetCurrentIndex(), 0);
        m_Clicker->OnClick();
        // An opened line logs one event carrying the ticker's id, 31, as text; a refused one logs
        // nothing.
        const std::vector<zorb::TelemetryEvent> expected =
            c.opened ? std::vector<zorb::TelemetryEvent>{{Ticker::kTelemetryTickerClicked, 16, L"31", 0, L""}}
                     : std::vector<zorb::TelemetryEvent>{};
        EXPECT_EQ(m_Telemetry, expected);
        EXPECT_EQ(Ticker::IsOpenableAddress(c.address), c.opened);
    }
}

TEST_F(TickerTest, AWidgetGoneBeforeItsAnswerIsNotCalled)
{
    zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, ThreeTickers());
    m_Ticker->Init();
    EXPECT_TRUE(m_Ticker->HasRequest());
    // The request is still waiting in the queue when the fixture lets go of the widget and its
    // parts. There is nothing left to compare, so the test passes if the flush completes without
    // reaching the widget.
    m_Ticker.reset();
    m_Clicker.reset();
    m_Text.reset();
    m_Queue.Flush();  // the answer finds no callback
}

} // namespace
} // namespace qf::app
