// Tests of the house's walls: faces and their rooms, panels tile by tile with
// door and window openings, textures, tint, appearance, the cut-away from
// the camera, the objects on a wall and picking.
#include "house/live/VertexColour.h"
#include "house/live/RoomWall.h"

#include "buildmode/IBuildMode.h"
#include "definitions/StoredEnumTestSupport.h"
#include "house/CameraRay.h"
#include "house/gen/HGFacingColour3D.h"
#include "house/live/HouseTestSupport.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/RoomRecord.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace qf::app::test {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The fixture's scene with its objects visitable, as the game's scene has
// them: the walls find what stands on them through the visit.
class RoomWallTestScene final : public IPlacedObjectScene {
public:
    // The wrapped scene is borrowed and must outlive this one.
    explicit RoomWallTestScene(FootprintTestScene& base) : m_Base(base) {}
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_Base.GetZebWorld(); }
    bool IsHouseMode() const override { return true; }
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool picked) const override
    {
        return m_Base.GetObjectAtByType(type, tile, picked);
    }
    MapObject* GetObjectAt(const Tile& tile, bool withModel) const override
    {
        return m_Base.GetObjectAt(tile, withModel);
    }
    uint32_t GetObjectChangeCounter() const override { return m_Base.GetObjectChangeCounter(); }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        // Reads the list as it is at the time of the visit, so tests add and remove objects by
        // editing the base scene's list. The visitor must not change that list while it runs.
        for (MapObject* object : m_Base.m_Objects)
            visit(*object);
    }

private:
    FootprintTestScene& m_Base;
};

// Build mode as the walls ask it: only its state.
class RoomWallTestBuildMode final : public IBuildMode {
public:
    int GetState() const override { return kStateActive; }
    void SetCameraTarget(const Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject*) override {}
};

// A window whose footprint spans the wall, covering the tile across it too.
class RoomWallSpanningWindow final : public MapObject {
public:
    // The window is placed by its own tile, and the type's flags are copied because nothing else
    // sets them for an object made by hand.
    RoomWallSpanningWindow(const ObjectType* type, const Tile& tile, const Tile& across)
        : MapObject(type->GetID(), Symbol()), m_Across(across)
    {
        SetObjectType(type);
        SetObjectFlags(type->GetFlags());
        SetPos(TileToWorld(tile));
        CenterObject();
    }
    // RoomWall::GetObjectAt wants one object that covers the tiles on both sides of the wall, so
    // the tile across is reported as covered too.
    bool ContainsTile(const Tile& tile) const override { return MapObject::ContainsTile(tile) || tile == m_Across; }

private:
    Tile m_Across;
};

// One quad of a wall mesh in wall space, with its first texture coordinates.
struct RoomWallQuad {
    // x runs along the wall from its start, heights are above the wall's origin, and z is 2 or -2
    // depending on the face.
    float m_X0, m_X1, m_Top, m_Bottom, m_Z;
    float m_ULeft, m_URight, m_VTop, m_VBottom;
};

// A panel's height span and its texture's v span.
struct RoomWallSpan {
    float m_Top, m_Bottom, m_VTop, m_VBottom;
};

// Positions pass through the wall's matrix and back, so values are compared with a small
// tolerance.
inline constexpr float kRoomWallNear = 1e-4f;

// Colour words in Color byte order, multiplied channel by channel.
inline uint32_t RoomWallTestModulate(uint32_t a, uint32_t b)
{
    // The lowest byte is red and the highest alpha: 0xFF604020 reads as red 0x20, green 0x40, blue
    // 0x60.
    const auto colour = [](uint32_t w) {
        return qf::Color(uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24));
    };
    const qf::Color m = qf::Color::Modulate(colour(a), colour(b));
    return uint32_t(m.m_A) << 24 | uint32_t(m.m_B) << 16 | uint32_t(m.m_G) << 8 | m.m_R;
}

