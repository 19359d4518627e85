// The one blending loop that both kernel builds instantiate: a lane type
// (four floats, scalar or SSE2) decides how the arithmetic is done, the
// kernel kind how a vertex and its weights are decoded.
#pragma once

#include "qf/renderer/SkinningKernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qf::skinning::loop {

// Skins a range of vertices with a loop compiled separately for each pair of lane type and kernel
// kind. Dispatch turns the run-time kind into the matching instantiation of Run, which moves each
// stream to the first vertex and then decodes, transforms, blends and stores one vertex at a time.
// The format is settled at compile time, so the branches left for each vertex are the tests for
// zero weights. Callers must supply arrays in the format of the kind, and bone numbers inside the
// palette for every weight that is blended.
inline constexpr float kByteWeightScale = 1.0f / 255.0f;
// Maps 127 to 1; -128 comes out at about -1.008, as nothing clamps it.
inline constexpr float kByteNormalScale = 1.0f / 127.0f;

template <class T>
inline T LoadUnaligned(const uint8_t* bytes)
{
    // Copying the bytes avoids a misaligned or wrongly typed read, since a vertex may start at any
    // byte address.
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// The vertex of kernel `Kind`: three components and w (1 for points, 0 for
// directions).
template <KernelKind Kind>
inline void DecodeSource(const uint8_t* vertex, const float* scaleBias, float xyzw[4])
{
    // These kinds do not read scaleBias, so it may be null for them.
    if constexpr (Kind == KernelKind::Skin || Kind == KernelKind::SkinFB || Kind == KernelKind::Normal) {
        std::memcpy(xyzw, vertex, 3 * sizeof(float));
    } else if constexpr (Kind == KernelKind::SkinSF || Kind == KernelKind::SkinSB) {
        int16_t raw[3];
        std::memcpy(raw, vertex, sizeof(raw));
        // One scale serves all three axes and each has its own bias: with scale 0.5 and bias 3, a
        // raw 100 becomes 53.
        for (int axis = 0; axis < 3; ++axis)
            xyzw[axis] = scaleBias[0] * static_cast<float>(raw[axis]) + scaleBias[1 + axis];
    } else {
        // The cast to a signed byte has to come first, or 0x80 would become 128 instead of -128.
        for (int axis = 0; axis < 3; ++axis)
            xyzw[axis] = static_cast<float>(static_cast<int8_t>(vertex[axis])) * kByteNormalScale;
    }
    // A w of 0 cancels the fourth column of the matrix, so a bone's translation moves points but
    // not normals.
    xyzw[3] = (Kind == KernelKind::Normal || Kind == KernelKind::NormalBF || Kind == KernelKind::NormalBB) ? 0.0f
                                                                                                         : 1.0f;
}

template <KernelKind Kind>
inline constexpr bool kByteWeights = Kind == KernelKind::SkinSB || Kind == KernelKind::SkinFB ||
                                     Kind == KernelKind::NormalBB;

// Weight k of a vertex, and whether it is exactly zero (bit pattern 0),
// decoded only when the blend needs it.
template <KernelKind Kind>
inline float DecodeWeight(const uint8_t* weights, int k)
{
    if constexpr (kByteWeights<Kind>)
        return static_cast<float>(weights[k]) * kByteWeightScale;
    else
        return LoadUnaligned<float>(weights + 4 * k);
}

template <KernelKind Kind>
inline bool IsZeroWeight(const uint8_t* weights, int k)
{
    // The float case compares bits, so -0.0 does not count as zero and the blend goes on.
    if constexpr (kByteWeights<Kind>)
        return weights[k] == 0;
    else
        return LoadUnaligned<uint32_t>(weights + 4 * k) == 0;
}

// M(bone) · v with the lanes: four multiply-accumulates of the columns.
template <class Lanes>
inline Lanes Transform(const float* palette, unsigned bone, const Lanes& x, const Lanes& y, const Lanes& z,
                       const Lanes& w)
{
    // Bone 2, for example, starts at float 32, and its four columns follow at steps of four
    // floats.
    const float* m = palette + 16u * bone;
    return Lanes::Load(m) * x + Lanes::Load(m + 4) * y + Lanes::Load(m + 8) * z + Lanes::Load(m + 12) * w;
}

template <class Lanes, KernelKind Kind>
void Run(const KernelInputs& in, float* out, int firstVertex, int count)
{
    if (count < 1)
        return;
    // The output advances in floats and the inputs in bytes: first vertex 100 starts at float 300
    // of `out`, but at 100 strides into each input.
    float* target = out + 3 * static_cast<ptrdiff_t>(firstVertex);
    const uint8_t* source = in.m_Source + static_cast<ptrdiff_t>(firstVertex) * in.m_SourceStride;
    const uint8_t* indices = in.m_Indices + static_cast<ptrdiff_t>(firstVertex) * in.m_IndexStride;
    const uint8_t* weights = in.m_Weights + static_cast<ptrdiff_t>(firstVertex) * in.m_WeightStride;
    for (int i = 0; i < count; ++i) {
        // The whole vertex is held here before anything is stored, which is what allows skinning
        // in place.
        float v[4];
        DecodeSource<Kind>(source, in.m_ScaleBias, v);
        const Lanes x = Lanes::Splat(v[0]), y = Lanes::Splat(v[1]), z = Lanes::Splat(v[2]), one = Lanes::Splat(v[3]);
        const uint8_t* bones = indices;
        Lanes result;
        // With the second weight zero, the first counts as one whatever its value. A zero ends the
        // blend, so used influences must come first: weights 0.5, 0.5, 0, 0.9 ignore the 0.9 and
        // its bone number.
        if (IsZeroWeight<Kind>(weights, 1)) {
            result = Transform(in.m_Palette, bones[0], x, y, z, one);
        } else {
            // The weights are not normalised, so a sum other than one scales the result.
            result = Transform(in.m_Palette, bones[0], x, y, z, one) * Lanes::Splat(DecodeWeight<Kind>(weights, 0)) +
                     Transform(in.m_Palette, bones[1], x, y, z, one) * Lanes::Splat(DecodeWeight<Kind>(weights, 1));
            if (!IsZeroWeight<Kind>(weights, 2)) {
                result = result +
                         Transform(in.m_Palette, bones[2], x, y, z, one) * Lanes::Splat(DecodeWeight<Kind>(weights, 2));
                if (!IsZeroWeight<Kind>(weights, 3))
                    result = result + Transform(in.m_Palette, bones[3], x, y, z, one) *
                                          Lanes::Splat(DecodeWeight<Kind>(weights, 3));
            }
        }
        result.StoreXyz(target);
        target += 3;
        source += in.m_SourceStride;
        indices += in.m_IndexStride;
        weights += in.m_WeightStride;
    }
}

template <class Lanes>
void Dispatch(KernelKind kind, const KernelInputs& in, float* out, int firstVertex, int count)
{
    // There is no default, so a new kind needs its own case here or its call writes nothing.
    switch (kind) {
    case KernelKind::Skin: Run<Lanes, KernelKind::Skin>(in, out, firstVertex, count); break;
    case KernelKind::SkinSF: Run<Lanes, KernelKind::SkinSF>(in, out, firstVertex, count); break;
    case KernelKind::SkinSB: Run<Lanes, KernelKind::SkinSB>(in, out, firstVertex, count); break;
    case KernelKind::SkinFB: Run<Lanes, KernelKind::SkinFB>(in, out, firstVertex, count); break;
    case KernelKind::Normal: Run<Lanes, KernelKind::Normal>(in, out, firstVertex, count); break;
    case KernelKind::NormalBF: Run<Lanes, KernelKind::NormalBF>(in, out, firstVertex, count); break;
    case KernelKind::NormalBB: Run<Lanes, KernelKind::NormalBB>(in, out, firstVertex, count); break;
    }
}

} // namespace qf::skinning::loop
