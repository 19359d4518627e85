// Writing one strip segment into a pool panel.
#include "house/gen/PaverPoly.h"

#include "house/gen/Panel.h"

namespace qf::app {

// Copies one strip segment into a panel's vertex and index arrays at the caller's cursors, moving
// and scaling positions on the way. Passing the same cursors to successive calls appends segments
// one after another, and a refused call leaves both cursors unmoved.
bool PaverPoly::AddToPanel(Panel& panel, int32_t& vertexCursor, int32_t& indexCursor, uint32_t colourA,
                           uint32_t colourB, uint32_t mask) const
{
    // Summed in 64 bits, so a cursor near the int32 limit cannot wrap round and pass the room
    // check.
    const int64_t vertexEnd = int64_t(vertexCursor) + m_VertexCount;
    const int64_t indexEnd = int64_t(indexCursor) + m_IndexCount;
    if (m_VertexCount < 0 || m_IndexCount < 0 || vertexCursor < 0 || indexCursor < 0 ||
        vertexEnd > panel.m_VertexCount || indexEnd > panel.m_IndexCount)
        return false;
    const int32_t base = vertexCursor;
    for (int32_t i = 0; i < m_VertexCount; ++i) {
        const size_t at = size_t(vertexCursor) + size_t(i);
        panel.m_Positions[2 * at] = m_XOffset + m_XScale * m_Positions[2 * i];
        panel.m_Positions[2 * at + 1] = m_YOffset + m_YScale * m_Positions[2 * i + 1];
        panel.m_TexCoords[2 * at] = m_TexCoords[2 * i];
        panel.m_TexCoords[2 * at + 1] = m_TexCoords[2 * i + 1];
        const bool shaded = mask != 0 && m_ColourMasks != nullptr && (mask & m_ColourMasks[i]) != 0;
        panel.m_Colours[at] = shaded ? colourB : colourA;
    }
    // Indices are rebased to the segment's first vertex in the panel: with base 8, indices 0, 1, 2
    // become 8, 9, 10.
    for (int32_t i = 0; i < m_IndexCount; ++i)
        panel.m_Indices[size_t(indexCursor) + size_t(i)] = base + (m_Indices ? m_Indices[i] : i);
    vertexCursor = int32_t(vertexEnd);
    indexCursor = int32_t(indexEnd);
    return true;
}

} // namespace qf::app
