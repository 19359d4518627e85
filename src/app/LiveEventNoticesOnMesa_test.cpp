// The live events' notices as the player sees them: the winter event's own
// notice and its paged reward notice, made by the live events from the
// shipped database and the published layouts, with the events' pack, the
// game's English texts and the two-locale fixture's fonts, drawn on Mesa,
// compared with their kept frames and probed where the timer, the progress
// and the pages show.
#include "RecordingNotificationDirector.h"
#include "goals/live/TimedEventData.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "data/Triggers.h"
#include "game/Time.h"
#include "TestAppEngine.h"
#include "VNStdC/DateTime.h"
#include "goals/ui/PagedRewardNotification.h"
#include "goals/ui/TimedEventNotification.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "savegame/SaveGame.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/serialization/Database.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"
#include "ui/StringHelper.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// The fixture sets the process's time zone.
ZT_EACH_TEST_ALONE(LiveEventNoticesOnMesa);

namespace qf::app {
namespace {

// The notices' own sizes.
constexpr int kNoticeWidth = 320;
constexpr int kPagedWidth = 340;
constexpr int kPagedHeight = 290;

// The live events of the game, installed in its place while the test runs.
class ShippedEvents final : public TimedEventData {
public:
    ShippedEvents() { Install(this); }
    ~ShippedEvents() override { Install(nullptr); }
};

bool NoticeGold(uint32_t pixel)
{
    const uint32_t red = (pixel >> 24) & 0xFFu;
    const uint32_t green = (pixel >> 16) & 0xFFu;
    const uint32_t blue = (pixel >> 8) & 0xFFu;
    return red > 200 && green > 160 && blue < 120;
}

String NoticeText(LayoutWidget& widget, const char* node)
{
    const auto text = widget.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
    return text ? text->GetText() : String(L"(none)");
}

class LiveEventNoticesOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        m_HadZone = zone != nullptr;
        m_Zone = zone ? zone : "";
        setenv("TZ", "UTC0", 1);
        tzset();
        ASSERT_TRUE(m_Frame.IsValid());
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        // The game's own English texts over the fixture's, and the new
        // game's template.
        const std::string published = ZT_PUBLISHED_CONTENT_DIR;
        auto files = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(files, CString((published + "/strings/en").c_str()), "/published");
        VFS::GetVFS()->Mount(files, CString((published + "/savegames").c_str()), "/published/savegames");
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        // Drawn afresh in this test's context, should an earlier test have
        // loaded the pack.
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->ReloadTexturePack(kEventsPack);

        // Ten days into the winter event (1 December 2026 to 8 January 2027),
        // at noon on 11 December, on a save past the event's level lock.
        VN::StdC::DateTime now(0);
        now.Set(2026, 12, 11, 12, 0, 0);
        Time::Get().SetFixedNowUTC(now.GetSeconds() - Time::GetTzOffset());
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Save->SetMetascoreLevel(8);
        m_Engine.SetSaveGame(m_Save);
        Triggers::Get().ReloadTriggers();
        ASSERT_TRUE(m_Events.GetDatabase().Reload("/published/data/timed_events.sb"));
        INotificationDirector::Register(&m_Director);
    }

