// The HUD's two-state zoom control: "BUTTON_PLUS" zooms the game camera in,
// jumping to the player's active Zeb when there is one, "BUTTON_MINUS" zooms
// out; other zooms glide linearly to the camera's limit over 1.25 s. Only
// the button that makes sense shows, "DISABLED" during a faded mode change;
// in build mode the buttons switch build mode's two zoom levels.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class UIButton;

class MagnifyWidget : public LayoutWidget {
public:
    // A glide's progress per second: it lasts 1.25 s.
    static constexpr float kGlideRate = 0.8f;
    // Below this zoom the camera counts as zoomed in.
    static constexpr float kZoomedInBelow = 0.5f;

    explicit MagnifyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MagnifyWidget() override;

    // Finds the three children and wires the two buttons.
    void Init() override;
    // A refresh event refreshes; every event then goes to the widget.
    bool OnEvent(const Event& event) override;
    // Advances the glide, then refreshes.
    void OnUpdate(const Timestep& timestep) override;

    void ZoomIn();
    void ZoomOut();
    void Refresh();

    // Whether the game camera is zoomed in: build mode's own level while its
    // camera profile is current, else the zoom below 0.5. No without a game
    // scene.
    static bool isSceneZoomedIn();

    float GetTargetZoom() const { return m_TargetZoom; }
    float GetStartZoom() const { return m_StartZoom; }
    float GetGlideTime() const { return m_GlideTime; }
    bool IsGliding() const { return m_GlideTime >= 0.0f; }

private:
    // Glides from the current zoom to `zoom`.
    void StartGlide(float zoom);

    NodePtr m_DisabledNode;
    std::shared_ptr<UIButton> m_ZoomOutButton;
    std::shared_ptr<UIButton> m_ZoomInButton;
    float m_TargetZoom = -1.0f;
    float m_StartZoom = -1.0f;
    float m_GlideTime = -1.0f;
};

} // namespace qf::app
