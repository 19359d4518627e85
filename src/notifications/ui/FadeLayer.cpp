// The stand-in fade's states.
#include "notifications/ui/FadeLayer.h"

#include "qf/Timestep.h"

namespace qf::app {

FadeLayer::FadeLayer() : Layer("FadeLayer") {}

bool FadeLayer::OnUpdate(const Timestep& timestep)
{
    if (m_State == FadeState::Animating) {
        m_ElapsedMs += int32_t(timestep.GetMilliseconds());
        if (m_ElapsedMs >= m_TransitionMs)
            m_State = FadeState::JustFinished;
    }
    return Layer::OnUpdate(timestep);
}

void FadeLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/)
{
    if (m_State == FadeState::JustFinished)
        m_State = FadeState::Settled;
}

void FadeLayer::FadeOut()
{
    Begin(true, FadeState::Settled);
}

void FadeLayer::FadeIn()
{
    Begin(false, FadeState::JustFinished);
}

void FadeLayer::SnapFadeIn()
{
    m_FadedOut = false;
    m_State = FadeState::JustFinished;
}

void FadeLayer::Begin(bool fadedOut, FadeState withoutTransition)
{
    m_FadedOut = fadedOut;
    m_ElapsedMs = 0;
    m_State = m_TransitionMs > 0 ? FadeState::Animating : withoutTransition;
}

} // namespace qf::app
