// One segment of a pool strip (a quad or a corner triangle) in its own unit
// coordinates, written into a panel moved and scaled along each panel axis.
#pragma once

#include <cstdint>

namespace qf::app {

class Panel;

struct PaverPoly {
    int32_t m_VertexCount = 0;
    // Pairs of panel x, panel y.
    const float* m_Positions = nullptr;
    // Pairs of u, v.
    const float* m_TexCoords = nullptr;
    // One mask per vertex that an end mask may hit; null for none.
    const uint32_t* m_ColourMasks = nullptr;
    float m_XOffset = 0.0f;
    float m_XScale = 1.0f;
    float m_YOffset = 0.0f;
    float m_YScale = 1.0f;
    int32_t m_IndexCount = 0;
    // Into the segment's own vertices; null means 0 .. count - 1.
    const int32_t* m_Indices = nullptr;

    // Writes the segment at the panel's cursors and advances them. A vertex
    // takes `colourB` when `mask` hits its colour mask, else `colourA`.
    // False, with nothing written, when the segment does not fit the panel's
    // room from the cursors on.
    bool AddToPanel(Panel& panel, int32_t& vertexCursor, int32_t& indexCursor, uint32_t colourA, uint32_t colourB,
                    uint32_t mask) const;
};

} // namespace qf::app
