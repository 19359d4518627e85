// A social overlay without screens for the core's and the bridge's tests: it
// keeps the state the core's entries give it and reports the ends of what it
// would show, as the real overlay does (event 126 on leaving, 136 when a
// logo message goes). Installed as the core's overlay for as long as an
// Installed lives.
#pragma once

#include "zorb/core/OverlayEntries.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/ZorbEvents.h"

#include <string>
#include <utility>

namespace zt {

class HeadlessOverlay : public zorb::IZorbOverlay {
public:
    class Installed {
    public:
        Installed() { zorb::SetOverlayFactory([]() -> zorb::IZorbOverlay* { return new HeadlessOverlay; }); }
        ~Installed()
        {
            zorb::ResetOverlayEntries();
            zorb::SetOverlayFactory(nullptr);
        }
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
    };
    // The core's overlay, which must be one of these.
    static HeadlessOverlay& Current() { return *static_cast<HeadlessOverlay*>(zorb::GetKOTANUIMainViewController()); }

    void setGameWindow(void* window) override { m_GameWindow = window; }
    void setKOTANUIMode(zorb::VELORA_UI_MODE mode) override { m_Mode = mode; }
    void changeLogoOrientation(int orientation, bool) override { m_LogoOrientation = orientation; }
    void exitAndGoToGamePlay() override
    {
        m_OverlayOpen = false;
        m_Screen.clear();
        zorb::SBSendGameEvent(zorb::Event_VeloraUIWillDisappear, -1, zorb::Value());
        m_LogoShown = true;
    }
    bool isLogoMessageShowing() override { return !m_MessageOnScreen.empty(); }
    void closeLogoMessage() override
    {
        if (m_MessageOnScreen.empty())
            return;
        const std::string type = std::exchange(m_MessageOnScreen, std::string());
        m_MessageOverrides = zorb::Value();
        zorb::SBSendGameEvent(zorb::Event_VeloraMessageWillDisappear, -1, zorb::Value::MakeText(type));
    }
    void triggerLogoMessage(const std::string& type, const zorb::Value* overrideValues) override
    {
        m_MessageOnScreen = type;
        m_MessageOverrides = overrideValues ? *overrideValues : zorb::Value();
    }
    void hideKotanLogo() override
    {
        m_LogoShown = false;
        closeLogoMessage();
    }
    void setCustomTextColor(const zorb::OverlayColor& color) override { m_TextColor = color; }
    void showLogoButton(int position) override
    {
        m_LogoShown = true;
        m_LogoPosition = position;
    }
    void setLogoOffset(int position, int x, int y) override
    {
        m_LogoOffsetPosition = position;
        m_LogoOffsetX = x;
        m_LogoOffsetY = y;
    }
    void setLogoPosition(int position) override { m_LogoPosition = position; }
    void setShowVeloraUIFirstTimeOrientation(int orientation) override { m_FirstTimeOrientation = orientation; }
    void setShowUIFullExpand(bool expand) override { m_FullExpand = expand; }
    void kotanLogoPressed() override { m_OverlayOpen = true; }
    void landOnKOTANScreen(const std::string& link) override { m_Screen = link; }
    bool isLogoButtonShowing() override { return m_LogoShown; }
    bool isOverlayShowing() override { return m_OverlayOpen; }
    void fetchInvites() override {}

    void* m_GameWindow = nullptr;
    zorb::VELORA_UI_MODE m_Mode = 0;
    int m_LogoOrientation = 0;
    int m_FirstTimeOrientation = 0;
    int m_LogoPosition = zorb::VELORA_LOGO_POSITION_TOP_RIGHT;
    int m_LogoOffsetPosition = 0;
    int m_LogoOffsetX = 0;
    int m_LogoOffsetY = 0;
    zorb::OverlayColor m_TextColor;
    bool m_LogoShown = false;
    bool m_FullExpand = false;
    bool m_OverlayOpen = false;
    // The deep link the overlay opened on.
    std::string m_Screen;
    // The type of the logo message on screen, empty when none.
    std::string m_MessageOnScreen;
    zorb::Value m_MessageOverrides;
};

} // namespace zt
