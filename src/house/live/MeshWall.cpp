// A mesh room's wall: a node of the lot's scene shown with the camera.
#include "house/live/MeshWall.h"

#include "microedition/m3g/Node.h"

namespace qf::app {

MeshWall::MeshWall(House* house, const Tile& from, const Tile& to, const Symbol& userId)
    : BaseWall(house), m_From(from), m_To(to), m_UserId(userId)
{
}

MeshWall::~MeshWall() = default;

void MeshWall::Show(WallAppearance appearance)
{
    SetAppearance(appearance);
    // A cut-down or hidden wall shows nothing: the scene has no short wall.
    if (m_Node)
        m_Node->SetRenderingEnable(appearance > WALL_CUT);
}

void MeshWall::CacheMeshNodes(::m3g::Node* node)
{
    // An empty id would match every node the scene left unnamed.
    if (node && int(m_UserId) != 0 && node->GetUserID() == int(m_UserId))
        m_Node = node;
}

} // namespace qf::app
