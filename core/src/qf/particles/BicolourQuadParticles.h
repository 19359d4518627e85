// Quad particles with a colour gradient: the second colour on the corners
// of one side, the first on the other.
#pragma once

#include "qf/particles/QuadParticles.h"

namespace particles {

class BicolourQuadParticles : public QuadParticles {
public:
    BicolourQuadParticles(int count, ParticleMode* mode, Emitter* emitter);
    ~BicolourQuadParticles() override;

    void UpdateParticle(int slot, int particle, int vertexOffset, m3g::VertexBuffer* buffer, float* position,
                        float* velocity, float age, float normalizedAge, const m3g::Transform* camera,
                        const m3g::Transform* inverseCamera) override;
};

} // namespace particles
