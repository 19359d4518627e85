// Emitters: the geometry of each particle type, the controller's time and
// the simulation step.
#include "qf/particles/Emitter.h"

#include "qf/particles/BicolourQuadParticles.h"
#include "qf/particles/CylinderParticles.h"
#include "qf/particles/QuadParticles.h"

#include <new>

namespace particles {

// Builds the particle object that fits a type number and drives it from an animation controller
// that maps effect time to simulation time. An emitter without particles is a valid state:
// updating it and setting up its constants do nothing, and its particle mode is null.
Emitter::Emitter() : m_ParticleType(0), m_Emitting(true)
{
}

Emitter::Emitter(int count, ParticleMode* particleMode, EmissionMode* emissionMode, int type)
    : m_ParticleType(type),
      m_TimeController(new (std::nothrow) m3g::AnimationController()),
      m_EmissionMode(emissionMode),
      m_Emitting(true)
{
    // Refused arguments leave the emitter built but without particles.
    if (!particleMode || !emissionMode || count < 1 || count > s_MaxParticleCount)
        return;
    // The emitter's particles get their own ParticleMode object, while the emission mode passed in
    // is used directly. The counted pointer releases the copy if no particle object takes it.
    midp::ReferenceCountedPointer<ParticleMode> copy(new (std::nothrow) ParticleMode(*particleMode));
    if (!copy)
        return;
    switch (type) {
    case TYPE_QUADS:
    case TYPE_QUADS_ALTERNATE:
        m_Particles = new (std::nothrow) QuadParticles(count, copy, this);
        break;
    case TYPE_CYLINDERS:
        m_Particles = new (std::nothrow) CylinderParticles(count, copy, this);
        break;
    case TYPE_BICOLOUR_QUADS:
        m_Particles = new (std::nothrow) BicolourQuadParticles(count, copy, this);
        break;
    // An unknown type is no error here; it leaves the emitter without particles.
    default:
        break;
    }
}

Emitter::~Emitter() = default;

Emitter* Emitter::CreateEmitter(int type, int count, ParticleMode* particleMode, EmissionMode* emissionMode)
{
    // Null means only that the allocation failed; bad arguments still return an emitter, one
    // without particles.
    return new (std::nothrow) Emitter(count, particleMode, emissionMode, type);
}

m3g::Object3D* Emitter::NewInstance() const
{
    return new (std::nothrow) Emitter();
}

int Emitter::GetM3GUniqueClassID() const
{
    return 127;
}

int Emitter::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Emitter::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void Emitter::Update(int effectTime, int vertexOffset, m3g::VertexBuffer* buffer, const m3g::Transform* directions,
                     const m3g::Transform* camera, const m3g::Transform* inverseCamera)
{
    // Neither constructor body assigns a random generator, and without one no step is simulated.
    if (!m_Particles || !m_EmissionMode || !m_Random || !m_TimeController)
        return;
    // With reference sequence time 0, speed 0.5 and reference world time 1000, an effect time of
    // 3000 gives 1000. The subtraction is done in 64 bits so that distant times cannot overflow an
    // int.
    const float time = m_TimeController->GetRefSequenceTime() +
                       m_TimeController->GetSpeed() * float(int64_t(effectTime) - m_TimeController->GetRefWorldTime());
    m_Particles->Update(time, vertexOffset, buffer, directions, camera, inverseCamera, this);
}

void Emitter::SetupConstants(int vertexOffset, m3g::VertexBuffer* buffer)
{
    if (m_Particles)
        m_Particles->SetupConstants(vertexOffset, buffer);
}

ParticleMode* Emitter::GetParticleMode() const
{
    return m_Particles ? m_Particles->GetParticleMode() : nullptr;
}

} // namespace particles
