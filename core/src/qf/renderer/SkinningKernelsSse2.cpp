// The SSE2 build of the skinning kernels (the x86-64 baseline): each matrix
// column is one register, so a bone costs four multiply-adds a vertex.
// Elsewhere the vector entry point runs the scalar build.
#include "qf/renderer/SkinningKernelLoop.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qf::skinning {

#if defined(__SSE2__)
namespace {

struct Sse2SkinLanes {
    __m128 m_Value;

    static Sse2SkinLanes Splat(float value) { return {_mm_set1_ps(value)}; }
    static Sse2SkinLanes Load(const float* values) { return {_mm_loadu_ps(values)}; }
    Sse2SkinLanes operator*(const Sse2SkinLanes& other) const { return {_mm_mul_ps(m_Value, other.m_Value)}; }
    Sse2SkinLanes operator+(const Sse2SkinLanes& other) const { return {_mm_add_ps(m_Value, other.m_Value)}; }
    // Three floats only: the next vertex's slot may not be written yet
    // (in-place skinning) or may not exist.
    void StoreXyz(float* out) const
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(out), m_Value);
        _mm_store_ss(out + 2, _mm_movehl_ps(m_Value, m_Value));
    }
};

} // namespace

void RunVectorKernel(KernelKind kind, const KernelInputs& inputs, float* out, int firstVertex, int count)
{
    loop::Dispatch<Sse2SkinLanes>(kind, inputs, out, firstVertex, count);
}

bool HasVectorKernels()
{
    return true;
}

#else

void RunVectorKernel(KernelKind kind, const KernelInputs& inputs, float* out, int firstVertex, int count)
{
    RunScalarKernel(kind, inputs, out, firstVertex, count);
}

bool HasVectorKernels()
{
    return false;
}

#endif

} // namespace qf::skinning