// Fixture that puts walls of its own beside a house built by HouseTest. Wall() makes a wall
// without geometry, AddObject() and Show() fill the scene, and Quads() and Spans() read the panels
// back from the batcher, so tests compare what would be drawn and not what was passed in.
class RoomWallTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        // Made current after the base setup, so that this is the scene the walls find.
        IPlacedObjectScene::SetCurrent(&m_WallScene);
    }

    void TearDown() override
    {
        // A build mode used by a test is a local of its body and already gone here, so the pointer
        // is dropped before anything can ask it.
        IBuildMode::SetCurrent(nullptr);
        // The walls hold a raw pointer to the house, so they go while it still exists.
        m_Walls.clear();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        // The scene's list holds raw pointers to objects that m_Placed owns, so it is emptied
        // first.
        m_Scene.m_Objects.clear();
        m_Placed.clear();
        HouseTest::TearDown();
    }

    // A wall between two new corners of the built house.
    RoomWall& Wall(const Tile& from, const Tile& to)
    {
        // The wall's shared pointers keep the corners alive. The returned reference stays valid
        // when more walls are added, since the vector holds pointers and not the walls themselves.
        auto a = std::make_shared<RoomCorner>(m_House.get(), from);
        auto b = std::make_shared<RoomCorner>(m_House.get(), to);
        m_Walls.push_back(std::make_shared<RoomWall>(m_House.get(), a, b));
        return *m_Walls.back();
    }

    // Raising the change count is what makes a wall scan the scene again; pushing the object alone
    // would leave its cached list as it was.
    void Show(MapObject* object)
    {
        m_Scene.m_Objects.push_back(object);
        ++m_Scene.m_ObjectChangeCounter;
    }

    // A shipped object in the scene.
    MapObject* AddObject(const char* type, const Tile& tile, int facing)
    {
        // The reference in m_Placed keeps the object alive until TearDown, even after a test takes
        // it out of the scene.
        m_Placed.push_back(Place(type, tile, facing));
        Show(m_Placed.back().get());
        return m_Placed.back().get();
    }

    // The mask -1 keeps the bits already on the tile and the given ones are added.
    void Paint(const Tile& tile, uint32_t bits) { m_World.SetAttribute(tile, -1, int(bits)); }

    // Marks the footprint of each room of the record as room floor. The tests that cut walls away
    // by camera call this after Build.
    void PaintRoomFloors(const std::shared_ptr<HouseRecord>& record)
    {
        for (int i = 0; i < record->GetRoomCount(); ++i)
            m_World.PaintAttributes(record->GetRoom(i)->GetFootprint(), -1, int(ZebWorld::kAttributeRoomFloor));
    }

    // The surface table led by a textured wall, so that an id the table
    // lacks would fall back to something that draws.
    void LoadSurfacesLedByATexturedWall()
    {
        // A small table with one wall surface is built in memory, saved to a temporary folder and
        // mounted, so that it loads the same way as the shipped table.
        serialization::Database database;
        test::AddStoredEnum(database, "SurfaceType", {"WallInterior"});
        serialization::Object entry = test::AppendObject(test::ObjectArray(database.GetRoot(), "surfaces"));
        entry.Set("surfaceid", Symbol("SURFACE_WALL_TEST_LEADING"));
        entry.Set<int32_t>("type", 0);
        entry.Set("texture", "wall_test_leading");
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        // The ASSERT macros need a void function, and a failure leaves this helper but not the
        // test that called it.
        ASSERT_TRUE(database.Save(stream));
        const std::string folder = zt::MakeTempDir("wall_surfaces");
        ASSERT_TRUE(zt::WriteFile(folder + "/surfaces.sb",
                                  std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/wall_test_surfaces");
        // One table at a time: the old one clears the instance as it goes.
        m_Surfaces.reset();
        m_Surfaces = std::make_unique<SurfaceData>();
        // Order matters: the test table goes in first so that its textured entry leads. The last
        // assertion proves that an unknown id does resolve to that entry, without which the
        // unknown surface case further down would prove nothing.
        m_Surfaces->AddDatabase(CString("/wall_test_surfaces/surfaces.sb"));
        m_Surfaces->AddDatabase(CString("/content_footprint/data/surfaces.sb"));
        ASSERT_EQ(m_Surfaces->GetSurface(Symbol("SURFACE_WALL_NOT_SHIPPED"))->m_Id, Symbol("SURFACE_WALL_TEST_LEADING"));
    }

    // The quads of one of the wall's submeshes, read back from the batch.
    std::vector<RoomWallQuad> Quads(const RoomWall& wall, RoomWall::Slot slot)
    {
        std::vector<RoomWallQuad> quads;
        const MeshBatcher::SubmeshPointer& submesh = wall.GetSubmesh(slot);
        ::m3g::Mesh* mesh = m_House->GetBatcher().GetMesh(wall.GetTextureID(slot));
        // A slot without a submesh, mesh or indices reads as no quads, which is what a test
        // expects for an empty slot.
        if (!submesh || mesh == nullptr || submesh->GetIndexBuffer() == nullptr)
            return quads;
        const auto& indices = submesh->GetIndexBuffer()->GetIndices();
        if (indices.IsEmpty())
            return quads;
        const unsigned short* begin = indices.Data();
        const unsigned short* end = begin + indices.Length();
        // The submeshes of one texture share a vertex buffer, so the wall's own part is found from
        // the lowest and highest index it uses. Indices from 12 to 23 mean 12 vertices from 12 on,
        // or three quads.
        const int first = *std::min_element(begin, end);
        const int count = *std::max_element(begin, end) - first + 1;
        float scaleBias[4];
        std::vector<float> positions(size_t(count) * 3);
        std::vector<float> coords(size_t(count) * 2);
        mesh->GetVertexBuffer()->GetPositions(scaleBias)->Get(first, count, positions.data());
        mesh->GetVertexBuffer()->GetTexCoords(0, scaleBias)->Get(first, count, coords.data());
        // Back into wall space.
        const Vectormath::Aos::Matrix4& transform = wall.GetTransform();
        // The matrix has unit axes at right angles, so taking off the origin and projecting on the
        // axes undoes it without a matrix inverse.
        const Vector3 origin = transform.getCol3().getXYZ();
        const auto local = [&](int i) {
            const Vector3 p = Vector3(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]) - origin;
            return Vector3(dot(transform.getCol0().getXYZ(), p), dot(transform.getCol1().getXYZ(), p),
                           dot(transform.getCol2().getXYZ(), p));
        };
        // Steps by the four vertices of a quad and relies on the order FillPanel writes: q is top
        // left, q + 3 bottom right. Tops use another layout, so tests look just at their number.
        for (int q = 0; q + 3 < count; q += 4) {
            const Vector3 a = local(q);
            const Vector3 d = local(q + 3);
            // The left u and top v come from the first vertex, the right u from the second, and
            // the bottom v, at 2 * q + 5, from the third.
            quads.push_back({a.getX(), d.getX(), a.getY(), d.getY(), a.getZ(), coords[2 * q], coords[2 * q + 2],
                             coords[2 * q + 1], coords[2 * q + 5]});
        }
        return quads;
    }

    // The full and cut spans of the tile from x0 to x0 + 32.
    std::vector<RoomWallSpan> Spans(const RoomWall& wall, RoomWall::Slot slot, float x0)
    {
        std::vector<RoomWallSpan> spans;
        // Keeps the quads that lie wholly inside the tile. With x0 = 32 on a three-tile wall, the
        // panels of the first and last tile drop out.
        for (const RoomWallQuad& quad : Quads(wall, slot))
            if (quad.m_X0 >= x0 - kRoomWallNear && quad.m_X1 <= x0 + 32.0f + kRoomWallNear)
                spans.push_back({quad.m_Top, quad.m_Bottom, quad.m_VTop, quad.m_VBottom});
        return spans;
    }

    // Wraps the base fixture's scene, so changes made to m_Scene show through both.
    RoomWallTestScene m_WallScene{m_Scene};
    std::vector<std::shared_ptr<RoomWall>> m_Walls;
    std::vector<qf::Ref<MapObject>> m_Placed;
};

