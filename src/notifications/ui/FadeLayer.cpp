// The fade's covers, its states and the taps it keeps from the game behind it.
#include "notifications/ui/FadeLayer.h"

namespace qf::app {

FadeLayer::FadeLayer() : LayoutLayer("FadeLayer") {}

FadeLayer::~FadeLayer() = default;

bool FadeLayer::OnEvent(const Event& event)
{
    return LayoutLayer::OnEvent(event);
}

bool FadeLayer::IsOpaque() const
{
    return m_State == FadeState::Settled && m_Covered;
}

void FadeLayer::OnDraw(SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
}

void FadeLayer::FadeOut()
{
    m_Covered = true;
}

void FadeLayer::FadeIn()
{
    m_Covered = false;
}

void FadeLayer::SnapFadeIn()
{
    m_Covered = false;
    m_State = FadeState::JustFinished;
}

void FadeLayer::SetNextFadeStyle(int32_t /*style*/) {}

int32_t FadeLayer::GetNextFadeStyle() const
{
    return FADE_STYLE_LOGO;
}

void FadeLayer::AnimationFinished()
{
    m_State = FadeState::JustFinished;
}

void FadeLayer::CreateCovers() {}

void FadeLayer::PlayCurrent(const char* /*clip*/) {}

void FadeLayer::JumpCurrentToEnd(const char* /*clip*/) {}

} // namespace qf::app
