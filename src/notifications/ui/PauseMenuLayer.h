// The full-screen pause menu: one page at a time over a common background
// (the root, information, about, help, options and usage-sharing pages, the
// cloud-save pages and the currency store), each page coming in once the one
// before has gone out. It closes itself through the game layer when the
// player resumes. The legal pages open in the platform's web view.
#pragma once

#include "qf/String.h"
#include "store/ui/MTXPacks.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf {
class IWebView;
}

namespace qf::app {

class CloudsaveMenu;
class MenuWidget;

class PauseMenuLayer : public LayoutLayer {
public:
    enum PageState : int32_t {
        PageStateNone = 0,
        PageStateTransitionIn = 1,
        PageStateShown = 2,
        PageStateTransitionOut = 3,
    };

    static constexpr const char* kBackgroundLayout = "element_pause_background";

    PauseMenuLayer();
    ~PauseMenuLayer() override;

    // Presses and moves pass through only while a page comes in or goes out;
    // otherwise every one stops here.
    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;

    // Each builds its page as the next page (the newest request wins).
    void SetupRootMenu();
    void SetupInfo();
    void SetupAbout();
    void SetupHelp();
    void SetupOptions();
    void SetupUsageSharing();
    // The cloud-save pages come from their controller.
    void SetupCloudSave();
    void CloudsaveMenuChangedMenu(const std::shared_ptr<MenuWidget>& page);
    // The currency store page, only while no page is shown or waiting and
    // no scene change is pending.
    void SetupMTXCurrency(const CString& source, const Symbol& context);
    // The legal pages, in the web view.
    void SetupEULA();
    void SetupPrivacy();
    void SetupTOS();

    // Runs the store's callback, then closes the menu once its page is gone.
    void ResumeGame();
    void RestorePurchases();
    // Shows an http or https address in a web view above the game; nothing
    // while one is open, and any other address is refused.
    void OpenURL(const String& address);

    // The game layer leaves the menu mode: the waiting page is dropped and
    // the shown one goes out.
    void TransitionOut();
    // Brings the next page in.
    void TryTransitionIn();

    // Run by ResumeGame before the menu closes (the currency store's
    // callback); replaces the one set before.
    void SetOnResume(std::function<void()> onResume) { m_OnResume = std::move(onResume); }

    int32_t GetState() const { return m_State; }
    const std::shared_ptr<MenuWidget>& GetCurrentPage() const { return m_CurrentPage; }
    const std::shared_ptr<MenuWidget>& GetNextPage() const { return m_NextPage; }
    const std::shared_ptr<IWebView>& GetWebView() const { return m_WebView; }
    const std::shared_ptr<CloudsaveMenu>& GetCloudsaveMenu() const { return m_CloudsaveMenu; }
    bool HasOnResume() const { return bool(m_OnResume); }

private:
    // The page of that layout as a T; empty (and logged) when it does not
    // build.
    template <class T>
    std::shared_ptr<T> CreatePage(const char* layout);
    void SendPageOut();
    static bool IsTransitioning(const std::shared_ptr<MenuWidget>& page);

    int32_t m_State = PageStateNone;
    WidgetPtr m_Background;
    std::shared_ptr<MenuWidget> m_CurrentPage;
    std::shared_ptr<MenuWidget> m_NextPage;
    std::function<void()> m_OnClosed;
    std::function<void()> m_OnResume;
    std::shared_ptr<IWebView> m_WebView;
    std::shared_ptr<CloudsaveMenu> m_CloudsaveMenu;
    MTXPacks m_Packs;
};

} // namespace qf::app
