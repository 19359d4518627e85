// How a world's frame is cleared: the clear colour and whether colour and
// depth are cleared at all.
#pragma once

#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

class Background : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x4;
    static constexpr int s_M3GCastMask = 0x1F;

    Background();
    ~Background() override;

    // No duplication of its own: a duplicate keeps the Object3D part only.
    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // 0xAARRGGBB.
    void SetColor(int argb) { m_Color = static_cast<uint32_t>(argb); }
    int GetColor() const { return static_cast<int>(m_Color); }
    void SetColorClearEnable(bool enable) { m_ColorClearEnabled = enable; }
    bool IsColorClearEnabled() const { return m_ColorClearEnabled; }
    void SetDepthClearEnable(bool enable) { m_DepthClearEnabled = enable; }
    bool IsDepthClearEnabled() const { return m_DepthClearEnabled; }

private:
    uint32_t m_Color;
    bool m_ColorClearEnabled;
    bool m_DepthClearEnabled;
};

} // namespace m3g
