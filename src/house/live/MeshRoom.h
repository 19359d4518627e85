// A room whose look is a node of the lot's prebuilt scene instead of a
// generated floor: it shows its named meshes by storey and takes its walls
// from the record's list of wall segments.
#pragma once

#include "house/live/Room.h"

#include <utility>

namespace m3g {
class Node;
}

namespace qf::app {

class MeshWall;

class MeshRoom : public Room {
public:
    MeshRoom(House* house, const std::shared_ptr<RoomRecord>& record, ::m3g::Node* node);
    ~MeshRoom() override;

    void CreateGeometry() override {}
    bool IsMeshRoom() const override { return true; }
    void SetVisible(bool visible) override { (void)visible; }
    // Every mesh wall follows the camera; the room's meshes show when the
    // viewed storey is at least the room's.
    void UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey) override;

    // Offers the node to every mesh wall and keeps it under its user id when
    // that is one of the room's meshes (the last match wins).
    void CacheMeshNodes(::m3g::Node* node);
    // Clears the room-floor bit of the footprint's tiles outside the polygon
    // of the mesh walls (even-odd rule).
    void RemovePointsNotInRoom(const std::shared_ptr<RoomRecord>& record);

    const std::vector<std::shared_ptr<MeshWall>>& GetMeshWalls() const { return m_MeshWalls; }
    ::m3g::Node* GetMeshNode(const Symbol& userId) const;

private:
    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    std::vector<std::shared_ptr<MeshWall>> m_MeshWalls;
    std::vector<Symbol> m_RoomMeshes;
    // User id to node, in the order first found.
    std::vector<std::pair<Symbol, ::m3g::Node*>> m_MeshNodes;
};

} // namespace qf::app
