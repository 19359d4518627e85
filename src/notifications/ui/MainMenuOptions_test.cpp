// The options page and its widgets over layouts written in code: the slider's
// steps, clamps and drags, the list's wrapping and switch, the settings the
// page writes, the language change confirmed, cancelled and abandoned over
// two locales, a layout without a language list, the reset of all data; and
// the about, help-text and usage-sharing pages.
#include "notifications/ui/MainMenuOptions.h"

#include "PauseMenuTestSupport.h"
#include "data/TownValueRewardData.h"
#include "notifications/ui/MenuPageText.h"
#include "network/OnlineManager.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/TextNode.h"
#include "zorb/TelemetrySwitch.h"

#include "RecordingTelemetry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::AnsweringMessageBoxes;
using test::PauseMenuSettings;
using test::PauseMenuTestApplication;

// Drives the options page and its neighbours through their buttons and pointer events, then checks
// settings, locale, application calls and shown text. The fixture supplies an application,
// settings and message boxes as doubles, and Options builds a page whose back handler counts its
// calls. A question stays open in m_Boxes until Answer runs the chosen callback, so a test can
// look at the page in between. The alarm hook, locale and number formats are shared by the whole
// process, which is why SetUp prepares them and TearDown puts them back.
int s_AlarmCancels = 0;
// Installed by address in SetUp, so it has no fixture to count in and uses the global.
void CountAlarmCancel()
{
    ++s_AlarmCancels;
}

// Installed for as long as the object lives, so a local variable is enough to make DoResetData's
// LogoutAll land in the counter.
class CountingOnlineManager final : public OnlineManager {
public:
    CountingOnlineManager() { Install(this); }
    ~CountingOnlineManager() override { Install(nullptr); }
    void LogoutAll() override { ++m_Logouts; }
    int m_Logouts = 0;
};

// Converts to std::string, which gtest can compare with literals and print when a check fails.
std::string Narrow(const String& text)
{
    return std::string(StringToCString(text).c_str());
}

template <class T>
std::shared_ptr<T> Make(const char* layout)
{
    // Runs for each widget although SetUp has already done it, so registering must bear
    // repetition.
    test::RegisterPauseMenuTestLayouts();
    return UILayoutFactory::CreateLayoutOfType<T>(CString(layout));
}

// A missing "TEXT" node gives "(none)", which shows up in the failed comparison instead of
// dereferencing null.
std::string ShownText(LayoutWidget& widget)
{
    auto text = widget.GetCastNodeNoCreate<scene2d_new::Text>("TEXT");
    return text ? Narrow(text->GetText()) : std::string("(none)");
}

void Click(LayoutWidget& widget, const char* button)
{
    auto found = widget.GetCastNodeNoCreate<UIButton>(button);
    // ASSERT returns from Click alone, so the calling test continues after a missing button; the
    // streamed name tells which one it was.
    ASSERT_NE(found, nullptr) << button;
    found->OnClick();
}

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::RegisterPauseMenuTestLayouts();
        s_AlarmCancels = 0;
        AppSettings::InstallCancelAllAlarms(&CountAlarmCancel);
        // Copied before UseTwoLocales and the tests' own locale changes can alter the global, so
        // TearDown has the original to put back.
        m_Formats = FormatOptions::Default;
        test::UseTwoLocales();
    }
    void TearDown() override
    {
        // Removes the counter, so no test outside this fixture ends up calling it.
        AppSettings::InstallCancelAllAlarms(nullptr);
        // The test's locales carry no number formats of their own.
        FormatOptions::Default = m_Formats;
        Locale::InitDefault();
    }

    // The options page set up with a back handler that counts.
    std::shared_ptr<MainMenuOptions> Options(const char* layout = "menu_pause_options")
    {
        // A layout that cannot be created gives null, which is handed back for the caller's
        // ASSERT_NE to report.
        auto page = UILayoutFactory::CreateLayoutOfType<MainMenuOptions>(CString(layout));
        if (page)
            page->Setup([this](const UIButton* button, uint32_t value) {
                // The two checks below match what CallBack passes. A handler bound straight to the
                // button, past TryBack, would receive the button instead.
                ++m_Backs;
                EXPECT_EQ(button, nullptr);
                EXPECT_EQ(value, UINT32_MAX);
            });
        return page;
    }
    // Needs a current locale, which UseTwoLocales provides in SetUp.
    static std::string CurrentLocale() { return Locale::GetLocale()->GetId().c_str(); }

    // As fixture members these are built before SetUp and destroyed after TearDown, so the
    // clean-up still runs with the application and settings in place.
    PauseMenuTestApplication m_Application;
    PauseMenuSettings m_Settings;
    AnsweringMessageBoxes m_Boxes;
    int m_Backs = 0;
    FormatOptions m_Formats;
};

