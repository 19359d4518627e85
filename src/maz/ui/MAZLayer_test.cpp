// The character-creation screen over the published content: what its first
// insertion sets up and where it puts its neighbours, the buttons each mode
// shows, the touches held back while widgets switch, the Zeb in its room,
// the turntable under a finger and the name fields.
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZLayerTestSupport.h"

#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZWidget.h"
#include "RecordingSoundManager.h"
#include "sound/AudioData.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "TestProcess.h"
#include "qf/PointerEvent.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/ZebRecord.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/TextInputWidget.h"
#include "world/model/Model.h"
#include "worldview/ui/gamecamera/GameCameraMAZ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using MAZLayerScreen = test::MAZLayerScreenFixture;

// Names run from the bottom of the stack to the top, so a layer further along the list lies above
// the ones before it.
std::vector<std::string> LayerNames(const LayerStack& stack)
{
    std::vector<std::string> names;
    for (const auto& layer : stack.GetLayers())
        names.emplace_back(layer->GetName());
    return names;
}

// Open pushes the notification and fade layers first and then inserts the screen below them, so
// the set-up has to add its own layers underneath without disturbing those two.
TEST_F(MAZLayerScreen, InsertionPutsTheBackdropBelowAndTheNotificationsAndFadeRightAbove)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    ASSERT_TRUE(screen->IsSetUp());
    EXPECT_EQ(MAZLayer::s_Singeton, screen.get());
    const std::vector<std::string> expected = { "MAZLayerClear", "MAZBackgroundLayer", "MAZLayer", "NotificationLayer",
                                                "FadeLayer" };
    EXPECT_EQ(LayerNames(m_Stack), expected);

    // The backdrop left the panel for the background layer, shown.
    ASSERT_TRUE(screen->GetMAZWidget());
    // Checking both places shows that the node was moved: it is gone from the panel and found in
    // the background layer.
    EXPECT_FALSE(screen->GetMAZWidget()->GetNode(CString("BG")));
    const auto backdrop = screen->GetBackgroundLayer()->GetNode(CString("BG"));
    ASSERT_TRUE(backdrop);
    EXPECT_TRUE(backdrop->GetVisible());

    // The set-up's telemetry keeps the context's last twenty characters.
    const std::vector<zorb::TelemetryEvent> events = m_Telemetry.Get();
    ASSERT_FALSE(events.empty());
    // The context given in Open has 37 characters, so the first 17 are dropped and the text starts
    // in the middle of a word.
    EXPECT_EQ(events[0], (zorb::TelemetryEvent { 40017, 15, L"y long context label", 15, L"MAZ" }));
}

// Removing the screen and pushing it again puts it above the notification and fade layers, which
// are still in the stack. The insertion must then bring those two back on top and the backdrop
// directly below.
TEST_F(MAZLayerScreen, ASecondInsertionPutsItsNeighboursBackAroundIt)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    const std::shared_ptr<LayoutLayer> background = screen->GetBackgroundLayer();
    m_Stack.Remove(screen);
    m_Stack.Push(screen);
    EXPECT_EQ(screen->GetBackgroundLayer(), background) << "the backdrop is made once";
    const std::vector<std::string> names = LayerNames(m_Stack);
    // Guards the step back of four from the end in the next check, which looks only at the top
    // four layers and leaves open what lies beneath.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string> { "MAZBackgroundLayer", "MAZLayer", "NotificationLayer", "FadeLayer" }));
}

