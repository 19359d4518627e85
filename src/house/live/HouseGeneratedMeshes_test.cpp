// The lot's grass (the lot outside its pools, one unit past the lot's border,
// a texture repeat every three tiles, drawn under everything) and the attic
// floors (the ground storey's room tiles that an upper storey leaves open,
// shown only on that storey).
#include "house/live/HouseGeneratedMeshes.h"

#include "house/live/HouseShapesTestSupport.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <vector>

namespace qf::app {
namespace {

using Rect = AbstractFloorMesh::Rect;

class HouseGeneratedMeshesTest : public test::HouseShapesTest {
protected:
    // A record with the pools (storey 0).
    std::shared_ptr<HouseRecord> PoolRecord(const std::vector<Rect>& pools)
    {
        std::shared_ptr<HouseRecord> record = NewRecord();
        for (const Rect& pool : pools)
            record->AddPool(Footprint(0, pool), 0.0f, Symbol(), Symbol(), Symbol());
        return record;
    }

    // The mesh's positions, three floats a vertex.
    static std::vector<float> Positions(const ::m3g::Mesh& mesh)
    {
        float scaleBias[4] = {};
        const ::m3g::VertexArray* positions = mesh.GetVertexBuffer()->GetPositions(scaleBias);
        std::vector<float> points(size_t(positions->GetVertexCount()) * 3);
        positions->Get(0, positions->GetVertexCount(), points.data());
        return points;
    }
};

TEST_F(HouseGeneratedMeshesTest, GrassCoversTheLotOutsideItsPoolsInMergedRectangles)
{
    // The fixture's lot is 16 x 16: columns -7 to 8, rows -9 to 6.
    struct Case {
        const char* what;
        std::vector<Rect> pools;
        std::vector<Rect> grass;
    };
    const Case cases[] = {
        {"no pool: the whole lot", {}, {{-7, -9, 16, 16}}},
        {"a pool in the middle: before, left, right, after",
         {{0, 0, 3, 2}},
         {{-7, -9, 16, 9}, {-7, 0, 7, 2}, {3, 0, 6, 2}, {-7, 2, 16, 5}}},
        {"a pool on the left edge leaves no empty span",
         {{-7, -2, 2, 3}},
         {{-7, -9, 16, 7}, {-5, -2, 14, 3}, {-7, 1, 16, 6}}},
        {"pools sorted by column whatever their order",
         {{4, 0, 2, 1}, {-2, 0, 2, 1}},
         {{-7, -9, 16, 9}, {-7, 0, 5, 1}, {0, 0, 4, 1}, {6, 0, 3, 1}, {-7, 1, 16, 6}}},
        {"pools on different rows",
         {{0, -9, 1, 1}, {0, 6, 1, 1}},
         {{-7, -9, 7, 1}, {1, -9, 8, 1}, {-7, -8, 16, 14}, {-7, 6, 7, 1}, {1, 6, 8, 1}}},
        // Damaged records: spans stay on the lot, overlapping pools do not
        // bring grass back under the first one.
        {"a pool reaching past the right edge", {{7, 0, 5, 1}}, {{-7, -9, 16, 9}, {-7, 0, 14, 1}, {-7, 1, 16, 6}}},
        {"a pool wholly past the right edge", {{20, 0, 2, 1}}, {{-7, -9, 16, 16}}},
        {"overlapping pools", {{0, 0, 4, 1}, {1, 0, 1, 1}}, {{-7, -9, 16, 9}, {-7, 0, 7, 1}, {4, 0, 5, 1}, {-7, 1, 16, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HouseGrassMesh grass(16, 16);
        grass.Refresh(PoolRecord(c.pools));
        std::vector<Rect> rects;
        grass.GenerateFloorQuads(rects);
        EXPECT_EQ(rects, c.grass);
        ASSERT_NE(grass.GetMesh(), nullptr);
        EXPECT_EQ(grass.GetMesh()->GetVertexBuffer()->GetVertexCount(), int(4 * c.grass.size()));
    }
}

TEST_F(HouseGeneratedMeshesTest, GrassReachesOneUnitPastTheLotAndRepeatsEveryThreeTiles)
{
    struct Case {
        Rect rect;
        float x0, x1, z0, z1;
    };
    // A 16 x 16 lot: x from -224 to 288, z from -288 to 224.
    const Case cases[] = {
        {{-7, -9, 16, 16}, -225.0f, 289.0f, -289.0f, 225.0f},
        {{-7, 0, 7, 2}, -225.0f, 0.0f, 0.0f, 64.0f},
        {{3, 0, 6, 2}, 96.0f, 289.0f, 0.0f, 64.0f},
        {{-7, 2, 16, 5}, -225.0f, 289.0f, 64.0f, 225.0f},
    };
    HouseGrassMesh grass(16, 16);
    for (const Case& c : cases) {
        float x0, x1, z0, z1, s0, s1, t0, t1;
        grass.GetPositions(c.rect, x0, x1, z0, z1);
        EXPECT_EQ((std::vector<float>{x0, x1, z0, z1}), (std::vector<float>{c.x0, c.x1, c.z0, c.z1}));
        grass.GetTexCoords(c.rect, s0, s1, t0, t1);
        EXPECT_FLOAT_EQ(s0, c.x0 / 96.0f);
        EXPECT_FLOAT_EQ(s1, c.x1 / 96.0f);
        EXPECT_FLOAT_EQ(t0, c.z0 / 96.0f);
        EXPECT_FLOAT_EQ(t1, c.z1 / 96.0f);
    }

    // The built mesh: one quad over the lot at ground height, under
    // everything, both sides drawn, pushed back in depth, in the tint.
    grass.ApplyDayNightTint(0xFF405060u);
    grass.Refresh(NewRecord());
    ASSERT_NE(grass.GetMesh(), nullptr);
    EXPECT_EQ(Positions(*grass.GetMesh()),
              (std::vector<float>{-225, 0, -289, 289, 0, -289, -225, 0, 225, 289, 0, 225}));
    EXPECT_EQ(grass.GetMesh()->GetColor(), 0xFF405060u);
    auto* appearance = dynamic_cast<::m3g::Appearance*>(grass.GetMesh()->GetAppearance(0));
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->GetLayer(), -20);
    EXPECT_EQ(appearance->GetLODBias(), -2.0f);
    EXPECT_EQ(appearance->GetPolygonMode()->GetCulling(), ::m3g::PolygonMode::CULL_NONE);
    EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthTestEnabled());
    EXPECT_TRUE(appearance->GetCompositingMode()->IsDepthWriteEnabled());
    EXPECT_EQ(appearance->GetCompositingMode()->GetDepthOffsetUnits(), 5.0f);
    // (The fixture mounts no textures: the texture's filters are the
    // render tests' to show.)
    grass.ApplyDayNightTint(0xFF102030u);
    EXPECT_EQ(grass.GetMesh()->GetColor(), 0xFF102030u);

    // Lots without tiles, or past the floors' bound, have no grass.
    for (const auto& [width, height] : {std::pair{0, 18}, {18, -4}, {AbstractFloorMesh::kMaxFloorSide + 1, 4}}) {
        HouseGrassMesh none(width, height);
        none.Refresh(PoolRecord({{0, 0, 1, 1}}));
        EXPECT_EQ(none.GetMesh(), nullptr) << width << " x " << height;
    }
}

TEST_F(HouseGeneratedMeshesTest, AtticFloorsCoverTheGroundRoomsAnUpperStoreyLeavesOpen)
{
    struct Case {
        const char* what;
        int32_t storeys;
        std::vector<Footprint> rooms;
        // Entry k: storey k + 1's rectangles (empty: no attic floor).
        std::vector<std::vector<Rect>> attic;
    };
    const Case cases[] = {
        {"one storey has none", 1, {Footprint(0, 0, 0, 4, 4)}, {}},
        {"the half storey 1 leaves open",
         2,
         {Footprint(0, 0, 0, 4, 4), Footprint(1, 0, 0, 2, 4)},
         {{{2, 0, 2, 4}}}},
        {"an upper storey over every ground tile has none",
         2,
         {Footprint(0, 0, 0, 4, 4), Footprint(1, 0, 0, 4, 4)},
         {{}}},
        {"an L of two ground rooms under an empty storey",
         2,
         {Footprint(0, 0, 0, 4, 4), Footprint(0, 4, 0, 3, 6)},
         {{{0, 0, 7, 4}, {4, 4, 3, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<HouseRecord> record = NewRecord(c.storeys);
        for (const Footprint& room : c.rooms)
            AddRoom(record, room);
        House& house = Build(record);
        HouseAtticMesh* attic = house.GetAttic();
        ASSERT_NE(attic, nullptr);
        ASSERT_EQ(attic->GetSubmeshes().size(), c.attic.size());
        for (size_t k = 0; k < c.attic.size(); ++k) {
            const int32_t storey = int32_t(k) + 1;
            EXPECT_EQ(attic->GetSubmeshes()[k] != nullptr, !c.attic[k].empty()) << "storey " << storey;
            // The storey's rectangles again, as its refresh builds them.
            attic->Refresh(record, storey);
            std::vector<Rect> rects;
            attic->GenerateFloorQuads(rects);
            EXPECT_EQ(rects, c.attic[k]) << "storey " << storey;
            EXPECT_EQ(attic->GetFloorHeight(), 96.0f * float(storey));
        }
        // Shown only while its storey is displayed.
        for (int32_t displayed = 0; displayed <= c.storeys; ++displayed) {
            attic->UpdateCameraPos(displayed);
            for (size_t k = 0; k < attic->GetSubmeshes().size(); ++k) {
                if (attic->GetSubmeshes()[k]) {
                    EXPECT_EQ(attic->GetSubmeshes()[k]->IsVisible(), displayed == int32_t(k) + 1)
                        << "storey " << k + 1 << " displayed " << displayed;
                }
            }
        }
        if (!c.attic.empty() && !c.attic[0].empty()) {
            ASSERT_NE(attic->GetMesh(), nullptr);
            EXPECT_EQ(attic->GetMesh()->GetAppearance(0)->GetLayer(), -6);
            // The vertices lie at the storey's height.
            const std::vector<float> points = Positions(*attic->GetMesh());
            for (size_t i = 1; i < points.size(); i += 3)
                EXPECT_EQ(points[i], 96.0f);
        }
    }
}

TEST_F(HouseGeneratedMeshesTest, AtticRefreshOfAStoreyFollowsItsRooms)
{
    std::shared_ptr<HouseRecord> record = NewRecord(2);
    AddRoom(record, Footprint(0, 0, 0, 4, 4));
    House& house = Build(record);
    HouseAtticMesh* attic = house.GetAttic();
    ASSERT_EQ(attic->GetSubmeshes().size(), 1u);
    ASSERT_NE(attic->GetSubmeshes()[0], nullptr);

    // A room added on storey 1 over the whole ground floor: the storey's
    // refresh takes its attic floor away.
    AddRoom(record, Footprint(1, 0, 0, 4, 4));
    m_World.ClearAndPaintHouseAttributes(record, false, true);
    attic->Refresh(record, 1);
    ASSERT_EQ(attic->GetSubmeshes().size(), 1u);
    EXPECT_EQ(attic->GetSubmeshes()[0], nullptr);
    EXPECT_EQ(attic->GetMesh(), nullptr) << "the batch went with its last submesh";

    // A damaged storey count: only the storeys the world has tiles for get
    // an entry.
    record->SetFloors(1000000);
    attic->Refresh(record, 0);
    EXPECT_EQ(attic->GetSubmeshes().size(), size_t(m_World.GetAttributeLayerCount() - 1));

    // No world: no tile is floor.
    HouseAtticMesh detached(nullptr);
    detached.Refresh(TwoRoomRecord(2), 0);
    ASSERT_EQ(detached.GetSubmeshes().size(), 1u);
    EXPECT_EQ(detached.GetSubmeshes()[0], nullptr);
}

TEST_F(HouseGeneratedMeshesTest, GrassAndAtticFloorsOverTheHouseShapes)
{
    // The grass of a 16 x 16 lot (columns -7 to 8, rows -9 to 6) around the
    // shape's pools; the attic floor of each upper storey.
    struct Case {
        const char* id;
        std::vector<Rect> grass;
        std::vector<std::vector<Rect>> attic;
    };
    const std::vector<Rect> wholeLot = {{-7, -9, 16, 16}};
    const Case cases[] = {
        {"HOUSE_SHAPE_ONE_ROOM", wholeLot, {}},
        {"HOUSE_SHAPE_COURTYARD", wholeLot, {}},
        // Storey 1 leaves the ground room's last column open.
        {"HOUSE_SHAPE_TWO_STOREYS", wholeLot, {{{3, 0, 1, 4}}}},
        {"HOUSE_SHAPE_LONE_POOL", {{-7, -9, 16, 9}, {-7, 0, 7, 3}, {4, 0, 5, 3}, {-7, 3, 16, 4}}, {}},
        // Two pools side by side leave no grass between them; the third,
        // one row deep beside the second, splits its row alone.
        {"HOUSE_SHAPE_POOL_GROUP",
         {{-7, -9, 16, 9},
          {-7, 0, 7, 1},
          {6, 0, 3, 1},
          {-7, 1, 7, 1},
          {8, 1, 1, 1},
          {-7, 2, 7, 1},
          {6, 2, 3, 1},
          {-7, 3, 16, 4}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::shared_ptr<HouseRecord> record = ShapeRecord(c.id);
        ASSERT_TRUE(record);
        HouseGrassMesh grass(16, 16);
        grass.Refresh(record);
        std::vector<Rect> rects;
        grass.GenerateFloorQuads(rects);
        EXPECT_EQ(rects, c.grass);

        HouseAtticMesh* attic = Build(record).GetAttic();
        ASSERT_EQ(attic->GetSubmeshes().size(), c.attic.size());
        for (size_t k = 0; k < c.attic.size(); ++k) {
            attic->Refresh(record, int32_t(k) + 1);
            rects.clear();
            attic->GenerateFloorQuads(rects);
            EXPECT_EQ(rects, c.attic[k]) << "storey " << k + 1;
        }
    }
}

} // namespace
} // namespace qf::app
