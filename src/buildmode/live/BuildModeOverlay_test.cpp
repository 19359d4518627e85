// Build mode's tile grid: one quad per lot tile with its alpha, the fades
// and their reversal, the cross over a row and column (placed from the
// grid's own first tile on every lot size), its pulse, and a town map's
// overlay without a grid.
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/states/StateBase.h"

#include "game/ISceneGame.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/PolygonMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::MeshPositions;
using test::MeshTexCoords;

class BuildModeOverlayTest : public ::testing::Test {
protected:
    void SetUp() override { m_Mode.Init(nullptr, &m_World); }

    // The grid's mesh alpha, 0 to 255.
    static uint32_t MeshAlpha(const ::m3g::Mesh* mesh) { return mesh ? mesh->GetColor() >> 24 : 0u; }

    // Whether the mesh hangs in the world's visuals.
    bool Hangs(const ::m3g::Mesh* mesh) const { return mesh && mesh->GetParent() == m_World.GetVisuals(); }

    test::PreviewWorld m_World;
    BuildMode m_Mode;
};

TEST_F(BuildModeOverlayTest, TheGridIsOneQuadPerLotTileFromColumnNineMinusTheWidth)
{
    BuildModeOverlay overlay(&m_Mode, 2, 3, 0);
    const ::m3g::Mesh* grid = overlay.GetGrid();
    ASSERT_NE(grid, nullptr);
    // Not in the scene until it is first shown.
    EXPECT_EQ(grid->GetParent(), nullptr);
    const std::vector<float> positions = MeshPositions(grid);
    ASSERT_EQ(positions.size(), 6u * 4u * 3u);
    const float y = 0.015625f;
    // Row by row from z -288, each row from x 224 (column 9 - 2 = 7).
    struct Case {
        int quad;
        float x;
        float z;
    } cases[] = {{0, 224, -288}, {1, 256, -288}, {2, 224, -256}, {5, 256, -224}};
    for (const Case& c : cases) {
        const std::vector<float> quad(positions.begin() + c.quad * 12, positions.begin() + c.quad * 12 + 12);
        const std::vector<float> expected = {c.x,      y, c.z,      c.x + 32, y, c.z,
                                             c.x,      y, c.z + 32, c.x + 32, y, c.z + 32};
        EXPECT_EQ(quad, expected) << "quad " << c.quad;
    }
    const std::vector<float> texture = MeshTexCoords(grid);
    ASSERT_EQ(texture.size(), 6u * 8u);
    EXPECT_EQ(std::vector<float>(texture.begin() + 40, texture.end()), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
    // Every vertex white at 255 x 0.8 x 0.8.
    const ::m3g::VertexArray* colours = grid->GetVertexBuffer()->GetColors();
    ASSERT_NE(colours, nullptr);
    std::vector<signed char> bytes(size_t(colours->GetVertexCount() * 4));
    colours->Get(0, colours->GetVertexCount(), bytes.data());
    for (size_t i = 0; i < bytes.size(); i += 4)
        EXPECT_EQ(uint32_t(uint8_t(bytes[i + 3])), 163u) << "vertex " << i / 4;
    EXPECT_EQ(uint32_t(uint8_t(bytes[0])), 255u);

    const ::m3g::AppearanceBase* appearance = grid->GetAppearance(0);
    EXPECT_EQ(appearance->GetCompositingMode()->GetBlending(), 64);
    EXPECT_FALSE(appearance->GetCompositingMode()->IsDepthWriteEnabled());
    EXPECT_FLOAT_EQ(appearance->GetCompositingMode()->GetDepthOffsetUnits(), -4.0f);
    EXPECT_EQ(appearance->GetPolygonMode()->GetCulling(), 161);
    EXPECT_EQ(grid->GetColor(), 0xFFFFFFFFu);

    // A border fades the outer lines: a one-tile lot with a border of one
    // is three by three tiles, clear at its rim and 163 at the lot's corners.
    BuildModeOverlay bordered(&m_Mode, 1, 1, 1);
    const ::m3g::VertexArray* rim = bordered.GetGrid()->GetVertexBuffer()->GetColors();
    std::vector<signed char> rimBytes(size_t(rim->GetVertexCount() * 4));
    rim->Get(0, rim->GetVertexCount(), rimBytes.data());
    // The middle quad (row 1, column 1): all four corners lie one line in.
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(uint32_t(uint8_t(rimBytes[size_t((4 * 4 + corner) * 4 + 3)])), 163u) << corner;
    EXPECT_EQ(uint32_t(uint8_t(rimBytes[3])), 0u);
}

TEST_F(BuildModeOverlayTest, FadesRunFiveHundredMillisecondsAndReverseWithoutRestarting)
{
    BuildModeOverlay overlay(&m_Mode, 18, 18, 0);
    struct Step {
        const char* what;
        int show;   // -1 no call, 0 hide, 1 show
        int32_t ms; // then an update of this length (0: none)
        int32_t fadeTime;
        bool fading;
        bool shown;
        uint32_t alpha;
    } steps[] = {
        {"shown", 1, 0, 500, true, false, 255},
        {"shown again: the same fade", 1, 100, 400, true, true, 51},
        {"a hundred more", -1, 100, 300, true, true, 102},
        {"hidden midway: reversed, not restarted", 0, 100, 200, true, true, 102},
        {"the fade out ends", -1, 250, 0, false, false, 0},
        {"hidden again: nothing", 0, 100, 0, false, false, 0},
        {"shown after the fade out", 1, 500, 0, false, true, 255},
    };
    for (const Step& step : steps) {
        if (step.show >= 0)
            overlay.SetVisible(step.show == 1);
        if (step.ms > 0)
            overlay.Update(step.ms);
        EXPECT_EQ(overlay.GetFadeTime(), step.fadeTime) << step.what;
        EXPECT_EQ(overlay.IsFading(), step.fading) << step.what;
        EXPECT_EQ(overlay.IsShown(), step.shown) << step.what;
        EXPECT_EQ(MeshAlpha(overlay.GetGrid()), step.alpha) << step.what;
        // Once shown the grid stays in the world, at alpha 0 when hidden.
        EXPECT_TRUE(Hangs(overlay.GetGrid())) << step.what;
    }
    overlay.SetToFloor(2);
    float translation[3] = {};
    overlay.GetGrid()->GetTranslation(translation);
    EXPECT_EQ(translation[1], 192.0f);
}

TEST_F(BuildModeOverlayTest, TheCrossCoversTheRowAndColumnAndPulsesAtHalfTheControllersPulse)
{
    BuildModeOverlay overlay(&m_Mode, 18, 18, 0);
    overlay.SetVisible(true);
    overlay.ShowHighlight(2, 5);
    const ::m3g::Mesh* cross = overlay.GetHighlight();
    ASSERT_NE(cross, nullptr);
    EXPECT_TRUE(Hangs(cross));
    // The lot starts at tile (-9, -9): row 5 spans z -128..-96 across the
    // lot, column 2 spans x -224..-192 along it.
    EXPECT_EQ(MeshPositions(cross), (std::vector<float>{-288, 0, -128, 288, 0, -128, -288, 0, -96, 288, 0, -96,
                                                       -224, 0, -288, -192, 0, -288, -224, 0, 288, -192, 0, 288}));
    EXPECT_EQ(MeshTexCoords(cross), (std::vector<float>{0, 0, 18, 0, 0, 1, 18, 1, 0, 0, 0, 1, 18, 0, 18, 1}));
    EXPECT_EQ(cross->GetColor(), 0x88FFFFFFu);
    const ::m3g::CompositingMode* compositing = cross->GetAppearance(0)->GetCompositingMode();
    EXPECT_FALSE(compositing->IsDepthTestEnabled());
    EXPECT_FALSE(compositing->IsDepthWriteEnabled());
    EXPECT_EQ(cross->GetAppearance(0)->GetPolygonMode()->GetCulling(), 162);

    // Without a scene clock the pulse stands at its top, 1.0: half of it.
    overlay.Update(16);
    EXPECT_EQ(cross->GetColor() >> 24, uint32_t(std::lround(0.5f * m_Mode.GetPulseAlpha(0.0f) * 255.0f)));

    struct Case {
        int column;
        int row;
        bool shown;
    } cases[] = {{0, 0, true}, {17, 17, true}, {18, 0, false}, {0, 18, false}, {-1, 3, false}, {3, -1, false}};
    const int withoutCross = m_World.GetVisuals()->GetChildCount() - 1;
    for (const Case& c : cases) {
        overlay.ShowHighlight(4, 4);
        overlay.ShowHighlight(c.column, c.row);
        EXPECT_EQ(overlay.GetHighlight() != nullptr, c.shown) << c.column << "," << c.row;
        // The previous cross has left the world in every case.
        EXPECT_EQ(m_World.GetVisuals()->GetChildCount(), withoutCross + (c.shown ? 1 : 0)) << c.column << "," << c.row;
    }
    // Hiding the grid removes the cross.
    overlay.ShowHighlight(1, 1);
    overlay.SetVisible(false);
    EXPECT_EQ(overlay.GetHighlight(), nullptr);
}

// The cross for a world point lies on the lot tile under the point: the
// column is counted from the grid's first column, 9 - width, on every lot
// size (counting from -width / 2 tiles agrees only on the 18-tile lot).
TEST_F(BuildModeOverlayTest, ThePointsCrossLiesOnTheTileUnderThePointOnEveryLotSize)
{
    struct Case {
        uint32_t width;
        uint32_t height;
        float x;
        float z;
        bool shown;
        float columnX; // the column strip's left edge
        float rowZ;    // the row strip's near edge
    } cases[] = {
        // The 18 x 18 lot: (x + 288) / 32 and (z + 288) / 32.
        {18, 18, -100.0f, 40.0f, true, -128.0f, 32.0f},
        // A 24 x 24 lot starts at column -15, row -9: the tile at x -370
        // (column -12) is the lot's fourth column; -width / 2 tiles would
        // make it the first, three tiles off.
        {24, 24, -370.0f, 10.0f, true, -384.0f, 0.0f},
        {24, 24, 250.0f, 440.0f, true, 224.0f, 416.0f},
        // Just left of and in front of the lot: no cross.
        {24, 24, -481.0f, 0.0f, false, 0.0f, 0.0f},
        {18, 18, 0.0f, -289.0f, false, 0.0f, 0.0f},
        {18, 18, 289.0f, 0.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        BuildModeOverlay overlay(&m_Mode, c.width, c.height, 0);
        overlay.ShowHighlight(Vectormath::Aos::Point3(c.x, 0.0f, c.z));
        ASSERT_EQ(overlay.GetHighlight() != nullptr, c.shown) << c.x << "," << c.z;
        if (!c.shown)
            continue;
        const std::vector<float> positions = MeshPositions(overlay.GetHighlight());
        EXPECT_EQ(positions[2], c.rowZ) << c.x << "," << c.z;
        EXPECT_EQ(positions[12], c.columnX) << c.x << "," << c.z;
        // The tile under the point lies inside both strips.
        EXPECT_LE(positions[12], c.x);
        EXPECT_GT(positions[15], c.x);
        EXPECT_LE(positions[2], c.z);
        EXPECT_GT(positions[8], c.z);
    }
}

// The town map's overlay has no grid: showing, fading, moving it and the
// cross leave the absent grid alone.
TEST_F(BuildModeOverlayTest, AnOverlayWithoutSizeHasNoGridAndNothingToFade)
{
    BuildModeOverlay overlay(&m_Mode, 0, 0, 0);
    EXPECT_EQ(overlay.GetGrid(), nullptr);
    const int children = m_World.GetVisuals()->GetChildCount();
    overlay.SetVisible(true);
    overlay.SetToFloor(1);
    overlay.ShowHighlight(0, 0);
    overlay.ShowHighlight(Vectormath::Aos::Point3(0.0f));
    overlay.Update(600);
    EXPECT_FALSE(overlay.IsFading());
    EXPECT_FALSE(overlay.IsShown());
    EXPECT_EQ(overlay.GetFadeTime(), 0);
    EXPECT_EQ(overlay.GetHighlight(), nullptr);
    EXPECT_EQ(m_World.GetVisuals()->GetChildCount(), children);
}

TEST_F(BuildModeOverlayTest, TheOverlayTakesItsMeshesOutOfTheWorldWhenDeleted)
{
    const int children = m_World.GetVisuals()->GetChildCount();
    {
        BuildModeOverlay overlay(&m_Mode, 4, 4, 0);
        overlay.SetVisible(true);
        overlay.ShowHighlight(1, 1);
        EXPECT_EQ(m_World.GetVisuals()->GetChildCount(), children + 2);
    }
    EXPECT_EQ(m_World.GetVisuals()->GetChildCount(), children);
}

// A state that shows the overlay, as placing and moving do.
class OverlayShowingState final : public StateBase {
public:
    explicit OverlayShowingState(BuildMode* buildMode) : StateBase(buildMode, "overlay") {}
    bool DisplayOverlay() const override { return true; }
};

// The scene on the town map.
class TownMapScene final : public ISceneGame, public test::PreviewScene {
public:
    explicit TownMapScene(ZebWorld* world) : test::PreviewScene(world) {}
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    bool IsMapMode() const override { return true; }
    bool IsTownMapView() const override { return true; }
};

TEST(BuildModeOverlayOnTheTownMap, ActivatingWithAStateThatShowsTheOverlayBuildsAndFadesNoGrid)
{
    test::PreviewWorld world;
    TownMapScene scene(&world);
    BuildMode mode;
    mode.Init(&scene, &world);
    const int children = world.GetVisuals()->GetChildCount();
    mode.Activate();
    mode.PushState(new OverlayShowingState(&mode));
    const BuildModeOverlay* overlay = mode.GetOverlay();
    ASSERT_NE(overlay, nullptr);
    for (int frame = 0; frame < 40; ++frame)
        mode.Update(16);
    EXPECT_EQ(overlay->GetGrid(), nullptr);
    EXPECT_FALSE(overlay->IsFading());
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_EQ(world.GetVisuals()->GetChildCount(), children);
    mode.Deactivate();
    EXPECT_FALSE(overlay->IsShown());
}

} // namespace
} // namespace qf::app