    void TearDown() override
    {
        if (m_Shown)
            m_Layer.RemoveLayoutChild(m_Shown);
        INotificationDirector::Deregister(&m_Director);
        m_Engine.SetSaveGame(nullptr);
        Time::Get().ClearFixedNowUTC();
        if (m_HadZone)
            setenv("TZ", m_Zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Puts the notice on the test's layer, updates it once and draws it.
    void ShowAndDraw(const std::shared_ptr<NotificationWidget>& notice, m3g::FramePixels& pixels)
    {
        m_Shown = notice;
        m_Layer.SetSize(kPagedWidth, kPagedHeight);
        m_Layer.AddLayoutChild(notice);
        m_Layer.OnUpdate(Timestep(16));
        ASSERT_TRUE(m_Frame.Draw(m_Layer, pixels));
    }

    // The UI library's definition of `key` with the given overrides and
    // first argument, as a library reference in the database would give it.
    OverridableObject Definition(const char* key, const serialization::Object& overrides, const char* argument)
    {
        const auto found = m_Events.GetUILibrary().find(Symbol(key));
        if (found == m_Events.GetUILibrary().end())
            return OverridableObject();
        return OverridableObject(found->second, overrides, CString(argument), CString(), CString());
    }

    static constexpr const char* kEventsPack = "/published/texturepacks_ui/events_special.m3g";

    zt::LayerMesaFrame m_Frame{kPagedWidth, kPagedHeight};
    bool m_HadZone = false;
    std::string m_Zone;
    // The game's whole table of widget classes.
    LayoutFactoryTestApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    ShippedEvents m_Events;
    RecordingNotificationDirector m_Director;
    serialization::Database m_Overrides;
    LayoutLayer m_Layer{"live event notices"};
    std::shared_ptr<NotificationWidget> m_Shown;
};

TEST_F(LiveEventNoticesOnMesa, TheWinterNoticeShowsItsTimerAndHalfTheFestivalDone)
{
    serialization::Object overrides = m_Overrides.CreateObject();
    overrides.Set("title", Symbol("STRING_EVENT_WINTER_TITLE"));
    overrides.Set("thumbnail", CString("event_winter_prize"));
    overrides.Set("progress", CString("6"));
    const OverridableObject definition = Definition("UI_EVENT_NOTIFICATION", overrides, "WINTER");
    ASSERT_TRUE(definition.IsValid());
    const auto notice = std::dynamic_pointer_cast<TimedEventNotification>(m_Events.DisplayNotification(definition));
    ASSERT_TRUE(notice);
    ASSERT_EQ(m_Director.GetQueue().size(), 1u);

    // The texts the customization wrote: the event's title and message, the
    // time left to the event's end and half of the twelve steps.
    const StringHelper& strings = StringHelper::GetInstance();
    const int remaining = m_Events.GetTimeRemainingForEvent(Symbol("EVENT_WINTER"));
    EXPECT_EQ(remaining, 27 * 86400 + 12 * 3600);
    String timer = strings.GetLocalizedString(Symbol("STRING_EVENT_TIME_LEFT"));
    timer.replace(timer.find(L"{0}"), 3, strings.TimerStringLimitedHighestDenominations(remaining, 2));
    EXPECT_EQ(NoticeText(*notice, "TIMER"), timer);
    EXPECT_EQ(NoticeText(*notice, "TITLE"), String(L"Winter Festival"));
    EXPECT_EQ(NoticeText(*notice, "MESSAGE"), strings.GetLocalizedString(Symbol("STRING_EVENT_WINTER_MESSAGE")));
    EXPECT_EQ(NoticeText(*notice, "PERCENT"), strings.FloatToPercentString(0.5f));
    const auto bar = notice->GetCastNodeNoCreate<ProgressBar>(CString("PROGRESS"));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f);

    m3g::FramePixels pixels;
    ASSERT_NO_FATAL_FAILURE(ShowAndDraw(notice, pixels));

    // Probes: the bar is gold a quarter along and dark three quarters along;
    // the banner from the events' pack shows at the top; the timer's text
    // lights its line.
    const auto bounds = bar->GetBounds();
    const int y = bounds.y + bounds.height / 2;
    EXPECT_TRUE(NoticeGold(pixels.GetPixel(bounds.x + bounds.width / 4, y)));
    EXPECT_FALSE(NoticeGold(pixels.GetPixel(bounds.x + bounds.width * 3 / 4, y)));
    const uint32_t banner = pixels.GetPixel(kNoticeWidth - 50, 12);
    EXPECT_GT((banner >> 8) & 0xFFu, 0xC0u) << std::hex << banner;
    const auto timerNode = notice->GetCastNodeNoCreate<scene2d_new::Text>(CString("TIMER"));
    ASSERT_TRUE(timerNode);
    const auto timerBox = timerNode->GetBounds();
    int lit = 0;
    for (int x = timerBox.x; x < timerBox.x + timerBox.width; ++x)
        lit += NoticeGold(pixels.GetPixel(x, timerBox.y + timerBox.height / 2)) ? 1 : 0;
    EXPECT_GT(lit, 3);
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/app/testdata/gl-references/LiveEventNotice.png"));
}

TEST_F(LiveEventNoticesOnMesa, TheWinterRewardsOnTheirSecondPage)
{
    const OverridableObject definition = Definition("UI_WINTER_REWARDS", serialization::Object(), "");
    ASSERT_TRUE(definition.IsValid());
    // The second page's prize is won: its toggle shows the unlocked look.
    Triggers::Get().Add(Symbol("EVENT_WINTER_FISH_DONE"), Symbol(), ISaveGame::TriggerData::kLasting, 0, -1);
    const auto notice = std::dynamic_pointer_cast<PagedRewardNotification>(m_Events.DisplayNotification(definition));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->GetToggles());

