// The pause menu's options page: the sound-effect and music volumes, the
// language (a change is confirmed on leaving and reloads the game), the
// tutorials and auto-save switches and resetting all game data.
#pragma once

#include "qf/String.h"
#include "qf/locale/Locale.h"
#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class AppSettings;
class OptionSlider;

class MainMenuOptions : public MenuWidget {
public:
    explicit MainMenuOptions(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // A language chosen but never confirmed goes back for this run.
    ~MainMenuOptions() override;

    // The page's usual update, then the music fill shows the music volume
    // again (0 while the player's own music plays).
    void OnUpdate(const Timestep& timestep) override;

    // Fills the page from the settings; `back` leaves it.
    void Setup(ButtonMethod back);

    void SetSFXVolume(float value);
    void SetMusicVolume(float value);
    void SetNotificationsEnabled(bool enabled);
    void SetAutoSaveEnabled(bool enabled);
    // For this run only; the interface is localised again.
    void SetLocale(const CString& localeId);

    // With an unconfirmed language, asks whether to reload in it; otherwise
    // leaves the page.
    void TryBack();
    void DoSceneReload();
    void CancelSceneReload();
    void TryResetData();
    void DoResetData();
    void CancelResetData();

    // Whether the page has a language list, and the locale it opened with
    // (or last confirmed).
    bool HasOpenLocale() const { return m_HasOpenLocale; }
    const Locale& GetOpenLocale() const { return m_OpenLocale; }

private:
    // Whether the current language is no longer the open one (never without
    // a language list).
    bool IsLocaleChanged() const;
    // The back handler once, with no button and every bit of the value set.
    void CallBack();

    ButtonMethod m_OnBack;
    Locale m_OpenLocale;
    // A layout without a language list keeps no open locale: leaving compares
    // nothing.
    bool m_HasOpenLocale = false;
    std::shared_ptr<OptionSlider> m_Music;
};

} // namespace qf::app
