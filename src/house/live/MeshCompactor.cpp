// The compactor's stand-in: the scenery's own meshes, kept and drawn as they
// are, each culled by its world box.
#include "house/live/MeshCompactor.h"

#include "world/model/MeshUtil.h"
#include "world/model/ModelManager.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "qf/renderer/Renderer.h"
#include "vectormath/Vector4.h"

#include <algorithm>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

MeshCompactor::MeshCompactor(::m3g::Group* scenery, bool flag)
{
    (void)flag;
    if (scenery)
        Collect(scenery, Matrix4::identity());
    // The draw list points at the entries' matrices: no entry moves again.
    m_Entries.shrink_to_fit();
    m_Meshes.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries)
        m_Meshes.push_back(entry.m_Mesh.get());
}

MeshCompactor::~MeshCompactor() = default;

void MeshCompactor::Collect(::m3g::Node* node, const Matrix4& parent)
{
    Matrix4 local;
    node->GetCompositeTransform(local);
    const Matrix4 world = parent * local;
    if (::m3g::Mesh* mesh = node->AsMesh()) {
        float box[6];
        ModelManager::GetBoundingBox(box, mesh);
        // The world box of the local box's eight corners.
        Vector3 low(0.0f), high(0.0f);
        for (int corner = 0; corner < 8; ++corner) {
            const Vector4 p = world * Point3(box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1],
                                             box[(corner & 4) ? 5 : 2]);
            const Vector3 v = p.getXYZ();
            low = corner == 0 ? v : minPerElem(low, v);
            high = corner == 0 ? v : maxPerElem(high, v);
        }
        Entry entry;
        entry.m_Mesh = mesh;
        entry.m_World = world;
        entry.m_Centre = Point3((low + high) * 0.5f);
        entry.m_HalfSize = (high - low) * 0.5f;
        m_Entries.push_back(entry);
        return;
    }
    if (::m3g::Group* group = node->AsGroup()) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            if (::m3g::Node* child = group->GetChild(i))
                Collect(child, world);
    }
}

void MeshCompactor::CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance* instance,
                                     std::vector<SubmeshInstance>& out)
{
    (void)instance;
    if (!node)
        return;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        for (const ::m3g::Node* at = m_Entries[i].m_Mesh.get(); at; at = at->GetParent()) {
            if (at == node) {
                out.push_back(SubmeshInstance{0, int32_t(i)});
                break;
            }
        }
    }
}

void MeshCompactor::SetMeshVisibility(const std::vector<SubmeshInstance>& submeshes, bool visible)
{
    for (const SubmeshInstance& submesh : submeshes)
        if (submesh.m_Batch == 0 && submesh.m_Index >= 0 && size_t(submesh.m_Index) < m_Entries.size())
            m_Entries[size_t(submesh.m_Index)].m_Shown = visible;
}

void MeshCompactor::PerformVisibilityCulling(const gamecamera::Frustum& frustum)
{
    for (Entry& entry : m_Entries)
        entry.m_InView = frustum.TestAABB(Vector3(entry.m_Centre), entry.m_HalfSize);
}

void MeshCompactor::OnRender(::m3g::RenderNodeList& list)
{
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    if (!renderer)
        return;
    for (const Entry& entry : m_Entries)
        if (entry.m_Shown && entry.m_InView && MeshUtil::IsVisible(entry.m_Mesh.get()))
            renderer->AddToRenderNodeList(list, *entry.m_Mesh, entry.m_World, 0, nullptr);
}

void MeshCompactor::ApplyTintColour(uint32_t colour)
{
    ModelManager::ApplyTintColor(m_Meshes, colour);
}

} // namespace qf::app
