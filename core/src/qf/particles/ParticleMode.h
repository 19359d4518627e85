// How the particles of one emitter look and age: lifetime, start rotation,
// sorting, velocity scaling, the appearance they are drawn with and the
// keyframe curves for size, spin, colours and texture rectangle.
#pragma once

#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "qf/String.h"

#include <cstdint>

namespace particles {

class ParticleMode : public midp::Object {
public:
    // Everything zero, empty or null.
    ParticleMode();
    // Duplicates the appearance and shares the curves, so that every emitter
    // can change its own appearance.
    ParticleMode(const ParticleMode& other);
    ParticleMode& operator=(const ParticleMode&) = delete;
    ~ParticleMode() override;

    // Kept for the authoring tool; the loader leaves them empty.
    qf::CString m_Strings[2];
    midp::ReferenceCountedPointer<m3g::Appearance> m_Appearance;
    // Milliseconds.
    float m_MeanLifetime;
    float m_LifetimeDeviation;
    // Degrees.
    float m_InitialRotation;
    float m_InitialRotationDeviation;
    // 0 unless a rotation curve was read.
    float m_RotationSpeedDeviation;
    // Drawn nearest to the camera first.
    bool m_Sorted;
    // Curve times count 1/10000ths of each particle's life instead of milliseconds.
    bool m_UseNormalizedLife;
    // 0 off, 2 squared, any other value linear.
    uint32_t m_VelocityScalingFactor;
    float m_VelocityScalingCutoff;
    // One or two components (x and y).
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_Size;
    // Radians per second.
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_RotationSpeed;
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_Color;
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_SecondColor;
    // u, v, width, height.
    midp::ReferenceCountedPointer<m3g::KeyframeSequence> m_TextureRectangle;
};

} // namespace particles
