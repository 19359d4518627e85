// One texture unit of a vertex buffer: its coordinate array with the scale
// and the s and t bias applied to it.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/VertexArray.h"

namespace m3g {

class VertexArrayTextureUnit {
public:
    VertexArrayTextureUnit() = default;
    VertexArrayTextureUnit(VertexArray* array, float scale, float biasS, float biasT)
        : m_Array(array), m_Scale(scale), m_Bias{biasS, biasT}
    {
    }
    // Releases the array.
    virtual ~VertexArrayTextureUnit() = default;
    VertexArrayTextureUnit(const VertexArrayTextureUnit&) = delete;
    VertexArrayTextureUnit& operator=(const VertexArrayTextureUnit&) = delete;

    midp::ReferenceCountedPointer<VertexArray> m_Array;
    float m_Scale = 1.0f;
    float m_Bias[2] = {0.0f, 0.0f};
};

} // namespace m3g
