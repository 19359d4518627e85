// The HUD's counters: a first refresh shows the value, later changes count
// over "ATTENTION" with refreshes ignored meanwhile, a panel without the
// clip jumps, panels hide without a save and stand still under full-screen
// notices, falling numbers are silent, the four panels read their save
// values and act on taps; the lagging bar's timing and attention sequence;
// the experience bar's first placement, level-up fill and celebration.
#include "worldview/ui/AnimatingNumberPanel.h"
#include "worldview/ui/LevelProgress.h"
#include "worldview/ui/LifepointPanel.h"
#include "worldview/ui/ProgressBarLagging.h"
#include "worldview/ui/TownValuePanel.h"
#include "worldview/ui/ZebCountPanel.h"
#include "worldview/ui/ZebcoinPanel.h"

#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "data/MetascoreData.h"
#include "game/IGameApplication.h"
#include "notifications/NotificationDirectorTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "store/CurrencyStoreShowing.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/TextNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// A director whose shown notice's flags the test sets; it records the
// counters' dialogs.
class CounterDirector final : public test::FlagNotificationDirector {
public:
    // The director registers itself for as long as it lives, so panels that look up the current
    // director reach this one. The fixture holds it as a member, which gives each test its own
    // empty dialog list.
    CounterDirector() { Register(this); }
    ~CounterDirector() { Deregister(this); }
    void AddTownValueRewardDialog(int32_t value, int32_t reward) override
    {
        // A dialog is kept as its name and numbers in one string, so a test compares a whole list
        // at once: a value of 7890 with reward 0 becomes "TownValue 7890 0".
        m_Dialogs.push_back("TownValue " + std::to_string(value) + " " + std::to_string(reward));
    }
    void AddZebCountDialog(int32_t count) override { m_Dialogs.push_back("ZebCount " + std::to_string(count)); }

    std::vector<std::string> m_Dialogs;
};

// The application's currency store pages, by context.
class StoreApplication final : public IGameApplication {
public:
    // Registration follows the object's lifetime, so a test that wants store pages recorded
    // declares one as a local before it taps a panel.
    StoreApplication() { RegisterApplication(this); }
    ~StoreApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    void CreateMTXBuyLayer(const CString& storeName) override { m_StorePages.push_back(storeName.c_str()); }
    std::vector<std::string> m_StorePages;
};

// A counter whose number the test sets.
class ScriptedPanel final : public AnimatingNumberPanel {
public:
    using AnimatingNumberPanel::AnimatingNumberPanel;
    int GetValue() const override { return m_Value; }
    // Changing the number alone does nothing on screen. The panel reads it through GetValue when
    // it is refreshed, so tests set it first and then send the event.
    int m_Value = 0;
};

// A widget entity whose children play the given clips.
std::shared_ptr<SubLayoutEntity> EntityWithClips(std::initializer_list<std::pair<const char*, float>> clips,
                                                 const char* name = "")
{
    // The entity is made visible because hiding is itself under test, and a panel that starts
    // hidden stays hidden. Clip lengths are in seconds, while the panels and bars count in
    // milliseconds: 0.5f becomes a count of 500 ms.
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    entity->SetVisible(true);
    entity->SetIdentifier(qf::Symbol(name));
    for (const auto& [clip, seconds] : clips)
        entity->AddChildClip(qf::Symbol(clip), seconds);
    return entity;
}

// A text box with its text node, named `name`.
std::shared_ptr<TextBox> MakeTextBox(const char* name)
{
    // The text node is appended by hand, since there is no layout to supply one. The name matters
    // to the owners: panels and the experience bar pick their text boxes by it.
    auto box = std::make_shared<TextBox>(EntityWithClips({{"ATTENTION", 0.5f}}, name));
    box->AppendChild(std::make_shared<scene2d_new::Text>(nullptr));
    return box;
}

std::string Shown(const AnimatingNumberPanel& panel)
{
    const auto& text = panel.GetTextBox() ? panel.GetTextBox()->GetTextNode() : nullptr;
    return text ? std::string(StringToCString(text->GetText()).c_str()) : "<none>";
}