// Plus and minus step by a tenth and stop at the ends, each reporting.
TEST_F(OptionsTest, TheSliderStepsByATenthWithinZeroAndOne)
{
    struct Case {
        float start;
        const char* button;
        float expected;
    };
    // At the ends the step is clamped but still reported: 1.0 + 0.1 comes back as 1.0, and 0.0 -
    // 0.1 as 0.0.
    const Case cases[] = {
        {1.0f, "BTN_PLUS", 1.0f}, {0.0f, "BTN_MINUS", 0.0f}, {0.5f, "BTN_PLUS", 0.6f}, {0.5f, "BTN_MINUS", 0.4f}};
    for (const Case& c : cases) {
        // A fresh slider for each case, so the single report expected below also shows that Init
        // reports nothing by itself.
        auto slider = Make<OptionSlider>("test_option_slider");
        ASSERT_NE(slider, nullptr);
        std::vector<float> reported;
        slider->Init(c.start, [&](float value) { reported.push_back(value); });
        Click(*slider, c.button);
        ASSERT_EQ(reported.size(), 1u) << c.start << " " << c.button;
        // A tenth has no exact float form, hence the tolerance.
        EXPECT_NEAR(reported[0], c.expected, 1e-5f) << c.start << " " << c.button;
        EXPECT_NEAR(slider->GetFill()->GetProgress(), c.expected, 1e-5f);
    }
}

// Only a press inside the box starts a drag, only that finger moves the
// value, and the release ends it.
TEST_F(OptionsTest, TheSliderIsDraggedByTheFingerPressedInsideIt)
{
    auto slider = Make<OptionSlider>("test_option_slider");
    ASSERT_NE(slider, nullptr);
    std::vector<float> reported;
    slider->Init(0.5f, [&](float value) { reported.push_back(value); });

    // One press misses in each direction: x = -3 is left of the box, and y = 25 is past its height
    // of 20.
    slider->OnEvent(PointerPressEvent(-3.0f, 5.0f, 1));
    slider->OnEvent(PointerPressEvent(50.0f, 25.0f, 1));
    EXPECT_EQ(slider->GetPointer(), -1) << "outside the 200 x 20 box";
    EXPECT_TRUE(reported.empty());

    // The plain share would be 50.2 / 200 = 0.251, which the tolerance would not accept as the
    // 0.25 expected below, so this press also covers the slider's rounding.
    slider->OnEvent(PointerPressEvent(50.2f, 10.0f, 7));
    EXPECT_EQ(slider->GetPointer(), 7);
    slider->OnEvent(PointerMoveEvent(150.0f, 10.0f, 8));
    // 260 / 200 = 1.3 is clamped to 1, and y = 40 shows that leaving the box does not end a drag
    // already begun.
    slider->OnEvent(PointerMoveEvent(260.0f, 40.0f, 7));
    slider->OnEvent(PointerReleaseEvent(0.0f, 0.0f, 8));
    EXPECT_EQ(slider->GetPointer(), 7) << "another finger's release";
    // The drag's own finger ends with a cancel here, which has to free the slider just as a
    // release does.
    slider->OnEvent(PointerCancelEvent(0.0f, 0.0f, 7));
    EXPECT_EQ(slider->GetPointer(), -1);
    slider->OnEvent(PointerMoveEvent(100.0f, 10.0f, 7));
    // The two reports are the press and finger 7's move to the right end. Finger 8 and the move
    // after the cancel add nothing.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NEAR(reported[0], 0.25f, 1e-5f);
    EXPECT_NEAR(reported[1], 1.0f, 1e-5f);
    EXPECT_NEAR(slider->GetFill()->GetProgress(), 1.0f, 1e-5f);
}