// Checks that the outer tiles are trimmed by 2 units at the wall's ends, in position and in
// texture alike, and that the variant follows the tile's column and row.
TEST_F(RoomWallTest, EndTilesLeaveTheCornerPostsTwoUnits)
{
    struct Case {
        Tile m_From, m_To;
        int m_FirstVariant, m_LastVariant;
        float m_Right;
    };
    // The variant is (column + row + 1000) % 3, so tile (1, 0) gives 2 and tile (2, 0) gives 0.
    // The last wall has tiles with 1, 2 and 0, and its right edge is at 64 + 30 = 94.
    const Case cases[] = {
        {{1, 0, 0}, {2, 0, 0}, 2, 2, 30.0f},
        {{0, 0, 0}, {1, 0, 0}, 1, 1, 30.0f},
        {{2, 0, 0}, {3, 0, 0}, 0, 0, 30.0f},
        {{0, 1, 0}, {0, 2, 0}, 2, 2, 30.0f},
        {{0, 0, 0}, {3, 0, 0}, 1, 0, 94.0f},
    };
    Build(TwoRoomRecord());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_From.m_X << "," << c.m_From.m_Z << " to " << c.m_To.m_X << ","
                                        << c.m_To.m_Z);
        RoomWall& wall = Wall(c.m_From, c.m_To);
        wall.CreateGeometry();
        EXPECT_EQ(wall.GetFirstVariant(), c.m_FirstVariant);
        EXPECT_EQ(wall.GetLastVariant(), c.m_LastVariant);
        // The cut face is included because the low band must be trimmed like the full panels. The
        // first quad gives the left edge and the last one the right.
        for (const RoomWall::Slot slot : {RoomWall::FACE0_FULL, RoomWall::FACE1_FULL, RoomWall::FACE0_CUT}) {
            const std::vector<RoomWallQuad> quads = Quads(wall, slot);
            ASSERT_FALSE(quads.empty());
            EXPECT_NEAR(quads.front().m_X0, 2.0f, kRoomWallNear);
            EXPECT_NEAR(quads.back().m_X1, c.m_Right, kRoomWallNear);
            EXPECT_NEAR(quads.front().m_Z, slot == RoomWall::FACE1_FULL ? -2.0f : 2.0f, kRoomWallNear);
        }
        // The trimmed sixteenth is left out of the texture too; side 1 shows
        // the same third mirrored.
        const float third = float(c.m_FirstVariant) / 3.0f;
        // In the three-tile case as well, the front quad belongs to the first tile, so the first
        // variant applies to it.
        const RoomWallQuad face0 = Quads(wall, RoomWall::FACE0_FULL).front();
        const RoomWallQuad face1 = Quads(wall, RoomWall::FACE1_FULL).front();
        // Two units of 32 are a sixteenth of the tile, and the tile shows a third of the texture.
        // Variant 2 therefore starts at 2/3 + 0.0625/3 = 0.6875.
        EXPECT_NEAR(face0.m_ULeft, third + 0.0625f / 3.0f, kRoomWallNear);
        EXPECT_NEAR(face1.m_ULeft, -face0.m_ULeft, kRoomWallNear);
        EXPECT_NEAR(face1.m_URight, -face0.m_URight, kRoomWallNear);
    }
}

// Puts each kind of opening in the middle of a three-tile wall and compares the height and texture
// spans of that tile on both faces, full and cut down. The middle tile is used because no end
// trimming touches it.
TEST_F(RoomWallTest, TileOpeningsShapeThePanels)
{
    // The door without bits places the same object as the door case but leaves the tile attributes
    // clear, to show that the object alone does not make an opening.
    enum Opening { kPlain, kDoor, kDoorWithoutBits, kWindow };
    struct Case {
        const char* m_Name;
        Opening m_Opening;
        std::vector<RoomWallSpan> m_Full;
        std::vector<RoomWallSpan> m_Cut;
        int m_CutTops;
    };
    // Texture v is 1 at the top of the storey and 0 at the floor, so a height of 80 sits at 80/96,
    // about 0.8333.
    const float sixth = 80.0f / 96.0f;
    // The window spans follow from a sill at 38 and a height of 42, with the upper panel listed
    // first because it is written first. The cut band is 12 high, hence v = 12/96 = 0.125.
    const Case cases[] = {
        {"plain", kPlain, {{96, 0, 1, 0}}, {{12, 0, 0.125f, 0}}, 3},
        // The door leaves a gap in the low wall and a panel from its top.
        {"door", kDoor, {{96, 80, 1, sixth}}, {}, 2},
        {"door on tiles without the door bit", kDoorWithoutBits, {{96, 0, 1, 0}}, {{12, 0, 0.125f, 0}}, 3},
        {"window", kWindow, {{96, 80, 1, sixth}, {38, 0, 38.0f / 96.0f, 0}}, {{12, 0, 0.125f, 0}}, 3},
    };
    Build(TwoRoomRecord());
    // The middle tile of the wall along room A's side at row 4.
    const Tile inside(1, 3, 0);
    // The wall along row 4 runs on the edge between rows 3 and 4, so these two tiles face each
    // other across it.
    const Tile outside(1, 4, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Scene.m_Objects.clear();
        ++m_Scene.m_ObjectChangeCounter;
        // Clears the door bit 0x2 and window bit 0x4 left by the case before and keeps the rest of
        // the attributes.
        m_World.SetAttribute(inside, ~0x6, 0);
        m_World.SetAttribute(outside, ~0x6, 0);
        if (c.m_Opening == kDoor || c.m_Opening == kDoorWithoutBits)
            AddObject("OBJECT_DOOR_BASIC", inside, 1);
        if (c.m_Opening == kDoor) {
            Paint(inside, 0x2);
            Paint(outside, 0x2);
        }
        if (c.m_Opening == kWindow) {
            // Placed on the outside tile and told to cover the inside one, so that both tiles of
            // the pair find the same object.
            m_Placed.push_back(qf::Ref<MapObject>(new RoomWallSpanningWindow(Type("OBJECT_WINDOW_BASIC"), outside, inside)));
            Show(m_Placed.back().get());
            Paint(inside, 0x4);
            Paint(outside, 0x4);
        }
        // A new wall for each case starts with no object list or geometry from the last one.
        RoomWall& wall = Wall(Tile(0, 4, 0), Tile(3, 4, 0));
        wall.CreateGeometry();
        for (const RoomWall::Slot slot : {RoomWall::FACE0_FULL, RoomWall::FACE1_FULL, RoomWall::FACE0_CUT,
                                          RoomWall::FACE1_CUT}) {
            const bool full = slot == RoomWall::FACE0_FULL || slot == RoomWall::FACE1_FULL;
            const std::vector<RoomWallSpan>& expected = full ? c.m_Full : c.m_Cut;
            const std::vector<RoomWallSpan> spans = Spans(wall, slot, 32.0f);
            // The sizes must match before the loop indexes the expected spans.
            ASSERT_EQ(spans.size(), expected.size()) << slot;
            for (size_t i = 0; i < spans.size(); ++i) {
                EXPECT_NEAR(spans[i].m_Top, expected[i].m_Top, kRoomWallNear) << slot;
                EXPECT_NEAR(spans[i].m_Bottom, expected[i].m_Bottom, kRoomWallNear) << slot;
                EXPECT_NEAR(spans[i].m_VTop, expected[i].m_VTop, kRoomWallNear) << slot;
                EXPECT_NEAR(spans[i].m_VBottom, expected[i].m_VBottom, kRoomWallNear) << slot;
            }
        }
        // The full tops stay at three even with a door, since the panel above it has a cap; the
        // cut tops lose one there.
        EXPECT_EQ(Quads(wall, RoomWall::TOPS_FULL).size(), 3u);
        EXPECT_EQ(int(Quads(wall, RoomWall::TOPS_CUT).size()), c.m_CutTops);
    }
}