// Holds the surroundings a counter reads: an engine with a save, a notification director and a
// sound recorder. The experience bar's fixture derives from it and adds the level curve.
class HUDCounterTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
    }
    void TearDown() override
    {
        // The save is taken out of the engine before the base fixture is torn down, the reverse of
        // the order in SetUp.
        m_Engine.SetSaveGame(nullptr);
        test::SaveGameTest::TearDown();
    }

    // A panel with an "ATTENTION" of 0.5 s and the built-in number format.
    std::shared_ptr<ScriptedPanel> MakePanel(int value, std::shared_ptr<SubLayoutEntity> entity = nullptr)
    {
        auto panel = std::make_shared<ScriptedPanel>(entity ? entity : EntityWithClips({{"ATTENTION", 0.5f}}));
        // The number must be set before the text box is appended, because appending already writes
        // the current value into the box. Set afterwards, the box would start with "0".
        panel->m_Value = value;
        panel->AppendChild(MakeTextBox("TEXT"));
        return panel;
    }
    // A refresh event stands in for the game's own. It makes a panel compare its value with what
    // it shows, while the passing of time comes separately through OnUpdate.
    static void Refresh(AnimatingNumberPanel& panel) { panel.OnEvent(RefreshEvent(0)); }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    CounterDirector m_Director;
    sound::RecordingSoundManager m_Sounds;
};

TEST_F(HUDCounterTest, AFirstRefreshShowsTheValueAndLaterChangesCountOverTheAttentionClip)
{
    // The first refresh must not count up from the starting 100, so the panel begins with its
    // show-at-once flag. That refresh uses it up, and the next change is the first to animate.
    const auto panel = MakePanel(100);
    EXPECT_EQ(Shown(*panel), "100") << "the text box shows the value as it is appended";
    EXPECT_EQ(panel->GetFlags(), AnimatingNumberPanel::FlagShowNextAtOnce);

    struct Step {
        const char* what;
        int value;   // the number before the step; -1 leaves it
        int frameMs; // a frame after the refresh; -1 for none
        std::string shown;
        bool counting;
    };
    // The steps share one panel and build on each other, so their order matters. From 1000 to 2000
    // over 500 ms, 250 ms gives 1500 and 375 ms gives 1750. At exactly 500 ms the target shows but
    // the count still runs; one more millisecond ends it. The last step starts anew from 2000
    // towards 5000, and 50 ms is a tenth of the way: 2300.
    const Step steps[] = {
        {"the first refresh shows at once", 1000, -1, "1,000", false},
        {"a change starts a count of 500 ms", 2000, -1, "1,000", true},
        {"half way", -1, 250, "1,500", true},
        {"a change during the count is ignored", 5000, 125, "1,750", true},
        {"the count's end still shows the target", -1, 125, "2,000", true},
        {"past the end the count stops", -1, 1, "2,000", false},
        {"the next refresh picks the change up", -1, 50, "2,300", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.value >= 0)
            panel->m_Value = s.value;
        // Every step refreshes, also those that leave the number alone. This shows that repeated
        // refreshes neither restart nor redirect a running count.
        Refresh(*panel);
        if (s.frameMs >= 0)
            panel->OnUpdate(Timestep(s.frameMs));
        EXPECT_EQ(Shown(*panel), s.shown);
        EXPECT_EQ((panel->GetFlags() & AnimatingNumberPanel::FlagCounting) != 0, s.counting);
        EXPECT_EQ(panel->IsEnabled(), !s.counting) << "the button waits for the count";
    }
    // The change to 5000 came in mid-count and was ignored then, yet it is not lost: the refresh
    // after the count reads the value again and takes 2000, the old target, as its start.
    EXPECT_EQ(panel->GetStartValue(), 2000);
    EXPECT_EQ(panel->GetTargetValue(), 5000);
    EXPECT_EQ(panel->GetDuration(), 500u);

    // A frozen panel keeps its explicit value; finishing ends a count at once.
    panel->FinishInterpolating();
    EXPECT_EQ(Shown(*panel), "5,000");
    // An explicit value detaches the panel from GetValue. The 7 set next must not appear, neither
    // at the refresh nor after 600 ms, which is longer than a whole count.
    panel->SetValue(42);
    panel->m_Value = 7;
    Refresh(*panel);
    panel->OnUpdate(Timestep(600));
    EXPECT_EQ(Shown(*panel), "42");
}