// Opens the screen once for each combination of mode flags and checks which buttons, help events
// and name fields it has.
TEST_F(MAZLayerScreen, EachModeShowsItsButtonsAndHelp)
{
    // The random flag also stands for the personality button, since the two are expected to show
    // and hide together.
    struct Case {
        const char* m_Name;
        int m_Mode;
        bool m_Random;
        bool m_Delete;
        bool m_Back;
        bool m_Intro;
    };
    const std::vector<Case> cases = {
        { "a new game's first Zeb", MAZLayer::kModeFirstZeb, true, false, false, true },
        { "an edit of a Zeb's looks", MAZLayer::kModeFromGame, true, true, true, false },
        { "the clothes shop", MAZLayer::kModeFromGame | MAZLayer::kModeClothesOnly, false, true, true, false },
        { "a Zeb new to the game", MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb, true, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Open pushes the application's own two layers each time, so the stack has to be emptied
        // before the next case. The recorded events go too, or the intro event of the first case
        // would still be found in the later ones.
        m_Stack.Clear();
        m_Help.m_Events.clear();
        const std::shared_ptr<MAZLayer> screen = Open(c.m_Mode);
        const std::shared_ptr<MAZWidget>& panel = screen->GetMAZWidget();
        ASSERT_TRUE(panel);
        // A button that is missing from the layout counts as not shown, just like one that is
        // there but invisible.
        const auto shown = [&panel](const char* name) {
            const auto node = panel->GetNode(CString(name));
            return node && node->GetVisible();
        };
        EXPECT_EQ(shown("BUTTON_RANDOM"), c.m_Random);
        EXPECT_EQ(shown("BTN_PERSONALITY"), c.m_Random);
        EXPECT_EQ(shown("BTN_DELETE"), c.m_Delete);
        EXPECT_EQ(shown("BTN_BACK"), c.m_Back);
        EXPECT_TRUE(shown("BTN_ACCEPT"));
        EXPECT_TRUE(shown("MTXSTORE"));
        EXPECT_TRUE(m_Help.Has(EVENT_MAZ_SETUP));
        EXPECT_EQ(m_Help.Has(EVENT_MAZ_CREATE_INTRO), c.m_Intro);
        // Clothes only: no name fields.
        EXPECT_EQ(screen->GetFirstNameField() != nullptr, (c.m_Mode & MAZLayer::kModeClothesOnly) == 0);
        EXPECT_EQ(screen->GetLastNameField() != nullptr, (c.m_Mode & MAZLayer::kModeClothesOnly) == 0);
    }
}

// Follows one round trip, from panel to store and back, checking that touches are held back while
// the current and previous widgets differ.
TEST_F(MAZLayerScreen, TouchesWaitForBothWidgetsOfASwitchThenThePanelAndNamesGo)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFirstZeb);
    // The opening is itself a widget switch. It gets up to 200 updates of 16 ms, or 3.2 seconds,
    // to finish.
    ASSERT_TRUE(SettleSwitch(m_Stack, *screen)) << "the panel never settled";
    // The panel's own switch counter runs out after two updates.
    m_Stack.OnUpdate(Timestep(16));
    m_Stack.OnUpdate(Timestep(16));
    // The counter must have run out before the store is opened, so that a touch held back below is
    // due to the widget switch and not to the panel's own.
    ASSERT_EQ(screen->GetMAZWidget()->GetPanelSwitchCounter(), 0);

    screen->SetMTXWidgetActive();
    ASSERT_TRUE(screen->GetMTXWidget());
    ASSERT_NE(screen->GetCurrentWidget(), screen->GetPreviousWidget());
    // With no switch running, a press is handled and its pointer tracked, as the turntable tests
    // show. Here the press returns false and no pointer is taken.
    EXPECT_FALSE(screen->OnEvent(PointerPressEvent(240.0f, 160.0f, 0)));
    EXPECT_EQ(screen->GetTrackedPointer(), -1) << "a touch during the switch reached the turntable";

    ASSERT_TRUE(SettleSwitch(m_Stack, *screen)) << "the store never settled";
    EXPECT_EQ(screen->GetCurrentWidget(), screen->GetMTXWidget());
    EXPECT_EQ(screen->GetMAZWidget()->GetParent(), nullptr) << "the panel stayed in the layout";

    // The store's back button leads back to the panel, which gets a refresh.
    const int refreshes = screen->GetMAZWidget()->GetRefreshCount();
    EXPECT_EQ(screen->GetMTXWidget()->GetContext(), CString("Design-a-Zeb"));
    const auto back = screen->GetMTXWidget()->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"));
    ASSERT_NE(back, nullptr);
    // The click is called directly, and the checks after it run without an update: the store is
    // dropped and the panel is current again at once.
    back->OnClick();
    EXPECT_EQ(screen->GetMTXWidget(), nullptr);
    EXPECT_EQ(screen->GetCurrentWidget(), screen->GetMAZWidget());
    // Exactly one refresh is expected, so a second one on the way back would fail as well.
    EXPECT_EQ(screen->GetMAZWidget()->GetRefreshCount(), refreshes + 1);
}

