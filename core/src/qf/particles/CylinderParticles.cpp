// Cylinder particles: quads along the velocity, as wide as the size's x
// across it and facing the camera.
#include "qf/particles/CylinderParticles.h"

#include "microedition/m3g/Transform.h"

#include <cmath>

namespace particles {

CylinderParticles::CylinderParticles(int count, ParticleMode* mode, Emitter* emitter)
    : QuadParticles(count, mode, emitter)
{
}

CylinderParticles::~CylinderParticles() = default;

void CylinderParticles::GetXYDimensions(int, float age, float normalizedAge, float*, float& first, float& second)
{
    float x;
    float y;
    SampleSize(SampleTime(age, normalizedAge), x, y);
    first = -y;
    second = -x;
}

namespace {

float Length(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Scales `v` to length 1; false when its length is 0 or not finite.
bool Normalize(float* v)
{
    const float length = Length(v);
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    for (int k = 0; k < 3; ++k)
        v[k] /= length;
    return true;
}

} // namespace

void CylinderParticles::CalculatePolygons(int, float, float, float* axisA, float* axisB, float second, float first,
                                          const m3g::Transform* camera, const m3g::Transform*, float* position,
                                          float* velocity)
{
    float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
    if (camera)
        camera->GetTranslate(&cameraPosition[0], &cameraPosition[1], &cameraPosition[2]);
    const float d[3] = {position[0] - cameraPosition[0], position[1] - cameraPosition[1],
                        position[2] - cameraPosition[2]};
    axisA[0] = velocity[0];
    axisA[1] = velocity[1];
    axisA[2] = velocity[2];
    axisA[3] = 0.0f;
    axisB[0] = d[1] * velocity[2] - d[2] * velocity[1];
    axisB[1] = d[2] * velocity[0] - d[0] * velocity[2];
    axisB[2] = d[0] * velocity[1] - d[1] * velocity[0];
    axisB[3] = 0.0f;
    if (!Normalize(axisB)) {
        // Seen end-on (or standing still) the cross product vanishes: the
        // camera's x axis keeps the quad finite and facing the camera.
        axisB[0] = 1.0f;
        axisB[1] = 0.0f;
        axisB[2] = 0.0f;
        if (camera) {
            camera->TransformVector(axisB);
            if (!Normalize(axisB)) {
                axisB[0] = 1.0f;
                axisB[1] = 0.0f;
                axisB[2] = 0.0f;
            }
        }
        axisB[3] = 0.0f;
    }
    const float speed = Length(axisA);
    if (speed > 0.0f && std::isfinite(speed)) {
        for (int k = 0; k < 3; ++k)
            axisA[k] /= speed;
    }
    const float k = VelocityScale(velocity);
    first *= k;
    second *= k;
    for (int i = 0; i < 3; ++i) {
        axisA[i] *= first;
        axisB[i] *= second;
    }
}

} // namespace particles
