// A mesh room's wall: a node of the room's model shown with the camera.
#include "house/live/MeshWall.h"

#include "microedition/m3g/Node.h"

#include <algorithm>
#include <limits>

namespace qf::app {

MeshWall::MeshWall(House* house, const Tile& from, const Tile& to, const Symbol& meshId)
    : BaseWall(house), m_From{from.m_X, from.m_Z}, m_To{to.m_X, to.m_Z}, m_MeshId(meshId), m_Storey(from.m_Floor)
{
}

MeshWall::~MeshWall() = default;

Vectormath::Aos::Vector3 MeshWall::Direction() const
{
    const Vectormath::Aos::Vector3 edge = Edge();
    const float length = Vectormath::Aos::length(edge);
    // Both corners on one point: no direction rather than a division by zero.
    if (!(length > 0.0f))
        return Vectormath::Aos::Vector3(0.0f);
    return edge / length;
}

int32_t MeshWall::Length() const
{
    const float length = Vectormath::Aos::length(Edge());
    // The float is truncated, and held in range for the conversion.
    return int32_t(std::min<double>(double(length), double(std::numeric_limits<int32_t>::max())));
}

void MeshWall::Show(WallAppearance appearance)
{
    SetAppearance(appearance);
    // A cut-away or hidden wall shows nothing: the model has no short wall.
    if (m_Node)
        m_Node->SetRenderingEnable(appearance > WALL_CUT);
}

void MeshWall::CacheMeshNodes(::m3g::Node* node)
{
    // An empty id would match every node the model left unnamed.
    if (node && int(m_MeshId) != 0 && node->GetUserID() == int(m_MeshId))
        m_Node = node;
}

} // namespace qf::app