    m3g::FramePixels pixels;
    // The first frame lays the pages out.
    ASSERT_NO_FATAL_FAILURE(ShowAndDraw(notice, pixels));
    // The player picks the second page's toggle; the list settles there.
    notice->SelectItem(PagedRewardNotification::PageName(1));
    for (int update = 0; update < 30; ++update)
        m_Layer.OnUpdate(Timestep(33));
    const auto scroller = notice->GetScroller();
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->GetPageCount(), 2);
    EXPECT_EQ(scroller->GetCurentPage(), 1);
    EXPECT_EQ(NoticeText(*notice, "TITLE"), String(L"Bobble hat"));

    ASSERT_TRUE(m_Frame.Draw(m_Layer, pixels));
    // Probes: the second toggle is lit gold round its green unlocked face;
    // the first is not lit.
    const auto& toggles = notice->GetToggles()->GetToggles();
    ASSERT_GE(toggles.size(), 2u);
    const auto first = toggles[0]->GetBounds();
    const auto second = toggles[1]->GetBounds();
    EXPECT_TRUE(NoticeGold(pixels.GetPixel(second.x + 1, second.y + second.height / 2)));
    EXPECT_FALSE(NoticeGold(pixels.GetPixel(first.x + 1, first.y + first.height / 2)));
    const uint32_t face = pixels.GetPixel(second.x + 4, second.y + 4);
    EXPECT_GT((face >> 16) & 0xFFu, (face >> 24) & 0xFFu) << std::hex << face;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/app/testdata/gl-references/PagedRewardNoticePageTwo.png"));
    // The won prize's toggle plays the unlocked clips; the other its own.
    EXPECT_EQ(toggles[1]->GetCurrentAnimation(), Symbol("ACTIVE_UNLOCKED"));
    EXPECT_EQ(toggles[0]->GetCurrentAnimation(), Symbol("IDLE"));

    // Picking the shown page's toggle again does not move the list.
    notice->PageImageSelected(toggles[1].get());
    EXPECT_EQ(scroller->GetDragState(), PagedScrollList::DragIdle);
    m_Layer.OnUpdate(Timestep(33));
    EXPECT_EQ(scroller->GetCurentPage(), 1);
    // Picking the first page's toggle goes back to it and its title.
    notice->PageImageSelected(toggles[0].get());
    EXPECT_EQ(scroller->GetDragState(), PagedScrollList::DragSettling);
    for (int update = 0; update < 30; ++update)
        m_Layer.OnUpdate(Timestep(33));
    EXPECT_EQ(scroller->GetCurentPage(), 0);
    EXPECT_EQ(NoticeText(*notice, "TITLE"), String(L"Festival present"));
}

} // namespace
} // namespace qf::app