TEST_F(HUDCounterTest, APanelWithoutALengthyAttentionClipJumpsAndTheStoreKeepsItsButtonDisabled)
{
    struct Case {
        const char* what;
        std::shared_ptr<SubLayoutEntity> entity;
    };
    // The clip's length is the count's duration in whole milliseconds. 0.0004 s is 0.4 ms and
    // leaves no duration, so it has to behave like a missing clip rather than start a count of
    // zero length.
    const Case cases[] = {
        {"no ATTENTION", EntityWithClips({{"IDLE", 1.0f}})},
        {"an ATTENTION of length 0", EntityWithClips({{"ATTENTION", 0.0f}})},
        {"an ATTENTION shorter than a millisecond", EntityWithClips({{"ATTENTION", 0.0004f}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto panel = MakePanel(10, c.entity);
        // This refresh uses up the show-at-once flag. Without it the jump to 20 would prove
        // nothing, as a first refresh jumps with any clip.
        Refresh(*panel);
        panel->m_Value = 20;
        Refresh(*panel);
        EXPECT_EQ(Shown(*panel), "20");
        EXPECT_EQ(panel->GetFlags() & AnimatingNumberPanel::FlagCounting, 0);
        // An idle panel would enable its button again on the next frame. The flag has to win over
        // that, so the check comes after an update.
        panel->SetNeverClickable(true);
        panel->OnUpdate(Timestep(16));
        EXPECT_FALSE(panel->IsEnabled());
    }
}

TEST_F(HUDCounterTest, PanelsHideWithoutASaveStayHiddenAndStandStillUnderAFullScreenNotice)
{
    struct Case {
        const char* what;
        bool save;
        int32_t noticeFlags;
        bool visibleBefore;
        bool visibleAfter;
        std::string shown;
    };
    // The shown text tells whether the refresh got as far as reading the value: "1" was written
    // when the text box was appended, "2" can come from the refresh alone. The flag 0x100 is there
    // as one that differs from the full-screen flag.
    const Case cases[] = {
        {"shown with a save", true, 0, true, true, "2"},
        {"no save hides", false, 0, true, false, "1"},
        {"a hidden panel stays hidden", true, 0, false, false, "1"},
        {"a full-screen notice leaves it alone", true, NOTIFICATION_FLAG_FULLSCREEN, true, true, "1"},
        {"another notice does not", true, 0x100, true, true, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No clips means no count, so an accepted change is visible right after the refresh
        // without a frame.
        const auto panel = MakePanel(1, EntityWithClips({}));
        panel->SetVisible(c.visibleBefore);
        // Each case sets the save and the notice flags anew, so the case without a save does not
        // affect those after it.
        m_Engine.SetSaveGame(c.save ? m_Save : nullptr);
        m_Director.m_Flags = c.noticeFlags;
        panel->m_Value = 2;
        Refresh(*panel);
        EXPECT_EQ(panel->GetVisible(), c.visibleAfter);
        EXPECT_EQ(Shown(*panel), c.shown);
    }
    m_Director.m_Flags = 0;
}

TEST_F(HUDCounterTest, OnlyARisingNumberSoundsItsClips)
{
    const auto panel = MakePanel(500);
    // Gets the immediate first display out of the way, so that both cases below are ordinary
    // changes with a direction.
    Refresh(*panel);
    struct Case {
        int value;
        size_t sounds;
    };
    for (const Case& c : {Case{200, 0}, Case{900, 1}}) {
        SCOPED_TRACE(c.value);
        m_Sounds.m_Played.clear();
        panel->m_Value = c.value;
        Refresh(*panel);
        // Plays the sound a clip would trigger during the count. The panel lets it through
        // depending on the count's direction: 500 to 200 is silent, 200 to 900 sounds once.
        panel->PlaySound(Symbol("SOUND_UI_MAINHUD_COUNTER"));
        EXPECT_EQ(m_Sounds.m_Played.size(), c.sounds);
        // Ends the count so that the next case starts from this case's value. Otherwise the
        // refresh to 900 would fall into the running count and be ignored.
        panel->FinishInterpolating();
    }
}

TEST_F(HUDCounterTest, TheFourPanelsReadTheirSaveValuesAndActOnTaps)
{
    StoreApplication application;
    m_Save->SetMoney(1234);
    m_Save->SetLifestylePoints(56);
    m_Save->SetTownmapValue(7890);
    // Panels are made by a function so that each is created inside its own case, after the
    // recorders are cleared. The two currencies expect a store page and no dialog, the two town
    // counters a dialog and no page.
    struct Case {
        const char* what;
        std::function<std::shared_ptr<AnimatingNumberPanel>()> make;
        int value;
        std::vector<std::string> storePages;
        std::vector<std::string> dialogs;
        const char* sound;
    };
    const Case cases[] = {
        {"Zebcoins", [] { return std::make_shared<ZebcoinPanel>(nullptr); }, 1234, {"ZebcoinPanel"}, {},
         "sound/ui/mainhud/gotomtx"},
        {"lifestyle points", [] { return std::make_shared<LifepointPanel>(nullptr); }, 56, {"LifepointPanel"}, {},
         "sound/ui/mainhud/gotomtx"},
        // The empty reward table's next reward is the sentinel, without points.
        {"town value", [] { return std::make_shared<TownValuePanel>(nullptr); }, 7890, {}, {"TownValue 7890 0"},
         "sound/ui/generic/selectitem"},
        {"Zebs", [] { return std::make_shared<ZebCountPanel>(nullptr); }, m_Save->GetTownmapZebCount(), {},
         {"ZebCount " + std::to_string(m_Save->GetTownmapZebCount())}, "sound/ui/generic/selectitem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        application.m_StorePages.clear();
        m_Director.m_Dialogs.clear();
        m_Sounds.m_Played.clear();
        const auto panel = c.make();
        EXPECT_EQ(panel->GetValue(), c.value);
        panel->OnClick();
        EXPECT_EQ(application.m_StorePages, c.storePages);
        EXPECT_EQ(m_Director.m_Dialogs, c.dialogs);
        // Asserted rather than expected, because the next line reads the first entry and must not
        // run on an empty list.
        ASSERT_EQ(m_Sounds.m_Played.size(), 1u);
        EXPECT_EQ(m_Sounds.m_Played[0].m_Event, c.sound);
        // The same panel is asked again without a save, which shows that it looks the save up on
        // each call. The save is put back for the next case.
        m_Engine.SetSaveGame(nullptr);
        EXPECT_EQ(panel->GetValue(), 0) << "no save, no value";
        m_Engine.SetSaveGame(m_Save);
    }
}

// ---- the lagging bar ----

class LaggingBarTest : public testing::Test {
protected:
    // Both helpers follow the bar pointers unchecked. The entity brings no bars of its own, so a
    // test must call SnapProgress, which makes them, before it uses either.
    float Back() const { return m_Bar->GetBackBar()->GetProgress(); }
    float Fore() const { return m_Bar->GetForeBar()->GetProgress(); }

    std::shared_ptr<ProgressBarLagging> m_Bar =
        std::make_shared<ProgressBarLagging>(EntityWithClips({{"ATTENTION", 0.5f}, {"PROGRESS", 1.0f}}));
};

TEST_F(LaggingBarTest, TheBackBarJumpsAndTheForeBarHoldsThenCatchesUp)
{
    // The snap puts both bars at 0.2 without lag, which gives the fore bar a known place to hold
    // at when the target moves.
    m_Bar->SnapProgress(0.2f);
    ASSERT_TRUE(m_Bar->GetBackBar() && m_Bar->GetForeBar()) << "missing bars are made";
    m_Bar->SetProgress(0.6f);
    struct Step {
        int frameMs;
        float fore;
    };
    // The fore bar holds for 500 ms, then moves linearly over 750 ms.
    const Step steps[] = {{0, 0.2f}, {250, 0.2f}, {250, 0.2f}, {375, 0.4f}, {300, 0.56f}, {75, 0.6f}, {100, 0.6f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frameMs);
        m_Bar->OnUpdate(Timestep(s.frameMs));
        EXPECT_FLOAT_EQ(Back(), 0.6f);
        EXPECT_NEAR(Fore(), s.fore, 1e-5f);
    }
    EXPECT_EQ(m_Bar->GetLagTime(), 0);

    m_Bar->SetProgress(1.5f);
    EXPECT_FLOAT_EQ(m_Bar->GetTarget(), 1.0f) << "clamped";
    EXPECT_EQ(m_Bar->GetLagTime(), ProgressBarLagging::kLagMs);
    m_Bar->SetProgress(1.0f);
    EXPECT_EQ(m_Bar->GetLagTime(), ProgressBarLagging::kLagMs) << "the target again is ignored";
    m_Bar->SnapProgress(1.5f);
    EXPECT_FLOAT_EQ(m_Bar->GetTarget(), 1.5f) << "a snap is not clamped";
    EXPECT_EQ(m_Bar->GetLagTime(), 0);
}

TEST_F(LaggingBarTest, FiveAttentionPlaysThenTheForeBarRefillsFromEmpty)
{
    m_Bar->SnapProgress(0.8f);
    m_Bar->ShowAttention();
    EXPECT_EQ(m_Bar->GetAttentionCount(), ProgressBarLagging::kAttentionPlays);
    // The target may change while the attention plays. The frame of 2000 ms is longer than the
    // hold and the move together (1250 ms), so the fore bar would have arrived if the attention
    // did not stop it.
    m_Bar->SetProgress(0.5f);
    m_Bar->OnUpdate(Timestep(2000));
    EXPECT_FLOAT_EQ(Fore(), 0.8f) << "the bars stand still during the attention";
    // Starts at 1 to report all plays but the last, since the last one has effects of its own: it
    // empties the fore bar, puts the back bar at the new target and starts the usual hold and
    // move.
    for (int play = 1; play < ProgressBarLagging::kAttentionPlays; ++play)
        m_Bar->FinishedAttention();
    EXPECT_EQ(m_Bar->GetAttentionCount(), 1);
    m_Bar->FinishedAttention();
    EXPECT_EQ(m_Bar->GetAttentionCount(), 0);
    EXPECT_FLOAT_EQ(Fore(), 0.0f);
    EXPECT_FLOAT_EQ(Back(), 0.5f);
    m_Bar->OnUpdate(Timestep(500));
    EXPECT_FLOAT_EQ(Fore(), 0.0f);
    m_Bar->OnUpdate(Timestep(750));
    EXPECT_FLOAT_EQ(Fore(), 0.5f);
    m_Bar->FinishedAttention();
    EXPECT_EQ(m_Bar->GetAttentionCount(), 0) << "an end nothing waits for changes nothing";
}

// ---- the experience bar ----

class LevelProgressTest : public HUDCounterTest {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the save that the next line changes. The text
        // boxes are appended here under the names the experience bar looks for.
        HUDCounterTest::SetUp();
        m_Save->EnableMetascore(true);
        m_Curve.LoadMetascoreData();
        // The curve is a global pointer. The former one is kept and restored in TearDown, before
        // m_Curve is destroyed, so later tests don't read a dead object.
        m_PreviousCurve = MetascoreData::m_Instance;
        MetascoreData::m_Instance = &m_Curve;
        m_Progress->AppendChild(MakeTextBox("LEVELSTAT_PERCENTAGE"));
        m_Progress->AppendChild(MakeTextBox("LEVELSTAT_NUMBER"));
        ASSERT_TRUE(m_Progress->GetPercentText() && m_Progress->GetLevelText());
    }
    void TearDown() override
    {
        MetascoreData::m_Instance = m_PreviousCurve;
        // The store's showing state is global too and would suppress the level-up fill in later
        // tests.
        SetCurrencyStoreShowing(false);
        HUDCounterTest::TearDown();
    }
    void Refresh() { m_Progress->OnEvent(RefreshEvent(0)); }
    // Experience for a fraction of the current level's requirement.
    void SetFraction(float fraction)
    {
        const int required = m_Save->GetProgress().GetXPRequiredForNextLevel();
        ASSERT_GT(required, 0);
        m_Save->AdjustMetascoreXPNoTelemetry(int(fraction * float(required)) - m_Save->GetMetascoreXP());
    }

    MetascoreData m_Curve;
    MetascoreData* m_PreviousCurve = nullptr;
    std::shared_ptr<LevelProgress> m_Progress =
        std::make_shared<LevelProgress>(EntityWithClips({{"IDLE", 1.0f}}));
};

TEST_F(LevelProgressTest, TheFirstRefreshPlacesTheBarAndALevelUpFillsItUntilTheCelebrationEnds)
{
    m_Save->SetMetascoreLevel(2);
    SetFraction(0.25f);
    Refresh();
    const auto bar = m_Progress->GetBar();
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->GetTarget(), 0.25f);
    EXPECT_EQ(bar->GetLagTime(), 0) << "placed without lag";
    EXPECT_EQ(m_Progress->GetLevelUpState(), LevelProgress::LevelUpNone);
    EXPECT_EQ(m_Progress->GetLastLevel(), 2);

    SetFraction(0.5f);
    Refresh();
    EXPECT_FLOAT_EQ(bar->GetTarget(), 0.5f);

    // Level and experience change together before one refresh. The fill takes precedence over the
    // new fraction, so the target is 1.0 and not 0.1, and a further refresh must not pull the bar
    // back.
    m_Save->SetMetascoreLevel(3);
    SetFraction(0.1f);
    Refresh();
    EXPECT_EQ(m_Progress->GetLevelUpState(), LevelProgress::LevelUpFilling);
    EXPECT_FLOAT_EQ(bar->GetTarget(), 1.0f) << "the bar fills to full";
    Refresh();
    EXPECT_FLOAT_EQ(bar->GetTarget(), 1.0f) << "and stays there";

    // The celebration is started and stopped by hand here. It empties the bar's target, and the
    // real fraction of 0.1 returns with the first refresh after the stop.
    m_Progress->PlayXPAttention();
    EXPECT_EQ(m_Progress->GetLevelUpState(), LevelProgress::LevelUpAttention);
    EXPECT_EQ(bar->GetAttentionCount(), ProgressBarLagging::kAttentionPlays);
    EXPECT_FLOAT_EQ(bar->GetTarget(), 0.0f);
    m_Progress->StopLevelUpAnimation();
    Refresh();
    EXPECT_FLOAT_EQ(bar->GetTarget(), 0.1f);
}

TEST_F(LevelProgressTest, BehindTheCurrencyStoreTheLevelChangesWithoutTheFill)
{
    m_Save->SetMetascoreLevel(2);
    SetFraction(0.3f);
    Refresh();
    // Must be set before the refresh that sees the new level. The level is still recorded as the
    // last one, so closing the store does not bring a late level-up fill.
    SetCurrencyStoreShowing(true);
    m_Save->SetMetascoreLevel(3);
    SetFraction(0.4f);
    Refresh();
    EXPECT_EQ(m_Progress->GetLastLevel(), 3);
    EXPECT_EQ(m_Progress->GetLevelUpState(), LevelProgress::LevelUpNone);
    EXPECT_FLOAT_EQ(m_Progress->GetBar()->GetTarget(), 0.4f);
}

TEST_F(LevelProgressTest, ANeedOfNothingShowsAFullBarAndNoSaveHidesTheTexts)
{
    // A requirement of zero can't be divided by, so the bar shows as full.
    MetascoreData::m_Instance = nullptr;  // level 0 then needs nothing
    m_Save->SetMetascoreLevel(0);
    Refresh();
    EXPECT_FLOAT_EQ(m_Progress->GetBar()->GetTarget(), 1.0f);

    m_Engine.SetSaveGame(nullptr);
    Refresh();
    EXPECT_FALSE(m_Progress->GetPercentText()->GetVisible());
    EXPECT_FALSE(m_Progress->GetLevelText()->GetVisible());
    EXPECT_FALSE(m_Progress->GetBar()->GetVisible());
}

} // namespace
} // namespace qf::app
