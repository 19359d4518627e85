// The scalar build of the skinning kernels: four plain floats stand in for
// a vector register, so machines without SSE2 run the same loop.
#include "qf/renderer/SkinningKernelLoop.h"

namespace qf::skinning {
namespace {

struct ScalarSkinLanes {
    float m_Value[4];

    static ScalarSkinLanes Splat(float value) { return {{value, value, value, value}}; }
    static ScalarSkinLanes Load(const float* values) { return {{values[0], values[1], values[2], values[3]}}; }
    ScalarSkinLanes operator*(const ScalarSkinLanes& other) const
    {
        return {{m_Value[0] * other.m_Value[0], m_Value[1] * other.m_Value[1], m_Value[2] * other.m_Value[2],
                 m_Value[3] * other.m_Value[3]}};
    }
    ScalarSkinLanes operator+(const ScalarSkinLanes& other) const
    {
        return {{m_Value[0] + other.m_Value[0], m_Value[1] + other.m_Value[1], m_Value[2] + other.m_Value[2],
                 m_Value[3] + other.m_Value[3]}};
    }
    void StoreXyz(float* out) const
    {
        out[0] = m_Value[0];
        out[1] = m_Value[1];
        out[2] = m_Value[2];
    }
};

} // namespace

void RunScalarKernel(KernelKind kind, const KernelInputs& inputs, float* out, int firstVertex, int count)
{
    loop::Dispatch<ScalarSkinLanes>(kind, inputs, out, firstVertex, count);
}

} // namespace qf::skinning
