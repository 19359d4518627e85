// Build mode's tile grid and its pulsing cross: one textured quad per lot
// tile, drawn from below so that the floor's texture stays under it, and two
// strips over the row and column of the tile being placed on.
#include "buildmode/live/BuildModeOverlay.h"

#include "buildmode/live/BuildMode.h"
#include "house/gen/mesh/MeshData.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/String.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>

namespace qf::app {
namespace {

constexpr float kOverlayTile = kTileSize;
// The lot's first column is 9 - width: the world's bounds and the grid agree.
constexpr int64_t kOverlayColumnBase = 9;
// Grid lines away from a border weigh this much in a vertex's alpha; lines
// within the border fade towards its edge from a tenth.
constexpr float kOverlayLineWeight = 0.8f;
constexpr float kOverlayBorderWeight = 0.1f;
// A fade's remaining time as its share of the fade.
constexpr float kOverlayFadeShare = 1.0f / float(BuildModeOverlay::kFadeTimeMs);
constexpr float kOverlayCrossPulse = 0.5f;

// A grid line's weight: line k of `lines` + 1 lines across.
float OverlayLineWeight(int64_t k, int64_t lines, int64_t border)
{
    const int64_t distance = std::min(k, lines - k);
    if (border > 0 && distance < border)
        return float(distance) / float(border) * kOverlayBorderWeight;
    return kOverlayLineWeight;
}

// The mesh's colour: white at the alpha (0 to 1), to the nearest step.
void OverlaySetAlpha(::m3g::Mesh* mesh, float alpha)
{
    if (!mesh)
        return;
    const float clamped = std::clamp(alpha, 0.0f, 1.0f);
    mesh->SetColor((uint32_t(std::lround(clamped * 255.0f)) << 24) | 0x00FFFFFFu);
}

void OverlayUnhang(::m3g::Mesh* mesh)
{
    if (!mesh || !mesh->GetParent())
        return;
    if (::m3g::Group* group = mesh->GetParent()->AsGroup())
        group->RemoveChild(mesh);
}

// Positions and the first texture set, a quad at a time.
void OverlayQuad(MeshData& data, float x0, float z0, float x1, float z1, float y, const float (&texture)[8])
{
    const float corners[12] = {x0, y, z0, x1, y, z0, x0, y, z1, x1, y, z1};
    for (float value : corners)
        data.m_Positions[data.m_PositionsWritten++] = value;
    for (float value : texture)
        data.m_TexCoords0[data.m_TexCoords0Written++] = value;
}

} // namespace

BuildModeOverlay::BuildModeOverlay(BuildMode* buildMode, uint32_t width, uint32_t height, uint32_t border)
    : m_BuildMode(buildMode), m_Width(width), m_Height(height), m_Border(border)
{
    if (m_Width != 0 && m_Height != 0)
        BuildGrid();
}

BuildModeOverlay::~BuildModeOverlay()
{
    ClearHighlight();
    OverlayUnhang(m_Grid.get());
    m_Grid = nullptr;
}

int32_t BuildModeOverlay::GetFirstColumn() const
{
    return int32_t(kOverlayColumnBase - int64_t(m_Width));
}

ZebWorld* BuildModeOverlay::GetWorld() const
{
    return m_BuildMode ? m_BuildMode->GetWorld() : nullptr;
}

void BuildModeOverlay::BuildGrid()
{
    const int64_t border = m_Border;
    const int64_t columns = int64_t(m_Width) + 2 * border;
    const int64_t rows = int64_t(m_Height) + 2 * border;
    // A lot too large for one mesh gets no grid rather than wrapped indices.
    if (columns * rows * 4 > int64_t(MeshData::kMaxVertices))
        return;
    const uint32_t tiles = uint32_t(columns * rows);
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS, 4 * tiles, 6 * tiles,
                  false, true);
    if (!data.m_Positions || !data.m_TexCoords0 || !data.m_Colours)
        return;
    static constexpr float kWholeTexture[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    const int64_t firstColumn = kOverlayColumnBase - int64_t(m_Width) + 2 * border;
    const int64_t firstRow = kFirstRow - 2 * border;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < columns; ++j) {
            const float x = kOverlayTile * float(firstColumn + j);
            const float z = kOverlayTile * float(firstRow + i);
            OverlayQuad(data, x, z, x + kOverlayTile, z + kOverlayTile, kGridHeight, kWholeTexture);
            // Corners in the quad's order: (i, j), (i, j + 1), (i + 1, j),
            // (i + 1, j + 1).
            for (int64_t corner = 0; corner < 4; ++corner) {
                const float weight = OverlayLineWeight(i + corner / 2, rows, border) *
                                     OverlayLineWeight(j + corner % 2, columns, border);
                const uint32_t alpha = uint32_t(255.0f * weight);
                data.m_Colours[data.m_ColoursWritten++] = (alpha << 24) | 0x00FFFFFFu;
            }
        }

    midp::ReferenceCountedPointer<::m3g::Texture2D> texture =
        ResourceManager::LoadM3GTexture2D(CString(kIdleTexture));
    if (texture)
        texture->SetFiltering(::m3g::Texture2D::FILTER_BASE_LEVEL, ::m3g::Texture2D::FILTER_NEAREST);
    m_Grid = data.CreateMesh(texture.get(), nullptr);
    if (!m_Grid)
        return;
    if (::m3g::AppearanceBase* appearance = m_Grid->GetAppearance(0)) {
        if (::m3g::CompositingMode* compositing = appearance->GetCompositingMode()) {
            compositing->SetBlending(::m3g::CompositingMode::ALPHA);
            compositing->SetDepthWriteEnable(false);
            compositing->SetDepthOffset(0.0f, -4.0f);
        }
        // The quads face down: culling their fronts shows them from above.
        if (::m3g::PolygonMode* polygon = appearance->GetPolygonMode())
            polygon->SetCulling(::m3g::PolygonMode::CULL_FRONT);
    }
    m_Grid->SetColor(0xFFFFFFFFu);
}

