// Neutral bodies of the compactor that world preparation calls; built with
// the render pass's house stand-ins.
#include "house/live/MeshCompactor.h"

namespace qf::app {

MeshCompactor::MeshCompactor(::m3g::Group* /*scenery*/, bool /*keepOriginals*/) {}

MeshCompactor::~MeshCompactor() = default;

void MeshCompactor::CollectSubMeshes(::m3g::Node* /*node*/, ::m3g::NodeInstance* /*instance*/,
                                     std::vector<SubmeshInstance>& /*out*/)
{
}

void MeshCompactor::SetMeshVisibility(const std::vector<SubmeshInstance>& /*submeshes*/, bool /*visible*/) {}

void MeshCompactor::FreeOriginalMeshes(bool /*all*/) {}

} // namespace qf::app
