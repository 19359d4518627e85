// A room drawn by the lot's prebuilt scene: its meshes shown by storey, its
// walls from the record's segments, and the room-floor bit only inside them.
#include "house/live/MeshRoom.h"

#include "house/live/House.h"
#include "house/live/MeshWall.h"
#include "microedition/m3g/Node.h"
#include "qf/m3gext/Visit.h"
#include "savegame/RoomRecord.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {
namespace {

// Whether both ends of the segment lie on the room's rectangle of tile
// corners.
bool MeshRoomHoldsSegment(const Footprint& f, const RoomRecord::MeshWall& wall)
{
    const auto within = [](int64_t value, int64_t start, int64_t length) {
        return value >= start && value <= start + length;
    };
    return within(wall.m_X1, f.m_X, f.m_Width) && within(wall.m_X2, f.m_X, f.m_Width) &&
           within(wall.m_Z1, f.m_Z, f.m_Depth) && within(wall.m_Z2, f.m_Z, f.m_Depth);
}

} // namespace

MeshRoom::MeshRoom(House* house, const std::shared_ptr<RoomRecord>& record, ::m3g::Node* node)
    : Room(house, record), m_Node(node)
{
    if (!record)
        return;
    for (const Symbol& id : record->GetRoomMeshes())
        m_RoomMeshes.push_back(id);
    const Footprint& footprint = GetFootprint();
    // Segments off the room's rectangle come from a damaged record: they
    // would close no outline of this room.
    for (const RoomRecord::MeshWall& wall : record->GetMeshWalls()) {
        if (!MeshRoomHoldsSegment(footprint, wall))
            continue;
        m_MeshWalls.push_back(std::make_shared<MeshWall>(house, Tile(wall.m_X1, wall.m_Z1, footprint.m_Floor),
                                                         Tile(wall.m_X2, wall.m_Z2, footprint.m_Floor),
                                                         wall.m_UserID));
    }
    qf::m3g::Visit<::m3g::Node>(m_Node.get(), [this](::m3g::Node* visited) {
        CacheMeshNodes(visited);
        return false;
    });
    RemovePointsNotInRoom(record);
}

MeshRoom::~MeshRoom() = default;

void MeshRoom::UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey)
{
    for (const std::shared_ptr<MeshWall>& wall : m_MeshWalls)
        wall->UpdateCameraPos(rays, storey);
    const bool show = storey >= GetFootprint().m_Floor;
    for (const auto& [id, node] : m_MeshNodes)
        node->SetRenderingEnable(show);
}

void MeshRoom::CacheMeshNodes(::m3g::Node* node)
{
    if (!node)
        return;
    for (const std::shared_ptr<MeshWall>& wall : m_MeshWalls)
        wall->CacheMeshNodes(node);
    const int32_t userId = node->GetUserID();
    if (userId == 0)
        return;
    for (const Symbol& id : m_RoomMeshes) {
        if (int(id) != userId)
            continue;
        const auto entry = std::find_if(m_MeshNodes.begin(), m_MeshNodes.end(),
                                        [&id](const auto& cached) { return cached.first == id; });
        if (entry != m_MeshNodes.end())
            entry->second = node;
        else
            m_MeshNodes.emplace_back(id, node);
        return;
    }
}

void MeshRoom::RemovePointsNotInRoom(const std::shared_ptr<RoomRecord>& record)
{
    (void)record;
    ZebWorld* world = GetHouse() ? GetHouse()->GetWorld() : nullptr;
    const Footprint& f = GetFootprint();
    const AttributeLayer* layer = world ? world->GetAttributeLayer(f.m_Floor) : nullptr;
    if (!layer)
        return;
    // Only the tiles the storey's layer holds can lose their bit, so a
    // footprint from a damaged record costs no more than the lot.
    const int64_t firstColumn = std::max<int64_t>(f.m_X, -int64_t(layer->GetHalfWidth()));
    const int64_t endColumn =
        std::min<int64_t>(int64_t(f.m_X) + f.m_Width, int64_t(layer->GetWidth()) - layer->GetHalfWidth());
    const int64_t firstRow = std::max<int64_t>(f.m_Z, -int64_t(layer->GetHalfHeight()));
    const int64_t endRow =
        std::min<int64_t>(int64_t(f.m_Z) + f.m_Depth, int64_t(layer->GetHeight()) - layer->GetHalfHeight());
    for (int64_t row = firstRow; row < endRow; ++row) {
        for (int64_t column = firstColumn; column < endColumn; ++column) {
            // Even-odd rule over the walls' outline, from the tile's centre.
            const double x = double(column) + 0.5;
            const double z = double(row) + 0.5;
            int crossings = 0;
            for (const std::shared_ptr<MeshWall>& wall : m_MeshWalls) {
                const Tile from = wall->GetFrom();
                const Tile to = wall->GetTo();
                if ((from.m_Z > z) == (to.m_Z > z))
                    continue;
                const double crossing =
                    double(from.m_X) + (z - from.m_Z) * (double(to.m_X) - from.m_X) / (double(to.m_Z) - from.m_Z);
                if (x < crossing)
                    ++crossings;
            }
            if (crossings % 2 == 0)
                world->SetAttribute(Tile(int32_t(column), int32_t(row), f.m_Floor), -2, 0);
        }
    }
}

::m3g::Node* MeshRoom::GetMeshNode(const Symbol& userId) const
{
    for (const auto& [id, node] : m_MeshNodes)
        if (id == userId)
            return node;
    return nullptr;
}

} // namespace qf::app
