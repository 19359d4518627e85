// The house's ground shadow; its geometry comes with the house geometry
// generator.
#include "house/gen/mesh/ShadowMesh.h"

namespace qf::app {

ShadowMesh::ShadowMesh(const OutlineGenerator& outline, int flags)
{
    (void)outline;
    (void)flags;
}

void ShadowMesh::Generate(MeshData& data, const Vectormath::Aos::Matrix4& transform, int flags) const
{
    (void)data;
    (void)transform;
    (void)flags;
}

} // namespace qf::app
