// The simulation shared by every particle geometry: a fixed number of slots
// that are emitted at the emission rate, move along their start velocity and
// the acceleration, retire when their life is over and are handed, sorted by
// distance to the camera when asked, to the geometry that writes them into
// the effect's vertex buffer.
#pragma once

#include "microedition/ReferenceCounted.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/particles/ParticleMode.h"
#include "qf/vnstl.h"

#include <cstdint>

namespace m3g {
class IndexBuffer;
class Transform;
class VertexBuffer;
} // namespace m3g

namespace particles {

class Emitter;
class ParticleEffect;

class Particles : public midp::ReferenceCounted {
public:
    struct SortedParticle {
        int32_t m_Index;
        float m_SquaredDistance;
    };

    // `count` dead slots drawn with `mode` (counted); `emitter` is not counted.
    Particles(int count, ParticleMode* mode, Emitter* emitter);
    ~Particles() override;
    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    virtual int GetVertexCount() const = 0;
    // A new index buffer (count 0) for the slots' vertices from `vertexOffset`.
    virtual m3g::IndexBuffer* CreateIndexBuffer(int vertexOffset) const = 0;
    virtual int GetActiveParticleCount() = 0;
    virtual bool HasColors() const;
    virtual bool HasNormals() const;
    virtual bool HasTexcoords() const;
    virtual bool HasPointSizes() const;
    // Writes particle `particle` as output slot `slot` (the slot-th particle
    // written in this update).
    virtual void UpdateParticle(int slot, int particle, int vertexOffset, m3g::VertexBuffer* buffer, float* position,
                                float* velocity, float age, float normalizedAge, const m3g::Transform* camera,
                                const m3g::Transform* inverseCamera) = 0;
    virtual void KillParticle(int particle);
    // Writes what never changes between updates; nothing here.
    virtual void SetupConstants(int vertexOffset, m3g::VertexBuffer* buffer);

    // Gives slot `particle` a new life, start position and velocity, rotation
    // and spin factor. The transform is not consulted.
    void GenerateParticle(int particle, Emitter* emitter, const m3g::Transform* unused);
    // One step of the simulation at emitter time `time` (milliseconds).
    // `directions` brings effect-space directions into the particles' space,
    // `camera` places the camera there and `inverseCamera` is its inverse.
    void Update(float time, int vertexOffset, m3g::VertexBuffer* buffer, const m3g::Transform* directions,
                const m3g::Transform* camera, const m3g::Transform* inverseCamera, Emitter* emitter);
    // Orders by squared distance: 1 when the first is larger, -1 when smaller.
    static int SortFunction(const void* first, const void* second);

    // The effect whose world transform applies when it simulates in world space.
    void SetEffect(ParticleEffect* effect) { m_Effect = effect; }
    ParticleEffect* GetEffect() const { return m_Effect; }
    ParticleMode* GetParticleMode() const { return m_Mode; }

    int GetSlotCount() const { return m_Count; }
    // `particle` below the slot count.
    bool IsAlive(int particle) const { return m_Alive[particle] != 0; }
    float GetLife(int particle) const { return m_Life[particle]; }
    float GetBirthTime(int particle) const { return m_BirthTime[particle]; }
    float GetRotation(int particle) const { return m_Rotation[particle]; }
    const float* GetPosition(int particle) const { return &m_Position[4 * particle]; }
    const float* GetVelocity(int particle) const { return &m_Velocity[4 * particle]; }
    int GetEmittedCount() const { return m_EmittedCount; }
    float GetFrameStep() const { return m_FrameStep; }
    // The particles written by the last sorted update, in drawing order.
    int GetSortedCount() const { return m_SortedCount; }
    const SortedParticle* GetSortedList() const { return m_SortedList.data(); }

protected:
    // Whether the buffer has room for this geometry's vertices from the offset.
    bool CanWrite(int vertexOffset, const m3g::VertexBuffer* buffer) const;
    // The primitive count the simulation sets after writing `written` particles.
    virtual void SetWrittenCount(int written) = 0;

    int32_t m_Count;
    midp::ReferenceCountedPointer<ParticleMode> m_Mode;
    vnstl::vector<uint8_t> m_Alive;
    vnstl::vector<float> m_Life;
    vnstl::vector<float> m_InverseLife;
    vnstl::vector<float> m_BirthTime;
    vnstl::vector<float> m_Rotation;
    vnstl::vector<float> m_RotationSpeedFactor;
    vnstl::vector<float> m_Velocity;
    vnstl::vector<float> m_Position;
    int32_t m_EmittedCount;
    bool m_MaskCoordinatesWritten;
    float m_FrameStep;
    float m_LastEmissionTime;
    float m_PreviousTime;
    int32_t m_SortedCount;
    Emitter* m_Emitter;
    ParticleEffect* m_Effect;
    vnstl::vector<float> m_StartPosition;
    vnstl::vector<float> m_StartVelocity;
    vnstl::vector<SortedParticle> m_SortedList;
};

} // namespace particles
