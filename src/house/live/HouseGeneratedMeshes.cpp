// The lot's grass around the pools and the attic floors of the upper
// storeys.
#include "house/live/HouseGeneratedMeshes.h"

#include "savegame/HouseRecord.h"
#include "world/model/ResourceManager.h"

#include "house/gen/mesh/MeshData.h"
#include "house/live/HouseHelpers.h"
#include "house/PoolRecord.h"
#include "world/live/ZebWorld.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <limits>

namespace qf::app {
namespace {

constexpr const char* kGrassMeshDefaultTexture = "texture_centralpark_grass.m3g";
constexpr const char* kAtticMeshDefaultTexture = "texture_atic_floor.m3g";
// One grass texture repeat every three tiles.
constexpr float kGrassMeshTexelScale = 0.010416667f;
constexpr int32_t kGrassMeshLayer = -20;
constexpr int32_t kAtticMeshLayer = -6;

// Takes the mesh out of the group it hangs in, when it hangs in one.
void GeneratedMeshDetach(::m3g::Mesh* mesh)
{
    if (!mesh)
        return;
    if (auto* group = dynamic_cast<::m3g::Group*>(mesh->GetParent()))
        group->RemoveChild(mesh);
}

// The grass lies under everything else of the lot: drawn first, both sides,
// pushed back in depth so that floors and paths at its height win.
void GrassMeshSetUpAppearance(::m3g::Mesh& mesh)
{
    auto* appearance = dynamic_cast<::m3g::Appearance*>(mesh.GetAppearance(0));
    if (!appearance)
        return;
    appearance->SetLayer(kGrassMeshLayer);
    appearance->SetLODBias(-2.0f);
    if (::m3g::Texture2D* texture = appearance->GetTexture(0))
        texture->SetFiltering(::m3g::Texture2D::FILTER_LINEAR, ::m3g::Texture2D::FILTER_LINEAR);
    if (!appearance->GetPolygonMode())
        appearance->SetPolygonMode(new ::m3g::PolygonMode());
    appearance->GetPolygonMode()->SetCulling(::m3g::PolygonMode::CULL_NONE);
    if (!appearance->GetCompositingMode())
        appearance->SetCompositingMode(new ::m3g::CompositingMode());
    ::m3g::CompositingMode* compositing = appearance->GetCompositingMode();
    compositing->SetDepthTestEnable(true);
    compositing->SetDepthWriteEnable(true);
    compositing->SetDepthOffset(0.0f, 5.0f);
}

} // namespace

HouseGrassMesh::HouseGrassMesh(int32_t lotWidth, int32_t lotHeight) : AbstractFloorMesh(false, false)
{
    // In 64 bits: lot sizes come from saves; a width that puts the area's
    // first column out of range leaves no grass.
    const int64_t x = 9 - int64_t(lotWidth);
    if (x >= std::numeric_limits<int32_t>::min())
        SetFloorRect(int32_t(x), -9, lotWidth, lotHeight);
}

HouseGrassMesh::~HouseGrassMesh()
{
    GeneratedMeshDetach(m_Mesh.get());
}

void HouseGrassMesh::GenerateFloorQuads(std::vector<Rect>& out) const
{
    if (!IsAreaUsable())
        return;
    const Rect& area = GetArea();
    const int poolCount = m_HouseRecord ? m_HouseRecord->GetPoolCount() : 0;
    if (poolCount <= 0) {
        out.push_back(area);
        return;
    }
    // Pools by x, then z; in 64 bits, as footprints come from saves.
    struct PoolSpan {
        int64_t x, z, endX, endZ;
    };
    std::vector<PoolSpan> pools;
    for (int i = 0; i < poolCount; ++i) {
        const HouseRecord::PoolPointer pool = m_HouseRecord->GetPool(i);
        if (!pool)
            continue;
        const Footprint f = pool->GetFootprint();
        if (f.m_Width > 0 && f.m_Depth > 0)
            pools.push_back({f.m_X, f.m_Z, int64_t(f.m_X) + f.m_Width, int64_t(f.m_Z) + f.m_Depth});
    }
    std::sort(pools.begin(), pools.end(),
              [](const PoolSpan& a, const PoolSpan& b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });

    const int64_t endColumn = int64_t(area.x) + area.width;
    std::vector<std::vector<Rect>> rows;
    rows.reserve(size_t(area.height));
    for (int32_t z = area.y; z < area.y + area.height; ++z) {
        std::vector<Rect>& row = rows.emplace_back();
        int64_t c = area.x;
        for (auto pool = pools.begin(); pool != pools.end();) {
            if (z >= pool->endZ) {
                // Its rows have all passed: it never covers a row again.
                pool = pools.erase(pool);
                continue;
            }
            if (z >= pool->z) {
                // Spans stay inside the lot, and overlapping pools never
                // move the cursor back over grass already laid.
                const int64_t spanEnd = std::min(pool->x, endColumn);
                if (c < spanEnd)
                    row.push_back({int32_t(c), z, int32_t(spanEnd - c), 1});
                c = std::max(c, pool->endX);
            }
            ++pool;
        }
        if (c < endColumn)
            row.push_back({int32_t(c), z, int32_t(endColumn - c), 1});
    }
    MergeScanlines(rows, out);
}

void HouseGrassMesh::GetPositions(const Rect& rect, float& x0, float& x1, float& z0, float& z1) const
{
    AbstractFloorMesh::GetPositions(rect, x0, x1, z0, z1);
    // One unit past the lot, so no seam shows at its edge.
    const Rect& area = GetArea();
    if (rect.x == area.x)
        x0 -= 1.0f;
    if (int64_t(rect.x) + rect.width == int64_t(area.x) + area.width)
        x1 += 1.0f;
    if (rect.y == area.y)
        z0 -= 1.0f;
    if (int64_t(rect.y) + rect.height == int64_t(area.y) + area.height)
        z1 += 1.0f;
}

void HouseGrassMesh::GetTexCoords(const Rect& rect, float& s0, float& s1, float& t0, float& t1) const
{
    GetPositions(rect, s0, s1, t0, t1);
    s0 *= kGrassMeshTexelScale;
    s1 *= kGrassMeshTexelScale;
    t0 *= kGrassMeshTexelScale;
    t1 *= kGrassMeshTexelScale;
}

void HouseGrassMesh::Refresh(const std::shared_ptr<HouseRecord>& record)
{
    GeneratedMeshDetach(m_Mesh.get());
    m_Mesh.reset();
    m_HouseRecord = record;
    const std::unique_ptr<MeshData> data = GenerateMeshData(0xFFFFFFFFu, 0);
    if (!data)
        return;
    CString texture(kGrassMeshDefaultTexture);
    if (record && !record->GetTextureNames().m_Grass.empty())
        texture = record->GetTextureNames().m_Grass;
    const midp::ReferenceCountedPointer<::m3g::Texture2D> grass = ResourceManager::LoadM3GTexture2D(texture);
    m_Mesh = data->CreateMesh(grass.get(), nullptr);
    if (!m_Mesh)
        return;
    GrassMeshSetUpAppearance(*m_Mesh);
    m_Mesh->SetColor(m_Tint);
}

void HouseGrassMesh::ApplyDayNightTint(uint32_t colour)
{
    m_Tint = colour;
    if (m_Mesh)
        m_Mesh->SetColor(colour);
}

HouseAtticMesh::HouseAtticMesh(ZebWorld* world) : AbstractFloorMesh(true, false), m_World(world) {}

HouseAtticMesh::~HouseAtticMesh()
{
    m_Submeshes.clear();
    m_Mesh.reset();
}

bool HouseAtticMesh::IsFloorAt(int32_t x, int32_t z) const
{
    if (!m_World)
        return false;
    return (m_World->GetAttribute(Tile(x, z, 0)) & ZebWorld::kAttributeRoomFloor) != 0 &&
           (m_World->GetAttribute(Tile(x, z, m_Floor)) & ZebWorld::kAttributeRoomFloor) == 0;
}

void HouseAtticMesh::Refresh(const std::shared_ptr<HouseRecord>& record, int32_t storey)
{
    if (storey == 0) {
        m_Mesh.reset();
        m_Submeshes.clear();
        m_Batcher.Clear();
    }
    if (!record)
        return;
    int32_t storeys = record->GetFloors();
    // Storeys past the world's attribute layers have no tiles to read (and
    // a damaged count must not size the list).
    if (m_World)
        storeys = std::min(storeys, m_World->GetAttributeLayerCount());
    if (storeys < 2)
        return;
    if (m_Submeshes.size() < size_t(storeys - 1))
        m_Submeshes.resize(size_t(storeys - 1));
    const Footprint area = CalculateHouseArea(record);
    SetFloorRect(area.m_X, area.m_Z, area.m_Width, area.m_Depth);
    std::string texture(record->GetTextureNames().m_AtticFloor.c_str());
    if (texture.empty())
        texture = kAtticMeshDefaultTexture;
    if (storey == 0) {
        for (int32_t s = 1; s < storeys; ++s)
            RefreshSubmeshForFloor(texture, s);
    } else {
        RefreshSubmeshForFloor(texture, storey);
    }
    m_Mesh = m_Batcher.GetMesh(texture);
    if (!m_Mesh)
        return;
    if (auto* appearance = m_Mesh->GetAppearance(0)) {
        appearance->SetLayer(kAtticMeshLayer);
        if (!appearance->GetCompositingMode())
            appearance->SetCompositingMode(new ::m3g::CompositingMode());
        appearance->GetCompositingMode()->SetDepthTestEnable(true);
        appearance->GetCompositingMode()->SetDepthWriteEnable(true);
    }
}

void HouseAtticMesh::RefreshSubmeshForFloor(const std::string& texture, int32_t storey)
{
    // Only the upper storeys the list holds have an attic floor.
    if (storey < 1 || size_t(storey) > m_Submeshes.size())
        return;
    MeshBatcher::SubmeshPointer& entry = m_Submeshes[size_t(storey - 1)];
    if (entry)
        m_Batcher.RemoveMeshData(entry, texture);
    entry.reset();
    m_Floor = storey;
    SetFloorHeight(float(storey) * kStoreyHeight);
    if (const std::unique_ptr<MeshData> data = GenerateMeshData(0xFFFFFFFFu, 0)) {
        entry = m_Batcher.AddMeshData(*data, texture);
        // Shown by UpdateCameraPos only.
        if (entry)
            entry->SetVisible(m_Viewed == storey);
    }
}

void HouseAtticMesh::UpdateCameraPos(int32_t storey)
{
    m_Viewed = storey;
    for (size_t k = 0; k < m_Submeshes.size(); ++k)
        if (m_Submeshes[k])
            m_Submeshes[k]->SetVisible(storey == int32_t(k) + 1);
}

} // namespace qf::app
