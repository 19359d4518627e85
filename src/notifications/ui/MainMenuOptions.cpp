// The options page's settings, language confirmation and data reset.
#include "notifications/ui/MainMenuOptions.h"

#include "data/TownValueRewardData.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "goals/IGoalKeeper.h"
#include "network/OnlineManager.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/OptionList.h"
#include "notifications/ui/OptionSlider.h"
#include "sound/GameSoundManager.h"
#include "sound/MusicManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/HUDTutorial.h"
#include "ui/StringHelper.h"
#include "zorb/LogTelemetry.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qf::app {

namespace {

// The telemetry event of a confirmed language, with the locale's code.
constexpr int32_t kLanguageChangedEvent = 50012;
// Sent as the first key type, with the locale's id as its value.
constexpr int32_t kLocaleCodeKey = 20;

// Null without an engine, so callers check the result: the setters then skip the write and Setup
// uses its fallback values.
AppSettings* Settings()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSettings() : nullptr;
}

void PlayUISound(const Symbol& sound)
{
    sound::GameSoundManager::GetInstance().PlaySound2D(sound);
}

// Gives a default CString when no locale is current, so IsLocaleChanged can compare without a null
// check.
CString CurrentLocaleId()
{
    const Locale* current = Locale::GetLocale();
    return current != nullptr ? current->GetId() : CString();
}

} // namespace

