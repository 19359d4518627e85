// The game scene's return to play over a saved household: the people's
// catch-up passes, the greeting or the resume ad with the gifts, the routing
// of a start from a notification, and the town-map intro's triggers and end.
#include "RecordingNotificationDirector.h"
#include "app/SceneGameEventsTestScene.h"

#include "RecordingLiveEvents.h"
#include "RecordingSoundManager.h"

#include "savegame/ZebRecord.h"
#include "game/Alarm.h"
#include "game/Time.h"
#include "goals/live/GoalKeeper.h"
#include "goals/live/WhatsNew.h"
#include "notifications/ui/GameLayer.h"
#include "platform/linux/LocalNotificationScheduler.h"
#include "qf/ConsoleListener.h"
#include "qf/LocalNotification.h"
#include "qf/LogBuffer.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "qf/LayerEvents.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/ITownMapScene.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <gtest/gtest.h>

namespace qf::app::test {
namespace {

// Seconds, not milliseconds: people's stamps are this value times 1000, a product that needs the
// 64-bit type.
constexpr int64_t kResumeNow = 2000000000;

// Holds the clock still at kResumeNow and sets the welcome-back break to 600 seconds, so a test
// decides by itself how much time has passed. Both are process-wide settings, which is why
// TearDown has to undo them.
class SceneGameResumeTest : public SceneGameEventsTest {
public:
    void SetUp() override
    {
        SceneGameEventsTest::SetUp();
        // Read before the next line overwrites it; TearDown writes this value back.
        m_BreakBefore = Tweaks::UI_WELCOMEBACK_BREAK;
        Tweaks::UI_WELCOMEBACK_BREAK = 600;
        Time::m_Time.SetWaitingForServer(false);
        Time::Get().SetFixedNowUTC(kResumeNow);
        // Taken after the clock is fixed, so the snapshot stands at kResumeNow and later breaks
        // are measured from there. LongBreak moves the clock 601 seconds on, one more than the 600
        // set above.
        Time::Get().TakeSnapshot();
    }
    void TearDown() override
    {
        // The clock and the tweak outlive the fixture, so they are put back here, or later tests
        // in the same process would run with them.
        Time::Get().ClearFixedNowUTC();
        Tweaks::UI_WELCOMEBACK_BREAK = m_BreakBefore;
        SceneGameEventsTest::TearDown();
    }

    // The people entered, each last brought up to date `behind` seconds ago.
    void EnterAll(int64_t behind)
    {
        // For 90 seconds behind, the stamp becomes (2000000000 - 90) * 1000 = 1999999910000 ms.
        for (const char* id : { "ANN", "BOB", "CAL" })
            Enter(id)->m_LastUpdateTime = (kResumeNow - behind) * 1000;
    }

    // The people in the order their catch-up passes ran, one entry a pass, taken from the scene's
    // log. The prefix "restore:" is 8 characters long, so "restore:ANN" gives "ANN"; other log
    // entries are passed over.
    std::vector<std::string> Restored() const
    {
        std::vector<std::string> restored;
        for (const std::string& entry : m_Scene->m_Log)
            if (entry.rfind("restore:", 0) == 0)
                restored.push_back(entry.substr(8));
        return restored;
    }

    // A long break since the snapshot.
    static void LongBreak() { Time::Get().SetFixedNowUTC(kResumeNow + 601); }

    // The game was opened from this alarm.
    void OpenedFrom(const char* zeb, const char* scene)
    {
        AppEngine::HostLinks links;
        // The lambda keeps the bare pointers, not copies of the text, and runs later, during the
        // resume. The strings must therefore live until then, as the literals in the callers do.
        // Returning true reports that there is an alarm to start from.
        links.m_GetStartupAlarmData = [zeb, scene](Alarm::AlarmData& alarm) {
            alarm.m_ZebId = Symbol(zeb);
            alarm.m_SceneId = Symbol(scene);
            return true;
        };
        m_Engine->SetHostLinks(std::move(links));
    }

