// The renderer's front end: camera and tiling, compiling a scene tree into
// draw records, sorting them and drawing them through the back end.
#include "qf/renderer/Renderer.h"

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/World.h"
#include "qf/debug/DebugMenu.h"
#include "qf/renderer/RenderNodeCompare.h"

#include <algorithm>

namespace m3g {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

// The renderer's developer-menu entries; the destructor removes them by name.
const char* const kRendererMenuEntries[] = {
    "Core/Renderer/Merge Draw Calls", "Core/Renderer/Merge Mesh Primitive Limit", "Core/Renderer/Max Primitives",
    "Core/Renderer/Min Layer", "Core/Renderer/Max Layer",
};

} // namespace

// The menu is handed the addresses of this object's fields, so the entries must go when the object
// does; the destructor removes them by the same names.
Renderer::Renderer()
{
    qf::debug::DebugMenu::Add(kRendererMenuEntries[0], &m_MergeDrawCalls);
    qf::debug::DebugMenu::Add(kRendererMenuEntries[1], &m_MergeMeshPrimitiveLimit, 1, 128);
    qf::debug::DebugMenu::Add(kRendererMenuEntries[2], &m_MaxPrimitives, -1, 3000);
    qf::debug::DebugMenu::Add(kRendererMenuEntries[3], &m_MinLayer, -100, 100);
    qf::debug::DebugMenu::Add(kRendererMenuEntries[4], &m_MaxLayer, -100, 100);
}

Renderer::~Renderer()
{
    for (const char* entry : kRendererMenuEntries)
        qf::debug::DebugMenu::Remove(entry);
}

// A count below 1 leaves the earlier tiling as it was, which keeps the divisions in
// GetTilingProjectionMatrix away from zero. Tiling reaches the projection only in SetCamera, so
// for each tile call SetTile first and SetCamera after it.
void Renderer::SetupTiledRendering(int tilesX, int tilesY)
{
    if (tilesX < 1 || tilesY < 1)
        return;
    m_TiledRendering = true;
    m_TilesX = tilesX;
    m_TilesY = tilesY;
}

void Renderer::SetTile(int tileX, int tileY)
{
    m_TileX = tileX;
    m_TileY = tileY;
}

// The projection already set keeps its tile until the next SetCamera.
void Renderer::DisableTiledRendering()
{
    m_TiledRendering = false;
}

// Sets everything that compiling a list reads: the camera and view matrices and the scope. The
// given transform places the camera in the scene, and its inverse is the view matrix; without one,
// both are identity.
void Renderer::SetCamera(Camera* camera, const Transform* transform)
{
    if (camera != m_Camera.get())
        m_Camera = camera;

    if (transform) {
        m_CameraTransform.SetMatrix(transform->GetMatrix());
        m_ViewTransform.SetMatrix(transform->GetMatrix());
        m_ViewTransform.Invert();
    } else {
        m_CameraTransform.SetIdentity();
        m_ViewTransform.SetIdentity();
    }

    if (camera) {
        camera->GetProjection(&m_ProjectionTransform);
        m_Scope = camera->GetScope();
    } else {
        m_ProjectionTransform.SetIdentity();
        // All bits set, so without a camera any mesh whose scope is not 0 passes the scope test.
        m_Scope = -1;
    }

    const Matrix4& projection = m_ProjectionTransform.GetMatrix();
    // The tiling matrix stands on the left, so it acts on the camera's finished projection and
    // picks a slice of it.
    if (m_TiledRendering)
        SetProjectionAndViewTransform(GetTilingProjectionMatrix() * projection, m_ViewTransform.GetMatrix());
    else
        SetProjectionAndViewTransform(projection, m_ViewTransform.GetMatrix());
}

Camera* Renderer::GetCamera(Transform* out) const
{
    if (out)
        out->SetMatrix(m_CameraTransform.GetMatrix());
    return m_Camera.get();
}

Matrix4 Renderer::GetTilingProjectionMatrix() const
{
    if (!m_TiledRendering)
        return Matrix4::identity();
    const float tilesX = static_cast<float>(m_TilesX);
    const float tilesY = static_cast<float>(m_TilesY);
    const float tileX = static_cast<float>(m_TileX);
    const float tileY = static_cast<float>(m_TileY);
    // The slice of tile t spans t/n to (t+1)/n of the half-width; its scale
    // is the inverse of that span.
    const float scaleX = 1.0f / ((tileX + 1.0f) / tilesX - tileX / tilesX);
    const float scaleY = 1.0f / ((tileY + 1.0f) / tilesY - tileY / tilesY);
    // Moves the tile's centre to 0 before the scale widens it. With 2 tiles across, tile 0 covers
    // x from -1 to 0; the shift is 1 - 1/2 = 0.5, giving -0.5 to 0.5, and the scale of 2 stretches
    // that to -1 to 1.
    const Vector3 shift(1.0f - (2.0f * tileX + 1.0f) / tilesX, 1.0f - (2.0f * tileY + 1.0f) / tilesY, 0.0f);
    return Matrix4::scale(Vector3(scaleX, scaleY, 1.0f)) * Matrix4::translation(shift);
}

