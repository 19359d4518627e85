// The intro's save selection, shown when a new game begins its town-map
// intro: go on with the new game, or restore the cloud copy of a save
// through the cloud-save pages in download mode. While it is shown the game
// engine does not run yet, so the screen drives the online actions and the
// sound itself. When the new game's fade out has ended it asks its owner,
// through the handler the owner set, to remove it; a restore's reload takes
// the screen over.
#pragma once

#include "toolkit/LayoutLayer.h"

#include <functional>
#include <memory>

namespace qf::app {

class CloudsaveMenu;
class MenuWidget;

class SelectSaveLayer : public LayoutLayer {
public:
    static constexpr const char* kRootLayout = "intro_select_save";
    static constexpr const char* kBackgroundLayout = "social_bg";

    SelectSaveLayer();
    ~SelectSaveLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    bool IsOpaque() const override { return true; }

    void SetupBackground();
    // The intro's root page becomes the next page; the cloud-save pages go.
    void SetupRootMenu();
    // The cloud-save pages in download mode.
    void SetupCloudsaveMenu();
    // A page of the cloud-save pages becomes the next page.
    void AddCloudsaveSubmenu(const std::shared_ptr<MenuWidget>& page);
    void OnNewSaveClicked();
    void OnCloudSaveClicked();
    // Swaps the next page in once the page shown has gone out.
    void UpdateTransitions();

    // What the owner does to remove this screen; runs once, on Finish.
    void SetDoneHandler(std::function<void(SelectSaveLayer&)> handler) { m_DoneHandler = std::move(handler); }
    // The player has chosen: the owner is asked to remove the screen.
    void Finish();
    bool IsFinished() const { return m_Finished; }

    const std::shared_ptr<MenuWidget>& GetCurrentMenu() const { return m_CurrentMenu; }
    const std::shared_ptr<MenuWidget>& GetPendingMenu() const { return m_PendingMenu; }
    const std::shared_ptr<CloudsaveMenu>& GetCloudsaveMenu() const { return m_CloudsaveMenu; }

private:
    bool IsCurrentMenuTransitioning() const;

    std::shared_ptr<MenuWidget> m_CurrentMenu;
    std::shared_ptr<MenuWidget> m_PendingMenu;
    WidgetPtr m_Background;
    std::shared_ptr<CloudsaveMenu> m_CloudsaveMenu;
    std::function<void(SelectSaveLayer&)> m_DoneHandler;
    bool m_Finished = false;
    // The player went on with the new game: its fade out ends the screen.
    bool m_NewGameChosen = false;
    // Whether the current page was logged as taking taps.
    bool m_CurrentAnnounced = false;
};

} // namespace qf::app