    int m_BreakBefore = 0;
};

TEST_F(SceneGameResumeTest, CatchUpRunsTheSupportedFirstAndStopsAfter51Passes)
{
    EnterAll(90);
    EventsZeb* ann = m_Scene->Zeb("ANN");
    EventsZeb* bob = m_Scene->Zeb("BOB");
    EventsZeb* cal = m_Scene->Zeb("CAL");
    // ANN enters first but is the supporter, so the expected order moves her behind BOB and CAL in
    // each pass she takes part in.
    ann->m_Supporting = true;
    ann->m_PassesWanted = 3;
    // Far more than the limit allows, so only the limit can end BOB's passes.
    bob->m_PassesWanted = 1000;
    // Whole seconds of the stamp count: 999 ms more changes nothing.
    cal->m_LastUpdateTime += 999;
    bool restoringSeen = true;
    // CAL runs before ANN in the first pass, so this sees whether ANN is already marked as
    // updating before her own turn. The marks must therefore be set on everyone before the first
    // pass begins. The && keeps a single failure from being overwritten by a later call.
    cal->m_OnRestore = [&] { restoringSeen = restoringSeen && ann->IsAbstractUpdate() && bob->IsAbstractUpdate(); };

    m_Scene->RestoreRealTimeActionStateOnAllActiveZebs();
    const std::vector<std::string> restored = Restored();
    // Stops the test here if there are too few entries, since begin() + 3 below would otherwise
    // run past the end.
    ASSERT_GE(restored.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(restored.begin(), restored.begin() + 3),
              (std::vector<std::string> { "BOB", "CAL", "ANN" }))
        << "the supporter after the people it supports";
    // Each later pass keeps that order among those who asked for it.
    std::vector<std::string> passes { "BOB", "CAL", "ANN", "BOB", "ANN", "BOB", "ANN" };
    // The seven entries written out hold BOB three times, CAL once and ANN three times. BOB alone
    // goes on to the limit, which adds kMaxCatchUpPasses - 3 entries, so the total is 7 +
    // kMaxCatchUpPasses - 3 = kMaxCatchUpPasses + 4.
    passes.resize(size_t(SceneGame::kMaxCatchUpPasses) + 4, "BOB");
    EXPECT_EQ(restored, passes);
    EXPECT_EQ(bob->m_Passes, SceneGame::kMaxCatchUpPasses);
    EXPECT_EQ(ann->m_Passes, 3);
    EXPECT_EQ(cal->m_Passes, 1);
    // The extra 999 ms leave CAL in the same whole second: 1999999910999 / 1000 is still
    // 1999999910, so the span is 90 seconds and not 89.001.
    EXPECT_EQ(cal->m_Seconds, (std::vector<float> { 90.0f }));
    EXPECT_TRUE(restoringSeen);
    // The closing step gets the same 90 seconds however many passes a person ran. It still finds
    // the person marked as restoring, and the mark is gone once the whole call returns.
    for (EventsZeb* zeb : { ann, bob, cal }) {
        EXPECT_EQ(zeb->m_PostSeconds, 90.0f) << zeb->GetID().c_str();
        EXPECT_TRUE(zeb->m_WasRestoringAtPost);
        EXPECT_FALSE(zeb->IsAbstractUpdate());
    }
}

TEST_F(SceneGameResumeTest, AWaitingPersonStopsWhenItsPartnerIsCaughtUpAndAnInvalidOneIsNotRun)
{
    struct Case {
        const char* name;
        const char* phase;
        int64_t partnerBehind;
        bool valid;
        int passes;
    };
    // BOB asks for 5 passes each time. Only the waiting phase together with a partner who is 0
    // seconds behind cuts them to 1; a partner 1 second behind, or another phase, leaves all 5. A
    // person not valid for the house gets none at all.
    const Case cases[] = {
        { "partner caught up", "PHASE_SYNC", 0, true, 1 },
        { "partner behind", "PHASE_SYNC", 1, true, 5 },
        { "another phase", "PHASE_TEST_OTHER", 0, true, 5 },
        { "persistence not valid for the house", "PHASE_SYNC", 1, false, 0 },
    };
    EnterAll(60);
    EventsZeb* bob = m_Scene->Zeb("BOB");
    EventsZeb* cal = m_Scene->Zeb("CAL");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The people are shared by all the cases and the counter adds up, so it starts again from
        // zero for each case.
        bob->m_Passes = 0;
        bob->m_PassesWanted = 5;
        bob->m_Phase = Symbol(c.phase);
        bob->m_Partner = cal;
        bob->m_PersistenceValid = c.valid;
        cal->m_LastUpdateTime = (kResumeNow - c.partnerBehind) * 1000;
        m_Scene->RestoreRealTimeActionStateOnAllActiveZebs();
        EXPECT_EQ(bob->m_Passes, c.passes);
        // Holds for the invalid person too: one who is not run must not be left marked as
        // updating.
        EXPECT_FALSE(bob->IsAbstractUpdate());
    }
}

// Gathers the pieces the console shows, one entry a piece.
class ResumeLogObserver final : public qf::log::ILogListener {
public:
    // The console holds a bare pointer to the observer, so the destructor takes it out again. It
    // sets null and not an earlier observer, so two of these should not be alive at once.
    ResumeLogObserver() { qf::log::ConsoleListener::GetConsoleListener().SetObserver(this); }
    ~ResumeLogObserver() override { qf::log::ConsoleListener::GetConsoleListener().SetObserver(nullptr); }
    void OnMessage(qf::log::LogBuffer* source, qf::log::LogBuffer*, const char* text, int length) override
    {
        // Streams are told apart by address, and only the info stream is kept. The text is copied
        // with its given length, so the piece stays valid after the call and no terminator is
        // relied on.
        if (source == &qf::log::info)
            m_Pieces.emplace_back(text, size_t(length));
    }
    std::vector<std::string> m_Pieces;
};

TEST_F(SceneGameResumeTest, EveryPersonBehindLogsOneLineOfTheSecondsCaughtUp)
{
    EnterAll(7205);
    // Up to date: nothing to say.
    m_Scene->Zeb("BOB")->m_LastUpdateTime = kResumeNow * 1000;
    // One second is the smallest lag that gets a line, and the wording stays "1 seconds".
    m_Scene->Zeb("CAL")->m_LastUpdateTime = (kResumeNow - 1) * 1000;
    // Created after the people have entered, so that it gathers nothing from the setup.
    ResumeLogObserver observer;
    m_Scene->RestoreRealTimeActionStateOnAllActiveZebs();
    std::vector<std::string> lines;
    for (const std::string& piece : observer.m_Pieces)
        if (piece.rfind("Catch-up: ", 0) == 0)
            lines.push_back(piece);
    // ANN keeps the 7205 seconds from EnterAll, printed as plain seconds and not split into hours.
    // The newline belongs to the logged piece.
    EXPECT_EQ(lines, (std::vector<std::string> { "Catch-up: ANN caught up 7205 seconds\n",
                                                 "Catch-up: CAL caught up 1 seconds\n" }));
}

class SceneGameWelcomeTest : public SceneGameResumeTest {
public:
    void SetUp() override
    {
        SceneGameResumeTest::SetUp();
        // With this tutorial still enabled the resume skips the news and the welcome dialog, so it
        // is turned off for the tests that expect them. It needs the save that the base SetUp
        // prepares.
        m_Save->DisableTutorial(Symbol(TUTORIAL_TOWNVALUE));
    }
    RecordingWhatsNew m_WhatsNew { "whatsnew.sb" };
};

TEST_F(SceneGameWelcomeTest, BeforeTheFirstTownValueRewardWhatsNewIsSkippedAndTheGiftsComeAtOnce)
{
    // Undoes what the fixture did. The news is set to be due and the break is long, so the
    // tutorial alone is what holds both back.
    m_Save->EnableTutorial_DEBUG(Symbol(TUTORIAL_TOWNVALUE));
    m_WhatsNew.SetShouldShow(true);
    LongBreak();
    m_Save->SetInspireAllTime(1);
    m_Scene->OnAppResume();
    EXPECT_EQ(m_WhatsNew.m_SkipCount, 1);
    EXPECT_EQ(m_WhatsNew.m_ShowCount, 0);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(m_Scene->m_Log, (EventsLog { "max-motives" }));
}

TEST_F(SceneGameWelcomeTest, AReturnAfterALongBreakIsWelcomedAndTheGiftsWaitForTheDialog)
{
    m_WhatsNew.SetShouldShow(true);
    m_Save->SetInspireAllTime(1);
    // Without a long break the call still shows the news, but it queues no dialog and returns
    // false.
    EXPECT_FALSE(m_Scene->TryShowWelcomeBack()) << "no long break yet";
    EXPECT_EQ(m_WhatsNew.m_ShowCount, 1);
    EXPECT_TRUE(Queued().empty());

    LongBreak();
    m_Scene->OnAppResume();
    ASSERT_EQ(Queued(), (std::vector<std::string> { "WelcomeBackDialog" }));
    EXPECT_TRUE(m_Scene->m_Log.empty()) << "the gifts wait for the dialog";
    // Stands for the player closing the dialog. Running the callback does not take the entry off
    // the queue, so the same dialog is still waiting for the check below.
    m_Scene->m_Director.GetQueue().front().m_Callback();
    EXPECT_EQ(m_Scene->m_Log, (EventsLog { "max-motives" }));

    // A notification already waiting keeps the dialog back.
    m_Scene->m_Log.clear();
    EXPECT_FALSE(m_Scene->TryShowWelcomeBack());
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(SceneGameWelcomeTest, TheWelcomeBackNoticeClosedAfterTheSceneIsGoneDoesNothing)
{
    RecordingNotificationDirector application;
    // Puts the queue in an object that outlives the scene, so the notice and its callback are
    // still there after the reset below.
    m_Scene->m_OutsideDirector = &application;
    m_Save->SetInspireAllTime(1);
    LongBreak();
    m_Scene->OnAppResume();
    ASSERT_EQ(application.GetQueue().size(), 1u);
    ASSERT_EQ(application.GetQueue().front().m_Kind, "WelcomeBackDialog");

    m_Scene.reset();
    application.GetQueue().front().m_Callback();
    // The gifts stay pending in the save, as the callback found no scene to hand them out.
    EXPECT_TRUE(m_Save->IsInspireAllZebsSet()) << "no scene is left to give the gifts";
    EXPECT_TRUE(application.RemoveActiveNotification());
}

TEST_F(SceneGameWelcomeTest, AReadyInterstitialIsShownInsteadAndTheGiftsComeAtOnce)
{
    m_Scene->m_AdReady = true;
    m_Save->SetInspireAllTime(1);
    LongBreak();
    m_Scene->OnAppResume();
    EXPECT_TRUE(Queued().empty());
    // The order counts: the ad comes first, and the gifts follow in the same call because no
    // dialog was queued for them to wait on.
    EXPECT_EQ(m_Scene->m_Log, (EventsLog { "interstitial", "max-motives" }));
}

TEST_F(SceneGameResumeTest, AStartFromANotificationRoutesThePlayerAndTheScene)
{
    struct Case {
        const char* name;
        const char* zeb;
        const char* scene;
        bool dialogShowing;
        bool forcedSpend;
        EventsLog log;
        const char* location;
        int32_t state;
    };
    // An empty location means that the request must stay as it was, and its state is then not
    // compared. The last case names both a person and the town, and the forced spend goal holds
    // back both.
    const Case cases[] = {
        { "a person in the lot", "BOB", "", false, false, { "player:BOB", "look-at:BOB" }, "", 0 },
        { "a person not in the lot", "CAL", "", false, false, { "player:CAL" }, "", 0 },
        { "an unknown person", "NOBODY", "", false, false, {}, "", 0 },
        { "the town", "", "TOWN", false, false, {}, "TOWN", 98 },
        { "another lot", "", "HOUSE_NEIGHBOUR", false, false, {}, "HOUSE_NEIGHBOUR", -1 },
        { "the lot shown", "", "HOUSE_PLAYER_HOME", false, false, {}, "", 0 },
        { "the town while a dialog shows", "", "TOWN", true, false, {}, "", 0 },
        { "the forced spend goal", "BOB", "TOWN", false, true, {}, "", 0 },
    };
    // Only BOB is in the lot, which is why his case also expects the camera to look at him while
    // CAL's only changes the player.
    Enter("BOB")->m_InScene = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene->m_Log.clear();
        // A fresh director drops the dialog a previous case queued; otherwise it would go on
        // blocking the routing.
        m_Scene->m_Director = RecordingNotificationDirector();
        if (c.dialogShowing)
            m_Scene->m_Director.AddCloudsaveUpdateDialog();
        m_Scene->SetGoalKeeper(std::make_unique<ForcedSpendGoalKeeper>(m_Save, c.forcedSpend));
        OpenedFrom(c.zeb, c.scene);
        // Copied on purpose, not bound as a reference, so that it keeps the values from before the
        // resume.
        SceneGame::SceneRequest before = m_Scene->GetNextSceneRequest();
        m_Scene->OnAppResume();
        EXPECT_EQ(m_Scene->m_Log, c.log);
        const SceneGame::SceneRequest& request = m_Scene->GetNextSceneRequest();
        if (*c.location) {
            EXPECT_EQ(request.m_Location, Symbol(c.location));
            EXPECT_EQ(request.m_State, c.state);
        } else {
            EXPECT_EQ(request.m_Location, before.m_Location);
        }
        if (*c.zeb && !c.log.empty()) {
            EXPECT_EQ(m_Save->GetPlayerZeb(), Symbol(c.zeb));
        }
        // The cases share one scene and one save, so the player and the location are put back
        // before the next one.
        m_Save->SetPlayerZeb(Symbol("ANN"));
        m_Scene->SetLocation(Symbol());
    }
}

TEST_F(SceneGameResumeTest, AResumeAfterACrashCancelsEveryAlarmAtOnce)
{
    struct Case {
        int crashCount;
        size_t left;
    };
    // The same single alarm survives a resume with a crash count of 0 and is gone with a count of
    // 1.
    const Case cases[] = { { 0, 1 }, { 1, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("crash count " + std::to_string(c.crashCount));
        ZebRecordTestApplication application;
        application.m_CrashCount = c.crashCount;
        // Alarms live both in the save and in the platform's scheduler. Both are emptied and
        // flushed first, so the one notification counted below is the one made here.
        m_Save->CancelAllAlarms();
        LocalNotification::CancelAllScheduledNotifications();
        ASSERT_TRUE(LocalNotification::Flush());
        Alarm::CreateNotification(Symbol("ALARM_HOUSE"), Alarm::MakeAlarmDate(3600), Symbol(), Symbol(TOWN), L"built");
        ASSERT_EQ(LocalNotificationScheduler::Get().GetScheduled().size(), 1u);

        m_Scene->OnAppResume();
        // Read at once: no later alarm operation flushes the cancel.
        EXPECT_EQ(LocalNotificationScheduler::Get().GetScheduled().size(), c.left);
        // The save's own list must agree with the scheduler, or an alarm would remain in one and
        // not in the other.
        vnstl::vector<Alarm::AlarmData> saved;
        m_Save->GetAlarms(saved);
        EXPECT_EQ(saved.size(), c.left);
    }
    // The scheduler is a shared instance, so the alarm left by the first kind of case must not
    // reach other tests.
    LocalNotification::CancelAllScheduledNotifications();
    LocalNotification::Flush();
}

TEST_F(SceneGameResumeTest, IntroTriggersDriveTheHudTheCameraAndTheIcons)
{
    GameLayer gameLayer;
    TownMapIconLayer* icons = gameLayer.GetTownMapIconLayer();
    // The home's icon, over a building that only says it is the home.
    struct HomeOnly final : ITownMapScene {
        // Installs itself as the town map's scene for the length of the test. Being declared after
        // the game layer, it is destroyed, and so uninstalled, before the layer goes.
        HomeOnly() { Install(this); }
        ~HomeOnly() override { Install(nullptr); }
        bool IsType(const MapObject*, const Symbol& type) const override
        {
            return type == Symbol(OBJECT_MM_PLAYER_HOME);
        }
        Symbol GetBuildingID(const MapObject*) const override { return Symbol(OBJECT_MM_PLAYER_HOME); }
    } homeOnly;
    int building = 0;
    auto home = std::make_shared<TownMapIcon>(nullptr);
    // The address of a plain int serves as the building's identity and must never be read as a
    // MapObject. That works because HomeOnly answers without looking at the pointer it is given.
    home->SetMapObject(reinterpret_cast<MapObject*>(&building));
    icons->OnEvent(LayerInsertEvent());
    icons->AddTownMapIcon(home);
    ASSERT_EQ(icons->GetHomeIcon(), home);
    m_Scene->m_IntroCamera = std::make_unique<gamecamera::GameCameraAnimating>("/published/models/none.m3g");

    m_Scene->StartTownmapIntro();
    EXPECT_EQ(icons->GetTownMapIconIntroLevel(), 1);
    EXPECT_EQ(home->GetMode(), 8);
    EXPECT_EQ(m_Scene->m_Log, (EventsLog { "intro-camera:published/models/camera_townmap_intro.m3g" }));
    EXPECT_EQ(m_Scene->m_IntroCamera->GetAnimName(), Symbol("ANIM_TOWNMAP_INTRO_CAMERA"));

    struct Case {
        const char* text;
        const char* layout;
        int speed;
        int iconLevel;
    };
    const int normal = gamecamera::GameCameraAnimating::kAnimSpeedNormal;
    // The cases build on each other and must stay in this order: the speed of 0 set by "pause"
    // still holds for "icon". Triggers match exactly, so a capital letter or a trailing space
    // makes them do nothing, while "layout:" with no name after it asks for an empty layout.
    const Case cases[] = {
        { "layout:hud_intro", "hud_intro", normal, 1 },
        { "layout:", "", normal, 1 },
        { "Layout:hud_other", "", normal, 1 },
        { "pause ", "", normal, 1 },
        { "pause", "", 0, 1 },
        { "icon", "", 0, 2 },
    };
    // The intro's layouts are the content's; a HUD that notes the name shows
    // which one the trigger asks for.
    struct IntroHud final : HUDLayer {
        void DisplaySpecificLayoutOnly(const std::string& layout) override { m_Layout = layout; }
        std::string m_Layout;
    };
    auto hud = std::make_shared<IntroHud>();
    gameLayer.SetHUDLayer(hud);
    hud->DisplaySpecificLayoutOnly("before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the noted name left by an earlier case, so that an empty name afterwards shows
        // that the trigger asked for no layout. "Layout:hud_other" also goes this way, as the
        // comparison is case-sensitive.
        if (std::string(c.text).rfind("layout:", 0) != 0)
            hud->DisplaySpecificLayoutOnly("");
        m_Scene->FireIntroTrigger(c.text);
        EXPECT_EQ(hud->m_Layout, c.layout);
        EXPECT_EQ(m_Scene->m_IntroCamera->GetAnimSpeed(), c.speed);
        EXPECT_EQ(icons->GetTownMapIconIntroLevel(), c.iconLevel);
    }
    // Without an intro camera a pause changes nothing.
    m_Scene->m_IntroCamera.reset();
    // No expectation follows; the call just has to return with no camera to act on.
    m_Scene->FireIntroTrigger("pause");
}

TEST_F(SceneGameResumeTest, EndingTheIntroHandsThePlayerItsHomeAndOpensTheEditor)
{
    sound::RecordingSoundManager sounds;
    EventsZeb* ann = Enter("ANN");
    // Each starting value differs from the one expected at the end: the town for the home, and the
    // metascore off for on. The checks thus show that ending the intro made the change.
    ann->GetZebRecord()->SetMapLocation(Symbol(TOWN));
    // Entering may already have serialized her, so only the increase of one is compared.
    const int serialized = ann->GetSerializeCount();
    m_Save->EnableMetascore(false);

    m_Scene->EndTownmapIntro();
    EXPECT_EQ(m_Scene->GetStateAfterLoading(), 0);
    EXPECT_TRUE(m_Save->IsMetascoreEnabled());
    EXPECT_TRUE(ann->m_NeedsAdjustment);
    EXPECT_EQ(ann->GetQueueChanges(), std::vector<std::string> { "clear" });
    EXPECT_EQ(ann->GetSerializeCount(), serialized + 1);
    EXPECT_EQ(ann->GetZebRecord()->GetMapLocation(), Symbol(HOUSE_PLAYER_HOME));
    EXPECT_EQ(m_Scene->m_Log,
              (EventsLog { "motive:MOTIVE_BLADDER=" + std::to_string(Tweaks::PLAYER_TUTE_BLADDER_LEVEL) }));
    // The editor then marks the save as making its first person.
    EXPECT_EQ(m_Save->GetExistence(), SaveGame::kMAZCreate);
    EXPECT_TRUE(m_Engine->IsSavePending());
    EXPECT_TRUE(m_Engine->HasPendingSceneChange()) << "the editor opens";
    ASSERT_EQ(sounds.m_Played.size(), 1u);
    // The path comes from the sound manager's own mapping, so the check follows the symbol and not
    // a written-out path.
    EXPECT_EQ(sounds.m_Played[0].m_Event,
              sound::GameSoundManager::EventPathOf(Symbol(SOUND_UI_MAINMENU_PLAYBUTTON)));
}

} // namespace
} // namespace qf::app::test