// Down from the first label selects the last; up from the last the first;
// each step runs the selected option's callback.
TEST_F(OptionsTest, AChoiceListWrapsAtBothEnds)
{
    auto list = Make<OptionList>("test_option_list");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> chosen;
    // The label is captured by value because the loop variable is gone when the callback runs.
    for (const char* label : {"A", "B", "C"})
        list->AddOption(StringFromCString(label), [&chosen, label] { chosen.push_back(label); });
    // Three options have positions 0 to 2, and 5 falls back to 0 instead of being clamped to 2.
    list->SetCustomListHandlersAndSelectedIndex(5);
    EXPECT_EQ(list->GetSelectedIndex(), 0) << "no such position";
    // The clicks go 0 to 2 by wrapping down, 2 to 0 by wrapping up, then 0 to 1.
    Click(*list, "BTN_DOWN");
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(ShownText(*list), "C");
    Click(*list, "BTN_UP");
    EXPECT_EQ(ShownText(*list), "A");
    Click(*list, "BTN_UP");
    // The starting "A" is absent from the front, so choosing the initial position runs no
    // callback.
    EXPECT_EQ(chosen, (std::vector<std::string>{"C", "A", "B"}));

    // Without options there is no position to wrap to, and both buttons must leave the index at 0.
    auto empty = Make<OptionList>("test_option_list");
    empty->SetCustomListHandlersAndSelectedIndex(0);
    Click(*empty, "BTN_UP");
    Click(*empty, "BTN_DOWN");
    EXPECT_EQ(empty->GetSelectedIndex(), 0);
}

// Both buttons of an off/on list toggle; a localise event relabels it.
TEST_F(OptionsTest, AnOffOnListTogglesWithEitherButton)
{
    auto list = Make<OptionList>("test_option_list");
    ASSERT_NE(list, nullptr);
    std::vector<bool> toggled;
    list->SetAsOnOffList(true, [&](bool on) { toggled.push_back(on); });
    EXPECT_EQ(ShownText(*list), "On");
    Click(*list, "BTN_UP");
    EXPECT_EQ(ShownText(*list), "Off");
    Click(*list, "BTN_DOWN");
    // Two entries for two clicks: setting the list up as on is not reported as a toggle.
    EXPECT_EQ(toggled, (std::vector<bool>{false, true}));
    // A text the list would not write itself, so the "On" below must come from the event and not
    // from the earlier click.
    list->GetCastNodeNoCreate<scene2d_new::Text>("TEXT")->SetText(StringFromCString("stale"));
    list->OnEvent(scene2d_new::layouts::LocalizeLayoutEvent(&StringHelper::GetInstance()));
    EXPECT_EQ(ShownText(*list), "On");
}

// The page shows and writes the settings: the volumes, the tutorials switch
// (off cancels the scheduled alarms) and auto-save.
TEST_F(OptionsTest, ThePageWritesTheSettings)
{
    // Both volumes differ from the 1.0 Setup falls back to, so the fill proves that the setting
    // was read.
    m_Settings.Get().SetSFXVolume(0.5f);
    m_Settings.Get().SetMusicVolume(0.2f);
    auto page = Options();
    ASSERT_NE(page, nullptr);
    auto sfx = page->GetCastNodeNoCreate<OptionSlider>("OPT_SFX");
    auto music = page->GetCastNodeNoCreate<OptionSlider>("OPT_MUSIC");
    ASSERT_NE(sfx, nullptr);
    EXPECT_NEAR(sfx->GetFill()->GetProgress(), 0.5f, 1e-5f);
    Click(*sfx, "BTN_PLUS");
    EXPECT_NEAR(m_Settings.Get().GetSFXVolume(), 0.6f, 1e-5f);
    Click(*music, "BTN_MINUS");
    EXPECT_NEAR(m_Settings.Get().GetMusicVolume(), 0.1f, 1e-5f);

    auto tutorials = page->GetCastNodeNoCreate<OptionList>("OPT_TUTORIALS");
    ASSERT_NE(tutorials, nullptr);
    // Position 1 is on and 0 is off, so one step up from 1 wraps round to off.
    EXPECT_EQ(tutorials->GetSelectedIndex(), 1);
    Click(*tutorials, "BTN_UP");
    EXPECT_FALSE(m_Settings.Get().AreNotificationsEnabled());
    EXPECT_EQ(s_AlarmCancels, 1);
    // Opens the stored file instead of asking the live settings, to show that the switch was
    // written out at once.
    auto reread = std::make_unique<serialization::Database>(CString("/var/settings.sb"));
    ASSERT_TRUE(reread->IsValid());
    // Starts as true, so a read that leaves it untouched cannot pass for the stored false.
    bool stored = true;
    EXPECT_TRUE(reread->GetRoot().Read("tutorials_enabled", &stored));
    EXPECT_FALSE(stored);

    Click(*page->GetCastNodeNoCreate<OptionList>("OPT_AUTO_SAVE"), "BTN_DOWN");
    EXPECT_FALSE(m_Settings.Get().IsAutoSaveEnabled());

    // The music fill follows the setting on every update.
    music->SetValueGraphic(0.9f);
    // The 0.9 was painted on the fill while the setting stayed at 0.1, and the update has to bring
    // 0.1 back.
    page->OnUpdate(Timestep(16));
    EXPECT_NEAR(music->GetFill()->GetProgress(), 0.1f, 1e-5f);

    // CallBack gives up its handler on the first press. The language was not touched, so neither
    // press opens a question.
    Click(*page, "BTN_BACK");
    Click(*page, "BTN_BACK");
    EXPECT_EQ(m_Backs, 1) << "the back handler runs once";
    EXPECT_TRUE(m_Boxes.m_Titles.empty());
}

