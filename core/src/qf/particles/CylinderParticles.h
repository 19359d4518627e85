// Quad particles stretched along their velocity and turned across it
// towards the camera, for streaks, sparks and rain.
#pragma once

#include "qf/particles/QuadParticles.h"

namespace particles {

class CylinderParticles : public QuadParticles {
public:
    CylinderParticles(int count, ParticleMode* mode, Emitter* emitter);
    ~CylinderParticles() override;

    // When the particle moves straight at the camera the axis across its
    // motion is undefined; the camera's x axis stands in for it then.
    void CalculatePolygons(int particle, float age, float normalizedAge, float* axisA, float* axisB, float second,
                           float first, const m3g::Transform* camera, const m3g::Transform* inverseCamera,
                           float* position, float* velocity) override;
    void GetXYDimensions(int particle, float age, float normalizedAge, float* velocity, float& first,
                         float& second) override;
};

} // namespace particles
