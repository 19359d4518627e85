// The full-screen fade until its screen is written: the fade state and the
// faded-out flag the application reads. A fade runs for a set time of
// updates; without a transition (time 0) a fade-out settles at once.
#pragma once

#include "qf/layer/Layer.h"

#include <cstdint>

namespace qf::app {

class FadeLayer : public Layer {
public:
    enum class FadeState { Animating, JustFinished, Settled };

    FadeLayer();

    bool OnUpdate(const Timestep& timestep) override;
    // A finished fade settles once it has been drawn.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    void FadeOut();
    void FadeIn();
    // Faded in at once: just finished, without animation.
    void SnapFadeIn();
    void SetNextFadeStyle(int32_t style) { m_NextFadeStyle = style; }
    int32_t GetNextFadeStyle() const { return m_NextFadeStyle; }

    FadeState GetFadeState() const { return m_State; }
    bool IsFadedOut() const { return m_FadedOut; }
    // How long a fade animates, in milliseconds; 0 (the default) is no
    // transition.
    void SetTransitionMs(int32_t ms) { m_TransitionMs = ms; }

private:
    // Starts the animation, or takes `withoutTransition` at once when there
    // is none.
    void Begin(bool fadedOut, FadeState withoutTransition);

    FadeState m_State = FadeState::Settled;
    bool m_FadedOut = false;
    int32_t m_TransitionMs = 0;
    int32_t m_ElapsedMs = 0;
    int32_t m_NextFadeStyle = 0;
};

} // namespace qf::app
