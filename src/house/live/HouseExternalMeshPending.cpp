// The town-map exterior's meshes: neutral until the render pass work builds
// them.
#include "house/live/HouseExternalMesh.h"

namespace qf::app {

// Built with the render pass work.
HouseExternalMesh::HouseExternalMesh(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher)
    : m_Min(0.0f, 0.0f, 0.0f), m_Max(0.0f, 0.0f, 0.0f)
{
    (void)record;
    (void)batcher;
}

// Built with the render pass work.
void HouseExternalMesh::HideMeshes(MeshBatcher* batcher)
{
    (void)batcher;
}

// Built with the render pass work.
void HouseExternalMesh::SetVisible(bool visible, bool immediate)
{
    (void)visible;
    (void)immediate;
}

} // namespace qf::app
