// Quad particles: index buffer, mask coordinates, size, spin, velocity
// scaling, corners, colours and texture rectangles.
#include "qf/particles/QuadParticles.h"

#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace particles {

// Turns each living particle into a quad of four vertices. UpdateParticle has WriteShape find the
// half sizes, advance the spin, build two axes and store corners and texture coordinates, then
// samples the colour at the time WriteShape returns. Output goes to the packed slot number, while
// the rotation is kept by particle number. The index buffer made by CreateIndexBuffer is kept,
// since its primitive count is set after each update to the quads written; SetupConstants fills
// the mask coordinates once, apart from the updates.
QuadParticles::QuadParticles(int count, ParticleMode* mode, Emitter* emitter) : Particles(count, mode, emitter)
{
}

QuadParticles::~QuadParticles() = default;

int QuadParticles::GetVertexCount() const
{
    return 4 * m_Count;
}

m3g::IndexBuffer* QuadParticles::CreateIndexBuffer(int vertexOffset) const
{
    midp::array<int> indices(6 * m_Count);
    for (int j = 0; j < indices.Length() / 6; ++j) {
        // Slot 1 at offset 8 has d = 12 and gives the triangles 12, 14, 13 and 13, 14, 15, which
        // share the edge from 13 to 14. The corner order in WritePositions has to match this.
        const int d = vertexOffset + 4 * j;
        int* out = &indices[6 * j];
        out[0] = d;
        out[1] = d + 2;
        out[2] = d + 1;
        out[3] = d + 1;
        out[4] = d + 2;
        out[5] = d + 3;
    }
    // Null when memory runs out; SetWrittenCount and GetActiveParticleCount check for it.
    m3g::IndexBuffer* buffer =
        new (std::nothrow) m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 2 * m_Count, indices, true);
    m_IndexBuffer = buffer;
    return buffer;
}

int QuadParticles::GetActiveParticleCount()
{
    return m_IndexBuffer ? m_IndexBuffer->GetPrimitiveCount() / 2 : 0;
}

void QuadParticles::SetWrittenCount(int written)
{
    if (m_IndexBuffer)
        m_IndexBuffer->SetPrimitiveCount(2 * written);
}

void QuadParticles::SetupConstants(int vertexOffset, m3g::VertexBuffer* buffer)
{
    if (m_MaskCoordinatesWritten || !buffer || vertexOffset < 0)
        return;
    m3g::VertexArray* mask = buffer->GetTexCoords(1, static_cast<float*>(nullptr));
    if (!mask || mask->GetVertexCount() < int64_t(vertexOffset) + GetVertexCount())
        return;
    static const float s_Corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    for (int j = 0; j < m_Count; ++j)
        mask->Set(vertexOffset + 4 * j, 4, s_Corners);
    // Set only after a full write, so a call that found no array or too little room can be
    // repeated later.
    m_MaskCoordinatesWritten = true;
}

// Normalized life is spread over 0 to 10000: an age of 250 in a life of 1000 samples at 2500.
float QuadParticles::SampleTime(float age, float normalizedAge) const
{
    return m_Mode->m_UseNormalizedLife ? normalizedAge * 10000.0f : age;
}

void QuadParticles::SampleSize(float sampleTime, float& x, float& y) const
{
    // These are half sizes: the corners lie this far on either side of the centre, so without a
    // sequence the unscaled quad is one unit wide and high.
    x = 0.5f;
    y = 0.5f;
    m3g::KeyframeSequence* size = m_Mode->m_Size;
    if (!size)
        return;
    float sample[2] = {x, y};
    size->Sample(sampleTime, 0, sample);
    x = sample[0];
    y = size->GetComponentCount() >= 2 ? sample[1] : sample[0];
}

void QuadParticles::Spin(int particle, float sampleTime)
{
    m3g::KeyframeSequence* speed = m_Mode->m_RotationSpeed;
    if (!speed)
        return;
    float sample = 0.0f;
    speed->Sample(sampleTime, 0, &sample);
    m_Rotation[particle] += sample * m_FrameStep * m_RotationSpeedFactor[particle];
}

float QuadParticles::VelocityScale(const float* velocity) const
{
    const uint32_t factor = m_Mode->m_VelocityScalingFactor;
    const float cutoff = m_Mode->m_VelocityScalingCutoff;
    const float speed =
        std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    // Also guards the division: the speed is not negative, so a cutoff above it is greater than 0.
    // With speed 5 and cutoff 10, factor 1 gives 0.5 and factor 2 gives 0.25; from the cutoff
    // upwards the size is unchanged.
    if (factor == 0 || !(cutoff > speed))
        return 1.0f;
    float k = std::clamp(speed / cutoff, 0.0f, 1.0f);
    if (factor == 2)
        k *= k;
    return k;
}

// Not a plain query: Spin changes m_Rotation, so an extra call turns the particle further. `first`
// is the y half size and `second` the x half size, and CalculatePolygons takes them in the
// opposite order; both are floats, so a swap would still compile.
void QuadParticles::GetXYDimensions(int particle, float age, float normalizedAge, float* velocity, float& first,
                                    float& second)
{
    const float sampleTime = SampleTime(age, normalizedAge);
    float x;
    float y;
    SampleSize(sampleTime, x, y);
    Spin(particle, sampleTime);
    first = y;
    second = x;
    const float k = VelocityScale(velocity);
    first *= k;
    second *= k;
}

