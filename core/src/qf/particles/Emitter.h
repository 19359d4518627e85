// One emitter of a particle effect: placed inside the effect by its
// transformable part, it maps the effect's time through its controller and
// runs the simulation and geometry of its particle type.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/JRandom.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/Transformable.h"
#include "qf/particles/EmissionMode.h"
#include "qf/particles/ParticleMode.h"
#include "qf/particles/Particles.h"

#include <cstdint>

namespace m3g {
class VertexBuffer;
}

namespace particles {

class Emitter : public m3g::Transformable {
public:
    static constexpr int s_M3GCastID = 0x51;
    static constexpr int s_M3GCastMask = 0xFF;

    // Particle types with a geometry.
    enum : int {
        TYPE_QUADS = 0,
        TYPE_QUADS_ALTERNATE = 1,
        TYPE_CYLINDERS = 2,
        TYPE_BICOLOUR_QUADS = 4,
    };

    // The largest slot count of one emitter: an effect draws through 16-bit
    // indices, four vertices a particle.
    static constexpr int s_MaxParticleCount = 65536 / 4;

    // No particles, controller, modes or generator.
    Emitter();
    // Takes its own copy of the particle mode and makes the geometry of the
    // type. An unknown type, a missing mode or a slot count outside 1 to
    // s_MaxParticleCount gives an emitter without particles.
    Emitter(int count, ParticleMode* particleMode, EmissionMode* emissionMode, int type);
    ~Emitter() override;

    // A new emitter (count 0).
    static Emitter* CreateEmitter(int type, int count, ParticleMode* particleMode, EmissionMode* emissionMode);

    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Runs the simulation at the controller's time for `effectTime`
    // (milliseconds); nothing for an emitter without particles.
    void Update(int effectTime, int vertexOffset, m3g::VertexBuffer* buffer, const m3g::Transform* directions,
                const m3g::Transform* camera, const m3g::Transform* inverseCamera);
    void SetupConstants(int vertexOffset, m3g::VertexBuffer* buffer);
    // The geometry's copy of the particle mode; null without particles.
    ParticleMode* GetParticleMode() const;
    // Lets go of the geometry: the emitter has no particles from then on.
    void ReleaseParticles() { m_Particles = nullptr; }

    int GetParticleType() const { return m_ParticleType; }
    // Null for an emitter without particles.
    Particles* GetParticles() const { return m_Particles; }
    m3g::AnimationController* GetTimeController() const { return m_TimeController; }
    EmissionMode* GetEmissionMode() const { return m_EmissionMode; }
    midp::JRandom* GetRandom() const { return m_Random; }
    void SetRandom(midp::JRandom* random) { m_Random = random; }
    bool IsEmitting() const { return m_Emitting; }
    void SetEmitting(bool emitting) { m_Emitting = emitting; }

private:
    int32_t m_ParticleType;
    midp::ReferenceCountedPointer<Particles> m_Particles;
    midp::ReferenceCountedPointer<m3g::AnimationController> m_TimeController;
    midp::ReferenceCountedPointer<EmissionMode> m_EmissionMode;
    midp::ReferenceCountedPointer<midp::JRandom> m_Random;
    bool m_Emitting;
};

} // namespace particles
