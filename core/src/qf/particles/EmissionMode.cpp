// Emission modes: defaults, class identification and the random start
// position and velocity of a particle.
#include "qf/particles/EmissionMode.h"

#include "microedition/JRandom.h"
#include "microedition/m3g/Transform.h"

#include <cmath>
#include <new>

namespace particles {

// Holds the start settings of particles and draws random start positions and velocities from them.
// Both draws take their numbers from the caller's generator, so the order of calls decides which
// particle gets which values.
EmissionMode::EmissionMode()
    : m_EmissionRate(1.0f),
      m_InitialSpeed(1.0f),
      m_InitialSpeedDeviation(0.1f),
      m_EmissionRadius(0.0f),
      m_EmissionAngle(10.0f),
      m_EmissionAngleDeviation(10.0f),
      m_Burst(false),
      m_BurstDelay(0),
      m_Acceleration{0.0f, 0.0f, 0.0f},
      m_HasAcceleration(false)
{
}

EmissionMode::~EmissionMode() = default;

m3g::Object3D* EmissionMode::NewInstance() const
{
    // The new object has the default settings, not this one's; it is null when memory runs out.
    return new (std::nothrow) EmissionMode();
}

int EmissionMode::GetM3GUniqueClassID() const
{
    return 0;
}

int EmissionMode::GetM3GCastID() const
{
    return s_M3GCastID;
}

int EmissionMode::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void EmissionMode::GetParticleStartPosition(midp::JRandom* random, float* out) const
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = 1.0f;
    // The negated test also turns away a not-a-number radius, and no random number is used up on
    // this path.
    if (!(m_EmissionRadius > 0.0f))
        return;
    const float theta = random->NextFloat() * 6.2831855f;
    const float phi = (random->NextFloat() - 0.5f) * 3.1415927f;
    const float distance = random->NextFloat() * m_EmissionRadius;
    out[0] = std::sin(phi) * std::cos(theta) * distance;
    out[1] = std::sin(phi) * std::sin(theta) * distance;
    out[2] = std::cos(theta) * distance;
}

void EmissionMode::GetParticleStartVelocity(midp::JRandom* random, float* out) const
{
    // The draw is spread to either side of the base speed: speed 1, deviation 0.1 and a draw of
    // 0.75 give 1.05.
    const float speed = m_InitialSpeed + m_InitialSpeedDeviation * (2.0f * random->NextFloat() - 1.0f);
    const float tilt = random->NextFloat();
    const float turn = random->NextFloat();
    m3g::Transform direction;
    direction.PostRotate((2.0f * turn - 1.0f) * 180.0f, 0.0f, 1.0f, 0.0f);
    // The rotation posted last acts first, so the vector is tipped about x and then turned about
    // y. The other way round, the turn would leave a vector along y unchanged.
    direction.PostRotate(m_EmissionAngle + m_EmissionAngleDeviation * (2.0f * tilt - 1.0f), 1.0f, 0.0f, 0.0f);
    out[0] = 0.0f;
    out[1] = speed;
    out[2] = 0.0f;
    out[3] = 0.0f;
    direction.TransformVector(out);
}

void EmissionMode::SetAcceleration(const float* xyz)
{
    // Null also zeroes the stored values, so no old acceleration lingers behind the cleared flag.
    m_HasAcceleration = xyz != nullptr;
    for (int i = 0; i < 3; ++i)
        m_Acceleration[i] = xyz ? xyz[i] : 0.0f;
}

} // namespace particles
