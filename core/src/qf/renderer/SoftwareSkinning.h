// The generic software skinner: reads one vertex at a time from arrays of
// any processed type, decodes its weights and blends its bone matrices.
// It covers the formats the optimised engine has no kernel for, and checks
// skinning inputs that come from files before either runs.
#pragma once

#include "qf/Memory.h"
#include "qf/vnstl.h"
#include "vectormath/Matrix4.h"

#include <cstdint>

namespace m3g {

class VertexArray;

using SkinMatrixVector = vnstl::vector<Vectormath::Aos::Matrix4, qf::VNSTLAllocator>;

// Σ weight × (bone matrix × (x, y, z, 1)) over the influences in order,
// stopping at the first weight that is exactly 0; weights are not
// normalised. Writes N components.
template <int N>
void ApplySkinWeights(float* out, const float* position, const uint8_t* bones, const float* weights, int influences,
                      const SkinMatrixVector& matrices)
{
    float sum[N] = {};
    for (int k = 0; k < influences && weights[k] != 0.0f; ++k) {
        const Vectormath::Aos::Matrix4& m = matrices[bones[k]];
        for (int row = 0; row < N; ++row) {
            const float value = m.getElem(0, row) * position[0] + m.getElem(1, row) * position[1] +
                                m.getElem(2, row) * position[2] + m.getElem(3, row);
            sum[row] += weights[k] * value;
        }
    }
    for (int row = 0; row < N; ++row)
        out[row] = sum[row];
}

// The same for directions: the upper 3 × 3 part only, no translation.
template <int N>
void ApplySkinWeightsNormal(float* out, const float* normal, const uint8_t* bones, const float* weights,
                            int influences, const SkinMatrixVector& matrices)
{
    float sum[N] = {};
    for (int k = 0; k < influences && weights[k] != 0.0f; ++k) {
        const Vectormath::Aos::Matrix4& m = matrices[bones[k]];
        for (int row = 0; row < N; ++row) {
            const float value =
                m.getElem(0, row) * normal[0] + m.getElem(1, row) * normal[1] + m.getElem(2, row) * normal[2];
            sum[row] += weights[k] * value;
        }
    }
    for (int row = 0; row < N; ++row)
        out[row] = sum[row];
}

// The most influences a vertex has.
inline constexpr int kMaxSkinInfluences = 4;

// One weight decoded: floats as they are, 16-bit as unsigned × 65537/2^32,
// 8-bit as unsigned / 255; 0 for another type.
float DecodeSkinWeight(int componentType, const uint8_t* component);
// One normal component decoded: floats as they are, 16-bit × 32769/2^30,
// 8-bit × 1/127; 0 for another type.
float DecodeSkinNormalComponent(int componentType, const uint8_t* component);

// Whether the generic skinner processes arrays of these types: positions
// and points of float or 16-bit type, directions of float, 16-bit or 8-bit
// type, weights of float, 16-bit or 8-bit type, bone numbers of bytes.
bool IsSkinnablePointType(int componentType);
bool IsSkinnableDirectionType(int componentType);
bool IsSkinWeightType(int componentType);

// The inputs that every skinning pass over a vertex range reads.
struct SkinInfluences {
    const VertexArray* m_Indices = nullptr;
    const VertexArray* m_Weights = nullptr;
    const SkinMatrixVector* m_Bones = nullptr;
};

// Checks file data before a skinned draw reads it: the bone-number array
// holds bytes and the weight array a processed type; the range lies within
// every array given; and each bone number that the skinner may read (the
// components both arrays have) is below the bone count. False when any
// check fails: the draw must not be skinned.
bool CheckSkinRange(const SkinInfluences& influences, const VertexArray* const* arrays, int arrayCount,
                    int firstVertex, int vertexCount);

// How many influences the generic skinner reads a vertex: the components
// that both the bone-number and the weight array have (at most 4).
int GetSkinInfluenceCount(const SkinInfluences& influences);

// Skins points `firstVertex` .. + `vertexCount` of `points` (position ×
// scale + bias, `scaleBias` = scale, bias x, y, z) into `out`, where vertex
// i goes to out + i × component count. With `morphed` the input is the
// value already in `out`. Nothing for a count below 1.
void SkinPointsGeneric(const VertexArray* points, const float* scaleBias, bool morphed,
                       const SkinInfluences& influences, int firstVertex, int vertexCount, float* out);
// The same for directions (no translation, no scale or bias).
void SkinDirectionsGeneric(const VertexArray* directions, const SkinInfluences& influences, int firstVertex,
                           int vertexCount, float* out);

} // namespace m3g