// Covers both ways of placing the Zeb: on the room's origin locator for an adult, and on the bench
// of the cot for a baby.
TEST_F(MAZLayerScreen, TheZebStandsOnTheRoomsOriginAndABabyLiesOnItsCot)
{
    {
        // The inner block lets go of this screen before the stack is cleared and the baby's screen
        // is opened.
        const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
        ASSERT_TRUE(screen->GetEnvironmentRoot()) << "the room scene did not load";
        ASSERT_TRUE(screen->GetRoomNode(Symbol(USERID_LOCATOR_ZEB_ORIGIN)));
        ASSERT_TRUE(screen->GetTurntable());
        float origin[3];
        float standing[3];
        screen->GetRoomNode(Symbol(USERID_LOCATOR_ZEB_ORIGIN))->GetTranslation(origin);
        screen->GetTurntable()->GetTranslation(standing);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(standing[axis], origin[axis]);
        EXPECT_EQ(screen->GetCotModel(), nullptr);
        ASSERT_TRUE(screen->GetZebModel());
        // The model hangs under the turntable, so turning or moving that node carries the Zeb with
        // it.
        EXPECT_EQ(screen->GetZebModel()->GetNode()->GetParent(), screen->GetTurntable());
        EXPECT_TRUE(screen->GetPreviewCamera());
        // Having a preview camera is not enough; the world must also draw through it.
        EXPECT_EQ(screen->GetWorld()->GetActiveCamera(), screen->GetPreviewCamera()->GetCameraNode());
    }
    m_Stack.Clear();
    const std::shared_ptr<MAZLayer> baby = Open(MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb,
                                                MAZDescription::AgeInfant, MAZDescription::SexMale);
    ASSERT_TRUE(baby->GetCotModel()) << "a baby has no cot";
    ::m3g::Node* bench = baby->GetCotModel()->GetLocator(int(Symbol(USERID_NODE_BENCHTOP_01)));
    ASSERT_TRUE(bench);
    EXPECT_EQ(baby->GetCotModel()->GetNode()->GetParent(), baby->GetRoomNode(Symbol(USERID_COT_LOCATOR)));
    // The bench lies inside the cot's model, which hangs from its own locator in the room, so its
    // local position says nothing about the turntable's. Both are taken to world space before they
    // are compared.
    const auto onBench = bench->CalculateWorldTransform()->GetMatrix().getTranslation();
    const auto where = baby->GetTurntable()->CalculateWorldTransform()->GetMatrix().getTranslation();
    EXPECT_FLOAT_EQ(where.getX(), onBench.getX());
    EXPECT_FLOAT_EQ(where.getY(), onBench.getY());
    EXPECT_FLOAT_EQ(where.getZ(), onBench.getZ());
    // The turntable never turns a baby, whatever the finger does.
    baby->OnEvent(PointerPressEvent(100.0f, 100.0f, 0));
    // A drag of 200 pixels to the right, followed by an update, so both the turn made by the drag
    // itself and any turn carried on afterwards would show.
    baby->OnEvent(PointerMoveEvent(300.0f, 100.0f, 0));
    m_Stack.OnUpdate(Timestep(16));
    float orientation[4];
    baby->GetTurntable()->GetOrientationQuat(orientation);
    EXPECT_FLOAT_EQ(orientation[1], 0.0f) << "the baby turned";
}

