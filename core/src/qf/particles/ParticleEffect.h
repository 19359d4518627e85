// A placed particle effect: a mesh with one submesh per emitter, all
// emitters writing into one shared vertex buffer that is rewritten from the
// simulation each time the renderer is about to draw the effect.
#pragma once

#include "microedition/JRandom.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/Mesh.h"
#include "qf/particles/Emitter.h"
#include "qf/vnstl.h"
#include "vectormath/Matrix4.h"

#include <cstdint>

namespace particles {

class ParticleEffect : public m3g::Mesh {
public:
    // Counts the emitters (null entries stay empty), gives them one
    // generator seeded from the clock, and builds the shared vertex buffer,
    // the index buffers and the submeshes' appearances. Emitters whose
    // vertices would not fit the effect's 16-bit indices get no particles.
    explicit ParticleEffect(midp::array<Emitter*> emitters);
    ~ParticleEffect() override;

    // Also stores the time for the next draw.
    void PostAnimate(int time) override;
    // Runs the simulation for the stored time with the camera `camera`;
    // the second transform is not consulted.
    void PreRender(const m3g::Transform* camera, const m3g::Transform* unused) override;
    // Takes `world` as the effect's world transform first.
    void PreRender(const m3g::Transform* camera, const m3g::Transform* unused,
                   const Vectormath::Aos::Matrix4& world) override;

    // Updates every emitter at `time` and stores it.
    void Update(int time, const m3g::Transform* directions, const m3g::Transform* camera,
                const m3g::Transform* inverseCamera);
    void CreateVertexBuffer();
    void CreateIndexBuffers();

    int GetEmitterCount() const { return m_EmitterCount; }
    // Null for an index outside the emitters.
    Emitter* GetEmitter(int index) const;
    // The first vertex of the emitter in the shared buffer; 0 outside.
    int GetVertexOffset(int index) const;
    int GetCurrentTime() const { return m_CurrentTime; }
    // Shared by every emitter; reseeding it repeats the particles.
    midp::JRandom* GetRandom() const { return m_Random; }

private:
    int32_t m_EmitterCount;
    vnstl::vector<midp::ReferenceCountedPointer<Emitter>> m_Emitters;
    vnstl::vector<int32_t> m_VertexOffsets;
    int32_t m_CurrentTime;
    midp::ReferenceCountedPointer<midp::JRandom> m_Random;
};

} // namespace particles
