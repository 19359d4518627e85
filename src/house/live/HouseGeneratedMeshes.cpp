// The lot grass's quad, and the state of the attic mesh, not built yet.
#include "house/live/HouseGeneratedMeshes.h"

#include "house/CameraRay.h"
#include "savegame/HouseRecord.h"
#include "world/model/ResourceManager.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

namespace qf::app {
namespace {

constexpr const char* kGrassMeshDefaultTexture = "texture_centralpark_grass.m3g";
constexpr float kGrassMeshTileSize = 32.0f;

::m3g::Mesh* GrassMeshQuad(int32_t widthTiles, int32_t depthTiles, const CString& textureName)
{
    const float halfX = float(widthTiles) * kGrassMeshTileSize * 0.5f;
    const float halfZ = float(depthTiles) * kGrassMeshTileSize * 0.5f;
    // Counter-clockwise seen from above, so the quad faces up.
    const float points[12] = {-halfX, 0.0f, -halfZ, -halfX, 0.0f, halfZ, halfX, 0.0f, halfZ, halfX, 0.0f, -halfZ};
    // The texture repeats once a tile.
    const float w = float(widthTiles), d = float(depthTiles);
    const float coords[8] = {0.0f, 0.0f, 0.0f, d, w, d, w, 0.0f};
    auto* positions = new ::m3g::VertexArray(4, 3, ::m3g::VertexArray::FLOAT);
    positions->Set(0, 4, points);
    auto* texCoords = new ::m3g::VertexArray(4, 2, ::m3g::VertexArray::FLOAT);
    texCoords->Set(0, 4, coords);
    auto* vertices = new ::m3g::VertexBuffer();
    const float noBias[3] = {0.0f, 0.0f, 0.0f};
    vertices->SetPositions(positions, 1.0f, noBias);
    vertices->SetTexCoords(0, texCoords, 1.0f, noBias);
    vertices->SetDefaultColor(0xFFFFFFFFu);

    midp::array<unsigned short> indices(6);
    const unsigned short order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = order[i];
    auto* triangles = new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, 2, indices, true);

    auto* appearance = new ::m3g::Appearance();
    // Without the published texture the quad is drawn in its plain colour.
    midp::ReferenceCountedPointer<::m3g::Texture2D> grass = ResourceManager::LoadM3GTexture2D(textureName);
    if (grass) {
        grass->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
        appearance->SetTexture(0, grass.get());
    }
    return new ::m3g::Mesh(vertices, triangles, appearance);
}

} // namespace

HouseGrassMesh::HouseGrassMesh(int32_t lotWidth, int32_t lotHeight) : m_LotWidth(lotWidth), m_LotHeight(lotHeight) {}

HouseGrassMesh::~HouseGrassMesh() = default;

void HouseGrassMesh::Refresh(const std::shared_ptr<HouseRecord>& record)
{
    // Lot sizes come from saves: a lot without area has no grass.
    if (m_LotWidth <= 0 || m_LotHeight <= 0) {
        m_Mesh.reset();
        return;
    }
    CString texture(kGrassMeshDefaultTexture);
    if (record && !record->GetTextureNames().m_Grass.empty())
        texture = record->GetTextureNames().m_Grass;
    m_Mesh = GrassMeshQuad(m_LotWidth, m_LotHeight, texture);
}

void HouseGrassMesh::ApplyDayNightTint(uint32_t colour)
{
    m_Tint = colour;
}

HouseAtticMesh::HouseAtticMesh(ZebWorld* world) : m_World(world) {}

void HouseAtticMesh::Refresh(const std::shared_ptr<HouseRecord>& record, int32_t storey)
{
    (void)record;
    (void)storey;
    (void)m_World;
}

void HouseAtticMesh::UpdateCameraPos(int32_t storey)
{
    m_Viewed = storey;
}

} // namespace qf::app
