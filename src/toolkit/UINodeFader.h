// Fades one 2D node in and out through its colour's alpha over a set time,
// and hides it once it has faded out.
#pragma once

#include <cstdint>
#include <memory>

namespace qf {
class Timestep;
}

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class UINodeFader {
public:
    enum FadeState : int32_t {
        FadeShown = 0,
        FadeHidden = 1,
        FadingIn = 2,
        FadingOut = 3,
    };

    // The shortest fade, in seconds.
    static constexpr float kMinimumDuration = 0.01f;

    UINodeFader();
    UINodeFader(const std::shared_ptr<scene2d_new::Node>& node, float duration, bool visible);

    // Shown at full alpha or hidden at none, at once; the node's own
    // visibility follows on the next update.
    void SetNode(const std::shared_ptr<scene2d_new::Node>& node, float duration, bool visible);
    // Starts fading in or out from the current alpha; nothing when already
    // there or on the way, or without a node.
    void SetVisible(bool visible);
    // Advances the fade while the node is visible.
    void OnUpdate(const Timestep& timestep);
    void UpdateAlpha(const Timestep& timestep);

    int32_t GetState() const { return m_State; }
    float GetAlpha() const { return m_Alpha; }
    float GetFadeDuration() const { return m_FadeDuration; }

private:
    void ApplyAlpha();

    int32_t m_State = FadeHidden;
    float m_FadeDuration = 1.0f;
    std::shared_ptr<scene2d_new::Node> m_Node;
    float m_Alpha = 0.0f;
};

} // namespace qf::app
