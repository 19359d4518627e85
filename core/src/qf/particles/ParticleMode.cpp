// Particle modes: the empty mode and the per-emitter copy.
#include "qf/particles/ParticleMode.h"

namespace particles {

// The numbers and flags need explicit zeros, as built-in types would otherwise start undefined.
// The strings, the appearance and the curves start empty or null by themselves.
ParticleMode::ParticleMode()
    : m_MeanLifetime(0.0f),
      m_LifetimeDeviation(0.0f),
      m_InitialRotation(0.0f),
      m_InitialRotationDeviation(0.0f),
      m_RotationSpeedDeviation(0.0f),
      m_Sorted(false),
      m_UseNormalizedLife(false),
      m_VelocityScalingFactor(0),
      m_VelocityScalingCutoff(0.0f)
{
}

// Copying a curve pointer shares the curve, so a change to a keyframe shows in every copy of the
// mode.
ParticleMode::ParticleMode(const ParticleMode& other)
    : midp::Object(other),
      m_MeanLifetime(other.m_MeanLifetime),
      m_LifetimeDeviation(other.m_LifetimeDeviation),
      m_InitialRotation(other.m_InitialRotation),
      m_InitialRotationDeviation(other.m_InitialRotationDeviation),
      m_RotationSpeedDeviation(other.m_RotationSpeedDeviation),
      m_Sorted(other.m_Sorted),
      m_UseNormalizedLife(other.m_UseNormalizedLife),
      m_VelocityScalingFactor(other.m_VelocityScalingFactor),
      m_VelocityScalingCutoff(other.m_VelocityScalingCutoff),
      m_Size(other.m_Size),
      m_RotationSpeed(other.m_RotationSpeed),
      m_Color(other.m_Color),
      m_SecondColor(other.m_SecondColor),
      m_TextureRectangle(other.m_TextureRectangle)
{
    m_Strings[0] = other.m_Strings[0];
    m_Strings[1] = other.m_Strings[1];
    // A mode without appearance gives a copy without one. Duplicate returns the general object
    // type, hence the cast back.
    if (other.m_Appearance)
        m_Appearance = m3g::m3g_cast<m3g::Appearance>(other.m_Appearance->Duplicate());
}

ParticleMode::~ParticleMode() = default;

} // namespace particles
