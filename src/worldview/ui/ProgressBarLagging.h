// The experience bar's two bars: after a change the back bar jumps to the
// new fraction at once while the fore bar holds for 500 ms and then catches
// up over 750 ms. Its attention sequence plays "ATTENTION" five times and
// then refills the fore bar from empty.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ProgressBar;

class ProgressBarLagging : public LayoutWidget {
public:
    // The lag after a change, and the part of it in which the fore bar moves.
    static constexpr int32_t kLagMs = 1250;
    static constexpr int32_t kCatchUpMs = 750;
    static constexpr int32_t kAttentionPlays = 5;

    explicit ProgressBarLagging(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ProgressBarLagging() override;

    void OnUpdate(const Timestep& timestep) override;

    // Moves towards `fraction` (clamped to 0..1) with the lag; a repeat of
    // the target is ignored.
    void SetProgress(float fraction);
    // Shows `fraction` at once on both bars (not clamped).
    void SnapProgress(float fraction);
    // Places both bars for the time left of the lag.
    void UpdateProgressBar();
    void ShowAttention();
    // The end of one "ATTENTION": again, or after the last the refill.
    void FinishedAttention();

    float GetStart() const { return m_Start; }
    float GetShown() const { return m_Shown; }
    float GetTarget() const { return m_Target; }
    int32_t GetLagTime() const { return m_LagTime; }
    int32_t GetAttentionCount() const { return m_AttentionCount; }
    const std::shared_ptr<ProgressBar>& GetBackBar() const { return m_BackBar; }
    const std::shared_ptr<ProgressBar>& GetForeBar() const { return m_ForeBar; }

private:
    // Finds the two bars, making those the layout lacks.
    void FindBars();
    void PlayAttention();

    float m_Start = 0.0f;
    float m_Shown = 0.0f;
    float m_Target = 0.0f;
    int32_t m_LagTime = 0;
    std::shared_ptr<ProgressBar> m_BackBar;
    std::shared_ptr<ProgressBar> m_ForeBar;
    int32_t m_AttentionCount = 0;
};

} // namespace qf::app
