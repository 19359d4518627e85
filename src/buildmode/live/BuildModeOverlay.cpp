// Build mode's tile grid and its pulsing cross.
#include "buildmode/live/BuildModeOverlay.h"

#include "buildmode/live/BuildMode.h"
#include "microedition/m3g/Mesh.h"

namespace qf::app {

BuildModeOverlay::BuildModeOverlay(BuildMode* buildMode, uint32_t width, uint32_t height, uint32_t border)
    : m_BuildMode(buildMode), m_Width(width), m_Height(height), m_Border(border)
{
}

BuildModeOverlay::~BuildModeOverlay() = default;

void BuildModeOverlay::SetVisible(bool visible)
{
    (void)visible;
}

void BuildModeOverlay::SetToFloor(int32_t storey)
{
    (void)storey;
}

void BuildModeOverlay::ShowHighlight(int32_t column, int32_t row)
{
    (void)column;
    (void)row;
}

void BuildModeOverlay::ShowHighlight(const Vectormath::Aos::Point3& point)
{
    (void)point;
}

void BuildModeOverlay::ClearHighlight() {}

void BuildModeOverlay::Update(int32_t ms)
{
    (void)ms;
}

int32_t BuildModeOverlay::GetFirstColumn() const
{
    return int32_t(9 - int64_t(m_Width));
}

} // namespace qf::app
