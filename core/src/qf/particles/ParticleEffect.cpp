// Particle effect nodes: the shared vertex buffer, one submesh per emitter
// and the per-frame simulation driven from the renderer's pre-render call.
#include "qf/particles/ParticleEffect.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <new>

namespace particles {

namespace {

// 16-bit indices reach this many vertices.
constexpr int kMaxVertexCount = 65536;

} // namespace

// The steps depend on each other: every emitter is counted and given its generator and back
// pointer first, then the vertex buffer fixes the offsets, then the index buffers use them, and
// the appearances come last.
ParticleEffect::ParticleEffect(midp::array<Emitter*> emitters)
    : m3g::Mesh(emitters.Length(), 0),
      m_EmitterCount(emitters.Length()),
      m_CurrentTime(0),
      m_Random(new (std::nothrow) midp::JRandom())
{
    m_Emitters.reserve(size_t(m_EmitterCount));
    for (int i = 0; i < m_EmitterCount; ++i) {
        Emitter* emitter = emitters[i];
        // Null entries are stored too, so that one index means the same emitter in m_Emitters, in
        // m_VertexOffsets and among the submeshes.
        m_Emitters.emplace_back(emitter);
        if (!emitter)
            continue;
        emitter->SetRandom(m_Random);
        if (Particles* particles = emitter->GetParticles())
            particles->SetEffect(this);
    }
    // This has to run before CreateIndexBuffers: it fills m_VertexOffsets and takes the particles
    // away from emitters that do not fit, and the index buffers rely on both.
    CreateVertexBuffer();
    CreateIndexBuffers();
    for (int i = 0; i < m_EmitterCount; ++i) {
        if (Emitter* emitter = m_Emitters[size_t(i)]) {
            // The mode comes from the geometry, so an emitter that has just lost its particles
            // gives null here and its submesh gets no appearance.
            if (ParticleMode* mode = emitter->GetParticleMode())
                SetAppearanceBase(i, mode->m_Appearance);
        }
    }
}

ParticleEffect::~ParticleEffect()
{
    // An emitter kept elsewhere must not reach back into a dead effect.
    for (const midp::ReferenceCountedPointer<Emitter>& emitter : m_Emitters) {
        Particles* particles = emitter ? emitter->GetParticles() : nullptr;
        // Geometry that has since been tied to another effect keeps that link; only a link to this
        // effect is cut.
        if (particles && particles->GetEffect() == this)
            particles->SetEffect(nullptr);
    }
}

Emitter* ParticleEffect::GetEmitter(int index) const
{
    return index >= 0 && index < m_EmitterCount ? m_Emitters[size_t(index)].get() : nullptr;
}

int ParticleEffect::GetVertexOffset(int index) const
{
    return index >= 0 && index < int(m_VertexOffsets.size()) ? m_VertexOffsets[size_t(index)] : 0;
}

// Gives each emitter a run of vertices in emitter order. Ten quads followed by five cylinders take
// 40 and 20 vertices, so the offsets are 0 and 40 and the arrays hold 60.
void ParticleEffect::CreateVertexBuffer()
{
    m_VertexOffsets.assign(size_t(m_EmitterCount), 0);
    int total = 0;
    bool masked = false;
    for (int i = 0; i < m_EmitterCount; ++i) {
        // Stored before the checks below, so an emitter without particles has the offset at which
        // the next one starts.
        m_VertexOffsets[size_t(i)] = total;
        Emitter* emitter = m_Emitters[size_t(i)];
        Particles* particles = emitter ? emitter->GetParticles() : nullptr;
        if (!particles)
            continue;
        const int count = particles->GetVertexCount();
        // The subtraction cannot go negative, because total never passes the limit. A count that
        // exactly fills the rest is accepted: 65536 vertices fit at total 0, and after that even a
        // single quad is turned away.
        if (count > kMaxVertexCount - total) {
            // Its indices would wrap round onto other emitters' vertices.
            emitter->ReleaseParticles();
            continue;
        }
        total += count;
        const ParticleMode* mode = particles->GetParticleMode();
        // The arrays are shared, so one emitter with a texture in unit 1 is enough to give every
        // vertex mask coordinates.
        if (mode && mode->m_Appearance && mode->m_Appearance->GetTexture(1))
            masked = true;
    }

    midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer(new (std::nothrow) m3g::VertexBuffer());
    if (!buffer)
        return;
    midp::ReferenceCountedPointer<m3g::VertexArray> positions(
        new (std::nothrow) m3g::VertexArray(total, 4, m3g::VertexArray::FLOAT));
    midp::ReferenceCountedPointer<m3g::VertexArray> colors(
        new (std::nothrow) m3g::VertexArray(total, 4, m3g::VertexArray::BYTE));
    midp::ReferenceCountedPointer<m3g::VertexArray> texCoords(
        new (std::nothrow) m3g::VertexArray(total, 2, m3g::VertexArray::FLOAT));
    buffer->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    buffer->SetColors(colors);
    buffer->SetTexCoords(0, texCoords, 1.0f, static_cast<const float*>(nullptr));
    if (masked) {
        midp::ReferenceCountedPointer<m3g::VertexArray> maskCoords(
            new (std::nothrow) m3g::VertexArray(total, 2, m3g::VertexArray::FLOAT));
        buffer->SetTexCoords(1, maskCoords, 1.0f, static_cast<const float*>(nullptr));
    }
    SetVertexBuffer(buffer);

    // Comes after the arrays are attached, since the emitters are handed only the buffer and their
    // first vertex in it.
    for (int i = 0; i < m_EmitterCount; ++i) {
        if (Emitter* emitter = m_Emitters[size_t(i)])
            emitter->SetupConstants(m_VertexOffsets[size_t(i)], buffer);
    }
}

void ParticleEffect::CreateIndexBuffers()
{
    for (int i = 0; i < m_EmitterCount; ++i) {
        Emitter* emitter = m_Emitters[size_t(i)];
        Particles* particles = emitter ? emitter->GetParticles() : nullptr;
        // The offset goes into the indices themselves: an emitter placed at vertex 40 has 40 as
        // its first index.
        if (particles)
            SetIndexBuffer(i, particles->CreateIndexBuffer(m_VertexOffsets[size_t(i)]));
    }
}

// Nothing is simulated here, as the emitters need the camera, which is known only in PreRender.
void ParticleEffect::PostAnimate(int time)
{
    m3g::Mesh::PostAnimate(time);
    m_CurrentTime = time;
}

void ParticleEffect::PreRender(const m3g::Transform* camera, const m3g::Transform* world,
                               const Vectormath::Aos::Matrix4& matrix)
{
    // The matrix must be in place before the call below, which reads the world transform back from
    // the effect.
    GetWorldTransform()->SetMatrix(matrix);
    PreRender(camera, world);
}

void ParticleEffect::PreRender(const m3g::Transform* camera, const m3g::Transform*)
{
    const m3g::Transform* world = GetWorldTransform();
    for (const midp::ReferenceCountedPointer<Emitter>& emitter : m_Emitters) {
        // Each emitter gets the effect's matrix alone, without its own translation multiplied in.
        if (emitter)
            emitter->GetWorldTransform()->SetMatrix(world->GetMatrix());
    }
    m3g::Transform cameraPlacement;
    if (camera)
        cameraPlacement = *camera;
    // In world space the effect's world transform turns the directions and the camera is used as
    // it is placed.
    if (GetUseWorldSpaceTransform()) {
        m3g::Transform inverseCamera(cameraPlacement);
        inverseCamera.Invert();
        Update(m_CurrentTime, world, &cameraPlacement, &inverseCamera);
        return;
    }
    // The camera in the effect's own space.
    m3g::Transform inverseWorld(*world);
    inverseWorld.Invert();
    m3g::Transform local(inverseWorld);
    // The product is inverse world times camera. With the effect at (5, 0, 0) and the camera at
    // (0, 0, 30), both unrotated, the camera stands at (-5, 0, 30) in the effect's space.
    local.PostMultiply(&cameraPlacement);
    m3g::Transform inverseLocal(local);
    inverseLocal.Invert();
    Update(m_CurrentTime, &inverseWorld, &local, &inverseLocal);
}

void ParticleEffect::Update(int time, const m3g::Transform* directions, const m3g::Transform* camera,
                            const m3g::Transform* inverseCamera)
{
    m3g::VertexBuffer* buffer = GetVertexBuffer();
    for (int i = 0; i < m_EmitterCount; ++i) {
        if (Emitter* emitter = m_Emitters[size_t(i)])
            emitter->Update(time, m_VertexOffsets[size_t(i)], buffer, directions, camera, inverseCamera);
    }
    m_CurrentTime = time;
    // The arrays changed under the renderer's GL buffer.
    if (buffer)
        buffer->SetBufferUploaded(false);
}

} // namespace particles
