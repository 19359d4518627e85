// Bitmap drawing state changes.
#include "platform/linux/freetype/BitmapContext.h"

#include <cstring>

namespace qf {

// Keeps the mapping from drawing units to pixels and the fill colour, and blanks the pixels; scale
// factors multiply up, while origin moves add plain pixels that the scale does not touch.
void BitmapContext::ScaleTransform(float x, float y)
{
    m_ScaleX *= x;
    m_ScaleY *= y;
}

void BitmapContext::TranslateOrigin(float x, float y)
{
    m_OriginX += x;
    m_OriginY += y;
}

void BitmapContext::SetFillColor(float red, float green, float blue, float alpha)
{
    m_FillColor[0] = red;
    m_FillColor[1] = green;
    m_FillColor[2] = blue;
    m_FillColor[3] = alpha;
}

void BitmapContext::ClearAll()
{
    if (!m_Pixels)
        return;
    // Row by row, so padding past the width keeps its bytes.
    for (int32_t row = 0; row < m_Height; ++row)
        std::memset(m_Pixels + size_t(row) * size_t(m_BytesPerRow), 0, size_t(m_Width) * size_t(m_BytesPerPixel));
}

} // namespace qf
