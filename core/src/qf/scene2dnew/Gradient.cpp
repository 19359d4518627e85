// Gradient nodes and their animated second colour.
#include "qf/scene2dnew/Gradient.h"

namespace qf::scene2d_new {

Gradient::Gradient() = default;

Gradient::Gradient(const std::shared_ptr<layouts::LayoutEntity>& entity)
    : Node(entity)
{
    // An entity of another type fails the cast and leaves the second colour opaque white.
    if (auto gradient = std::dynamic_pointer_cast<layouts::GradientEntity>(entity))
        m_SecondColor = gradient->GetSecondColor();
}

// Replaces one channel and keeps the other three, so separate tracks can animate the same colour.
// Targets outside these four are dropped here, not passed on to Node.
void Gradient::SetAnimatedPropertyValue(layouts::AnimationTrack::Target target, float value)
{
    const uint8_t channel = ColorChannelFromFraction(value);
    switch (target) {
    case layouts::AnimationTrack::TargetColor2Alpha: m_SecondColor.m_A = channel; break;
    case layouts::AnimationTrack::TargetColor2Red: m_SecondColor.m_R = channel; break;
    case layouts::AnimationTrack::TargetColor2Green: m_SecondColor.m_G = channel; break;
    case layouts::AnimationTrack::TargetColor2Blue: m_SecondColor.m_B = channel; break;
    default: break;
    }
}

} // namespace qf::scene2d_new