// Checks the texture key of both faces for the places a wall can stand, plus the attic and
// exterior flags. The keys are asked of the faces directly, so no geometry is built.
TEST_F(RoomWallTest, FacesTakeTheirRoomAtticOrOutsideTextures)
{
    LoadSurfacesLedByATexturedWall();
    // Two storeys give the rooms an attic above them, which the cases on storey 1 need.
    std::shared_ptr<HouseRecord> record = TwoRoomRecord(2);
    // A room of a surface the table does not hold.
    record->AddRoom(Footprint(0, 8, 8, 2, 2), Symbol(kFloor), Symbol("SURFACE_WALL_NOT_SHIPPED"));
    House& house = Build(record);
    const MeshBatcher::TextureID paper("texture_paper_blue.m3g");
    const MeshBatcher::TextureID attic("texture_atic_walls.m3g");
    struct Case {
        const char* m_Name;
        Tile m_From, m_To;
        MeshBatcher::TextureID m_Face[2];
        bool m_Attic, m_Exterior;
    };
    // Face 0 looks along the normal: towards -x for a wall along +z and towards +z for one along
    // +x. At column 0 it is therefore outside, while at row 8 it looks into the room with the
    // unknown surface and must get an empty key, not the table's leading texture.
    const Case cases[] = {
        {"between rooms A and B", {4, 0, 0}, {4, 4, 0}, {paper, paper}, false, false},
        {"room A's outside wall", {0, 0, 0}, {0, 4, 0}, {house.GroundFloorExteriorTextureId(), paper}, false, true},
        {"over room A", {0, 2, 1}, {4, 2, 1}, {attic, attic}, true, false},
        {"over room A's outside wall", {0, 0, 1}, {4, 0, 1}, {attic, house.TopFloorExteriorTextureId()}, true, true},
        {"unknown surface", {8, 8, 0}, {10, 8, 0}, {MeshBatcher::TextureID(), house.GroundFloorExteriorTextureId()},
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        RoomWall& wall = Wall(c.m_From, c.m_To);
        EXPECT_EQ(wall.GetFace(0).GetTextureID(house), c.m_Face[0]);
        EXPECT_EQ(wall.GetFace(1).GetTextureID(house), c.m_Face[1]);
        EXPECT_EQ(wall.IsAttic(), c.m_Attic);
        EXPECT_EQ(wall.IsExterior(), c.m_Exterior);
    }
    // A storey added above makes the top storey's outside a middle one.
    record->SetFloors(3);
    // The house is not built again: storey 1 is the top of two but a middle one of three, and the
    // key follows the record's current storey count.
    EXPECT_EQ(Wall(Tile(0, 0, 1), Tile(4, 0, 1)).GetFace(1).GetTextureID(house), house.MiddleFloorExteriorTextureId());
}

// Checks two results per face: the colours written to its vertices, and the tint given to an
// object hanging on it. One wall stands between room A and the outside, the other above it between
// the attic and the outside.
TEST_F(RoomWallTest, FaceTintsByRoomAtticAndOutside)
{
    House& house = Build(TwoRoomRecord(2));
    // The channels differ from one another, so a mix-up of red and blue would show.
    const uint32_t roomTint = 0xFF204060u;
    house.GetRooms()[0]->SetDayNightTint(roomTint, roomTint);
    const uint32_t given = 0xFF80C0E0u;
    RoomWall& roomAndOutside = Wall(Tile(0, 0, 0), Tile(4, 0, 0));
    RoomWall& atticAndOutside = Wall(Tile(0, 0, 1), Tile(4, 0, 1));
    // An opaque grey: the same word as an engine colour and as ARGB.
    const uint32_t exterior = HGFacingColour3D(Vector3(0.0f, 0.0f, -1.0f), 0);
    struct Case {
        const char* m_Name;
        RoomWall* m_Wall;
        int m_Side;
        uint32_t m_Vertices;
        // Object tints are in Color byte order.
        uint32_t m_ObjectTint;
    };
    // The room tint with red and blue exchanged, as it reads in Color byte order.
    const uint32_t swapped = 0xFF604020u;
    // Keeps alpha and green in place and exchanges the lowest byte with the third.
    const uint32_t exteriorSwapped = (exterior & 0xFF00FF00u) | (exterior & 0xFFu) << 16 | (exterior >> 16 & 0xFFu);
    const uint32_t modulated = RoomWallTestModulate(exteriorSwapped, given);
    // In a room the object takes the room's tint whatever its own colour, outside its colour is
    // multiplied by the facing shade, and in the attic it keeps the colour it was given.
    const Case cases[] = {
        {"room face", &roomAndOutside, 0, roomTint, swapped},
        {"outside face", &roomAndOutside, 1, exterior, modulated},
        {"attic face keeps its colours", &atticAndOutside, 0, 0xFFFFFFFFu, given},
        {"outside over the attic", &atticAndOutside, 1, exterior, modulated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        RoomWall& wall = *c.m_Wall;
        // Two cases share each wall, so building again makes the second start from fresh vertex
        // colours.
        wall.CreateGeometry();
        EXPECT_EQ(wall.GetExteriorVertexColour(), exterior);
        // The same tint is sent to each face on purpose: the outside must still show its facing
        // shade and the attic must stay white.
        wall.SetDayNightTint(c.m_Side, roomTint);
        // Both the full and the cut panel of the side are read, as a tint that reached one of them
        // alone would show up when the wall is cut away.
        for (const RoomWall::Slot slot : {c.m_Side == 0 ? RoomWall::FACE0_FULL : RoomWall::FACE1_FULL,
                                          c.m_Side == 0 ? RoomWall::FACE0_CUT : RoomWall::FACE1_CUT}) {
            uint32_t count = 0;
            uint32_t* colours = nullptr;
            house.GetBatcher().GetVertexColours(wall.GetSubmesh(slot), wall.GetTextureID(slot), colours, count);
            // Without vertices the loop below would pass without comparing anything.
            ASSERT_NE(colours, nullptr);
            ASSERT_GT(count, 0u);
            for (uint32_t i = 0; i < count; ++i)
                EXPECT_EQ(ARGBFromVertexColour(colours[i]), c.m_Vertices) << i;
        }
        EXPECT_EQ(wall.GetFace(c.m_Side).GetTint(given), c.m_ObjectTint);
    }
}

// Compares the appearance asked for with the one recorded and the slots actually visible, with and
// without walls forced to show.
TEST_F(RoomWallTest, AppearanceFollowsTheForcedWallMode)
{
    using A = BaseWall::WallAppearance;
    struct Case {
        bool m_Forced;
        A m_Asked;
        A m_Shown;
        bool m_Full, m_Tops, m_Cut;
    };
    // Forced walls are full whatever is asked, yet a request without a top is still honoured. Cut
    // tops go with the cut faces, so one flag covers the three cut slots.
    const Case cases[] = {
        {false, BaseWall::WALL_FULL, BaseWall::WALL_FULL, true, true, false},
        {false, BaseWall::WALL_FULL_NO_TOP, BaseWall::WALL_FULL_NO_TOP, true, false, false},
        {false, BaseWall::WALL_CUT, BaseWall::WALL_CUT, false, false, true},
        {false, BaseWall::WALL_HIDDEN, BaseWall::WALL_HIDDEN, false, false, false},
        {true, BaseWall::WALL_CUT, BaseWall::WALL_FULL, true, true, false},
        {true, BaseWall::WALL_HIDDEN, BaseWall::WALL_FULL, true, true, false},
        {true, BaseWall::WALL_FULL_NO_TOP, BaseWall::WALL_FULL_NO_TOP, true, false, false},
    };
    House& house = Build(TwoRoomRecord());
    RoomWall& wall = Wall(Tile(0, 4, 0), Tile(3, 4, 0));
    wall.CreateGeometry();
    // The cases run on one wall in turn, so each request must also undo what the case before it
    // showed.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "forced " << c.m_Forced << ", asked " << c.m_Asked);
        house.ForceShowWalls(c.m_Forced);
        wall.Show(c.m_Asked);
        EXPECT_EQ(wall.GetAppearance(), c.m_Shown);
        // An empty slot counts as not visible, which keeps a missing submesh from being
        // dereferenced.
        const auto visible = [&wall](RoomWall::Slot slot) {
            return wall.GetSubmesh(slot) && wall.GetSubmesh(slot)->IsVisible();
        };
        EXPECT_EQ(visible(RoomWall::FACE0_FULL), c.m_Full);
        EXPECT_EQ(visible(RoomWall::FACE1_FULL), c.m_Full);
        EXPECT_EQ(visible(RoomWall::TOPS_FULL), c.m_Tops);
        for (const RoomWall::Slot slot : {RoomWall::FACE0_CUT, RoomWall::FACE1_CUT, RoomWall::TOPS_CUT})
            EXPECT_EQ(visible(slot), c.m_Cut) << slot;
    }
}

// Drives UpdateCameraPos with one camera position per case and checks the appearance it picks from
// the storey viewed, build mode and the room hidden behind the wall.
TEST_F(RoomWallTest, CutAwayByStoreyBuildModeAndCamera)
{
    struct Case {
        const char* m_Name;
        Tile m_From, m_To;
        int32_t m_Viewed;
        bool m_BuildMode;
        Point3 m_Camera;
        BaseWall::WallAppearance m_Expected;
    };
    // Room A spans rows 0-3 behind the wall at row 0 as seen from -z.
    const Point3 inFront(64.0f, 400.0f, -300.0f);
    // From this side room A lies between the camera and the wall at row 0, so the wall hides none
    // of its floor and stays full.
    const Point3 behind(64.0f, 400.0f, 1000.0f);
    // Storeys are decided against the viewed one: a wall above is hidden, a wall below is full
    // without its top. In build mode the camera no longer cuts room walls, and attic walls are cut
    // where they face the outside.
    const Case cases[] = {
        {"storey above the one viewed", {0, 0, 1}, {4, 0, 1}, 0, false, inFront, BaseWall::WALL_HIDDEN},
        {"storey below the one viewed", {0, 0, 0}, {4, 0, 0}, 1, false, inFront, BaseWall::WALL_FULL_NO_TOP},
        {"hiding room A's floor", {0, 0, 0}, {4, 0, 0}, 0, false, inFront, BaseWall::WALL_CUT},
        {"seen from behind room A", {0, 0, 0}, {4, 0, 0}, 0, false, behind, BaseWall::WALL_FULL},
        {"build mode keeps room walls", {0, 0, 0}, {4, 0, 0}, 0, true, inFront, BaseWall::WALL_FULL},
        {"build mode cuts outside attic walls", {0, 0, 1}, {4, 0, 1}, 1, true, behind, BaseWall::WALL_CUT},
        {"build mode keeps inner attic walls", {0, 2, 1}, {4, 2, 1}, 1, true, inFront, BaseWall::WALL_FULL},
    };
    std::shared_ptr<HouseRecord> record = TwoRoomRecord(2);
    Build(record);
    // Done after Build and before the walls are asked, because the cut-away looks for room floor
    // behind the wall.
    PaintRoomFloors(record);
    RoomWallTestBuildMode buildMode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Set again for each case, so that a case without build mode does not inherit it from an
        // earlier one.
        IBuildMode::SetCurrent(c.m_BuildMode ? &buildMode : nullptr);
        // A window set in the wall (facing -z, across it) fades with it.
        MapObject* window = AddObject("OBJECT_WINDOW_BASIC", Tile(1, c.m_From.m_Z, c.m_From.m_Floor), 3);
        RoomWall& wall = Wall(c.m_From, c.m_To);
        wall.CreateGeometry();
        CameraRay ray;
        ray.m_Start = c.m_Camera;
        // The camera comes as a list of rays, here a single one with just its start filled in.
        wall.UpdateCameraPos({ray}, c.m_Viewed);
        EXPECT_EQ(wall.GetAppearance(), c.m_Expected);
        // Build mode tells which objects stand on a wall; without it the
        // wall finds them by their tiles.
        if (!c.m_BuildMode) {
            // The comparison relies on the enum's order: hidden and cut come before WALL_FULL.
            EXPECT_EQ(window->GetRuntimeFlag(MapObject::kRuntimeFlagHidden), c.m_Expected < BaseWall::WALL_FULL);
        }
    }
}

