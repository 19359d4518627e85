// The roof drawn in the lot view. Not built yet: it keeps the state the
// house gives it (surface, tint, viewed storey) and draws nothing.
#pragma once

#include "qf/renderer/SortedRenderNode.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class HouseRecord;
struct CameraRay;

// The roof drawn in the lot view.
class HouseInternalRoofMesh {
public:
    HouseInternalRoofMesh();
    // Whether the roof is shown; false at creation.
    bool m_Visible = false;

    // Takes the record's roof surface.
    void Refresh(const std::shared_ptr<HouseRecord>& record);
    void Repaint(const Symbol& surface);
    void UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey);
    void ApplyDayNightTint(uint32_t colour);
    void OnRender(::m3g::RenderNodeList& list);

    const Symbol& GetSurface() const { return m_Surface; }
    uint32_t GetTint() const { return m_Tint; }
    int32_t GetStorey() const { return m_Storey; }

private:
    Symbol m_Surface;
    uint32_t m_Tint = 0xFFFFFFFFu;
    int32_t m_Storey = 0;
};

} // namespace qf::app