void Renderer::CompileRenderableNodeList(Node* node, RenderNodeList& list)
{
    // Uses the scope of the last SetCamera, so the camera must be set first.
    CompileRenderableNodeList(list, node, nullptr, nullptr, m_Scope, 0);
}

// Walks the tree depth first and appends a record for each draw of the meshes it meets.
// `transform` is the matrix gathered so far, and `outer` is that of the enclosing node instance,
// or null outside one. The starting node's own transform is not applied, only those of the
// children below it, so a caller who wants it must pass it in `transform`.
void Renderer::CompileRenderableNodeList(RenderNodeList& list, Node* node, const Transform* transform,
                                         const Transform* outer, int scope, int levelOfDetail)
{
    if (!node || !node->GetRenderingEnable() || !node->GetParentVisibility())
        return;
    // The level can only rise on the way down: a child of level 0 under a group of level 2 is
    // drawn at 2.
    levelOfDetail = std::max(levelOfDetail, node->GetLevelOfDetail());

    if ((node->GetM3GCastID() & NodeInstance::s_M3GCastMask) == NodeInstance::s_M3GCastID) {
        Node* instanced = static_cast<NodeInstance*>(node)->GetNode();
        // The instanced node starts again without a matrix, and the one gathered so far becomes
        // `outer`. Its meshes thus get matrices relative to the instance, and the two are joined
        // only when drawn.
        if (instanced)
            CompileRenderableNodeList(list, instanced, nullptr, transform, scope, levelOfDetail);
        return;
    }

    if (Group* group = node->AsGroup()) {
        const int count = group->GetChildCount();
        for (int i = 0; i < count; ++i) {
            Node* child = group->GetChild(i);
            if (!child || !child->GetRenderingEnable() || !child->GetParentVisibility())
                continue;
            // The result is written into the child itself rather than a local, because records
            // keep the address of a mesh's matrix until the list is drawn.
            Transform* composite = child->GetWorldTransform();
            if (!transform) {
                if (!outer)
                    child->PreRender(&m_CameraTransform, &m_ViewTransform);
                composite->SetIdentity();
                child->GetCompositeTransform(composite);
            } else {
                if (!outer)
                    child->PreRender(&m_CameraTransform, &m_ViewTransform);
                composite->SetMatrix(transform->GetMatrix());
                child->GetCompositeTransformCumulative(composite);
            }
            CompileRenderableNodeList(list, child, composite, outer, scope, levelOfDetail);
        }
        return;
    }

    node->PreRender(&m_CameraTransform, &m_ViewTransform);
    Mesh* mesh = node->AsMesh();
    if (!mesh)
        return;
    Transform* world = mesh->GetWorldTransform();
    if (transform)
        world->SetMatrix(transform->GetMatrix());
    else
        world->SetIdentity();
    // The skeleton is walked before the scope test, so meshes attached to it can be listed even
    // when the skinned mesh itself is out of scope. A null skeleton returns at once.
    if (SkinnedMesh* skinned = mesh->AsSkinnedMesh())
        CompileRenderableNodeList(list, skinned->GetSkeleton(), world, outer, scope, levelOfDetail);
    // One shared bit is enough: a mesh of scope 2 is drawn for a camera scope of 3 but not for 1.
    if ((mesh->GetScope() & scope) != 0)
        AddToRenderNodeList(list, *mesh, world->GetMatrix(), levelOfDetail, outer ? &outer->GetMatrix() : nullptr);
}

namespace {
// A plain pointer, null until set; nothing here deletes the renderer it points to.
Renderer* s_ApplicationRenderer = nullptr;
} // namespace

Renderer* Renderer::GetApplicationRenderer()
{
    return s_ApplicationRenderer;
}

void Renderer::SetApplicationRenderer(Renderer* renderer)
{
    s_ApplicationRenderer = renderer;
}

