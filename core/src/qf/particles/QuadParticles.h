// Particles drawn as camera-facing quads that can spin and shrink with
// their speed: four vertices a particle, two triangles through one index
// buffer whose primitive count limits drawing to the particles written.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/IndexBuffer.h"
#include "qf/particles/Particles.h"

namespace particles {

class QuadParticles : public Particles {
public:
    QuadParticles(int count, ParticleMode* mode, Emitter* emitter);
    ~QuadParticles() override;

    int GetVertexCount() const override;
    // Also kept as the buffer whose primitive count the simulation sets.
    m3g::IndexBuffer* CreateIndexBuffer(int vertexOffset) const override;
    int GetActiveParticleCount() override;
    void UpdateParticle(int slot, int particle, int vertexOffset, m3g::VertexBuffer* buffer, float* position,
                        float* velocity, float age, float normalizedAge, const m3g::Transform* camera,
                        const m3g::Transform* inverseCamera) override;
    // The mask texture's coordinates of every slot, written once.
    void SetupConstants(int vertexOffset, m3g::VertexBuffer* buffer) override;

    // The half axes A and B of the quad; `second` and `first` are the
    // extents from GetXYDimensions.
    virtual void CalculatePolygons(int particle, float age, float normalizedAge, float* axisA, float* axisB,
                                   float second, float first, const m3g::Transform* camera,
                                   const m3g::Transform* inverseCamera, float* position, float* velocity);
    virtual void GetXYDimensions(int particle, float age, float normalizedAge, float* velocity, float& first,
                                 float& second);

    // Corners P + A - B, P + A + B, P - A - B, P - A + B, four floats each.
    static void WritePositions(const float* position, float* out, const float* axisA, const float* axisB);

    m3g::IndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

protected:
    void SetWrittenCount(int written) override;
    // The curve time of a particle: normalised age × 10000 or its age.
    float SampleTime(float age, float normalizedAge) const;
    // The sampled size (0.5, 0.5 without curve).
    void SampleSize(float sampleTime, float& x, float& y) const;
    // The colour bytes of a curve sample; white without curve.
    static void SampleColor(m3g::KeyframeSequence* sequence, float sampleTime, signed char* rgba);
    // Advances the particle's rotation by its spin over the frame step.
    void Spin(int particle, float sampleTime);
    // The factor that shrinks a particle slower than the cutoff; 1 when off.
    float VelocityScale(const float* velocity) const;
    // Positions and texture coordinates of output slot `slot` (the steps
    // that every quad geometry shares); returns the curve time.
    float WriteShape(int slot, int particle, int vertexOffset, m3g::VertexBuffer* buffer, float* position,
                     float* velocity, float age, float normalizedAge, const m3g::Transform* camera,
                     const m3g::Transform* inverseCamera);
    // The four vertices' colours of output slot `slot`, four bytes each.
    static void WriteColors(int slot, int vertexOffset, m3g::VertexBuffer* buffer, const signed char* rgba16);

private:
    mutable midp::ReferenceCountedPointer<m3g::IndexBuffer> m_IndexBuffer;
};

} // namespace particles
