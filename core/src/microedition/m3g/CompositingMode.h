// How drawn fragments are combined with the frame: blending, alpha test,
// depth test and write, colour and alpha write, depth offset. Threshold and
// offsets are kept in 16.16 fixed point.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/BindingEdits.h"
#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

class CompositingMode : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x6;
    static constexpr int s_M3GCastMask = 0x1F;

    enum Blending : int {
        ALPHA = 64,
        ALPHA_ADD = 65,
        MODULATE = 66,
        MODULATE_X2 = 67,
        REPLACE = 68,
    };

    CompositingMode();
    ~CompositingMode() override;

    Object3D* NewInstance() const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // A change of blending is counted as a compositing edit.
    void SetBlending(int blending)
    {
        if (blending == m_Blending)
            return;
        m_Blending = blending;
        NoteCompositingEdit();
    }
    int GetBlending() const { return m_Blending; }

    // Stored as threshold * 65536 truncated toward zero.
    void SetAlphaThreshold(float threshold);
    float GetAlphaThreshold() const;
    int32_t GetAlphaThresholdFixed() const { return m_AlphaThreshold; }

    // Factor and units, stored like the threshold.
    void SetDepthOffset(float factor, float units);
    float GetDepthOffsetFactor() const;
    float GetDepthOffsetUnits() const;

    void SetDepthTestEnable(bool enable) { m_DepthTestEnabled = enable; }
    bool IsDepthTestEnabled() const { return m_DepthTestEnabled; }
    void SetDepthWriteEnable(bool enable) { m_DepthWriteEnabled = enable; }
    bool IsDepthWriteEnabled() const { return m_DepthWriteEnabled; }
    void SetColorWriteEnable(bool enable) { m_ColorWriteEnabled = enable; }
    bool IsColorWriteEnabled() const { return m_ColorWriteEnabled; }
    void SetAlphaWriteEnable(bool enable) { m_AlphaWriteEnabled = enable; }
    bool IsAlphaWriteEnabled() const { return m_AlphaWriteEnabled; }

private:
    int32_t m_Blending;
    // Kept and shared on duplication; nothing in this system sets it.
    midp::ReferenceCountedPointer<Object3D> m_Reference;
    int32_t m_AlphaThreshold;
    bool m_DepthTestEnabled;
    bool m_DepthWriteEnabled;
    bool m_ColorWriteEnabled;
    bool m_AlphaWriteEnabled;
    int32_t m_DepthOffsetFactor;
    int32_t m_DepthOffsetUnits;
};

} // namespace m3g