// Shoots rays along +x at a wall along +z and checks hit or miss, the tile named and the distance.
// The box picked keeps its full height when the wall is cut down, so a ray at height 48 still hits
// unless just visible walls count.
TEST_F(RoomWallTest, PickingHitsShownWallsAndNamesTheTile)
{
    struct Case {
        const char* m_Name;
        BaseWall::WallAppearance m_Appearance;
        bool m_VisibleOnly;
        float m_Y, m_Z;
        bool m_Hit;
        int32_t m_Row;
    };
    // Rows come from z over 32: 2.8 * 32 lands in row 2. At 96.005 the ray is slightly past the
    // end at 96, and the hit still names the last tile, row 2, and not a row 3 that the wall does
    // not have. Height 100 is above the top at 96.
    const Case cases[] = {
        {"near the far end", BaseWall::WALL_FULL, true, 48.0f, 2.8f * 32.0f, true, 2},
        {"first tile", BaseWall::WALL_FULL, true, 48.0f, 16.0f, true, 0},
        {"within the tolerance past the end", BaseWall::WALL_FULL, true, 48.0f, 96.005f, true, 2},
        {"over the top", BaseWall::WALL_FULL, true, 100.0f, 48.0f, false, 0},
        {"cut, visible only", BaseWall::WALL_CUT, true, 48.0f, 48.0f, false, 0},
        {"cut, any", BaseWall::WALL_CUT, false, 48.0f, 48.0f, true, 1},
        {"hidden, visible only", BaseWall::WALL_HIDDEN, true, 48.0f, 48.0f, false, 0},
    };
    Build(TwoRoomRecord());
    // The shared wall of rooms A and B along +z, three tiles.
    RoomWall& wall = Wall(Tile(4, 0, 0), Tile(4, 3, 0));
    wall.CreateGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Sets the appearance directly; the wall's geometry is the same for all cases.
        wall.Show(c.m_Appearance);
        CameraRay ray;
        ray.m_Start = Point3(-100.0f, c.m_Y, c.m_Z);
        // A direction of unit length makes t a distance in world units.
        ray.m_Direction = Vector3(1.0f, 0.0f, 0.0f);
        float t = 0.0f;
        // Starts as a tile that cannot match, so a hit has to write it.
        Tile tile = Tile::NotSet;
        ASSERT_EQ(wall.Intersection(ray, t, tile, c.m_VisibleOnly), c.m_Hit);
        if (!c.m_Hit)
            continue;
        EXPECT_EQ(tile, Tile(4, c.m_Row, 0));
        // The wall's middle is at x = 4 * 32 = 128 and its near side 2 units before it. From x =
        // -100 that is 226.
        EXPECT_NEAR(t, 4.0f * 32.0f - 2.0f + 100.0f, 0.02f);
    }
}

