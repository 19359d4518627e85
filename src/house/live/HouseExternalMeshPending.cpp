// The town-map exterior built from a house record: no boxes until the
// house's town-map meshes are built.
#include "house/live/HouseExternalMesh.h"

namespace qf::app {

// Built with the house's town-map meshes.
HouseExternalMesh::HouseExternalMesh(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher)
    : HouseExternalMesh(Vectormath::Aos::Point3(0.0f), Vectormath::Aos::Point3(0.0f))
{
    (void)record;
    (void)batcher;
}

} // namespace qf::app
