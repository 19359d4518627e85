// The HUD's experience bar: the player's level, the percentage towards the
// next one and a lagging bar that fills to full when a level-up is seen and
// celebrates it when the level-up dialog has been shown.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ProgressBarLagging;
class RefreshEvent;
class TextBox;

class LevelProgress : public LayoutWidget {
public:
    enum LevelUpState : int32_t {
        LevelUpNone = 0,
        // A refresh saw a new level: the bar fills to full.
        LevelUpFilling = 1,
        // The level-up's attention plays.
        LevelUpAttention = 2,
    };
    // The scene-changed event's identifier.
    static constexpr int32_t kEventSceneChanged = 1005;

    explicit LevelProgress(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LevelProgress() override;

    // A resume or a scene change asks for the idle clip again; a refresh
    // event refreshes; every event then goes to the widget.
    bool OnEvent(const Event& event) override;
    // Keeps the texts "LEVELSTAT_PERCENTAGE" and "LEVELSTAT_NUMBER".
    void AppendChild(const NodePtr& child) override;

    void Refresh(const RefreshEvent& event);
    // Moves the bar to `fraction`; the first call places it without lag.
    void UpdateLevelProgressBar(float fraction);
    // The level-up's celebration, after its dialog.
    void PlayXPAttention();
    void StopLevelUpAnimation();

    int32_t GetLevelUpState() const { return m_LevelUpState; }
    int32_t GetLastLevel() const { return m_LastLevel; }
    const std::shared_ptr<ProgressBarLagging>& GetBar() const { return m_Bar; }
    const std::shared_ptr<TextBox>& GetPercentText() const { return m_PercentText; }
    const std::shared_ptr<TextBox>& GetLevelText() const { return m_LevelText; }

private:
    std::shared_ptr<ProgressBarLagging> m_Bar;
    std::shared_ptr<TextBox> m_PercentText;
    std::shared_ptr<TextBox> m_LevelText;
    int32_t m_LastLevel = -1;
    int32_t m_LevelUpState = LevelUpNone;
    bool m_RefreshIdleAnimation = true;
};

} // namespace qf::app
