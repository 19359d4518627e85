// The pulsing floor highlight under an object that blocks an edit.
#include "buildmode/live/InvalidatingHighlight.h"

#include "buildmode/live/BuildModeMesh.h"
#include "world/live/MapObject.h"

namespace qf::app {

InvalidatingHighlight::InvalidatingHighlight(MapObject* object, bool markObject)
    : m_Object(object), m_MarkObject(markObject)
{
}

InvalidatingHighlight::~InvalidatingHighlight() = default;

Color InvalidatingHighlight::GetColor(uint32_t ms)
{
    (void)ms;
    return Color::WHITE;
}

void InvalidatingHighlight::SetColor(const Color& colour) const
{
    (void)colour;
}

} // namespace qf::app
