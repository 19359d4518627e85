// The arrow markers over the construction tools' handles: one marker from
// the layout "hud_build_arrow" per handle, turned a quarter for a wall that
// runs along z, and kept centred over the top of the handle's box as the
// camera moves.
#pragma once

#include "toolkit/LayoutLayer.h"
#include "vectormath/Point3.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

class BuildModeMesh;
class ZebWorld;

class BuildModeConstructionLayer : public LayoutLayer {
public:
    static constexpr const char* kMarkerLayout = "hud_build_arrow";
    // A marker's turn for a wall along z, in radians.
    static constexpr float kQuarterTurn = 1.5707964f;

    // One marker per mesh, in the meshes' order; later changes of the meshes
    // are not followed.
    explicit BuildModeConstructionLayer(const std::vector<std::shared_ptr<BuildModeMesh>>& meshes);
    ~BuildModeConstructionLayer() override;

    using LayoutLayer::OnDraw;
    // Centres every marker on its anchor's point on the screen, then draws.
    void OnDraw(SpriteGraphics& graphics) override;
    // Places the markers as OnDraw does (the world is the registered scene's).
    void PlaceMarkers(const ZebWorld& world);

    using Marker = std::pair<NodePtr, Vectormath::Aos::Point3>;
    const std::vector<Marker>& GetMarkers() const { return m_Markers; }

private:
    std::vector<Marker> m_Markers;
};

} // namespace qf::app