// Appends a record for each draw that has an appearance and returns the mesh's draw count, which
// also includes draws that were skipped. Records keep the addresses of the mesh and both matrices,
// so these must outlive the list.
int Renderer::AddToRenderNodeList(RenderNodeList& list, const Mesh& mesh, const Matrix4& modelMatrix,
                                  int levelOfDetail, const Matrix4* parentMatrix)
{
    const bool skinned = mesh.AsSkinnedMesh() != nullptr;
    const int count = mesh.GetDrawCount(levelOfDetail);
    if (count <= 0)
        return 0;

    const Vector3 translation = modelMatrix.getTranslation();
    const Matrix4& view = m_ViewTransform.GetMatrix();
    // The view's z row times the mesh's position. With an identity view, a mesh at z -4 gets depth
    // -4, one at -2 gets -2, and one at 3 is clamped to 0. All draws of the mesh share this depth.
    const float distance = translation.getX() * view.getElem(0, 2) + translation.getY() * view.getElem(1, 2) +
                           translation.getZ() * view.getElem(2, 2);
    // Clamped at 0, and every depth that is not below 0 (including -0 and
    // not-a-number) becomes +0, so the list never holds the two zeros that
    // compare as different depths.
    const float depth = distance < 0.0f ? distance : 0.0f;

    for (int i = 0; i < count; ++i) {
        IndexBuffer* indexBuffer = nullptr;
        AppearanceBase* appearance = nullptr;
        Submesh* submesh = nullptr;
        if (!mesh.GetDrawInformation(i, indexBuffer, appearance, submesh, levelOfDetail) || !appearance)
            continue;
        SortedRenderNode record;
        record.mesh = &mesh;
        record.modelMatrix = &modelMatrix;
        record.parentMatrix = parentMatrix;
        record.layer = appearance->GetLayer();
        const CompositingMode* mode = appearance->GetCompositingMode();
        // An appearance without a compositing mode sorts as REPLACE.
        record.blending = mode ? mode->GetBlending() : CompositingMode::REPLACE;
        record.skinned = skinned;
        record.appearance = appearance;
        record.indexBuffer = indexBuffer;
        record.vertexBuffer = mesh.GetVertexBuffer();
        record.submesh = submesh;
        list.push_back(record);
        // Taken after the append, so the first record gets 1, no two appended records share an
        // order, and all lie in the range that RenderRenderNodeList draws.
        list.back().order = static_cast<int>(list.size());
        list.back().depth = depth;
    }
    return count;
}

void Renderer::Render(RenderNodeList& list)
{
    // Records appended once each never compare equal, so the stable order
    // is what any sort would give; it also keeps hand-built lists whose
    // orders repeat in the order they were given.
    m_ListSorter.Sort(list);
    RenderRenderNodeList(list);
}

// Without an active camera, or when the camera has no transform to the world, nothing is drawn and
// the background is not cleared either.
void Renderer::Render(World* world)
{
    if (!world)
        return;
    Camera* camera = world->GetActiveCamera();
    if (!camera || !camera->GetTransformTo(world, &m_WorldCameraTransform))
        return;
    // Must come before Render, which compiles with this camera's scope and view matrix.
    SetCamera(camera, &m_WorldCameraTransform);
    Clear(world->GetBackground());
    Render(world, nullptr);
}

void Renderer::Render(Node* node, const Transform* transform)
{
    m_RenderList.clear();
    CompileRenderableNodeList(m_RenderList, node, transform, nullptr, m_Scope, 0);
    Render(m_RenderList);
    // The records hold bare addresses into the scene, so they are not kept once drawn.
    m_RenderList.clear();
}

void Renderer::ClearAppearanceCache()
{
}

void Renderer::RenderRenderNodeList(const RenderNodeList& list)
{
    if (m_MergeDrawCalls) {
        RenderMergedRenderNodeList(list);
        return;
    }
    const int count = static_cast<int>(list.size());
    for (const SortedRenderNode& node : list) {
        // In a hand-built list of three records, one with order 0 or 4 is passed over.
        if (node.order >= 1 && node.order <= count)
            RenderRenderNode(node);
    }
}

void Renderer::RenderRenderNode(const SortedRenderNode& node)
{
    if (!node.mesh)
        return;
    // A maximum below the minimum switches the layer filter off; with both at 2, only layer 2 is
    // drawn.
    if (m_MaxLayer >= m_MinLayer) {
        const int layer = node.appearance ? node.appearance->GetLayer() : node.layer;
        if (layer < m_MinLayer || layer > m_MaxLayer)
            return;
    }
    const Mesh& mesh = *node.mesh;
    // Fixed point with 16 fraction bits: 65536 is 1.0 and 16384 is 0.25.
    const float alpha = static_cast<float>(mesh.GetAlphaFactorFixed()) / 65536.0f;
    const SkinnedMesh* skin = mesh.AsSkinnedMesh();
    // A mesh whose vertices are already in world space gets no model matrix.
    const bool pushModel = !mesh.GetUseWorldSpaceTransform() && node.modelMatrix;

    // The instance's matrix goes on before the model matrix, which is relative to it.
    if (node.parentMatrix)
        PushModelTransform(*node.parentMatrix);
    if (pushModel)
        PushModelTransform(*node.modelMatrix);

    if (skin) {
        Render(node.vertexBuffer, skin->GetSkinIndices(), skin->GetSkinWeights(), skin->GetBoneTransforms(),
               node.indexBuffer, node.appearance, alpha, &mesh.GetExtensions(), node.submesh);
    } else {
        Render(node.vertexBuffer, node.indexBuffer, node.appearance, alpha, &mesh.GetExtensions(), node.submesh);
    }

    // The pops repeat the conditions of the pushes; a return between them would leave a matrix on
    // the stack for the next record.
    if (pushModel)
        PopModelTransform();
    if (node.parentMatrix)
        PopModelTransform();
}

} // namespace m3g
