// The HUD's cluster of navigation buttons: work, town map, home (and a fast
// home at community lots), the Zeb editor, build mode, pause and the
// currency store. Which show and which may be pressed follows the game
// mode, the lot and the tutorial.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ISceneGame;
class UIButton;

class RadialMenu : public LayoutWidget {
public:
    explicit RadialMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RadialMenu() override;

    // Finds the buttons (all but the store made when missing) and binds them.
    void Init() override;
    // Refreshes and goal changes update the buttons.
    bool OnEvent(const Event& event) override;

    void UpdateButtons();
    // Every button but the store back to idle.
    void ClearButtonStates();
    bool GoTownCheckEnabled() const;
    bool BuildModeCheckEnabled() const;
    void StartMAZ() const;
    void StartBuildMode() const;

    const std::shared_ptr<UIButton>& GetWorkButton() const { return m_Work; }
    const std::shared_ptr<UIButton>& GetTownButton() const { return m_Town; }
    const std::shared_ptr<UIButton>& GetHomeButton() const { return m_Home; }
    const std::shared_ptr<UIButton>& GetFastHomeButton() const { return m_FastHome; }
    const std::shared_ptr<UIButton>& GetEditorButton() const { return m_Editor; }
    const std::shared_ptr<UIButton>& GetPauseButton() const { return m_Pause; }
    const std::shared_ptr<UIButton>& GetBuildButton() const { return m_Build; }
    const std::shared_ptr<UIButton>& GetStoreButton() const { return m_Store; }

private:
    std::shared_ptr<UIButton> m_Work;
    std::shared_ptr<UIButton> m_Town;
    std::shared_ptr<UIButton> m_Home;
    std::shared_ptr<UIButton> m_FastHome;
    std::shared_ptr<UIButton> m_Editor;
    std::shared_ptr<UIButton> m_Pause;
    std::shared_ptr<UIButton> m_Build;
    std::shared_ptr<UIButton> m_Store;
    // The game scene current when the menu initialised.
    ISceneGame* m_Scene = nullptr;
};

} // namespace qf::app