void QuadParticles::CalculatePolygons(int particle, float age, float normalizedAge, float* axisA, float* axisB,
                                      float second, float first, const m3g::Transform* camera,
                                      const m3g::Transform*, float*, float*)
{
    // The spin is applied here a second time, so the angle grows by twice
    // the sampled speed per update.
    Spin(particle, SampleTime(age, normalizedAge));
    const float theta = m_Rotation[particle];
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    axisA[0] = s * first;
    axisA[1] = -c * first;
    axisA[2] = 0.0f;
    axisA[3] = 0.0f;
    axisB[0] = -c * second;
    axisB[1] = -s * second;
    axisB[2] = 0.0f;
    axisB[3] = 0.0f;
    // w is 0 in both axes, so the camera's translation drops out and the quad takes on only its
    // rotation and scale.
    if (camera) {
        camera->TransformVector(axisA);
        camera->TransformVector(axisB);
    }
}

void QuadParticles::WritePositions(const float* p, float* out, const float* a, const float* b)
{
    // At angle 0, before any camera, a is (0, -first) and b is (-second, 0), so the corners come
    // out as lower right, lower left, upper right, upper left. w stays that of the centre.
    for (int k = 0; k < 4; ++k) {
        out[k] = p[k] + a[k] - b[k];
        out[4 + k] = p[k] + a[k] + b[k];
        out[8 + k] = p[k] - a[k] - b[k];
        out[12 + k] = p[k] - a[k] + b[k];
    }
}

float QuadParticles::WriteShape(int slot, int particle, int vertexOffset, m3g::VertexBuffer* buffer, float* position,
                                float* velocity, float age, float normalizedAge, const m3g::Transform* camera,
                                const m3g::Transform* inverseCamera)
{
    float first = 0.0f;
    float second = 0.0f;
    GetXYDimensions(particle, age, normalizedAge, velocity, first, second);
    float axisA[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float axisB[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    CalculatePolygons(particle, age, normalizedAge, axisA, axisB, second, first, camera, inverseCamera, position,
                      velocity);
    float corners[16];
    WritePositions(position, corners, axisA, axisB);
    const int firstVertex = vertexOffset + 4 * slot;
    buffer->GetPositions(static_cast<float*>(nullptr))->Set(firstVertex, 4, corners);

    const float sampleTime = SampleTime(age, normalizedAge);
    // Holds x, y, width and height; the default covers the whole texture. A sample of 0.5, 0,
    // 0.25, 0.5 gives u from 0.5 to 0.75 and v from 0 to 0.5.
    float rectangle[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (m_Mode->m_TextureRectangle)
        m_Mode->m_TextureRectangle->Sample(sampleTime, 0, rectangle);
    const float u = rectangle[0];
    const float v = rectangle[1];
    const float texCoords[8] = {u, v, u + rectangle[2], v, u, v + rectangle[3], u + rectangle[2], v + rectangle[3]};
    buffer->GetTexCoords(0, static_cast<float*>(nullptr))->Set(firstVertex, 4, texCoords);
    return sampleTime;
}

namespace {

// The integer part of value × 255, low 8 bits kept; values whose product
// leaves the 32-bit range (or is not a number) give 0 instead of undefined
// behaviour.
signed char ToColorByte(float value)
{
    // 1.0 gives 255, held as -1 in a signed char; 2.0 gives 510, of which the low byte 254 is
    // kept.
    const float scaled = value * 255.0f;
    if (!(std::fabs(scaled) < 2147483648.0f))
        return 0;
    return static_cast<signed char>(static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF));
}

} // namespace

void QuadParticles::SampleColor(m3g::KeyframeSequence* sequence, float sampleTime, signed char* rgba)
{
    // Opaque white stands when the mode has no colour sequence.
    float sample[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (sequence)
        sequence->Sample(sampleTime, 0, sample);
    for (int k = 0; k < 4; ++k)
        rgba[k] = ToColorByte(sample[k]);
}

void QuadParticles::WriteColors(int slot, int vertexOffset, m3g::VertexBuffer* buffer, const signed char* rgba16)
{
    buffer->GetColors()->Set(vertexOffset + 4 * slot, 4, rgba16);
}

void QuadParticles::UpdateParticle(int slot, int particle, int vertexOffset, m3g::VertexBuffer* buffer,
                                   float* position, float* velocity, float age, float normalizedAge,
                                   const m3g::Transform* camera, const m3g::Transform* inverseCamera)
{
    const float sampleTime = WriteShape(slot, particle, vertexOffset, buffer, position, velocity, age, normalizedAge,
                                        camera, inverseCamera);
    signed char color[4];
    SampleColor(m_Mode->m_Color, sampleTime, color);
    signed char colors[16];
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 4; ++k)
            colors[4 * v + k] = color[k];
    WriteColors(slot, vertexOffset, buffer, colors);
}

} // namespace particles
