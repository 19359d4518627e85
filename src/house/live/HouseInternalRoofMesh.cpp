// The interior roof: the eaves' outline of the ground-floor rooms, a roof
// skeleton per outline and a roof mesh per face, batched under the roof
// surface's texture.
#include "house/live/HouseInternalRoofMesh.h"

#include "house/CameraRay.h"
#include "house/gen/HGGeometry.h"
#include "house/gen/OutlineGenerator.h"
#include "house/gen/Poly2.h"
#include "house/gen/Skeleton2.h"
#include "house/gen/mesh/MeshData.h"
#include "house/gen/mesh/Roof.h"
#include "qf/debug/DebugGraphics.h"
#include "savegame/HouseRecord.h"
#include "savegame/SurfaceData.h"

#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector4.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cfloat>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// The height a face rises per tile in from its eave.
constexpr float kInternalRoofRise = 21.333334f;
// The world height of the eaves, one storey of 96 up. A point 1.5 tiles in from its eave stands 32
// higher, at 128.
constexpr float kInternalRoofEaves = 96.0f;

// The texture file of the surface, when the table has exactly that surface
// (the table answers an unknown id with its first one).
bool InternalRoofTexture(const Symbol& id, std::string& out)
{
    // A false answer leaves `out` untouched, which lets a caller pass its current name and keep it
    // for an unknown surface.
    const SurfaceData* data = SurfaceData::GetSurfaceData();
    const Surface* surface = data ? data->GetSurface(id) : nullptr;
    if (!surface || surface->m_Id != id)
        return false;
    // A known surface without a texture still answers true, with an empty name, so it stays
    // distinct from an unknown one.
    out = surface->m_Texture.empty() ? std::string() : std::string("texture_") + surface->m_Texture.c_str() + ".m3g";
    return true;
}

} // namespace

HouseInternalRoofMesh::HouseInternalRoofMesh() = default;

HouseInternalRoofMesh::~HouseInternalRoofMesh()
{
    Clear();
}

// The lists run in step, one entry per face, so they are emptied together. The texture name, the
// shown flag and the storey survive, which means a rebuild does not change whether the roof is
// drawn.
void HouseInternalRoofMesh::Clear()
{
    m_Batcher.Clear();
    m_Submeshes.clear();
    m_RoofMeshes.clear();
    m_Triangles.clear();
    m_BoundsMin.clear();
    m_BoundsMax.clear();
}

void HouseInternalRoofMesh::Refresh(const std::shared_ptr<HouseRecord>& record)
{
    Clear();
    if (!record || record->GetRoomCount() == 0)
        return;
    // A strict run that fails leaves a partial roof behind. The second run clears it before
    // building, and its result can be ignored because without `strict` no path returns false.
    if (!Generate(record, true))
        Generate(record, false);
}

bool HouseInternalRoofMesh::Generate(const std::shared_ptr<HouseRecord>& record, bool strict)
{
    Clear();
    if (!record)
        return true;
    const OutlineGenerator outlines(record, true, false, true);
    for (const Poly2& outline : outlines.m_Outlines) {
        const Skeleton2 skeleton(outline, strict);
        if (skeleton.m_Failed && strict)
            return false;
        for (const Poly2& surface : skeleton.m_Surfaces) {
            // Stored before its validity is known, so that even a face that cannot be built takes
            // up its index.
            m_RoofMeshes.push_back(std::make_unique<RoofMesh>(surface));
            RoofMesh& roof = *m_RoofMeshes.back();
            if (roof.m_Valid) {
                MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS,
                              uint32_t(roof.m_NumVertices), uint32_t(roof.m_NumIndices), false, false);
                InternalRoofTexture(record->GetRoofSurface(), m_TextureName);
                roof.Generate(data, Matrix4::identity(), float(record->GetFloors()));
                m_Submeshes.push_back(m_Batcher.AddMeshData(data, m_TextureName));
            } else if (strict) {
                // The face's roof mesh stays with the others; the caller
                // clears before building again.
                return false;
            } else {
                // An empty pointer holds the place, keeping submesh i with face i. Code that walks
                // the submeshes has to expect null here.
                m_Submeshes.emplace_back();
            }

            // Done for invalid faces too, so the triangles and boxes keep the same indexes as the
            // roof meshes.
            std::vector<Vector3> triangles;
            Triangulate(surface, triangles);
            // The face's first edge is taken as its eave, and height is measured from it. With
            // fewer than two points the edge shrinks to a single point.
            const Vector3 eaveFrom = surface.size() > 0 ? surface[0] : Vector3(0.0f);
            const Vector3 eaveTo = surface.size() > 1 ? surface[1] : eaveFrom;
            // Starts inside out so the first point sets both corners. A face without triangles
            // keeps this inverted box.
            Vector3 low(FLT_MAX), high(-FLT_MAX);
            for (Vector3& p : triangles) {
                // Measured while p is still in plan tiles, like the eave; the next statement
                // overwrites p with world coordinates. Plan y becomes world z: a ridge point (2,
                // 1) that is 1.5 tiles in becomes (64, 128, 32).
                const float d = HGDistanceToLine(p, eaveFrom, eaveTo);
                p = Vector3(kTileSize * p.getX(), kInternalRoofEaves + kInternalRoofRise * d,
                            kTileSize * p.getY());
                low = minPerElem(low, p);
                high = maxPerElem(high, p);
            }
            m_Triangles.push_back(std::move(triangles));
            m_BoundsMin.push_back(low);
            m_BoundsMax.push_back(high);
        }
    }
    return true;
}

