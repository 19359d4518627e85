// Two-colour quads: the first colour on the +B corners, the second on the -B corners.
#include "qf/particles/BicolourQuadParticles.h"

namespace particles {

// Writes each quad's shape through the inherited code and then gives its four corners one of two
// colours. The shape step comes first because it returns the time at which both colours are
// sampled.
BicolourQuadParticles::BicolourQuadParticles(int count, ParticleMode* mode, Emitter* emitter)
    : QuadParticles(count, mode, emitter)
{
}

BicolourQuadParticles::~BicolourQuadParticles() = default;

void BicolourQuadParticles::UpdateParticle(int slot, int particle, int vertexOffset, m3g::VertexBuffer* buffer,
                                           float* position, float* velocity, float age, float normalizedAge,
                                           const m3g::Transform* camera, const m3g::Transform* inverseCamera)
{
    const float sampleTime = WriteShape(slot, particle, vertexOffset, buffer, position, velocity, age, normalizedAge,
                                        camera, inverseCamera);
    signed char first[4];
    SampleColor(m_Mode->m_Color, sampleTime, first);
    // Starting as a copy of the first colour leaves the quad in a single colour when the mode has
    // no second one.
    signed char second[4] = {first[0], first[1], first[2], first[3]};
    if (m_Mode->m_SecondColor)
        SampleColor(m_Mode->m_SecondColor, sampleTime, second);
    // Vertices 0 and 2 lie on the -B side.
    signed char colors[16];
    // Vertex v owns the four bytes from 4 * v, so vertex 2 fills bytes 8 to 11.
    for (int v = 0; v < 4; ++v) {
        const signed char* color = (v == 0 || v == 2) ? second : first;
        for (int k = 0; k < 4; ++k)
            colors[4 * v + k] = color[k];
    }
    WriteColors(slot, vertexOffset, buffer, colors);
}

} // namespace particles