MainMenuOptions::MainMenuOptions(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MainMenuOptions::~MainMenuOptions()
{
    // Both answers to the language question make the current and the open locale equal again, so
    // this acts on a choice left unanswered.
    if (IsLocaleChanged())
        StringHelper::GetInstance().SetLocale(m_OpenLocale.GetId(), false);
}

void MainMenuOptions::OnUpdate(const Timestep& timestep)
{
    MenuWidget::OnUpdate(timestep);
    // SetValueGraphic moves the fill without writing the setting, so refreshing it on every update
    // cannot feed back into the volume.
    if (m_Music)
        if (const AppSettings* settings = Settings())
            m_Music->SetValueGraphic(settings->GetMusicVolume());
}

void MainMenuOptions::Setup(ButtonMethod back)
{
    // Kept instead of being bound to the button, because leaving may first have to pass the
    // language question. CallBack uses it up.
    m_OnBack = std::move(back);
    const AppSettings* settings = Settings();

    // Controls are optional: a layout that lacks one skips it. Without settings both sliders start
    // at 1 and both switches start on.
    if (auto sfx = GetCastNodeNoCreate<OptionSlider>("OPT_SFX"))
        sfx->Init(settings ? settings->GetSFXVolume() : 1.0f, [this](float value) { SetSFXVolume(value); });
    m_Music = GetCastNodeNoCreate<OptionSlider>("OPT_MUSIC");
    if (m_Music)
        m_Music->Init(settings ? settings->GetMusicVolume() : 1.0f, [this](float value) { SetMusicVolume(value); });

    if (auto language = GetCastNodeNoCreate<OptionList>("OPT_LANGUAGE")) {
        // Recorded before an option can be picked: this is the language that leaving compares with
        // and that cancelling restores.
        if (const Locale* current = Locale::GetLocale()) {
            m_OpenLocale = *current;
            m_HasOpenLocale = true;
        }
        const auto& locales = Locale::GetLocales();
        // Stays -1 when no listed locale has the open id. If the open id is found at i = 1, the
        // list starts at position 1.
        int selected = -1;
        for (size_t i = 0; i < locales.size(); ++i) {
            const CString id = locales[i].GetId();
            // The id is captured by value, since the loop's own copy is gone by the time the
            // option is picked.
            language->AddOption(locales[i].GetDescription(), [this, id] { SetLocale(id); });
            if (m_HasOpenLocale && id == m_OpenLocale.GetId())
                selected = int(i);
        }
        language->SetCustomListHandlersAndSelectedIndex(selected);
    }

    if (auto tutorials = GetCastNodeNoCreate<OptionList>("OPT_TUTORIALS"))
        tutorials->SetAsOnOffList(settings ? settings->AreNotificationsEnabled() : true,
                                  [this](bool on) { SetNotificationsEnabled(on); });
    if (auto autoSave = GetCastNodeNoCreate<OptionList>("OPT_AUTO_SAVE"))
        autoSave->SetAsOnOffList(settings ? settings->IsAutoSaveEnabled() : true,
                                 [this](bool on) { SetAutoSaveEnabled(on); });

    SetMethodForButton("BTN_RESET", [this](const UIButton*, uint32_t) { TryResetData(); }, Symbol());
    SetMethodForButton("BTN_BACK", [this](const UIButton*, uint32_t) { TryBack(); },
                       Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
}

void MainMenuOptions::SetSFXVolume(float value)
{
    PlayUISound(Symbol(SOUND_UI_MAINHUD_TABSPANELSLIDEDOWN));
    if (AppSettings* settings = Settings())
        settings->SetSFXVolume(value);
}

void MainMenuOptions::SetMusicVolume(float value)
{
    if (AppSettings* settings = Settings())
        settings->SetMusicVolume(value);
    // Comes after the write, so whatever the music manager reads from the settings is already the
    // new volume.
    sound::MusicManager::GetInstance().PlayCurrentMusic();
}

// Switching off also cancels the scheduled alarms, which happens inside AppSettings and not here.
void MainMenuOptions::SetNotificationsEnabled(bool enabled)
{
    PlayUISound(Symbol(SOUND_UI_OPTIONS_CHANGEOPTION));
    if (AppSettings* settings = Settings())
        settings->SetNotificationsEnabled(enabled);
}

void MainMenuOptions::SetAutoSaveEnabled(bool enabled)
{
    PlayUISound(Symbol(SOUND_UI_OPTIONS_CHANGEOPTION));
    if (AppSettings* settings = Settings())
        settings->SetAutoSaveEnabled(enabled);
}

// Leaves m_OpenLocale alone: the difference between it and the new current locale is what marks
// the choice as unconfirmed.
void MainMenuOptions::SetLocale(const CString& localeId)
{
    PlayUISound(Symbol(SOUND_UI_OPTIONS_CHANGEOPTION));
    StringHelper::GetInstance().SetLocale(localeId, false);
    if (IGameApplication* application = GetApplication())
        application->SetLocaleRefreshPending();
}

void MainMenuOptions::TryBack()
{
    // Compares the final language, so a player who tried another one and returned to the first is
    // not asked.
    if (!IsLocaleChanged()) {
        CallBack();
        return;
    }
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowYesNo(
            Symbol("STRING_CHANGE_LANGUAGE_TITLE"), Symbol("STRING_CHANGE_LANGUAGE_PROMPT"),
            [this](const UIButton*, uint32_t) { DoSceneReload(); },
            [this](const UIButton*, uint32_t) { CancelSceneReload(); }, Symbol(SOUND_UI_OPTIONS_CHANGEOPTION),
            Symbol(SOUND_UI_GENERIC_CANCELITEM));
    // The page goes out behind the question and neither answer brings it back: yes reloads the
    // game, no runs the back handler.
    TransitionOut();
}

void MainMenuOptions::DoSceneReload()
{
    // The chosen language becomes the open one first, so neither the destructor nor a later
    // TryBack sees a change to undo.
    if (const Locale* current = Locale::GetLocale()) {
        m_OpenLocale = *current;
        m_HasOpenLocale = true;
    }
    const CString id = m_OpenLocale.GetId();
    StringHelper::GetInstance().SetLocale(id, true);
    // Widened one char at a time, which is correct for ASCII ids such as "fr_FR".
    const std::string code(id.c_str());
    zorb::LogTelemetry(kLanguageChangedEvent, kLocaleCodeKey, std::wstring(code.begin(), code.end()), 0,
                       std::wstring());
    if (IAppEngine* engine = IAppEngine::GetCanvas()) {
        // Requested before LoadGame below, which loads the saved game, so that current progress
        // can come along.
        engine->SaveNowIfSafe();
        if (IGoalKeeper* goals = IGoalKeeper::GetCurrent())
            goals->SetRefreshPending();
    }
    if (IGameApplication* application = GetApplication())
        application->LoadGame(false, false);
}

void MainMenuOptions::CancelSceneReload()
{
    StringHelper::GetInstance().SetLocale(m_OpenLocale.GetId(), true);
    // Picking the language had already localised the interface in it, so going back needs a second
    // refresh.
    if (IGameApplication* application = GetApplication())
        application->SetLocaleRefreshPending();
    // Runs after the restore, so the back handler already finds the open language current.
    CallBack();
}

void MainMenuOptions::TryResetData()
{
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowYesNo(Symbol("STRING_RESETDATA"), Symbol("STRING_RESETDATA_CONFIRM"),
                         [this](const UIButton*, uint32_t) { DoResetData(); },
                         [this](const UIButton*, uint32_t) { CancelResetData(); },
                         Symbol(SOUND_UI_OPTIONS_CHANGEOPTION), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    // Unlike after the language question, both answers bring the page back with TransitionIn.
    TransitionOut();
}

void MainMenuOptions::DoResetData()
{
    HUDTutorial::Reset();
    // Without an application the alarms, logins, tutorials and cursor are still reset, but no new
    // game is loaded.
    IGameApplication* application = GetApplication();
    if (application != nullptr)
        if (const std::shared_ptr<NotificationDirector>& director = application->GetNotificationDirector())
            director->RemoveAllNotifications();
    AppSettings::CancelAllAlarms();
    OnlineManager::GetInstance().LogoutAll();
    TownValueRewardData::GetInstance()->SetCursor(0);
    if (application != nullptr) {
        // The true asks for a new game, where DoSceneReload passes false for the saved one.
        application->LoadGame(true, false);
        if (const std::shared_ptr<FadeLayer>& fade = application->GetFadeLayer())
            fade->FadeOut();
    }
    TransitionIn();
}

void MainMenuOptions::CancelResetData()
{
    TransitionIn();
}

bool MainMenuOptions::IsLocaleChanged() const
{
    // The flag is tested first, because without a language list m_OpenLocale is a default Locale
    // and its id says nothing about a change.
    return m_HasOpenLocale && CurrentLocaleId() != m_OpenLocale.GetId();
}

void MainMenuOptions::CallBack()
{
    // Moved out and cleared before the call, so a second press, even from inside the handler,
    // finds nothing to run. The local also keeps the handler alive if it destroys this page.
    ButtonMethod back = std::move(m_OnBack);
    m_OnBack = nullptr;
    if (back)
        back(nullptr, UINT32_MAX);
}

} // namespace qf::app
