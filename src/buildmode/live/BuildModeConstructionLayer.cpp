// The construction tools' arrow markers and their projection each frame.
#include "buildmode/live/BuildModeConstructionLayer.h"

#include "buildmode/live/BuildModeMesh.h"
#include "toolkit/UILayoutFactory.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

// Gives each usable mesh a marker from the layout and pairs it with a world-space anchor, computed
// once here from the mesh's bounds. From then on the meshes are not consulted: OnDraw projects the
// stored anchors through the current scene's world and moves the markers before the base layer
// draws them. A null mesh or a failed layout adds no pair, so a marker's index can be lower than
// its mesh's.
BuildModeConstructionLayer::BuildModeConstructionLayer(const std::vector<std::shared_ptr<BuildModeMesh>>& meshes)
    : LayoutLayer("BuildModeConstructionLayer")
{
    for (const std::shared_ptr<BuildModeMesh>& mesh : meshes) {
        if (!mesh)
            continue;
        const NodePtr marker = UILayoutFactory::CreateLayout(kMarkerLayout);
        if (!marker)
            continue;
        const Vectormath::Aos::Point3& low = mesh->m_BoundsMin;
        const Vectormath::Aos::Point3& high = mesh->m_BoundsMax;
        const Vectormath::Aos::Vector3 extent = high - low;
        // Dividing by the length makes the test independent of size: extent (3, 0, 4) gives 4 / 5
        // = 0.8 and turns, (4, 0, 3) gives 0.6 and turns too, (4, 0, 1) gives about 0.24 and does
        // not.
        const float length = Vectormath::Aos::length(extent);
        // An empty box has no direction: its marker stays as it is.
        if (length > 0.0f && std::fabs(extent.getZ()) / length > 0.5f)
            marker->SetRotation(marker->GetRotation() + kQuarterTurn);
        AddLayoutChild(marker);
        const Vectormath::Aos::Point3 anchor((low.getX() + high.getX()) * 0.5f, std::max(low.getY(), high.getY()),
                                             (low.getZ() + high.getZ()) * 0.5f);
        m_Markers.emplace_back(marker, anchor);
    }
}

BuildModeConstructionLayer::~BuildModeConstructionLayer() = default;

void BuildModeConstructionLayer::PlaceMarkers(const ZebWorld& world)
{
    for (const Marker& marker : m_Markers) {
        const Vectormath::Aos::Point3 screen = world.CoordWorldToScreen(marker.second);
        const BaseRectangle<int> bounds = marker.first->GetBounds();
        // Half the size is taken off to centre the marker: 40 wide at screen x 200, it goes to
        // 180.
        marker.first->SetTranslation(screen.getX() - 0.5f * float(bounds.width),
                                     screen.getY() - 0.5f * float(bounds.height));
    }
}

void BuildModeConstructionLayer::OnDraw(SpriteGraphics& graphics)
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    // Without a scene or world the markers are still drawn, at their last translation.
    if (const ZebWorld* world = scene ? scene->GetZebWorld() : nullptr)
        PlaceMarkers(*world);
    LayoutLayer::OnDraw(graphics);
}

} // namespace qf::app
