// The visual dump's callbacks as shapes of the debug batch.
#include "world/model/DebugGraphicsVisualDump.h"

#include "microedition/m3g/Transform.h"
#include "vectormath/Vector3.h"

namespace qf::debug {

namespace {

Color FromDump(const qf::app::VisualDumpTreeInterface::Colour& colour)
{
    return Color(colour.m_Red, colour.m_Green, colour.m_Blue, colour.m_Alpha);
}

} // namespace

bool DebugGraphics::VisualDumpTreeInterface::IsHighlight(const ::m3g::Node*)
{
    // With no node highlighted, the dump of a skeleton draws no cross; markers appear when
    // DrawMarker is called directly.
    return false;
}

void DebugGraphics::VisualDumpTreeInterface::DrawTransform(const ::m3g::Transform& transform)
{
    m_Graphics.DrawTransform(transform.GetMatrix(), 1.0f);
}

void DebugGraphics::VisualDumpTreeInterface::DrawMarker(const float* position, const Colour& colour)
{
    // The size is the whole width of the cross, so its arms reach 8 units to each side of the
    // position.
    m_Graphics.DrawMarker(Vectormath::Aos::Vector3(position[0], position[1], position[2]), FromDump(colour), 16.0f);
}

void DebugGraphics::VisualDumpTreeInterface::DrawLine(const float* from, const float* to, const Colour& colour)
{
    // Added straight to the batch's lines. The w of 1 makes both ends points rather than
    // directions, so that a matrix applied to them later moves them by its translation too.
    m_Graphics.m_Lines.push_back(DebugGraphics::Line{Vectormath::Aos::Vector4(from[0], from[1], from[2], 1.0f),
                                                     Vectormath::Aos::Vector4(to[0], to[1], to[2], 1.0f),
                                                     FromDump(colour), 0});
}

void DebugGraphics::VisualDumpTreeInterface::DrawText(const char*, const float*) {}

} // namespace qf::debug