// Changes a room's wall surface in its record and repaints. A wall that does not border the room
// must keep its submeshes, and one that does must change on that room's side alone.
TEST_F(RoomWallTest, RepaintMovesOnlyTheFaceOfThatRoom)
{
    House& house = Build(TwoRoomRecord());
    const House::RoomPointer roomA = house.GetRooms()[0];
    const House::RoomPointer roomB = house.GetRooms()[1];
    // Room A's outside wall at column 0: outside on face 0, room A on face 1.
    RoomWall& wall = Wall(Tile(0, 0, 0), Tile(0, 4, 0));
    wall.CreateGeometry();
    // Holds the submesh addresses along with the keys, so a panel removed and added again under
    // the same key would be noticed too.
    const auto snapshot = [&wall] {
        std::vector<std::pair<const ::m3g::Submesh*, MeshBatcher::TextureID>> slots;
        for (int slot = 0; slot < RoomWall::SLOT_COUNT; ++slot)
            slots.emplace_back(wall.GetSubmesh(RoomWall::Slot(slot)).get(), wall.GetTextureID(RoomWall::Slot(slot)));
        return slots;
    };
    const auto before = snapshot();
    // Room B really does get another surface; the wall ignores it because neither of its faces
    // belongs to that room.
    roomB->GetRecord()->SetWallSurface(Symbol(kExterior));
    wall.Repaint(roomB);
    EXPECT_EQ(snapshot(), before);

    roomA->GetRecord()->SetWallSurface(Symbol(kExterior));
    // Counts the quads of the face, to show later that the panels moved to the new texture
    // complete.
    const size_t verticesBefore = Quads(wall, RoomWall::FACE1_FULL).size();
    wall.Repaint(roomA);
    const MeshBatcher::TextureID brick("texture_wall_brick.m3g");
    // The full and the cut panel must change together, or the wall would switch paper when it is
    // cut away.
    EXPECT_EQ(wall.GetTextureID(RoomWall::FACE1_FULL), brick);
    EXPECT_EQ(wall.GetTextureID(RoomWall::FACE1_CUT), brick);
    // The outside face keeps the key it had before the repaint.
    EXPECT_EQ(wall.GetTextureID(RoomWall::FACE0_FULL), before[RoomWall::FACE0_FULL].second);
    EXPECT_EQ(Quads(wall, RoomWall::FACE1_FULL).size(), verticesBefore);
}

