// The attribute layer's whole-grid and rectangle writes.
#include "worldgrid/AttributeLayer.h"

#include <algorithm>

namespace qf::app {

AttributeLayer::AttributeLayer(int32_t width, int32_t height, uint32_t initial)
    : m_Width(width > 0 && height > 0 ? width : 0),
      m_Height(width > 0 && height > 0 ? height : 0),
      m_HalfWidth(m_Width >> 1),
      m_HalfHeight(m_Height >> 1),
      m_Cells(std::make_unique<uint32_t[]>(size_t(m_Width) * size_t(m_Height)))
{
    Clear(initial);
}

AttributeLayer::~AttributeLayer() = default;

void AttributeLayer::Clear(uint32_t value)
{
    std::fill_n(m_Cells.get(), size_t(m_Width) * size_t(m_Height), value);
}

void AttributeLayer::PaintAttributes(int32_t x, int32_t z, int32_t width, int32_t depth, uint32_t keep,
                                     uint32_t set)
{
    if (width < 1 || depth < 1)
        return;
    // Only the part of the rectangle inside the layer is visited: the tiles
    // outside would be skipped one by one anyway, and a rectangle from a
    // damaged record may be huge.
    const int64_t firstColumn = std::max<int64_t>(int64_t(x) + m_HalfWidth, 0);
    const int64_t endColumn = std::min<int64_t>(int64_t(x) + width + m_HalfWidth, m_Width);
    const int64_t firstRow = std::max<int64_t>(int64_t(z) + m_HalfHeight, 0);
    const int64_t endRow = std::min<int64_t>(int64_t(z) + depth + m_HalfHeight, m_Height);
    for (int64_t column = firstColumn; column < endColumn; ++column) {
        uint32_t* cell = m_Cells.get() + column + int64_t(m_Width) * firstRow;
        for (int64_t row = firstRow; row < endRow; ++row, cell += m_Width)
            *cell = (*cell & keep) | set;
    }
}

void AttributeLayer::PaintAll(uint32_t keep, uint32_t set)
{
    uint32_t* cell = m_Cells.get();
    for (uint32_t* end = cell + size_t(m_Width) * size_t(m_Height); cell != end; ++cell)
        *cell = (*cell & keep) | set;
}

} // namespace qf::app
