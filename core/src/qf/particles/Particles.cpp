// The particle simulation: slot storage, particle generation, emission
// pacing, motion, retirement and the camera-distance sort.
#include "qf/particles/Particles.h"

#include "microedition/JRandom.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/particles/Emitter.h"
#include "qf/particles/ParticleEffect.h"

#include <cmath>
#include <cstdlib>

namespace particles {

// Runs a fixed pool of slots held as parallel arrays indexed by slot number. Update first settles
// how much emission time is due, then walks the slots once: a living one is aged or retired, a
// dead one may be refilled through GenerateParticle, and each survivor's position is computed from
// its start values. Survivors go straight to the subclass's UpdateParticle, or through the sorted
// list first when the mode asks for it, and SetWrittenCount closes the update. The previous time
// and the last emission time carry over from one update to the next.
Particles::Particles(int count, ParticleMode* mode, Emitter* emitter)
    : m_Count(count > 0 ? count : 0),
      m_Mode(mode),
      m_EmittedCount(-1),
      m_MaskCoordinatesWritten(false),
      m_FrameStep(0.0f),
      m_LastEmissionTime(0.0f),
      m_PreviousTime(0.0f),
      m_SortedCount(0),
      m_Emitter(emitter),
      m_Effect(nullptr)
{
    const size_t n = static_cast<size_t>(m_Count);
    m_Alive.assign(n, 0);
    m_Life.assign(n, 0.0f);
    m_InverseLife.assign(n, 0.0f);
    m_BirthTime.assign(n, 0.0f);
    m_Rotation.assign(n, 0.0f);
    m_RotationSpeedFactor.assign(n, 0.0f);
    m_Velocity.assign(4 * n, 0.0f);
    m_Position.assign(4 * n, 0.0f);
    m_StartPosition.assign(4 * n, 0.0f);
    m_StartVelocity.assign(4 * n, 0.0f);
    // The list is allotted only here, and Update takes a non-empty list as the sign to sort.
    // Setting m_Sorted on the mode afterwards has no effect on this object.
    if (mode && mode->m_Sorted)
        m_SortedList.assign(n, SortedParticle{0, 0.0f});
}

Particles::~Particles() = default;

bool Particles::HasColors() const
{
    return m_Mode && m_Mode->m_Color;
}

bool Particles::HasNormals() const
{
    return false;
}

bool Particles::HasTexcoords() const
{
    return m_Mode && m_Mode->m_TextureRectangle;
}

bool Particles::HasPointSizes() const
{
    return false;
}

void Particles::KillParticle(int particle)
{
    m_Alive[particle] = 0;
}

void Particles::SetupConstants(int, m3g::VertexBuffer*)
{
}

bool Particles::CanWrite(int vertexOffset, const m3g::VertexBuffer* buffer) const
{
    if (!buffer || vertexOffset < 0)
        return false;
    const m3g::VertexArray* positions = buffer->GetPositions(static_cast<float*>(nullptr));
    const m3g::VertexArray* colors = buffer->GetColors();
    const m3g::VertexArray* texCoords = buffer->GetTexCoords(0, static_cast<float*>(nullptr));
    // Room is asked for every slot, not just the living ones: ten quads at offset 8 need 48
    // vertices. The sum is 64-bit so that a large offset cannot overflow it.
    const int64_t end = int64_t(vertexOffset) + GetVertexCount();
    return positions && colors && texCoords && positions->GetVertexCount() >= end &&
           colors->GetVertexCount() >= end && texCoords->GetVertexCount() >= end;
}

namespace {

// A deviation term: dev × (2ρ − 1).
float Deviation(midp::JRandom* random, float deviation)
{
    return deviation * (2.0f * random->NextFloat() - 1.0f);
}

} // namespace

// Fills in a new particle except for its birth time, which Update sets right after the call. The
// order of the random draws is part of the result: moving one changes what a fixed seed produces.
void Particles::GenerateParticle(int particle, Emitter* emitter, const m3g::Transform*)
{
    midp::JRandom* random = emitter->GetRandom();
    const EmissionMode* emission = emitter->GetEmissionMode();

    float life = m_Mode->m_MeanLifetime + Deviation(random, m_Mode->m_LifetimeDeviation);
    // Also catches a lifetime that is not a number.
    if (!(life >= 1.0f))
        life = 1.0f;
    m_Life[particle] = life;
    m_InverseLife[particle] = 1.0f / life;

    float* position = &m_StartPosition[4 * particle];
    float* velocity = &m_StartVelocity[4 * particle];
    emission->GetParticleStartPosition(random, position);
    emission->GetParticleStartVelocity(random, velocity);

    m3g::Transform placement;
    emitter->GetCompositeTransform(&placement);
    placement.TransformVector(position);
    placement.TransformNormal(velocity);

    // In this mode the world transform is applied once, at birth, so a later change of it leaves
    // the stored start values alone. The w values make the position a point and the velocity a
    // direction.
    if (m_Effect && m_Effect->GetUseWorldSpaceTransform()) {
        position[3] = 1.0f;
        velocity[3] = 0.0f;
        const m3g::Transform* world = m_Effect->GetWorldTransform();
        world->TransformVector(position);
        world->TransformNormal(velocity);
    }

    m_Rotation[particle] =
        (m_Mode->m_InitialRotation + Deviation(random, m_Mode->m_InitialRotationDeviation)) * 0.017453294f;
    m_RotationSpeedFactor[particle] = 1.0f + Deviation(random, m_Mode->m_RotationSpeedDeviation);
    m_Alive[particle] = 1;
}

void Particles::Update(float time, int vertexOffset, m3g::VertexBuffer* buffer, const m3g::Transform* directions,
                       const m3g::Transform* camera, const m3g::Transform* inverseCamera, Emitter* emitter)
{
    const EmissionMode* emission = emitter->GetEmissionMode();
    // -1 marks the first update. The previous time becomes the current one, so the first frame
    // step is 0 and a particle born now has this time as its birth time.
    if (m_EmittedCount == -1) {
        m_LastEmissionTime = emission->m_Burst ? time + float(emission->m_BurstDelay) * 1000.0f : time;
        m_PreviousTime = time;
        m_EmittedCount = 0;
    }

    float due;
    float period;
    if (emission->m_EmissionRate > 0.0f && emitter->IsEmitting()) {
        // Time to spend on births, each of which takes one period from it. At rate 20 the period
        // is 50 ms, so 120 ms pay for two births; the last 20 ms are lost because the last
        // emission time moves to now.
        due = std::fabs(time - m_LastEmissionTime);
        period = 1000.0f / emission->m_EmissionRate;
        // Until a whole period has passed the last emission time stays, so
        // that the distance keeps growing over the following updates.
        if (due >= period)
            m_LastEmissionTime = time;
    } else {
        // Keeping this time current while nothing may be emitted prevents a backlog of births when
        // emission starts again.
        m_LastEmissionTime = time;
        due = 0.0f;
        period = 1000.0f;
    }

    m_FrameStep = (time - m_PreviousTime) * 0.001f;

    float acceleration[3] = {0.0f, 0.0f, 0.0f};
    const float* givenAcceleration = emission->GetAcceleration();
    if (givenAcceleration) {
        acceleration[0] = givenAcceleration[0];
        acceleration[1] = givenAcceleration[1];
        acceleration[2] = givenAcceleration[2];
        if (directions)
            directions->TransformNormal(acceleration);
    }

    // A buffer without room for this geometry is not written; the
    // simulation goes on so that the particles stay in step.
    const bool canWrite = CanWrite(vertexOffset, buffer);
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    if (camera)
        camera->GetTranslate(&cameraPosition[0], &cameraPosition[1], &cameraPosition[2]);
    const bool sorted = !m_SortedList.empty();
    int written = 0;
    int listed = 0;

    midp::JRandom* random = emitter->GetRandom();
    for (int i = 0; i < m_Count; ++i) {
        float age = 0.0f;
        if (m_Alive[i]) {
            age = time - m_BirthTime[i];
            // Written as a negation so that a negative age, after time has run backwards, and an
            // age that is not a number also retire the particle. The slot stays empty for this
            // pass, since births happen only in the other branch.
            if (!(age >= 0.0f && age <= m_Life[i]))
                KillParticle(i);
        } else {
            // A burst fills slots in rising order, so m_EmittedCount is also the index of the
            // first slot not yet used, and a retired slot stays empty. Without a burst a dead slot
            // can be filled again.
            const bool allowed = emission->m_Burst ? (i >= m_EmittedCount && due >= period) : due >= period;
            if (allowed) {
                due -= period;
                GenerateParticle(i, emitter, nullptr);
                // This draw follows those of GenerateParticle. The new particle's age is not
                // checked against its life until the next update.
                const float rho = random->NextFloat();
                // Births spread over the frame.
                m_BirthTime[i] = rho * m_PreviousTime + (1.0f - rho) * time;
                if (emission->m_Burst)
                    ++m_EmittedCount;
                age = time - m_BirthTime[i];
            }
        }
        if (!m_Alive[i])
            continue;

        const float seconds = age * 0.001f;
        float* velocity = &m_Velocity[4 * i];
        float* position = &m_Position[4 * i];
        const float* startVelocity = &m_StartVelocity[4 * i];
        const float* startPosition = &m_StartPosition[4 * i];
        for (int k = 0; k < 4; ++k)
            velocity[k] = startVelocity[k];
        for (int k = 0; k < 3; ++k)
            position[k] = startPosition[k] + startVelocity[k] * seconds;
        position[3] = 1.0f;
        if (givenAcceleration) {
            for (int k = 0; k < 3; ++k) {
                velocity[k] += acceleration[k] * seconds;
                position[k] += acceleration[k] * seconds * seconds;
            }
        }

        // A sorted particle is only noted here, since its output slot is not known until all
        // distances are. In the other branch `written` numbers the output slots, so dead particles
        // leave no gaps in the buffer.
        if (sorted) {
            const float dx = cameraPosition[0] - position[0];
            const float dy = cameraPosition[1] - position[1];
            const float dz = cameraPosition[2] - position[2];
            m_SortedList[size_t(listed++)] = SortedParticle{i, dx * dx + dy * dy + dz * dz};
        } else if (canWrite) {
            UpdateParticle(written, i, vertexOffset, buffer, position, velocity, age, age * m_InverseLife[i], camera,
                           inverseCamera);
            ++written;
        }
    }

    if (sorted) {
        std::qsort(m_SortedList.data(), size_t(listed), sizeof(SortedParticle), &Particles::SortFunction);
        if (canWrite) {
            for (int j = 0; j < listed; ++j) {
                const int i = m_SortedList[size_t(j)].m_Index;
                const float age = time - m_BirthTime[i];
                UpdateParticle(j, i, vertexOffset, buffer, &m_Position[4 * i], &m_Velocity[4 * i], age,
                               age * m_InverseLife[i], camera, inverseCamera);
            }
            written = listed;
        }
        m_SortedCount = written;
    }

    SetWrittenCount(written);
    // Stays last: the births and the frame step above need the time of the update before.
    m_PreviousTime = time;
}

int Particles::SortFunction(const void* first, const void* second)
{
    const float a = static_cast<const SortedParticle*>(first)->m_SquaredDistance;
    const float b = static_cast<const SortedParticle*>(second)->m_SquaredDistance;
    if (a > b)
        return 1;
    if (a < b)
        return -1;
    return 0;
}

} // namespace particles