// A clip's voice trigger says the published vocalisation's sample for the
// Zeb's age and sex at voice 0, quiets the music while it lasts and brings
// the music back when it ends; other triggers say nothing.
TEST_F(MAZLayerScreen, AVoiceTriggerSaysTheSampleForTheZebsAgeAndSex)
{
    AudioData audio;
    audio.AddDatabase("/published/data/audio.sb");
    // The sound tables are reached through a global pointer. The old value is kept because the
    // tables loaded here belong to a local variable.
    AudioData* const before = AudioData::m_Instance;
    AudioData::m_Instance = &audio;
    struct Case {
        Symbol m_Age;
        Symbol m_Sex;
        const char* m_Trigger;
        const char* m_Said;
    };
    // The first three cases differ in what follows the first colon, yet each leads to the switchto
    // sample, and the toddler's path names no sex. The last three stay silent: one has no colon
    // part, one has another prefix and one names a sound that the tables lack.
    const Case cases[] = {
        {MAZDescription::AgeAdult, MAZDescription::SexMale, "SOUND_ZEBBISH_SWITCHTO:MAZ_GREET",
         "sound/zebbish/switchto/male/1"},
        {MAZDescription::AgeAdult, MAZDescription::SexFemale, "SOUND_ZEBBISH_SWITCHTO:MAZ", "sound/zebbish/switchto/female/1"},
        {MAZDescription::AgeToddler, MAZDescription::SexFemale, "SOUND_ZEBBISH_SWITCHTO:MAZ:MAZ",
         "sound/zebbish/switchto/toddler"},
        {MAZDescription::AgeAdult, MAZDescription::SexMale, "SOUND_ZEBBISH_SWITCHTO", ""},
        {MAZDescription::AgeAdult, MAZDescription::SexMale, "ANIM_ZEBBISH_SWITCHTO:MAZ", ""},
        {MAZDescription::AgeAdult, MAZDescription::SexMale, "SOUND_NOT_IN_THE_TABLES:MAZ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Trigger);
        // Both recorders are made anew for each case and before the screen opens, so no case sees
        // the calls of the one before.
        sound::RecordingSoundManager sounds;
        sound::RecordingMusicManager music;
        const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame, c.m_Age, c.m_Sex);
        // What the opening played (its slide sound) is not the trigger's.
        sounds.m_Played.clear();
        music.m_VolumeCalls.clear();
        // The trigger is handed over directly, so the test does not depend on a clip reaching it.
        screen->OnAnimTrigger(Symbol(c.m_Trigger));
        std::vector<std::string> said;
        for (const auto& played : sounds.m_Played)
            said.emplace_back(played.m_Event.c_str());
        // An m_Said that ends at its first character marks a trigger that should play nothing, and
        // the music must then be left alone too.
        if (*c.m_Said == '\0') {
            EXPECT_TRUE(said.empty());
            EXPECT_TRUE(music.m_VolumeCalls.empty());
        } else {
            EXPECT_EQ(said, std::vector<std::string> {c.m_Said});
            EXPECT_EQ(music.m_VolumeCalls, std::vector<std::string> {"quiet"});
            // Ends the sound that was started, which should cause the second volume call. The size
            // is asserted first because the next line reads index 1.
            sounds.FinishSounds();
            ASSERT_EQ(music.m_VolumeCalls.size(), 2u) << "the music did not come back";
            EXPECT_NE(music.m_VolumeCalls[1], "quiet");
        }
        // The screen leaves the stack while this case's recorders still exist.
        m_Stack.Clear();
    }
    // The local tables are gone once the test returns, so the global must not keep pointing at
    // them.
    AudioData::m_Instance = before;
}