// Follows the dirty flag through a wall's life: set on a new wall, cleared by a rebuild, left
// clear by a refresh that finds nothing new and set again by one that finds another texture.
TEST_F(RoomWallTest, RoomsRefreshMarksTheWallOnlyWhenItsLookChanged)
{
    House& house = Build(TwoRoomRecord());
    RoomWall& wall = Wall(Tile(0, 0, 0), Tile(0, 4, 0));
    EXPECT_TRUE(wall.IsDirty());
    wall.DoRefreshGeometry();
    EXPECT_FALSE(wall.IsDirty());
    // Nothing has changed since the build, so asking again must not cause another one.
    wall.RefreshRooms();
    EXPECT_FALSE(wall.IsDirty());

    // Only the record is changed; the wall learns of it through RefreshRooms.
    house.GetRooms()[0]->GetRecord()->SetWallSurface(Symbol(kExterior));
    wall.RefreshRooms();
    EXPECT_TRUE(wall.IsDirty());
    // The rebuild keeps the appearance the camera gave.
    wall.Show(BaseWall::WALL_CUT);
    // Building ends by showing the wall full, so this passes because DoRefreshGeometry saves the
    // appearance first and applies it again.
    wall.DoRefreshGeometry();
    EXPECT_FALSE(wall.IsDirty());
    EXPECT_EQ(wall.GetAppearance(), BaseWall::WALL_CUT);
    ASSERT_TRUE(wall.GetSubmesh(RoomWall::FACE1_CUT));
    // The recorded appearance alone would not prove that the new cut panel was switched on.
    EXPECT_TRUE(wall.GetSubmesh(RoomWall::FACE1_CUT)->IsVisible());
    EXPECT_EQ(wall.GetTextureID(RoomWall::FACE1_FULL), MeshBatcher::TextureID("texture_wall_brick.m3g"));
}

// Counts the vertices batched under the paper texture to show that building twice does not leave
// two sets of panels, and that destroying gives back exactly what was added.
TEST_F(RoomWallTest, CreatingGeometryAgainReplacesItsOwnPanels)
{
    House& house = Build(TwoRoomRecord());
    const MeshBatcher::TextureID paper("texture_paper_blue.m3g");
    // A texture without a mesh counts as zero vertices. Other walls may share the mesh, which is
    // why the checks compare with the count taken beforehand.
    const auto batched = [&house, &paper] {
        ::m3g::Mesh* mesh = house.GetBatcher().GetMesh(paper);
        return mesh != nullptr ? mesh->GetVertexBuffer()->GetVertexCount() : 0;
    };
    // The wall runs between rooms A and B, which share this paper, so both faces count here.
    RoomWall& wall = Wall(Tile(4, 0, 0), Tile(4, 4, 0));
    const int before = batched();
    wall.CreateGeometry();
    const int once = batched();
    EXPECT_GT(once, before);
    wall.CreateGeometry();
    EXPECT_EQ(batched(), once);
    wall.DestroyGeometry();
    EXPECT_EQ(batched(), before);
}

// Feeds runs that no sound wall network would hold and expects no panels, no pick and no trouble
// from a camera update. These cases guard RunAxis and the length limit in CreateGeometry.
TEST_F(RoomWallTest, DamagedRunsBuildNothing)
{
    struct Case {
        const char* m_Name;
        Tile m_From, m_To;
        bool m_FindsRooms;
    };
    // The 300-tile run lies straight along +x, so it still finds a room beside it, but its length
    // is over the limit for building. The far corners are further apart than 32 bits can hold, and
    // at the grid's edge the tile across would be one below the smallest column.
    const Case cases[] = {
        {"length 0", {2, 2, 0}, {2, 2, 0}, false},
        {"diagonal", {0, 0, 0}, {3, 3, 0}, false},
        {"backwards", {4, 0, 0}, {0, 0, 0}, false},
        {"across storeys", {0, 0, 0}, {4, 0, 1}, false},
        {"longer than any lot", {0, 0, 0}, {300, 0, 0}, true},
        {"far corners", {-2147483647, 0, 0}, {2147483647, 0, 0}, false},
        {"at the grid's edge", {std::numeric_limits<int32_t>::min(), 0, 0}, {std::numeric_limits<int32_t>::min(), 3, 0},
         false},
    };
    Build(TwoRoomRecord());
    // Gives the walls an object to examine, so the object search runs on the damaged runs as well.
    AddObject("OBJECT_WINDOW_BASIC", Tile(1, 0, 0), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        RoomWall& wall = Wall(c.m_From, c.m_To);
        wall.CreateGeometry();
        for (int slot = 0; slot < RoomWall::SLOT_COUNT; ++slot)
            EXPECT_FALSE(wall.GetSubmesh(RoomWall::Slot(slot))) << slot;
        // Separates the run that is merely too long, whose rooms are looked up, from those without
        // a usable direction or length.
        EXPECT_EQ(wall.GetRoom(0) != nullptr || wall.GetRoom(1) != nullptr, c.m_FindsRooms);
        CameraRay ray;
        ray.m_Start = Point3(64.0f, 400.0f, -300.0f);
        wall.UpdateCameraPos({ray}, 0);
        float t = 0.0f;
        Tile tile;
        // Asked with visibleOnly off, so the miss cannot be put down to the wall's appearance.
        EXPECT_FALSE(wall.Intersection(ray, t, tile, false));
    }
}

