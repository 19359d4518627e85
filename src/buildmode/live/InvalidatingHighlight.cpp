// The pulsing floor highlight under an object that blocks an edit: the
// object's footprint (or its tile) as a preview floor, recoloured by the
// holding state every frame between the two tuning colours.
#include "buildmode/live/InvalidatingHighlight.h"

#include "buildmode/live/BuildModeMesh.h"
#include "symbols/Tweaks.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {
namespace {

Color HighlightTuningColour(int r, int g, int b, int a)
{
    const auto byte = [](int value) { return uint8_t(std::clamp(value, 0, 255)); };
    return Color(byte(r), byte(g), byte(b), byte(a));
}

Color HighlightFirstColour()
{
    return HighlightTuningColour(Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_R0, Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_G0,
                                 Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_B0, Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A0);
}

Color HighlightSecondColour()
{
    return HighlightTuningColour(Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_R1, Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_G1,
                                 Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_B1, Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_A1);
}

} // namespace

InvalidatingHighlight::InvalidatingHighlight(MapObject* object, bool markObject)
    : m_Object(object), m_MarkObject(markObject)
{
    if (!m_Object)
        return;
    if (m_MarkObject) {
        m_Object->SetRuntimeFlag(kRuntimeFlagBlocking, true);
        m_Object->UpdateTint();
    }
    Footprint area = m_Object->GetFootprint();
    if (area.m_Width == 0 || area.m_Depth == 0) {
        const Tile tile = WorldToTile(m_Object->GetPos());
        area = Footprint(tile.m_Floor, tile.m_X, tile.m_Z, 1, 1);
    }
    m_Mesh = BuildModeMesh::CreateHightlightMesh(area, HighlightFirstColour());
}

InvalidatingHighlight::~InvalidatingHighlight()
{
    if (m_Object && m_MarkObject) {
        m_Object->SetRuntimeFlag(kRuntimeFlagBlocking, false);
        m_Object->UpdateTint();
    }
}

Color InvalidatingHighlight::GetColor(uint32_t ms)
{
    // Negative times read as none; a fade of 0 jumps between the colours
    // (no branch below divides by it then).
    const int64_t fade = std::max(Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_FADE_TIME, 0);
    const int64_t hold = std::max(Tweaks::HIGHLIGHT_BM_FLOOR_BLOCK_PULSE_HOLD_TIME, 0);
    const int64_t period = 2 * (fade + hold);
    if (period == 0)
        return HighlightFirstColour();
    const int64_t a = int64_t(ms) % period;
    float x = 0.0f;
    if (a < fade)
        x = float(a) / float(fade);
    else if (a - fade <= hold)
        x = 1.0f;
    else if (a - fade - hold < fade)
        x = 1.0f - float(a - fade - hold) / float(fade);
    const float weight = x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
    return Color::Interpolate(HighlightFirstColour(), HighlightSecondColour(), weight);
}

void InvalidatingHighlight::SetColor(const Color& colour) const
{
    if (m_Mesh)
        m_Mesh->SetColor(colour);
}

} // namespace qf::app
