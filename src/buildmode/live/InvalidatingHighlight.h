// The floor highlight, in a pulsing colour, under an object that blocks the
// current edit. The state holding it recolours it every frame from
// GetColor and its running time.
#pragma once

#include "qf/RefCounted.h"
#include "qf/math/Color.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class BuildModeMesh;
class MapObject;

class InvalidatingHighlight : public qf::RefCounted {
public:
    // The runtime flag of an object marked by a highlight.
    static constexpr uint32_t kRuntimeFlagBlocking = 0x20000000;

    // Highlights the object's footprint (or the tile under it when the
    // footprint has no size); with markObject the object carries the flag
    // and its tint while the highlight lives. A null object highlights
    // nothing.
    InvalidatingHighlight(MapObject* object, bool markObject);
    ~InvalidatingHighlight() override;
    InvalidatingHighlight(const InvalidatingHighlight&) = delete;
    InvalidatingHighlight& operator=(const InvalidatingHighlight&) = delete;

    // The pulse at `ms`: rising from the first tuning colour to the second
    // over the fade time, holding, falling back, holding.
    static Color GetColor(uint32_t ms);
    // Recolours the mesh.
    void SetColor(const Color& colour) const;

    MapObject* GetObject() const { return m_Object; }
    const std::shared_ptr<BuildModeMesh>& GetMesh() const { return m_Mesh; }

private:
    MapObject* m_Object = nullptr;
    bool m_MarkObject = false;
    std::shared_ptr<BuildModeMesh> m_Mesh;
};

} // namespace qf::app