// The choice of shot is a static function, so no screen is needed. Five of the panels share the
// full-height shot, and a panel without a shot gives an empty symbol.
TEST(MAZLayerPreview, EachPanelHasItsCameraShot)
{
    struct Case {
        SymbolConstant m_Panel;
        SymbolConstant m_Shot;
    };
    const std::vector<Case> cases = {
        { CATEGORY_DNA, AC_MAZCAMERA_IDLE_FULLHEIGHT },
        { CATEGORY_TOPS, AC_MAZCAMERA_IDLE_FULLHEIGHT },
        { CATEGORY_PANTS, AC_MAZCAMERA_IDLE_FULLHEIGHT },
        { CATEGORY_SHOES, AC_MAZCAMERA_IDLE_FULLHEIGHT },
        { CATEGORY_OUTFIT, AC_MAZCAMERA_IDLE_FULLHEIGHT },
        { CATEGORY_HAIR_AND_FACE, AC_MAZCAMERA_IDLE_HEADANDHAIR },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MAZLayer::GetCameraShotForPanel(Symbol(c.m_Panel)), Symbol(c.m_Shot));
    EXPECT_EQ(MAZLayer::GetCameraShotForPanel(Symbol("CATEGORY_PERSONALITY")), Symbol());
    EXPECT_EQ(MAZLayer::GetCameraShotForPanel(Symbol()), Symbol());
}

// The turntable alone: a screen that was never inserted, on a layer 1,000
// pixels wide, with a sensitivity of 2 and a friction of 0.5 a second.
class MAZLayerTurntable : public testing::Test {
protected:
    void SetUp() override
    {
        // The tweaks are global and shared with the other tests, so their values are kept here and
        // put back in TearDown.
        m_Sensitivity = Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY;
        m_Friction = Tweaks::MAZ_ZEB_ROTATION_FRICTION;
        Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY = 2.0f;
        Tweaks::MAZ_ZEB_ROTATION_FRICTION = 0.5f;
        // Neither a save nor a Zeb is needed, because the screen never enters a stack and only its
        // input and update paths are used.
        m_Screen = std::make_shared<MAZLayer>(nullptr, nullptr, MAZLayer::kModeFromGame);
        // The width scales the drag: at a sensitivity of 2, each pixel turns the Zeb by 2 / 1,000
        // = 0.002 radians.
        m_Screen->SetSize(1000, 600);
    }
    void TearDown() override
    {
        Tweaks::MAZ_ZEB_ROTATION_SENSITIVITY = m_Sensitivity;
        Tweaks::MAZ_ZEB_ROTATION_FRICTION = m_Friction;
    }

    float m_Sensitivity = 0.0f;
    float m_Friction = 0.0f;
    std::shared_ptr<MAZLayer> m_Screen;
};

// Follows one pointer through press, move and release, then checks two updates of coasting.
TEST_F(MAZLayerTurntable, ADragTurnsAtOnceAndAFlickKeepsTurningAndSlows)
{
    EXPECT_FLOAT_EQ(m_Screen->GetAngle(), -0.52f);
    // The raw distance to the move below is 99.4 pixels, which would turn 0.1988 radians and miss
    // the tolerance. The expected 0.2 needs both positions rounded to whole pixels, 400 and 500.
    EXPECT_TRUE(m_Screen->OnEvent(PointerPressEvent(400.2f, 50.0f, 3)));
    EXPECT_EQ(m_Screen->GetTrackedPointer(), 3);
    // A move returns false even though it turns the Zeb, so the return value does not tell whether
    // the event had an effect.
    EXPECT_FALSE(m_Screen->OnEvent(PointerMoveEvent(499.6f, 50.0f, 3)));
    // 100 pixels of 1,000 at a sensitivity of 2.
    EXPECT_NEAR(m_Screen->GetAngle(), -0.52f + 0.2f, 1e-5f);

    // Measured over a 20 ms frame: 0.2 radians in 0.02 s.
    m_Screen->OnUpdate(Timestep(20));
    EXPECT_NEAR(m_Screen->GetAngularVelocity(), 10.0f, 1e-4f);
    // A release stops the tracking but keeps the velocity, which is what lets the Zeb turn on.
    EXPECT_FALSE(m_Screen->OnEvent(PointerReleaseEvent(499.6f, 50.0f, 3)));
    EXPECT_EQ(m_Screen->GetTrackedPointer(), -1);

    const float released = m_Screen->GetAngle();
    // The angle moves by the velocity from before friction: 10 × 0.03 = 0.3. Slowing first to 9.85
    // would give 0.2955, which is outside the tolerance.
    m_Screen->OnUpdate(Timestep(30));
    EXPECT_NEAR(m_Screen->GetAngle(), released + 0.3f, 1e-4f) << "10 rad/s for 0.03 s";
    EXPECT_NEAR(m_Screen->GetAngularVelocity(), 10.0f - 10.0f * 0.5f * 0.03f, 1e-4f);
    // A long frame counts as 33 ms.
    const float before = m_Screen->GetAngle();
    const float speed = m_Screen->GetAngularVelocity();
    // With the speed at 9.85, the capped frame turns about 0.325 radians; the full half second
    // would turn more than 4.9.
    m_Screen->OnUpdate(Timestep(500));
    EXPECT_NEAR(m_Screen->GetAngle(), before + speed * 0.033f, 1e-4f);
}

