// The fader's states and steps.
#include "toolkit/UINodeFader.h"

#include "qf/Timestep.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/Node.h"

#include <algorithm>

namespace qf::app {

// Keeps a fade state and an alpha from 0 to 1, and writes that alpha into the node's colour.
// SetNode sets both outright, while SetVisible changes only the state, and OnUpdate then moves the
// alpha by elapsed time through UpdateAlpha until it reaches an end. UpdateAlpha uses the node
// without checking it, so OnUpdate tests for one first.
UINodeFader::UINodeFader() = default;

UINodeFader::UINodeFader(const std::shared_ptr<scene2d_new::Node>& node, float duration, bool visible)
{
    SetNode(node, duration, visible);
}

void UINodeFader::SetNode(const std::shared_ptr<scene2d_new::Node>& node, float duration, bool visible)
{
    m_Node = node;
    // Also keeps a NaN out: the comparison fails and the minimum is taken.
    m_FadeDuration = duration > kMinimumDuration ? duration : kMinimumDuration;
    m_State = visible ? FadeShown : FadeHidden;
    m_Alpha = visible ? 1.0f : 0.0f;
    ApplyAlpha();
}

void UINodeFader::ApplyAlpha()
{
    if (!m_Node)
        return;
    Color color = m_Node->GetColor();
    // The cast cuts off the fraction: an alpha of 0.5 gives 127.5 and is stored as 127.
    color.m_A = static_cast<uint8_t>(static_cast<int>(m_Alpha * 255.0f));
    m_Node->SetColor(color);
}

void UINodeFader::SetVisible(bool visible)
{
    if (!m_Node)
        return;
    if (visible) {
        if (m_State == FadeHidden || m_State == FadingOut) {
            // OnUpdate skips an invisible node, so without this the fade in would never advance.
            m_Node->SetVisible(true);
            m_State = FadingIn;
        }
    } else if (m_State == FadeShown || m_State == FadingIn) {
        m_State = FadingOut;
    }
}

void UINodeFader::OnUpdate(const Timestep& timestep)
{
    if (m_Node && m_Node->GetVisible())
        UpdateAlpha(timestep);
}

void UINodeFader::UpdateAlpha(const Timestep& timestep)
{
    // The share of a whole fade that has passed: 16 ms of a 0.5 s fade give 0.032.
    const float step = static_cast<float>(timestep.GetMilliseconds()) * 0.001f / m_FadeDuration;
    switch (m_State) {
    case FadeHidden:
        // Reached on the update after the alpha hits zero; from then on OnUpdate passes over the
        // node until it is visible again.
        m_Node->SetVisible(false);
        break;
    case FadingIn: {
        const float alpha = m_Alpha + step;
        if (alpha >= 1.0f) {
            m_Alpha = 1.0f;
            m_State = FadeShown;
        } else {
            m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
        }
        ApplyAlpha();
        break;
    }
    case FadingOut: {
        const float alpha = m_Alpha - step;
        if (alpha <= 0.0f) {
            m_Alpha = 0.0f;
            m_State = FadeHidden;
        } else {
            m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
        }
        ApplyAlpha();
        break;
    }
    default:
        break;
    }
}

} // namespace qf::app
