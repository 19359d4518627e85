// The skinning kernels below the engine: each blends up to four bone
// matrices over a run of vertices read in one of the scene graph's compact
// formats. Two builds of the same kernels exist: a 4-wide SSE2 one and a
// scalar one for machines without it (and for checking the other).
#pragma once

#include <cstdint>

namespace qf::skinning {

// What a kernel decodes: positions (x, y, z, 1) or normals (x, y, z, 0)
// from floats, scaled 16-bit ints or bytes, with float or byte weights.
enum class KernelKind : int {
    Skin,     // float positions, float weights
    SkinSF,   // 16-bit positions with scale and bias, float weights
    SkinSB,   // 16-bit positions with scale and bias, byte weights
    SkinFB,   // float positions, byte weights
    Normal,   // float normals, float weights
    NormalBF, // byte normals, float weights
    NormalBB, // byte normals, byte weights
};

// The inputs of one run; every pointer belongs to the caller.
struct KernelInputs {
    const uint8_t* m_Source = nullptr; // vertex 0 of the positions or normals
    int m_SourceStride = 12;
    const uint8_t* m_Indices = nullptr; // four bone numbers a vertex
    int m_IndexStride = 4;
    const uint8_t* m_Weights = nullptr; // four weights a vertex
    int m_WeightStride = 16;
    const float* m_Palette = nullptr; // 16 floats a bone, by columns
    const float* m_ScaleBias = nullptr; // scale, bias x, y, z of 16-bit positions
};

// Skins `count` vertices from `firstVertex`, writing packed xyz floats
// from `out` + 3 × firstVertex. Nothing for a count below 1. The source may
// be `out` itself: each vertex is read completely before it is written.
void RunScalarKernel(KernelKind kind, const KernelInputs& inputs, float* out, int firstVertex, int count);
// The vector build where the machine has one; otherwise the scalar build.
void RunVectorKernel(KernelKind kind, const KernelInputs& inputs, float* out, int firstVertex, int count);
// Whether RunVectorKernel is the SSE2 build.
bool HasVectorKernels();

} // namespace qf::skinning