// The velocity is distance over frame time, so a frame of 0 ms has to be kept out of the division.
TEST_F(MAZLayerTurntable, AFrameOfNoTimeKeepsTheLastVelocity)
{
    m_Screen->OnEvent(PointerPressEvent(400.0f, 50.0f, 0));
    m_Screen->OnEvent(PointerMoveEvent(450.0f, 50.0f, 0));
    m_Screen->OnUpdate(Timestep(10));
    const float velocity = m_Screen->GetAngularVelocity();
    // 50 pixels at 0.002 radians each is 0.1 radians, and over 0.01 s that makes 10 radians a
    // second.
    EXPECT_NEAR(velocity, 50.0f * 2.0f / (1000.0f * 0.01f), 1e-4f);
    m_Screen->OnEvent(PointerMoveEvent(470.0f, 50.0f, 0));
    // The pointer has moved another 20 pixels by now, so dividing by this frame's time would give
    // infinity. The earlier 10 must stand.
    m_Screen->OnUpdate(Timestep(0));
    EXPECT_TRUE(std::isfinite(m_Screen->GetAngularVelocity()));
    EXPECT_FLOAT_EQ(m_Screen->GetAngularVelocity(), velocity);
}

// Pointer 0 holds the turntable throughout while pointer 1 presses, moves and lifts; then pointer
// 0 is cancelled.
TEST_F(MAZLayerTurntable, ASecondFingerIsHandledAndIgnoredAndACancelStops)
{
    m_Screen->OnEvent(PointerPressEvent(400.0f, 50.0f, 0));
    m_Screen->OnEvent(PointerMoveEvent(500.0f, 50.0f, 0));
    m_Screen->OnUpdate(Timestep(20));
    const float angle = m_Screen->GetAngle();
    const float velocity = m_Screen->GetAngularVelocity();
    // With a velocity of zero, the checks that it stays unchanged and that the cancel clears it
    // would prove little.
    ASSERT_NE(velocity, 0.0f);

    // The second press is reported as handled but does not take over. Its move of 800 pixels would
    // turn 1.6 radians if it counted.
    EXPECT_TRUE(m_Screen->OnEvent(PointerPressEvent(100.0f, 50.0f, 1)));
    EXPECT_FALSE(m_Screen->OnEvent(PointerMoveEvent(900.0f, 50.0f, 1)));
    EXPECT_FALSE(m_Screen->OnEvent(PointerReleaseEvent(900.0f, 50.0f, 1)));
    EXPECT_EQ(m_Screen->GetTrackedPointer(), 0);
    EXPECT_FLOAT_EQ(m_Screen->GetAngle(), angle);
    EXPECT_FLOAT_EQ(m_Screen->GetAngularVelocity(), velocity);

    // Unlike a release, a cancel also clears the velocity, so the update below must leave the
    // angle where it was.
    EXPECT_FALSE(m_Screen->OnEvent(PointerCancelEvent(500.0f, 50.0f, 0)));
    EXPECT_EQ(m_Screen->GetTrackedPointer(), -1);
    EXPECT_FLOAT_EQ(m_Screen->GetAngularVelocity(), 0.0f);
    m_Screen->OnUpdate(Timestep(30));
    EXPECT_FLOAT_EQ(m_Screen->GetAngle(), angle);
}

