// Covers the whole screen while the game changes what it shows: a layout
// layer with two full-screen covers (the logo cover by default, the plain
// cover for one fade when asked) whose "TRANSITION_IN" and "TRANSITION_OUT"
// clips do the visible fading.
#pragma once

#include "toolkit/LayoutLayer.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class LayoutWidget;

class FadeLayer : public LayoutLayer {
public:
    // The numeric values are the stored state: 0 animating, 1 finished (drawn
    // once more), 2 settled.
    enum class FadeState : int32_t { Animating = 0, JustFinished = 1, Settled = 2 };
    // Any value other than the plain cover's means the logo cover.
    enum FadeStyle : int32_t { FADE_STYLE_LOGO = 0, FADE_STYLE_PLAIN = 1 };

    FadeLayer();
    ~FadeLayer() override;

    using LayoutLayer::OnDraw;
    bool OnEvent(const Event& event) override;
    bool IsOpaque() const override;
    // Draws nothing while settled and uncovered; a finished fade settles once
    // its end frame has been drawn.
    void OnDraw(SpriteGraphics& graphics) override;

    // Covers the screen.
    void FadeOut();
    // Uncovers the screen.
    void FadeIn();
    // Uncovers at once, without animation.
    void SnapFadeIn();
    // The cover of the next FadeOut; each FadeOut returns to the logo cover.
    void SetNextFadeStyle(int32_t style);
    // The style the next FadeOut will use.
    int32_t GetNextFadeStyle() const;
    // End handler of the cover clips.
    void AnimationFinished();

    FadeState GetFadeState() const { return m_State; }
    bool IsSettled() const { return m_State == FadeState::Settled; }
    // The screen is, or is becoming, covered.
    bool IsFadedOut() const { return m_Covered; }

    const std::shared_ptr<LayoutWidget>& GetCurrentCover() const { return m_Current; }
    const std::shared_ptr<LayoutWidget>& GetLogoCover() const { return m_LogoCover; }
    const std::shared_ptr<LayoutWidget>& GetPlainCover() const { return m_PlainCover; }

private:
    // Made at the first insertion into a stack, never again.
    void CreateCovers();
    // Plays `clip` of the current cover from its start.
    void PlayCurrent(const char* clip);
    // Puts the current cover at the end of `clip`.
    void JumpCurrentToEnd(const char* clip);

    std::shared_ptr<LayoutWidget> m_Current;
    std::shared_ptr<LayoutWidget> m_Next;
    std::shared_ptr<LayoutWidget> m_LogoCover;
    std::shared_ptr<LayoutWidget> m_PlainCover;
    FadeState m_State = FadeState::Settled;
    bool m_Covered = false;
};

} // namespace qf::app
