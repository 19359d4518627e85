// A wall of a mesh room: a segment from the room record's "mesh_walls" list,
// drawn by a node of the room's prebuilt model rather than by generated
// panels, shown or hidden with the camera like every other wall.
#pragma once

#include "house/live/BaseWall.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace m3g {
class Node;
}

namespace qf::app {

class MeshWall : public BaseWall {
public:
    // The corners' x and z from the two tiles, the storey from the first;
    // `meshId` is the user id of its node in the room's model.
    MeshWall(House* house, const Tile& from, const Tile& to, const Symbol& meshId);
    ~MeshWall() override;

    Tile GetFrom() const override { return Tile(m_From.m_X, m_From.m_Z, m_Storey); }
    Tile GetTo() const override { return Tile(m_To.m_X, m_To.m_Z, m_Storey); }
    // The edge over its length; none for a wall of no length.
    Vectormath::Aos::Vector3 Direction() const override;
    // The edge's length, truncated towards zero.
    int32_t Length() const override;
    bool IsExterior() const override { return false; }
    bool IsAttic() const override { return false; }
    // Records the appearance and draws the node only above cut away.
    void Show(WallAppearance appearance) override;

    // Keeps the node when its user id is the wall's.
    void CacheMeshNodes(::m3g::Node* node);
    ::m3g::Node* GetNode() const { return m_Node; }
    const Symbol& GetUserId() const { return m_MeshId; }

private:
    struct Corner {
        int32_t m_X = 0;
        int32_t m_Z = 0;
    };

    // Owned by the room's model; null until found.
    ::m3g::Node* m_Node = nullptr;
    Corner m_From;
    Corner m_To;
    Symbol m_MeshId;
    int32_t m_Storey = 0;
};

} // namespace qf::app
