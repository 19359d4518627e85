// Which faces are drawn and how they are lit: culling, winding and the
// lighting and perspective switches.
#pragma once

#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

// Holds five independent settings for drawing polygons and does no rendering itself. Setters store
// the value as given and getters return it unchanged. Duplication takes a new instance and fills
// it through DuplicateTo, so a field added here also needs a line there and a starting value in
// the constructor.
class PolygonMode : public Object3D {
public:
    // 0xE & 0x1F = 0xE, so m3g_cast accepts this class; a compositing mode gives 0x6 & 0x1F = 0x6
    // and is refused.
    static constexpr int s_M3GCastID = 0xE;
    static constexpr int s_M3GCastMask = 0x1F;

    // Culling and winding values do not overlap, so 168 can never be read as a culling mode.
    enum : int {
        CULL_BACK = 160,
        CULL_FRONT = 161,
        CULL_NONE = 162,
        WINDING_CCW = 168,
        WINDING_CW = 169,
    };

    PolygonMode();
    ~PolygonMode() override;

    Object3D* NewInstance() const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    void SetCulling(int culling) { m_Culling = culling; }
    int GetCulling() const { return m_Culling; }
    void SetWinding(int winding) { m_Winding = winding; }
    int GetWinding() const { return m_Winding; }
    void SetTwoSidedLightingEnable(bool enable) { m_TwoSidedLighting = enable; }
    bool IsTwoSidedLightingEnabled() const { return m_TwoSidedLighting; }
    void SetLocalCameraLightingEnable(bool enable) { m_LocalCameraLighting = enable; }
    bool IsLocalCameraLightingEnabled() const { return m_LocalCameraLighting; }
    void SetPerspectiveCorrectionEnable(bool enable) { m_PerspectiveCorrection = enable; }
    bool IsPerspectiveCorrectionEnabled() const { return m_PerspectiveCorrection; }

private:
    int32_t m_Culling;
    int32_t m_Winding;
    bool m_TwoSidedLighting;
    bool m_LocalCameraLighting;
    bool m_PerspectiveCorrection;
};

} // namespace m3g
