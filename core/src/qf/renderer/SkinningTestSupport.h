// Skinning data for the skinning tests and benchmark: every vertex format
// the kernels read, filled from one seed, with a palette of bone matrices.
#pragma once

#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/SoftwareSkinning.h"

#include "microedition/ReferenceCountedPointer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace m3g::test {

struct SkinningData {
    midp::ReferenceCountedPointer<VertexArray> m_FloatPositions;
    midp::ReferenceCountedPointer<VertexArray> m_ShortPositions;
    midp::ReferenceCountedPointer<VertexArray> m_FloatNormals;
    midp::ReferenceCountedPointer<VertexArray> m_ByteNormals;
    midp::ReferenceCountedPointer<VertexArray> m_Indices; // 4 bytes a vertex
    midp::ReferenceCountedPointer<VertexArray> m_FloatWeights;
    midp::ReferenceCountedPointer<VertexArray> m_ByteWeights;
    SkinMatrixVector m_Bones;
    float m_ScaleBias[4] = {1.0f / 1024.0f, 0.5f, -0.25f, 2.0f};
};

template <class T>
inline void WriteSkinComponent(VertexArray& array, int vertex, int component, T value)
{
    std::memcpy(static_cast<uint8_t*>(array.GetData()) + vertex * array.GetVertexStride() + component * sizeof(T),
                &value, sizeof(T));
}

// One-bone skin of a square (vertex order bottom left, bottom right, top
// right, top left): the left edge follows bone 0, which stays, the right
// edge bone 1, which the pose moves right by 1, stretching the square.
struct StretchingSkin {
    midp::ReferenceCountedPointer<VertexArray> m_Bones;
    midp::ReferenceCountedPointer<VertexArray> m_Weights;
    SkinMatrixVector m_Pose;
};

// Gives `buffer` the stretching skin's bone arrays.
inline StretchingSkin SetStretchingSkin(VertexBuffer& buffer)
{
    StretchingSkin skin;
    skin.m_Bones = new VertexArray(4, 4, VertexArray::BYTE);
    skin.m_Weights = new VertexArray(4, 4, VertexArray::BYTE);
    const uint8_t boneOf[4] = {0, 1, 1, 0};
    for (int v = 0; v < 4; ++v) {
        for (int k = 0; k < 4; ++k) {
            WriteSkinComponent<uint8_t>(*skin.m_Bones, v, k, k == 0 ? boneOf[v] : 0);
            WriteSkinComponent<uint8_t>(*skin.m_Weights, v, k, k == 0 ? 255 : 0);
        }
    }
    buffer.SetBoneInfluences(skin.m_Bones.get(), skin.m_Weights.get());
    skin.m_Pose.push_back(Vectormath::Aos::Matrix4::identity());
    skin.m_Pose.push_back(Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(1.0f, 0.0f, 0.0f)));
    return skin;
}

// `influences` (1, 2 or 4) non-zero weights a vertex summing to about 1;
// the remaining weights are 0. Byte weights are those quantised.
inline SkinningData MakeSkinningData(int vertexCount, int influences, int boneCount, unsigned seed)
{
    SkinningData data;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> bone(0, boneCount - 1);
    for (int b = 0; b < boneCount; ++b) {
        const Vectormath::Aos::Matrix4 rotation =
            Vectormath::Aos::Matrix4::rotationY(unit(random) * 3.0f) * Vectormath::Aos::Matrix4::rotationX(unit(random));
        Vectormath::Aos::Matrix4 matrix = rotation;
        matrix.setCol3(Vectormath::Aos::Vector4(unit(random), unit(random), unit(random), 1.0f));
        data.m_Bones.push_back(matrix);
    }
    data.m_FloatPositions = new VertexArray(vertexCount, 3, VertexArray::FLOAT);
    data.m_ShortPositions = new VertexArray(vertexCount, 3, VertexArray::SHORT);
    data.m_FloatNormals = new VertexArray(vertexCount, 3, VertexArray::FLOAT);
    data.m_ByteNormals = new VertexArray(vertexCount, 3, VertexArray::BYTE);
    data.m_Indices = new VertexArray(vertexCount, 4, VertexArray::BYTE);
    data.m_FloatWeights = new VertexArray(vertexCount, 4, VertexArray::FLOAT);
    data.m_ByteWeights = new VertexArray(vertexCount, 4, VertexArray::BYTE);
    for (int v = 0; v < vertexCount; ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            const auto raw = static_cast<int16_t>(unit(random) * 32767.0f);
            WriteSkinComponent<int16_t>(*data.m_ShortPositions, v, axis, raw);
            WriteSkinComponent<float>(*data.m_FloatPositions, v, axis,
                                      raw * data.m_ScaleBias[0] + data.m_ScaleBias[1 + axis]);
            const auto normal = static_cast<int8_t>(unit(random) * 127.0f);
            WriteSkinComponent<int8_t>(*data.m_ByteNormals, v, axis, normal);
            WriteSkinComponent<float>(*data.m_FloatNormals, v, axis, normal / 127.0f);
        }
        // Byte weights that add up to 255, and the float weights they decode to.
        uint8_t bytes[4] = {255, 0, 0, 0};
        if (influences == 2) {
            bytes[0] = static_cast<uint8_t>(64 + random() % 128);
            bytes[1] = static_cast<uint8_t>(255 - bytes[0]);
        } else if (influences == 4) {
            bytes[0] = static_cast<uint8_t>(100 + random() % 50);
            bytes[1] = static_cast<uint8_t>(40 + random() % 40);
            bytes[2] = static_cast<uint8_t>(20 + random() % 20);
            bytes[3] = static_cast<uint8_t>(255 - bytes[0] - bytes[1] - bytes[2]);
        }
        for (int k = 0; k < 4; ++k) {
            WriteSkinComponent<uint8_t>(*data.m_Indices, v, k, static_cast<uint8_t>(bone(random)));
            WriteSkinComponent<uint8_t>(*data.m_ByteWeights, v, k, bytes[k]);
            WriteSkinComponent<float>(*data.m_FloatWeights, v, k, bytes[k] * (1.0f / 255.0f));
        }
    }
    return data;
}

} // namespace m3g::test