// A language chosen asks on back; no restores it and leaves, yes reloads
// the game in it and logs it.
TEST_F(OptionsTest, ALanguageChangeIsConfirmedOrCancelledOnBack)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        m_Application.m_Calls.clear();
        m_Backs = 0;
        // Created inside the loop and before the page, so each round sees just its own events.
        zorb::RecordingTelemetry telemetry;
        auto page = Options();
        ASSERT_NE(page, nullptr);
        page->TransitionIn();
        auto language = page->GetCastNodeNoCreate<OptionList>("OPT_LANGUAGE");
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(ShownText(*language), "English");
        // With two locales, one step in either direction reaches the other one.
        Click(*language, "BTN_UP");
        EXPECT_EQ(ShownText(*language), "Français");
        EXPECT_EQ(CurrentLocale(), "fr_FR");
        // Picking a language refreshes the interface but must not load the game yet.
        EXPECT_EQ(m_Application.m_Calls, (std::vector<std::string>{"relocalise"}));

        Click(*page, "BTN_BACK");
        ASSERT_EQ(m_Boxes.m_Titles.size(), 1u);
        EXPECT_EQ(m_Boxes.m_Titles[0], "STRING_CHANGE_LANGUAGE_TITLE");
        EXPECT_EQ(m_Boxes.m_Bodies[0], "STRING_CHANGE_LANGUAGE_PROMPT");
        EXPECT_NE(page->GetMenuState(), MenuWidget::MenuStateShown) << "the page goes out";
        // The back handler has to wait for the answer, even though the page is already going out.
        EXPECT_EQ(m_Backs, 0);
        m_Boxes.Answer(yes);
        // Emptied by hand, so that a size of 1 in the next round means one new question.
        m_Boxes.m_Titles.clear();
        m_Boxes.m_Bodies.clear();
        if (yes) {
            EXPECT_EQ(CurrentLocale(), "fr_FR");
            EXPECT_EQ(page->GetOpenLocale().GetId(), CString("fr_FR"));
            // Yes adds a load of the saved game and no second refresh.
            EXPECT_EQ(m_Application.m_Calls, (std::vector<std::string>{"relocalise", "load saved"}));
            const auto events = telemetry.Get();
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].m_EventType, 50012);
            EXPECT_EQ(events[0].m_KeyType1, 20);
            EXPECT_EQ(events[0].m_Value1, L"fr_FR");
            EXPECT_EQ(events[0].m_KeyType2, 0);
            // After yes the reload takes over, and the back handler is not called at all.
            EXPECT_EQ(m_Backs, 0);
        } else {
            EXPECT_EQ(CurrentLocale(), "en_US");
            // The first refresh comes from picking French, the second from going back to English.
            EXPECT_EQ(m_Application.m_Calls, (std::vector<std::string>{"relocalise", "relocalise"}));
            EXPECT_TRUE(telemetry.Get().empty());
            EXPECT_EQ(m_Backs, 1);
        }
        page.reset();
        // Destroying the page must change nothing after either answer: yes has made fr_FR the open
        // locale, and no has already restored en_US.
        EXPECT_EQ(CurrentLocale(), yes ? "fr_FR" : "en_US") << "nothing left to restore";
        // The yes round leaves fr_FR current on purpose, so en_US has to be put back here.
        Locale::SetLocaleNonPersistent(Locale::GetLocale("en_US"));
    }
}

