// The lot's tile grid shown while a state asks for it, with a pulsing cross
// on the row and column of the tile being placed on.
// (Interim declaration so the controller builds; the overlay's own work
// replaces this file.)
#pragma once

#include "vectormath/Point3.h"

#include <cstdint>

namespace qf::app {

class BuildMode;

class BuildModeOverlay {
public:
    BuildModeOverlay(BuildMode* buildMode, uint32_t width, uint32_t height, uint32_t border)
        : m_BuildMode(buildMode), m_Width(width), m_Height(height), m_Border(border)
    {
    }
    void Update(int32_t ms) { (void)ms; }
    void SetVisible(bool visible) { m_Visible = visible; }
    bool IsVisible() const { return m_Visible; }
    void SetToFloor(int32_t storey) { m_Storey = storey; }
    void ShowHighlight(int32_t column, int32_t row)
    {
        (void)column;
        (void)row;
    }
    void ShowHighlight(const Vectormath::Aos::Point3& point) { (void)point; }
    void ClearHighlight() {}
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    uint32_t GetBorder() const { return m_Border; }

private:
    BuildMode* m_BuildMode;
    uint32_t m_Width;
    uint32_t m_Height;
    uint32_t m_Border;
    bool m_Visible = false;
    int32_t m_Storey = 0;
};

} // namespace qf::app
