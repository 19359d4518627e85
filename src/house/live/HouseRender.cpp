// What the house gives the world's frame until the house geometry lands: a
// flat quad of the lot's size with the grass texture, so that the lot is
// seen rather than an empty clear.
#include "house/live/House.h"

#include "savegame/HouseRecord.h"
#include "world/model/ResourceManager.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/Renderer.h"
#include "vectormath/Matrix4.h"

#include <algorithm>

namespace qf::app {
namespace {

constexpr const char* kHouseGrassTexture = "texture_centralpark_grass.m3g";
// A lot without a record is the default lot of the house records.
constexpr int32_t kHouseDefaultLotTiles = 18;
constexpr float kHouseTileSize = 32.0f;

// The quad's model matrix: the quad is built in world coordinates.
const Vectormath::Aos::Matrix4& HouseGroundMatrix()
{
    static const Vectormath::Aos::Matrix4 s_Identity = Vectormath::Aos::Matrix4::identity();
    return s_Identity;
}

::m3g::Mesh* MakeHouseGround(int32_t widthTiles, int32_t depthTiles)
{
    const float halfX = float(widthTiles) * kHouseTileSize * 0.5f;
    const float halfZ = float(depthTiles) * kHouseTileSize * 0.5f;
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
    midp::ReferenceCountedPointer<::m3g::Texture2D> grass = ResourceManager::LoadM3GTexture2D(kHouseGrassTexture);
    if (grass) {
        grass->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
        appearance->SetTexture(0, grass.get());
    }
    return new ::m3g::Mesh(vertices, triangles, appearance);
}

} // namespace

void House::Create(::m3g::Node* sceneMesh)
{
    m_SceneMesh = sceneMesh;
    const int32_t width = m_Record ? m_Record->GetLotWidth() : kHouseDefaultLotTiles;
    const int32_t depth = m_Record ? m_Record->GetLotHeight() : kHouseDefaultLotTiles;
    // Records come from saves: a lot without area has no ground.
    if (width <= 0 || depth <= 0)
        m_Ground.reset();
    else
        m_Ground = MakeHouseGround(width, depth);
    CreateRooms();
    CreateObjects();
}

void House::OnRender(::m3g::RenderNodeList& list)
{
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    if (!m_Ground || !renderer)
        return;
    renderer->AddToRenderNodeList(list, *m_Ground, HouseGroundMatrix(), 0, nullptr);
}

} // namespace qf::app