// Shows when the wall's list of objects is scanned again: on a changed count or when forced, and
// otherwise not.
TEST_F(RoomWallTest, TrackedObjectsFollowTheScenesChangeCount)
{
    Build(TwoRoomRecord());
    RoomWall& wall = Wall(Tile(0, 4, 0), Tile(3, 4, 0));
    MapObject* door = AddObject("OBJECT_DOOR_BASIC", Tile(1, 3, 0), 1);
    // A lamp beside the wall does not stand on it.
    AddObject("OBJECT_LAMP_FLOOR", Tile(2, 3, 0), 0);
    EXPECT_EQ(wall.GetTrackedObjects(false), std::vector<MapObject*>{door});

    m_Placed.push_back(Place("OBJECT_DOOR_BASIC", Tile(2, 3, 0), 1));
    // Pushed straight into the list without raising the count, unlike Show(). The cached list
    // therefore still has one door, and the forced scan finds the second.
    m_Scene.m_Objects.push_back(m_Placed.back().get());
    EXPECT_EQ(wall.GetTrackedObjects(false).size(), 1u);
    EXPECT_EQ(wall.GetTrackedObjects(true).size(), 2u);

    // The forced scan left two doors in the cache; with the count raised, the unforced call must
    // drop the one removed.
    m_Scene.m_Objects.pop_back();
    ++m_Scene.m_ObjectChangeCounter;
    EXPECT_EQ(wall.GetTrackedObjects(false).size(), 1u);
}

// Follows the objects on a wall through a cut, a return to full and the removal of one of them.
// The window hides with the wall, the door stays, and an object that has left the scene is no
// longer touched.
TEST_F(RoomWallTest, ObjectsOnTheWallFadeWithItUntilTheyLeaveIt)
{
    std::shared_ptr<HouseRecord> record = TwoRoomRecord();
    Build(record);
    PaintRoomFloors(record);
    RoomWall& wall = Wall(Tile(0, 4, 0), Tile(3, 4, 0));
    wall.CreateGeometry();
    // The door stands at row 3 and the window at row 4, so objects from both sides of the wall are
    // covered.
    MapObject* door = AddObject("OBJECT_DOOR_BASIC", Tile(1, 3, 0), 1);
    MapObject* window = AddObject("OBJECT_WINDOW_BASIC", Tile(2, 4, 0), 3);
    // Build mode holds this one as placed invalidly: the wall leaves it be.
    MapObject* carried = AddObject("OBJECT_WINDOW_BASIC", Tile(0, 4, 0), 3);
    carried->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true);
    // A lamp standing on a tile along the wall neither hangs nor fades.
    AddObject("OBJECT_LAMP_FLOOR", Tile(2, 3, 0), 0);
    // The carried window and the lamp are in the scene but must not be in the list.
    EXPECT_EQ(wall.GetTrackedObjects(false), (std::vector<MapObject*>{door, window}));

    // Room A lies behind the wall seen from +z: the wall is cut away.
    CameraRay behindRoomA;
    behindRoomA.m_Start = Point3(64.0f, 400.0f, 1000.0f);
    CameraRay inFront;
    inFront.m_Start = Point3(64.0f, 400.0f, -300.0f);
    wall.UpdateCameraPos({behindRoomA}, 0);
    ASSERT_EQ(wall.GetAppearance(), BaseWall::WALL_CUT);
    // The window fades out; a door fades only its halo and stays.
    EXPECT_TRUE(window->GetRuntimeFlag(MapObject::kRuntimeFlagHidden));
    EXPECT_FALSE(door->GetRuntimeFlag(MapObject::kRuntimeFlagHidden));
    EXPECT_FALSE(carried->GetRuntimeFlag(MapObject::kRuntimeFlagHidden));
    // Going back to full has to bring the window back, which also leaves its flag clear for the
    // removal step below.
    wall.UpdateCameraPos({inFront}, 0);
    ASSERT_EQ(wall.GetAppearance(), BaseWall::WALL_FULL);
    EXPECT_FALSE(window->GetRuntimeFlag(MapObject::kRuntimeFlagHidden));

    // Taken off the scene, the window no longer goes with the wall.
    m_Scene.m_Objects.erase(std::find(m_Scene.m_Objects.begin(), m_Scene.m_Objects.end(), window));
    // The raised count makes the wall scan again and let go of the window.
    ++m_Scene.m_ObjectChangeCounter;
    wall.UpdateCameraPos({behindRoomA}, 0);
    ASSERT_EQ(wall.GetAppearance(), BaseWall::WALL_CUT);
    // The wall is cut once more, yet the flag stays clear because the window is no longer in its
    // list.
    EXPECT_FALSE(window->GetRuntimeFlag(MapObject::kRuntimeFlagHidden));
    EXPECT_EQ(wall.GetTrackedObjects(false), std::vector<MapObject*>{door});
}

// Checks which side of a wall a neighbouring tile is on, for both directions a wall can run.
TEST_F(RoomWallTest, FaceTowardsATile)
{
    Build(TwoRoomRecord());
    RoomWall& alongX = Wall(Tile(0, 4, 0), Tile(3, 4, 0));
    RoomWall& alongZ = Wall(Tile(4, 0, 0), Tile(4, 3, 0));
    // The normal of a wall along +x points to +z, so row 4 is on side 0 and row 3 on side 1.
    EXPECT_EQ(alongX.GetFace(Tile(1, 4, 0)).GetSide(), 0);
    EXPECT_EQ(alongX.GetFace(Tile(1, 3, 0)).GetSide(), 1);
    // The normal of a wall along +z points to -x, so the lower column, 3, is on side 0.
    EXPECT_EQ(alongZ.GetFace(Tile(3, 1, 0)).GetSide(), 0);
    EXPECT_EQ(alongZ.GetFace(Tile(4, 1, 0)).GetSide(), 1);
    // Face 0 of a wall along z looks into room A, face 1 into room B.
    EXPECT_EQ(alongZ.GetFace(Tile(3, 1, 0)).GetRoom(), m_House->GetRooms()[0]);
    EXPECT_EQ(alongZ.GetFace(Tile(4, 1, 0)).GetRoom(), m_House->GetRooms()[1]);
}

} // namespace qf::app::test
