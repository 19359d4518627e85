// The size of a shaded pool panel and the bands along its sides over which
// the shading fades, all in tiles.
#pragma once

namespace qf::app {

struct PanelDefinition {
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    float m_LeftBand = 1.0f;
    float m_RightBand = 1.0f;
    float m_BottomBand = 1.0f;
    float m_TopBand = 1.0f;
};

} // namespace qf::app