// Leaving the page any other way restores the open language for this run;
// a layout without the language list compares no language at all.
TEST_F(OptionsTest, AnUnconfirmedLanguageGoesBackWhenThePageGoes)
{
    auto page = Options();
    ASSERT_NE(page, nullptr);
    Click(*page->GetCastNodeNoCreate<OptionList>("OPT_LANGUAGE"), "BTN_DOWN");
    EXPECT_EQ(CurrentLocale(), "fr_FR");
    // Back was not pressed, so the destructor alone has to restore the language.
    page.reset();
    EXPECT_EQ(CurrentLocale(), "en_US");

    auto plain = Options("test_options_without_language");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasOpenLocale());
    // Changed without the page, which on a layout with a language list would make back ask. Here
    // m_HasOpenLocale is false and IsLocaleChanged stays false.
    Locale::SetLocaleNonPersistent(Locale::GetLocale("fr_FR"));
    Click(*plain, "BTN_BACK");
    EXPECT_EQ(m_Backs, 1) << "no question without a language list";
    EXPECT_TRUE(m_Boxes.m_Titles.empty());
    plain.reset();
    // The destructor uses the same check, so it leaves the language as it is.
    EXPECT_EQ(CurrentLocale(), "fr_FR");
}

// Yes resets everything in order and fades; no only brings the page back.
TEST_F(OptionsTest, ResettingTheDataStartsANewGameThroughTheFade)
{
    // Lives across both rounds, so its count runs on, as does s_AlarmCancels. No comes first and
    // must leave 0, then yes brings 1.
    CountingOnlineManager online;
    // DoResetData skips a null fade layer, so the application needs one for the fade to be
    // observed.
    m_Application.m_Fade = std::make_shared<FadeLayer>();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        m_Application.m_Calls.clear();
        m_Application.m_Director->AddNotification(
            std::make_shared<NotificationWidget>(nullptr, NOTIFICATION_MESSAGE_BOX, NOTIFICATION_PRIORITY_NORMAL, 0));
        // A value other than 0, so a reset cursor can be told from one left alone.
        TownValueRewardData::GetInstance()->SetCursor(3);
        auto page = Options();
        ASSERT_NE(page, nullptr);
        page->TransitionIn();
        page->TransitionFinished();
        Click(*page, "BTN_RESET");
        ASSERT_EQ(m_Boxes.m_Titles.size(), 1u);
        EXPECT_EQ(m_Boxes.m_Titles[0], "STRING_RESETDATA");
        EXPECT_EQ(m_Boxes.m_Bodies[0], "STRING_RESETDATA_CONFIRM");
        m_Boxes.m_Titles.clear();
        m_Boxes.m_Bodies.clear();
        EXPECT_NE(page->GetMenuState(), MenuWidget::MenuStateShown);
        // Finishes the way out before the answer, so a page that is no longer hidden afterwards
        // must owe it to the answer's TransitionIn.
        page->TransitionFinished();
        m_Boxes.Answer(yes);
        EXPECT_NE(page->GetMenuState(), MenuWidget::MenuStateHidden) << "the page comes back";
        // The queued notification survives a no and is removed by a yes.
        EXPECT_EQ(m_Application.m_Director->HasQueuedNotifications(), !yes);
        EXPECT_EQ(s_AlarmCancels, yes ? 1 : 0);
        EXPECT_EQ(online.m_Logouts, yes ? 1 : 0);
        EXPECT_EQ(TownValueRewardData::GetInstance()->GetCursor(), yes ? 0 : 3);
        EXPECT_EQ(m_Application.m_Calls, yes ? std::vector<std::string>{"load new"} : std::vector<std::string>{});
        EXPECT_EQ(m_Application.m_Fade->IsFadedOut(), yes);
        // Resetting keeps the player on this page, so neither answer may run the back handler.
        EXPECT_EQ(m_Backs, 0);
    }
    m_Application.m_Director->RemoveAllNotifications();
}