// The expected names are the ones MakeZeb gives the record. For a grown-up they are prompts that
// typed text replaces; for a baby the last name is fixed.
TEST_F(MAZLayerScreen, NameFieldsShowTheSuggestionsAndABabyKeepsItsLastName)
{
    {
        const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFirstZeb);
        ASSERT_TRUE(screen->GetFirstNameField());
        ASSERT_TRUE(screen->GetLastNameField());
        EXPECT_EQ(screen->GetFirstNameField()->GetMaximumLength(), 10);
        EXPECT_EQ(screen->GetFirstNamePrompt(), String(L"Ada"));
        EXPECT_EQ(screen->GetLastNamePrompt(), String(L"Lovell"));
        EXPECT_TRUE(screen->GetLastNameField()->IsEnabled());
        // Nothing typed: the suggestion; typed: the text, untrimmed.
        EXPECT_EQ(MAZLayer::GetNameFromWidget(nullptr, String(L"Ada")), String(L"Ada"));
        // With its leading space this text has 11 characters, one more than the field's maximum of
        // 10, and it must still come back whole.
        screen->GetFirstNameField()->SetText(String(L" Annabellee"));
        EXPECT_EQ(MAZLayer::GetNameFromWidget(screen->GetFirstNameField(), String(L"Ada")), String(L" Annabellee"));
    }
    m_Stack.Clear();
    const std::shared_ptr<MAZLayer> baby = Open(MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb,
                                                MAZDescription::AgeInfant, MAZDescription::SexFemale);
    ASSERT_TRUE(baby->GetLastNameField());
    EXPECT_FALSE(baby->GetLastNameField()->IsEnabled());
    // New suggestions may change the first name, but a baby's last name must stay, both as the
    // prompt and as the text in the disabled field.
    baby->RandomizeNamePrompt();
    EXPECT_EQ(baby->GetLastNamePrompt(), String(L"Lovell"));
    EXPECT_EQ(baby->GetLastNameField()->GetText(), String(L"Lovell"));
}