void BuildModeOverlay::AttachGrid()
{
    ZebWorld* world = GetWorld();
    ::m3g::Group* visuals = world ? world->GetVisuals() : nullptr;
    if (m_Grid && !m_Grid->GetParent() && visuals)
        visuals->AddChild(m_Grid.get());
}

void BuildModeOverlay::SetVisible(bool visible)
{
    // Without a grid (the town map) there is nothing to fade: only the
    // visibility asked for is kept.
    if (!m_Grid) {
        m_Visible = visible;
        return;
    }
    if (m_Fading) {
        if (visible == m_Visible)
            return;
        m_Visible = visible;
        if (!visible)
            ClearHighlight();
        return;
    }
    if (visible == m_Shown)
        return;
    if (visible)
        AttachGrid();
    else
        ClearHighlight();
    m_FadeTime = kFadeTimeMs;
    m_Visible = visible;
    m_Fading = true;
}

void BuildModeOverlay::SetToFloor(int32_t storey)
{
    if (!m_Grid)
        return;
    const float y = FloorToWorldY(storey);
    m_Grid->SetTranslation(0.0f, y, 0.0f);
    if (m_Highlight)
        m_Highlight->SetTranslation(0.0f, y, 0.0f);
}

void BuildModeOverlay::ShowHighlight(int32_t column, int32_t row)
{
    ClearHighlight();
    if (column < 0 || row < 0 || uint32_t(column) >= m_Width || uint32_t(row) >= m_Height)
        return;
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0, 8, 12, false, true);
    if (!data.m_Positions || !data.m_TexCoords0)
        return;
    const float width = float(m_Width);
    const float height = float(m_Height);
    // The lot's tile (0, 0) is the grid's first tile.
    const float left = kOverlayTile * float(GetFirstColumn());
    const float near = kOverlayTile * float(kFirstRow);
    const float x = left + kOverlayTile * float(column);
    const float z = near + kOverlayTile * float(row);
    OverlayQuad(data, left, z, left + kOverlayTile * width, z + kOverlayTile, 0.0f,
                {0.0f, 0.0f, width, 0.0f, 0.0f, 1.0f, width, 1.0f});
    OverlayQuad(data, x, near, x + kOverlayTile, near + kOverlayTile * height, 0.0f,
                {0.0f, 0.0f, 0.0f, 1.0f, height, 0.0f, height, 1.0f});

    midp::ReferenceCountedPointer<::m3g::Texture2D> texture =
        ResourceManager::LoadM3GTexture2D(CString(kActiveTexture));
    m_Highlight = data.CreateMesh(texture.get(), nullptr);
    if (!m_Highlight)
        return;
    if (::m3g::AppearanceBase* appearance = m_Highlight->GetAppearance(0)) {
        if (::m3g::CompositingMode* compositing = appearance->GetCompositingMode()) {
            compositing->SetBlending(::m3g::CompositingMode::ALPHA);
            compositing->SetDepthTestEnable(false);
            compositing->SetDepthWriteEnable(false);
        }
        if (::m3g::PolygonMode* polygon = appearance->GetPolygonMode())
            polygon->SetCulling(::m3g::PolygonMode::CULL_NONE);
    }
    m_Highlight->SetColor(kCrossColour);
    ZebWorld* world = GetWorld();
    if (::m3g::Group* visuals = world ? world->GetVisuals() : nullptr) {
        m_Highlight->SetTranslation(0.0f, FloorToWorldY(world->GetCurrentFloor()), 0.0f);
        visuals->AddChild(m_Highlight.get());
    }
}

void BuildModeOverlay::ShowHighlight(const Vectormath::Aos::Point3& point)
{
    // Counted from the grid's own first tile, so the cross lies on the tile
    // under the point whatever the lot's size; a point off the lot (also
    // just left of or in front of it) shows none.
    const Tile tile = WorldToTile(point);
    const int64_t column = int64_t(tile.m_X) - GetFirstColumn();
    const int64_t row = int64_t(tile.m_Z) - kFirstRow;
    if (column < 0 || row < 0 || column >= int64_t(m_Width) || row >= int64_t(m_Height)) {
        ClearHighlight();
        return;
    }
    ShowHighlight(int32_t(column), int32_t(row));
}

void BuildModeOverlay::ClearHighlight()
{
    OverlayUnhang(m_Highlight.get());
    m_Highlight = nullptr;
}

void BuildModeOverlay::Update(int32_t ms)
{
    if (m_Highlight && m_BuildMode)
        OverlaySetAlpha(m_Highlight.get(), kOverlayCrossPulse * m_BuildMode->GetPulseAlpha(0.0f));
    if (!m_Fading)
        return;
    const int32_t step = std::max(ms, 0);
    m_FadeTime = m_FadeTime > step ? m_FadeTime - step : 0;
    const float remaining = m_FadeTime > 0 ? float(m_FadeTime) * kOverlayFadeShare : 0.0f;
    if (m_Visible) {
        m_Shown = true;
        OverlaySetAlpha(m_Grid.get(), 1.0f - remaining);
    } else {
        OverlaySetAlpha(m_Grid.get(), remaining);
    }
    if (m_FadeTime <= 0) {
        m_Fading = false;
        if (!m_Visible)
            m_Shown = false;
    }
}

} // namespace qf::app
