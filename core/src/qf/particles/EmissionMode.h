// Where and how fast an emitter's particles start: rate, radius, speed and
// direction with their deviations, an optional constant acceleration and
// the burst switch with its delay.
#pragma once

#include "microedition/m3g/Transformable.h"

#include <cstdint>

namespace midp {
class JRandom;
}

namespace particles {

class EmissionMode : public m3g::Transformable {
public:
    static constexpr int s_M3GCastID = 0x31;
    static constexpr int s_M3GCastMask = 0xFF;

    // Rate 1, speed 1, speed deviation 0.1, radius 0, no acceleration,
    // angle 10 and angle deviation 10, no burst, delay 0.
    EmissionMode();
    ~EmissionMode() override;

    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // (0, 0, 0, 1), or a random point of the emission sphere; three draws
    // when the radius is above 0.
    void GetParticleStartPosition(midp::JRandom* random, float* xyzw) const;
    // The start speed along y, tipped by the emission angle and turned
    // about y; three draws.
    void GetParticleStartVelocity(midp::JRandom* random, float* xyzw) const;

    // Copies three floats; null removes the acceleration.
    void SetAcceleration(const float* xyz);
    // Null without acceleration.
    const float* GetAcceleration() const { return m_HasAcceleration ? m_Acceleration : nullptr; }

    // Particles per second.
    float m_EmissionRate;
    float m_InitialSpeed;
    float m_InitialSpeedDeviation;
    float m_EmissionRadius;
    // Degrees.
    float m_EmissionAngle;
    float m_EmissionAngleDeviation;
    bool m_Burst;
    // Seconds.
    uint32_t m_BurstDelay;

private:
    float m_Acceleration[3];
    bool m_HasAcceleration;
};

} // namespace particles