// The about page adds the versioned text; the help page chains the
// introduction's texts up to the first missing number.
TEST_F(OptionsTest, TheTextPagesFillTheirScrollingText)
{
    auto about = UILayoutFactory::CreateLayoutOfType<MainMenuAboutWidget>(CString("menu_fe_about"));
    ASSERT_NE(about, nullptr);
    std::vector<std::string> pressed;
    about->Setup([&](const UIButton*, uint32_t) { pressed.push_back("back"); },
                 [&](const UIButton*, uint32_t) { pressed.push_back("return"); });
    // Taken from the platform instead of written out, so the test holds for whatever version it
    // reports.
    const std::string version = Narrow(Platform::GetPlatform()->GetApplicationVersion());
    // "Page." is what the layout's text held before Setup. The rest is the appended string with
    // its placeholder filled.
    EXPECT_EQ(Narrow(FindPageText(*about)->GetText()), "Page. Version " + version + ".");
    Click(*about, "BTN_RETURN");
    Click(*about, "BTN_BACK");
    // The record names the handler and not the button, so two swapped bindings would show.
    EXPECT_EQ(pressed, (std::vector<std::string>{"return", "back"}));

    auto help = UILayoutFactory::CreateLayoutOfType<MainMenuTutorialWidget>(CString("menu_fe_tutorial"));
    ASSERT_NE(help, nullptr);
    help->Setup([&](const UIButton*, uint32_t) { pressed.push_back("help back"); });
    EXPECT_EQ(Narrow(FindPageText(*help)->GetText()), "One. Two. Three.");
    Click(*help, "BTN_BACK");
    EXPECT_EQ(pressed.back(), "help back");
}

// The usage page logs its opening, shows the switch and offers only the
// button that changes it.
TEST_F(OptionsTest, TheUsagePageShowsAndSwitchesTheSharing)
{
    // The switch is global, so the test fixes its starting state. Being on, it needs no click in
    // the first round.
    zorb::SetTelemetryEnabled(true);
    zorb::RecordingTelemetry telemetry;
    auto page = UILayoutFactory::CreateLayoutOfType<UsageSharingWidget>(CString("menu_fe_usage_sharing"));
    ASSERT_NE(page, nullptr);
    int backs = 0;
    page->Setup([&](const UIButton*, uint32_t) { ++backs; });
    const auto events = telemetry.Get();
    // Setup alone has to log this event, since no button has been pressed yet.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_EventType, 30024);
    EXPECT_EQ(events[0].m_KeyType1, 0);
    EXPECT_TRUE(events[0].m_Value1.empty());

    const auto visible = [&page](const char* node) { return page->GetNode(CString(node))->GetVisible(); };
    const auto enable = page->GetCastNodeNoCreate<UIButton>("USAGESHARING_ENABLE");
    const auto disable = page->GetCastNodeNoCreate<UIButton>("USAGESHARING_DISABLE");
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        // Clicks just when the state has to change: nothing in the first round, then disable, then
        // enable.
        if (on != zorb::IsTelemetryEnabled())
            (on ? enable : disable)->OnClick();
        // The texts and buttons are checked after an update, once the page has had the chance to
        // follow the switch.
        page->OnUpdate(Timestep(16));
        EXPECT_EQ(zorb::IsTelemetryEnabled(), on);
        EXPECT_EQ(visible("TEXT_ENABLED"), on);
        EXPECT_EQ(visible("TEXT_DISABLED"), !on);
        EXPECT_FALSE(visible("TEXT_UNKNOWN"));
        // The button for the state already in force is the disabled one: enable while sharing is
        // on, disable while it is off.
        EXPECT_EQ(enable->GetState() == UIButton::ButtonStateDisabled, on);
        EXPECT_EQ(disable->GetState() == UIButton::ButtonStateDisabled, !on);
    }
    Click(*page, "BTN_BACK");
    EXPECT_EQ(backs, 1);
}

} // namespace
} // namespace qf::app
