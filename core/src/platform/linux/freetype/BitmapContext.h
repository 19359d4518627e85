// The host's bitmap drawing state over caller memory: the pixel layout, the
// mapping from drawing units to pixels and the fill colour.
#pragma once

#include <cstdint>

namespace qf {

struct BitmapContext {
    uint8_t* m_Pixels = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    // 4 for RGBA with premultiplied alpha last, 1 for alpha only.
    int32_t m_BytesPerPixel = 0;
    int32_t m_BytesPerRow = 0;
    // A point (x, y) in drawing units lands on pixel (m_OriginX + x * m_ScaleX,
    // m_OriginY + y * m_ScaleY), counted from the bitmap's top-left: a bitmap
    // over part of a larger picture keeps that picture's coordinates.
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_OriginX = 0.0f;
    float m_OriginY = 0.0f;
    // Red, green, blue, alpha from 0 to 1; opaque black until set.
    float m_FillColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    void ScaleTransform(float x, float y);
    // Moves the drawing origin by (x, y) pixels.
    void TranslateOrigin(float x, float y);
    void SetFillColor(float red, float green, float blue, float alpha);
    // Every byte of every row to 0.
    void ClearAll();
};

} // namespace qf
