// Distance fog of an appearance: linear between a near and a far distance
// (or exponential), in one colour.
#pragma once

#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

class Fog : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x7;
    static constexpr int s_M3GCastMask = 0x1F;

    enum Mode : int {
        EXPONENTIAL = 80,
        LINEAR = 81,
    };

    Fog();
    ~Fog() override;

    // No duplication of its own: a duplicate keeps the Object3D part only.
    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    void SetMode(int mode) { m_Mode = mode; }
    int GetMode() const { return m_Mode; }
    void SetLinear(float nearDistance, float farDistance);
    float GetDensity() const { return m_Density; }
    float GetNearDistance() const { return m_Near; }
    float GetFarDistance() const { return m_Far; }
    // 0xRRGGBB.
    int GetColor() const { return static_cast<int>(m_Color); }

private:
    int32_t m_Mode;
    float m_Density;
    float m_Near;
    float m_Far;
    uint32_t m_Color;
};

} // namespace m3g
