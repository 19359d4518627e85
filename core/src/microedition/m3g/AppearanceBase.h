// The part of an appearance that every drawable shares: the layer the
// renderer sorts by, and the compositing and polygon modes.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Object3D.h"

#include <cstdint>

namespace m3g {

class CompositingMode;
class PolygonMode;

class AppearanceBase : public Object3D {
public:
    AppearanceBase();
    ~AppearanceBase() override;

    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    // The tracks, then compositing mode, polygon mode and the further
    // reference, each only when present.
    int GetReferences(midp::array<Object3D*>& references) const override;

    void SetLayer(int layer) { m_Layer = layer; }
    int GetLayer() const { return m_Layer; }

    // Counted; the new one is counted before the old one is released.
    void SetCompositingMode(CompositingMode* mode);
    CompositingMode* GetCompositingMode() const { return m_CompositingMode; }
    void SetPolygonMode(PolygonMode* mode);
    PolygonMode* GetPolygonMode() const { return m_PolygonMode; }

private:
    int32_t m_Layer;
    // Kept, listed and shared on duplication; nothing in this system sets it.
    midp::ReferenceCountedPointer<Object3D> m_Reference;
    midp::ReferenceCountedPointer<PolygonMode> m_PolygonMode;
    midp::ReferenceCountedPointer<CompositingMode> m_CompositingMode;
};

} // namespace m3g
