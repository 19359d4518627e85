// A wall of a mesh room: a segment from the room record's "mesh_walls" list,
// drawn by a node of the room's prebuilt scene rather than by generated
// panels, shown or hidden with the camera like every other wall.
#pragma once

#include "house/live/BaseWall.h"
#include "symbols/ZebSymbol.h"

namespace m3g {
class Node;
}

namespace qf::app {

class MeshWall : public BaseWall {
public:
    // Start and end tile on the room's storey; `userId` names its node.
    MeshWall(House* house, const Tile& from, const Tile& to, const Symbol& userId);
    ~MeshWall() override;

    Tile GetFrom() const override { return m_From; }
    Tile GetTo() const override { return m_To; }
    bool IsExterior() const override { return false; }
    bool IsAttic() const override { return false; }
    // Enables the cached node's rendering for appearances above cut.
    void Show(WallAppearance appearance) override;

    // Keeps the node when its user id is the wall's.
    void CacheMeshNodes(::m3g::Node* node);
    ::m3g::Node* GetNode() const { return m_Node; }
    const Symbol& GetUserId() const { return m_UserId; }

private:
    Tile m_From;
    Tile m_To;
    Symbol m_UserId;
    // Owned by the room's scene node.
    ::m3g::Node* m_Node = nullptr;
};

} // namespace qf::app
