// The lagging bar's timing and its attention sequence.
#include "worldview/ui/ProgressBarLagging.h"

#include "symbols/SymbolConstant.h"
#include "toolkit/ProgressBar.h"

#include "qf/Timestep.h"

#include <algorithm>

namespace qf::app {

// Drives two bars from one target, the fore bar trailing the back bar. SetProgress records start,
// target and lag, OnUpdate counts the lag down, and UpdateProgressBar turns the time left into
// both fractions. While an attention sequence runs, these calls only change the stored values; the
// last clip's end starts the lag afresh and places the bars again.
ProgressBarLagging::ProgressBarLagging(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ProgressBarLagging::~ProgressBarLagging() = default;

void ProgressBarLagging::SetProgress(float fraction)
{
    if (fraction == m_Target)
        return;
    m_Target = std::clamp(fraction, 0.0f, 1.0f);
    // The fore bar knows what it shows (it clamps what it was given).
    m_Start = m_ForeBar && m_ForeBar->GetProgress() >= 0.0f ? m_ForeBar->GetProgress() : m_Shown;
    m_LagTime = kLagMs;
    if (m_AttentionCount == 0)
        UpdateProgressBar();
}

void ProgressBarLagging::SnapProgress(float fraction)
{
    // Clearing the lag as well keeps OnUpdate from moving the fore bar afterwards.
    m_Start = m_Shown = m_Target = fraction;
    m_LagTime = 0;
    if (m_AttentionCount == 0)
        UpdateProgressBar();
}

void ProgressBarLagging::FindBars()
{
    if (!m_BackBar)
        m_BackBar = GetCastNode<ProgressBar>("PROGRESS_BACK");
    if (!m_ForeBar)
        m_ForeBar = GetCastNode<ProgressBar>("PROGRESS_FORE");
}

void ProgressBarLagging::UpdateProgressBar()
{
    FindBars();
    // The factor further down is 1/750. Going from 0.2 to 0.8, the fore bar shows 0.2 while 750 ms
    // or more are left, 0.5 at 375 ms and 0.8 at 0.
    if (m_LagTime >= kCatchUpMs)
        m_Shown = m_Start;
    else if (m_LagTime > 0)
        m_Shown = m_Start + (m_Target - m_Start) * float(kCatchUpMs - m_LagTime) * 0.0013333333f;
    else
        m_Shown = m_Target;
    if (m_BackBar)
        m_BackBar->SetProgress(m_Target);
    if (m_ForeBar)
        m_ForeBar->SetProgress(m_Shown);
}

void ProgressBarLagging::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    if (m_LagTime <= 0)
        return;
    // A negative step counts as 0 and a long one stops at 0, where the fore bar gets exactly the
    // target.
    m_LagTime = std::max(0, m_LagTime - std::max(0, timestep.GetMilliseconds()));
    if (m_AttentionCount == 0)
        UpdateProgressBar();
}

void ProgressBarLagging::PlayAttention()
{
    const qf::Symbol attention = Symbol(ATTENTION).GetSymbol();
    SetAnimation(attention, 0.0f, false, 1.0f);
    SetAnimEndHandler(attention, [this] { FinishedAttention(); });
}

void ProgressBarLagging::ShowAttention()
{
    FindBars();
    PlayAttention();
    if (m_BackBar)
        m_BackBar->ShowAttention();
    if (m_ForeBar)
        m_ForeBar->ShowAttention();
    m_AttentionCount = kAttentionPlays;
}

void ProgressBarLagging::FinishedAttention()
{
    // An end that no sequence waits for changes nothing.
    if (m_AttentionCount <= 0)
        return;
    // Counts from 5 down to 0: the first four ends start the clip again, the fifth goes on to the
    // refill.
    if (--m_AttentionCount > 0) {
        PlayAttention();
        return;
    }
    SetAnimation(Symbol(PROGRESS).GetSymbol(), 0.0f, false, 1.0f);
    m_LagTime = kLagMs;
    // m_Target is kept, so the refill ends at a progress set during the sequence.
    m_Start = m_Shown = 0.0f;
    UpdateProgressBar();
}

} // namespace qf::app