// Without the room or camera scenes the screen still opens: the Zeb stands at
// the origin and the log says what was missing.
TEST_F(MAZLayerScreen, TheDeveloperMenuPutsOnEachSkinFxAndAccessoryItemByItsPath)
{
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    // The entries are collected once, before any part changes, and the same list serves every type
    // below.
    const std::vector<MAZLayer::ChangePartEntry> entries = screen->GetChangePartEntries();
    for (const MAZDescription::PartType* type :
         { &MAZDescription::SkinType, &MAZDescription::FxType, &MAZDescription::AccessoryType }) {
        SCOPED_TRACE(type->GetName().c_str());
        const vnstl::vector<MAZItem>* items = screen->GetItemList(*type);
        // The list's last item of the creation screen's own shop, which the
        // Zeb need not wear yet: the screen's editor puts a plain Zeb's
        // parts back over one of another shop (the adults' effects are the
        // salon's alone).
        const MAZItem* own = nullptr;
        // Counts down from the size and reads index i - 1, because a size_t cannot go below zero.
        // A missing list counts as empty, and the loop stops at the first match from the end.
        for (size_t i = items ? items->size() : 0; i > 0 && !own; --i) {
            const Symbol shop = (*items)[i - 1].m_PartRecord.Get<Symbol>("shop_id", Symbol());
            // An item qualifies if its shop symbol is zero, which includes a record whose shop_id
            // falls back to the empty symbol, or if it is SHOP_MAZ.
            if (int(shop) == 0 || shop == Symbol(SHOP_MAZ))
                own = &(*items)[i - 1];
        }
        // A type without such an item is passed over here, but its items still count in the total
        // at the end.
        if (!own)
            continue;
        // This refers into the screen's own list and is read again after the entry has run, so the
        // list has to stay in place until then.
        const MAZItem& item = *own;
        // The path has the type's name and then the item's, with the colour as a last part only
        // for types that have one.
        std::string path = std::string("MAZ Layer/Change Part/") + type->GetName().c_str() + "/" + item.m_Name.c_str();
        if (type->m_HasColor)
            path += std::string("/") + item.m_Color.c_str();
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&path](const MAZLayer::ChangePartEntry& e) { return e.GetPath() == path; });
        ASSERT_NE(entry, entries.end()) << path;
        entry->Run();
        EXPECT_EQ(screen->GetSelectedPart(*type), item.m_Name);
        if (type->m_HasColor) {
            EXPECT_EQ(screen->GetPartSelectedColor(*type), item.m_Color);
        }
    }
    size_t listed = 0;
    for (const MAZDescription::PartType* type :
         { &MAZDescription::SkinType, &MAZDescription::FxType, &MAZDescription::AccessoryType }) {
        if (const vnstl::vector<MAZItem>* items = screen->GetItemList(*type))
            listed += items->size();
    }
    // Without this, empty lists would let the test pass with nothing checked: every type would be
    // skipped and the counts would both be 0.
    EXPECT_GT(listed, 0u);
    EXPECT_EQ(entries.size(), listed) << "one entry per item";
}

// Does without the fixture, whose suite set-up mounts the published content. A cleared file system
// makes both scenes fail to load.
TEST(MAZLayerWithoutScenes, TheZebStandsAtTheOriginAndTheLogSaysWhy)
{
    VFS::GetVFS()->Clear();
    test::ScreenApplication application;
    LayerStack stack;
    stack.SetSize(480, 320);
    auto database = std::make_shared<serialization::Database>();
    serialization::Object object = database->CreateObject();
    object.Set("zebid", Symbol("ZEB_TEST_ROOMLESS"));
    // The record is built by hand from a bare database object that holds just an id, with no save
    // behind it.
    auto zeb = std::make_shared<ZebRecord>(nullptr, database, object);
    auto screen = std::make_shared<MAZLayer>(nullptr, zeb, MAZLayer::kModeFromGame);

    // Capturing starts before the push because the insertion sets the screen up, and the missing
    // room is reported from there or from the updates that follow.
    zt::StderrCapture capture;
    stack.Push(screen);
    for (int frame = 0; frame < 3; ++frame)
        stack.OnUpdate(Timestep(16));
    const std::string log = capture.Finish();

    ASSERT_TRUE(screen->IsSetUp());
    EXPECT_EQ(screen->GetEnvironmentRoot(), nullptr);
    EXPECT_EQ(screen->GetPreviewCamera(), nullptr);
    ASSERT_TRUE(screen->GetTurntable());
    // Starts at 1 on each axis so that the zeros checked below must have been written by
    // GetTranslation.
    float standing[3] = { 1.0f, 1.0f, 1.0f };
    screen->GetTurntable()->GetTranslation(standing);
    EXPECT_EQ(standing[0], 0.0f);
    EXPECT_EQ(standing[1], 0.0f);
    EXPECT_EQ(standing[2], 0.0f);
    EXPECT_NE(log.find("MAZLayer: no room scene /published/models/env_maz.m3g"), std::string::npos) << log;
    EXPECT_NE(log.find("MAZLayer: the room has no USERID_LOCATOR_ZEB_ORIGIN; the Zeb stands at the origin"),
              std::string::npos)
        << log;
}

} // namespace
} // namespace qf::app