void HouseInternalRoofMesh::Repaint(const Symbol& surface)
{
    std::string texture;
    if (!InternalRoofTexture(surface, texture) || texture == m_TextureName)
        return;
    // The batch is found under the old name, so it has to move before the name changes. Without
    // faces there is nothing to move and just the name is taken over.
    if (!m_RoofMeshes.empty())
        m_Batcher.RepaintAll(m_TextureName, texture);
    m_TextureName = texture;
}

void HouseInternalRoofMesh::ApplyDayNightTint(uint32_t colour)
{
    for (size_t i = 0; i < m_RoofMeshes.size() && i < m_Submeshes.size(); ++i) {
        if (!m_RoofMeshes[i]->m_Valid)
            continue;
        uint32_t* colours = nullptr;
        uint32_t count = 0;
        m_Batcher.GetVertexColours(m_Submeshes[i], m_TextureName, colours, count);
        m_RoofMeshes[i]->ApplyDayNightTint(0, 0, colours);
        // Valid faces share the mesh of the one texture, so this sets the same colour again for
        // each face; the greys written above are what differs between them.
        if (m_Submeshes[i] && m_Submeshes[i]->GetParentMesh())
            m_Submeshes[i]->GetParentMesh()->SetColor(colour);
    }
}

void HouseInternalRoofMesh::UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey)
{
    (void)rays;
    // The submeshes take over `m_Shown` here, while OnRender reads the flag itself. After changing
    // the flag, call this to bring the visibility of the faces into line.
    m_Storey = storey;
    for (size_t i = 0; i < m_RoofMeshes.size() && i < m_Submeshes.size(); ++i)
        if (m_RoofMeshes[i]->m_Valid && m_Submeshes[i])
            m_Submeshes[i]->SetVisible(m_Shown);
}

void HouseInternalRoofMesh::OnRender(::m3g::RenderNodeList& list) const
{
    if (m_Shown)
        m_Batcher.OnRender(list);
}

void HouseInternalRoofMesh::DebugDraw(debug::DebugGraphics& graphics) const
{
    for (size_t i = 0; i < m_RoofMeshes.size() && i < m_Triangles.size(); ++i) {
        if (!m_RoofMeshes[i]->m_Valid)
            continue;
        const std::vector<Vector3>& points = m_Triangles[i];
        // Stepping by whole triangles leaves out an incomplete rest. Within one, (k + 1) % 3
        // closes the loop with edges 0-1, 1-2 and 2-0.
        for (size_t t = 0; t + 2 < points.size(); t += 3) {
            for (size_t k = 0; k < 3; ++k) {
                const Vector3& from = points[t + k];
                const Vector3& to = points[t + (k + 1) % 3];
                graphics.m_Lines.push_back(
                    debug::DebugGraphics::Line{Vector4(from, 1.0f), Vector4(to, 1.0f), Color::GREEN, 0});
            }
        }
        graphics.DrawAABB(m_BoundsMin[i], m_BoundsMax[i], Color::YELLOW);
    }
}

} // namespace qf::app
