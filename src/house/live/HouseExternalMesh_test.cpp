// The town-map exterior of a house over the house-shapes set and small
// records of its own: pools with their water and paving, roofs, walls and
// shadow with the strict and fallback passes, the house box, the trees, the
// tint, the water's scroll, visibility, picking and re-preparation.
#include "house/live/HouseExternalMesh.h"

#include "house/CameraRay.h"
#include "house/gen/HGFacingColour3D.h"
#include "house/gen/mesh/Roof.h"
#include "house/gen/mesh/WallMesh.h"
#include "house/live/HouseTestSupport.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "world/model/Model.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "vectormath/Matrix4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// Points compare by their three components.
testing::AssertionResult SamePoint(const Vector3& actual, const Vector3& expected)
{
    if (actual.getX() == expected.getX() && actual.getY() == expected.getY() && actual.getZ() == expected.getZ())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.getX() << ", " << actual.getY() << ", " << actual.getZ()
                                       << ") is not (" << expected.getX() << ", " << expected.getY() << ", "
                                       << expected.getZ() << ")";
}

// A scene that makes bare placed objects, each with a model of its own, and
// notes whether model instances were disabled while it made them.
class ExteriorScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return true; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord record, bool) override
    {
        qf::Ref<MapObject> object(new MapObject(type, id));
        if (const ObjectFactory* factory = ObjectFactory::GetInstance())
            object->SetObjectType(factory->GetObjectType(type));
        object->SetRecord(record);
        object->SetFacing(facing);
        object->SetPos(position);
        m_Models.emplace_back(new Model());
        object->SetModel(m_Models.back().get());
        m_InstancesDisabled.push_back(g_DisableModelInstance);
        m_Objects.push_back(object);
        return object.get();
    }
    bool HoldsObject(const MapObject* object) const override
    {
        return std::any_of(m_Objects.begin(), m_Objects.end(),
                           [object](const qf::Ref<MapObject>& held) { return held.get() == object; });
    }
    void RemoveObject(MapObject* object) override
    {
        std::erase_if(m_Objects, [object](const qf::Ref<MapObject>& held) { return held.get() == object; });
    }

    // The models outlive the objects that show them.
    std::vector<midp::ReferenceCountedPointer<Model>> m_Models;
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::vector<bool> m_InstancesDisabled;
};

class HouseExternalMeshTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        test::HouseTest::SetUp();
        ASSERT_TRUE(LoadTreeTypes());
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Exterior);
    }

    void TearDown() override
    {
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        m_Batcher.Clear();
        test::HouseTest::TearDown();
    }

    // A record of the house-shapes set, from a copy of the set of this test's
    // own, which the test may change.
    std::shared_ptr<HouseRecord> Shape(const char* id)
    {
        if (!m_Shapes) {
            std::ifstream file(ZT_FIXTURES_DIR "/house-shapes/data/house_shapes.sb", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            m_Shapes = std::make_unique<serialization::Database>();
            MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
            if (bytes.empty() || !m_Shapes->Load(input)) {
                ADD_FAILURE() << "the house-shapes set is not built";
                return nullptr;
            }
        }
        const serialization::Array houses = m_Shapes->GetRoot().GetArray("houses");
        for (int index = 0; index < houses.Size(); ++index) {
            auto record = std::make_shared<HouseRecord>(houses.GetObject(index));
            if (record->GetID() == Symbol(id))
                return record;
        }
        ADD_FAILURE() << "the house-shapes set lacks " << id;
        return nullptr;
    }

    // The record placed on the town map: at (x, z), turned by `rotation`
    // degrees (the record keeps the building's quarter turn on top).
    static void Place(HouseRecord& record, int x, int z, int rotation)
    {
        record.SetTownX(x);
        record.SetTownZ(z);
        record.SetTownRot(rotation + 90);
    }

    // The vertices a section's triangles use, in the order written.
    static std::vector<int> Vertices(const MeshBatcher::SubmeshPointer& section)
    {
        std::set<int> used;
        const midp::array<unsigned short>& indices = section->GetIndexBuffer()->GetIndices();
        for (int i = 0; i < indices.Length(); ++i)
            used.insert(indices[i]);
        return std::vector<int>(used.begin(), used.end());
    }
    static int IndexCount(const MeshBatcher::SubmeshPointer& section)
    {
        return section ? section->GetIndexBuffer()->GetIndices().Length() : 0;
    }
    static Vector3 Position(const MeshBatcher::SubmeshPointer& section, int vertex)
    {
        float xyz[3] = {};
        section->GetParentMesh()->GetVertexBuffer()->GetPositions(nullptr)->Get(vertex, 1, xyz);
        return Vector3(xyz[0], xyz[1], xyz[2]);
    }
    // The engine colour (red in the low byte) of a vertex.
    static uint32_t Colour(const MeshBatcher::SubmeshPointer& section, int vertex)
    {
        const auto* bytes =
            static_cast<const uint8_t*>(section->GetParentMesh()->GetVertexBuffer()->GetColors()->GetData());
        const uint8_t* c = bytes + 4 * vertex;
        return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    }
    // Every batch's vertex count, by its first texture.
    std::map<std::string, int> BatchVertices(MeshBatcher& batcher) const
    {
        std::map<std::string, int> counts;
        for (const char* key : {"", "texture_roof_slate.m3g", HouseExternalMesh::kPoolInsidesTexture,
                                HouseExternalMesh::kWaterTexture, HouseExternalMesh::kPavingTexture}) {
            const MeshBatcher::MeshPointer mesh = batcher.GetMesh(key);
            counts[key] = mesh ? mesh->GetVertexBuffer()->GetVertexCount() : 0;
        }
        return counts;
    }

    // A lone pool of the size at (x, z), and nothing else on the lot.
    std::shared_ptr<HouseRecord> PoolRecordOf(std::initializer_list<Footprint> pools)
    {
        std::shared_ptr<HouseRecord> record = NewRecord();
        for (const Footprint& pool : pools)
            record->AddPool(pool, 0.0f, Symbol(), Symbol(), Symbol());
        return record;
    }

    std::unique_ptr<serialization::Database> m_Shapes;
    MeshBatcher m_Batcher{0, -10};
    ExteriorScene m_Exterior;
    IPlacedObjectScene* m_SceneBefore = nullptr;

private:
    // A lot tree that the town map has no tree for, and a tree of a kind
    // whose town-map type is not defined, beside the shipped trees.
    bool LoadTreeTypes()
    {
        static const std::string s_Folder = [] {
            test::DefinitionsDatabaseBuilder types;
            types.DeclareEnum("ObjectFlags", {"Object"});
            types.DeclareEnum("FootprintFlags", {"Static"});
            types.DeclareEnum("BuyCategory", {"OutdoorGarden"});
            types.DeclareEnum("BuyCategoryExt", {"Floors"});
            types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
            for (const char* id : {"OBJECT_PLANT_TREE_HOUSETEST_OAK", "OBJECT_PLANT_TREE_CYPRESS"}) {
                serialization::Object entry = types.Add();
                entry.Set("typeid", Symbol(id));
                entry.Set("supertype", Symbol("OBJECT_ABSTRACT_TREE"));
                entry.Set<int32_t>("footprint_width", 1);
                entry.Set<int32_t>("footprint_height", 1);
            }
            const std::string folder = zt::MakeTempDir("exterior-tree-types");
            zt::WriteFile(folder + "/objects.sb", types.Image("object_types", 1));
            return folder;
        }();
        static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Files, CString(s_Folder.c_str()), "/exterior_tree_types");
        return m_Factory->GetObjectsDatabase().Reload(CString("/exterior_tree_types/objects.sb")) &&
               m_Factory->GetObjectType(Symbol("OBJECT_PLANT_TREE_TALLFIR")) != nullptr &&
               m_Factory->GetObjectType(Symbol("OBJECT_PLANT_TREE_HOUSETEST_OAK")) != nullptr;
    }
};

// ---- Pools --------------------------------------------------------------------------

TEST_F(HouseExternalMeshTest, ALonePoolGivesItsFloorSideWallsWaterAndARingOfPaving)
{
    // A 3 x 2 pool at tile (2, 3) of a lot turned a quarter on the map.
    const std::shared_ptr<HouseRecord> record = PoolRecordOf({Footprint(0, 2, 3, 3, 2)});
    Place(*record, 1000, 2000, 90);
    const HouseExternalMesh exterior(record, &m_Batcher);
    const MeshBatcher::SubmeshPointer& pool = exterior.GetPoolSubmesh();
    const MeshBatcher::SubmeshPointer& water = exterior.GetWaterSubmesh();
    const MeshBatcher::SubmeshPointer& paving = exterior.GetPavingSubmesh();
    ASSERT_TRUE(pool && water && paving);
    // The floor quad and one wall quad for each of the outline's 4 edges;
    // the water; a ring of 5 x 4 - 6 tiles.
    EXPECT_EQ(Vertices(pool).size(), 20u);
    EXPECT_EQ(IndexCount(pool), 30);
    EXPECT_EQ(Vertices(water).size(), 4u);
    EXPECT_EQ(Vertices(paving).size(), 14u * 4u);
    EXPECT_EQ(IndexCount(paving), 14 * 6);

    // Local points come back through the inverse of the town transform:
    // (x, z) went to (1000 + z, 2000 - x).
    const auto local = [](const Vector3& world) {
        return Vector3(2000.0f - world.getZ(), world.getY(), world.getX() - 1000.0f);
    };
    const std::vector<int> insides = Vertices(pool);
    for (int k = 0; k < 4; ++k) {
        const Vector3 corner = local(Position(pool, insides[size_t(k)]));
        EXPECT_EQ(corner.getY(), -16.0f) << "the floor, corner " << k;
        EXPECT_TRUE(corner.getX() == 64.0f || corner.getX() == 160.0f) << corner.getX();
        EXPECT_TRUE(corner.getZ() == 96.0f || corner.getZ() == 160.0f) << corner.getZ();
        EXPECT_EQ(Colour(pool, insides[size_t(k)]), 0xFFEEEEEEu);
    }
    // Each side wall stands from the floor to the ground and takes the
    // shade of the way it faces: into the pool, the town turn included.
    for (size_t quad = 1; quad < 5; ++quad) {
        Vector3 sum(0.0f);
        for (size_t k = 0; k < 4; ++k) {
            const Vector3 corner = local(Position(pool, insides[4 * quad + k]));
            EXPECT_TRUE(corner.getY() == -16.0f || corner.getY() == 0.0f) << corner.getY();
            sum += corner;
        }
        const Vector3 middle = sum * 0.25f;
        Vector3 inward(0.0f);
        if (middle.getX() == 64.0f)
            inward = Vector3(1.0f, 0.0f, 0.0f);
        else if (middle.getX() == 160.0f)
            inward = Vector3(-1.0f, 0.0f, 0.0f);
        else if (middle.getZ() == 96.0f)
            inward = Vector3(0.0f, 1.0f, 0.0f);
        else
            inward = Vector3(0.0f, -1.0f, 0.0f);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(Colour(pool, insides[4 * quad + k]), HGFacingColour(inward, 90)) << "wall " << quad;
    }
    for (const int vertex : Vertices(water)) {
        EXPECT_EQ(local(Position(water, vertex)).getY(), -2.0f);
        EXPECT_EQ(Colour(water, vertex), 0x66FFFFFFu);
    }
    for (const int vertex : Vertices(paving))
        EXPECT_EQ(Position(paving, vertex).getY(), 0.0f);

    // The batches' own settings.
    EXPECT_EQ(m_Batcher.GetMesh(HouseExternalMesh::kPoolInsidesTexture)->GetAppearance(0)->GetLayer(), -21);
    EXPECT_EQ(m_Batcher.GetMesh(HouseExternalMesh::kPavingTexture)->GetAppearance(0)->GetLayer(), -14);
    EXPECT_EQ(m_Batcher.GetMesh(HouseExternalMesh::kWaterTexture)->GetAppearance(0)->GetCompositingMode()->GetBlending(),
              ::m3g::CompositingMode::ALPHA);
    // Without rooms: no roof, walls, shadow or foot path, and the lot's box
    // of 640 x 640 round the town position, deepened by the pool.
    EXPECT_FALSE(exterior.GetRoofSubmesh() || exterior.GetWallSubmesh() || exterior.GetShadowSubmesh());
    EXPECT_EQ(exterior.GetFootPathMesh(), nullptr);
    EXPECT_TRUE(SamePoint(Vector3(exterior.GetBoxMin(0)), Vector3(680.0f, -16.0f, 1680.0f)));
    EXPECT_TRUE(SamePoint(Vector3(exterior.GetBoxMax(0)), Vector3(1320.0f, 0.0f, 2320.0f)));
}

TEST_F(HouseExternalMeshTest, PavingIsSortedLaidOnceWhereRingsMeetAndNeverOnAPool)
{
    // Two 2 x 2 pools one tile apart share the column between them.
    const std::shared_ptr<HouseRecord> record = PoolRecordOf({Footprint(0, 3, 0, 2, 2), Footprint(0, 0, 0, 2, 2)});
    Place(*record, 0, 0, 0);
    const HouseExternalMesh exterior(record, &m_Batcher);
    ASSERT_TRUE(exterior.GetPavingSubmesh());
    std::vector<std::pair<int, int>> tiles;
    const std::vector<int> vertices = Vertices(exterior.GetPavingSubmesh());
    for (size_t quad = 0; quad < vertices.size() / 4; ++quad) {
        const Vector3 corner = Position(exterior.GetPavingSubmesh(), vertices[4 * quad]);
        tiles.emplace_back(int(std::floor(corner.getX() / 32.0f)), int(std::floor(corner.getZ() / 32.0f)));
    }
    // 12 tiles round each pool, 4 of them shared.
    EXPECT_EQ(tiles.size(), 20u);
    EXPECT_TRUE(std::is_sorted(tiles.begin(), tiles.end()));
    EXPECT_EQ(std::adjacent_find(tiles.begin(), tiles.end()), tiles.end());
    for (const auto& [x, z] : tiles)
        EXPECT_FALSE(z >= 0 && z < 2 && ((x >= 0 && x < 2) || (x >= 3 && x < 5))) << x << "," << z;
    EXPECT_EQ(Vertices(exterior.GetWaterSubmesh()).size(), 8u);
}

TEST_F(HouseExternalMeshTest, ALotWithoutPoolsAddsNoPoolSections)
{
    const std::shared_ptr<HouseRecord> record = Shape("HOUSE_SHAPE_ONE_ROOM");
    ASSERT_TRUE(record);
    const HouseExternalMesh exterior(record, &m_Batcher);
    EXPECT_FALSE(exterior.GetPoolSubmesh() || exterior.GetWaterSubmesh() || exterior.GetPavingSubmesh());
    for (const char* key : {HouseExternalMesh::kPoolInsidesTexture, HouseExternalMesh::kWaterTexture,
                            HouseExternalMesh::kPavingTexture})
        EXPECT_FALSE(m_Batcher.GetMesh(key)) << key;
}

// ---- Roofs, walls and shadow ----------------------------------------------------------

TEST_F(HouseExternalMeshTest, AHouseGetsRoofWallsShadowAndOnePolycountLine)
{
    const std::shared_ptr<HouseRecord> record = Shape("HOUSE_SHAPE_ONE_ROOM");
    ASSERT_TRUE(record);
    Place(*record, 320, 640, 0);
    testing::internal::CaptureStdout();
    const HouseExternalMesh exterior(record, &m_Batcher);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(exterior.GetRoofSubmesh() && exterior.GetWallSubmesh() && exterior.GetShadowSubmesh());
    const int triangles = (IndexCount(exterior.GetRoofSubmesh()) + IndexCount(exterior.GetWallSubmesh()) +
                           IndexCount(exterior.GetShadowSubmesh())) /
                          3;
    EXPECT_EQ(printed, "HouseExternalMesh polycount: " + std::to_string(triangles) + "\n");
    // The roof under its surface's texture, the walls under the wall
    // surface's vertical tiling with the door-and-window overlay.
    EXPECT_EQ(exterior.GetRoofTexture(), "texture_roof_slate.m3g");
    const MeshBatcher::TextureID wallKey = GetWallTextureID(record);
    EXPECT_EQ(wallKey.m_Texture1, HouseExternalMesh::kDoorWindowTexture);
    EXPECT_FALSE(wallKey.m_Texture0.empty());
    EXPECT_TRUE(m_Batcher.GetMesh(wallKey));
    // The shadow is its own untextured batch, and its box is its points'.
    EXPECT_EQ(exterior.GetShadowSubmesh()->GetParentMesh(), m_Batcher.GetMesh(MeshBatcher::TextureID()).get());
    for (const int vertex : Vertices(exterior.GetShadowSubmesh())) {
        const Vector3 point = Position(exterior.GetShadowSubmesh(), vertex);
        EXPECT_TRUE(SamePoint(minPerElem(point, Vector3(exterior.GetBoxMin(1))), Vector3(exterior.GetBoxMin(1))));
        EXPECT_TRUE(SamePoint(maxPerElem(point, Vector3(exterior.GetBoxMax(1))), Vector3(exterior.GetBoxMax(1))));
    }
    // The house box: the 4 x 3 room's tiles, half a tile on, 0 to 128 high.
    EXPECT_TRUE(SamePoint(Vector3(exterior.GetBoxMin(0)), Vector3(336.0f, 0.0f, 656.0f)));
    EXPECT_TRUE(SamePoint(Vector3(exterior.GetBoxMax(0)), Vector3(464.0f, 128.0f, 752.0f)));
    // A house with rooms has its foot path.
    EXPECT_NE(exterior.GetFootPathMesh(), nullptr);
}

TEST_F(HouseExternalMeshTest, ATwoStoreyHouseGetsTwoRingsOfWallsAndEavesAt192)
{
    const std::shared_ptr<HouseRecord> record = Shape("HOUSE_SHAPE_TWO_STOREYS");
    ASSERT_TRUE(record);
    const HouseExternalMesh exterior(record, &m_Batcher);
    ASSERT_EQ(exterior.GetWallMeshes().size(), 2u);
    EXPECT_EQ(exterior.GetWallMeshes()[0]->m_Floor, 0);
    EXPECT_EQ(exterior.GetWallMeshes()[1]->m_Floor, 1);
    const std::vector<Vector3>& ground = exterior.GetWallMeshes()[0]->m_Outline.m_Points;
    const std::vector<Vector3>& upper = exterior.GetWallMeshes()[1]->m_Outline.m_Points;
    ASSERT_EQ(ground.size(), upper.size());
    for (size_t i = 0; i < ground.size(); ++i)
        EXPECT_TRUE(SamePoint(upper[i], ground[i])) << i;
    float eaves = 1e9f, top = -1e9f;
    for (const int vertex : Vertices(exterior.GetRoofSubmesh())) {
        eaves = std::min(eaves, Position(exterior.GetRoofSubmesh(), vertex).getY());
        top = std::max(top, Position(exterior.GetRoofSubmesh(), vertex).getY());
    }
    EXPECT_EQ(eaves, 192.0f);
    EXPECT_GT(top, 192.0f);
}

TEST_F(HouseExternalMeshTest, TheStrictPassBuildsCourtyardsAndAFailedOneFallsBackToTheValidFaces)
{
    // Eaves that meet another building's at a corner, or a porch on a
    // courtyard house, give roofs the skeleton cannot build whole.
    struct Case {
        const char* m_What;
        std::vector<Footprint> m_Rooms;
        bool m_Strict;
        size_t m_Walls;
        // Whether the pass that stands keeps every face.
        bool m_AllFaces;
    };
    const std::vector<Footprint> courtyard = {Footprint(0, 0, 0, 6, 2), Footprint(0, 0, 4, 6, 2),
                                              Footprint(0, 0, 2, 2, 2), Footprint(0, 4, 2, 2, 2)};
    std::vector<Footprint> courtyardAndPorch = courtyard;
    courtyardAndPorch.push_back(Footprint(0, 1, 6, 3, 1));
    const Case cases[] = {
        {"a courtyard: its outer and inner walls", courtyard, true, 2, true},
        {"an L and a shed whose eaves meet at a corner",
         {Footprint(0, 6, 2, 3, 5), Footprint(0, 4, 2, 3, 1), Footprint(0, 1, 4, 2, 3)},
         false,
         2,
         false},
        {"a courtyard with a porch: no courtyard walls", courtyardAndPorch, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        std::shared_ptr<HouseRecord> record = NewRecord();
        record->SetRoofSurface(Symbol("SURFACE_ROOF_SLATE"));
        for (const Footprint& room : c.m_Rooms)
            AddRoom(record, room);
        MeshBatcher probe(0, -10);
        HouseExternalMesh strict(Point3(0.0f), Point3(0.0f));
        testing::internal::CaptureStdout();
        EXPECT_EQ(strict.Generate(record, &probe, true), c.m_Strict);
        // A failed strict pass batches nothing and says nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout().empty(), !c.m_Strict);
        if (!c.m_Strict) {
            EXPECT_FALSE(probe.GetMesh("texture_roof_slate.m3g") || probe.GetMesh(MeshBatcher::TextureID()));
        }

        testing::internal::CaptureStdout();
        const HouseExternalMesh exterior(record, &m_Batcher);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_EQ(exterior.GetWallMeshes().size(), c.m_Walls);
        int valid = 0, indices = 0;
        for (const RoofMesh* roof : exterior.GetRoofMeshes()) {
            valid += roof->m_Valid ? 1 : 0;
            indices += roof->m_Valid ? roof->m_NumIndices : 0;
        }
        EXPECT_EQ(valid == int(exterior.GetRoofMeshes().size()), c.m_AllFaces);
        EXPECT_GT(valid, 0);
        EXPECT_EQ(IndexCount(exterior.GetRoofSubmesh()), indices);
        m_Batcher.Clear();
    }
}

// ---- Rotation, box and trees ---------------------------------------------------------

TEST_F(HouseExternalMeshTest, AHouseTurnedAQuarterKeepsBoxMeshesAndTreesOnOneSideOfItsPosition)
{
    const std::shared_ptr<HouseRecord> record = Shape("HOUSE_SHAPE_L");
    ASSERT_TRUE(record);
    record->AddObject(Symbol("OBJECT_PLANT_TREE_TALLFIR"), Tile(7, 2, 0), 0);
    record->AddObject(Symbol("OBJECT_PLANT_TREE_CHERRYBLOSSOM"), Tile(1, 6, 0), 0);
    Place(*record, 1000, 1000, 90);
    const HouseExternalMesh exterior(record, &m_Batcher);
    // Local (x, z) with x, z >= 0 lies at x' >= 1000, z' <= 1000; the eaves
    // and the box's half-tile shift may reach a tile past the axes.
    const auto onSide = [](const Vector3& point) { return point.getX() >= 968.0f && point.getZ() <= 1032.0f; };
    const Vector3 centre = (Vector3(exterior.GetBoxMin(0)) + Vector3(exterior.GetBoxMax(0))) * 0.5f;
    EXPECT_GT(centre.getX(), 1032.0f);
    EXPECT_LT(centre.getZ(), 968.0f);
    for (const MeshBatcher::SubmeshPointer* section : {&exterior.GetRoofSubmesh(), &exterior.GetWallSubmesh()}) {
        ASSERT_TRUE(*section);
        for (const int vertex : Vertices(*section))
            EXPECT_TRUE(onSide(Position(*section, vertex))) << vertex;
    }
    ASSERT_EQ(exterior.GetTrees().size(), 2u);
    for (MapObject* tree : exterior.GetTrees())
        EXPECT_TRUE(onSide(Vector3(tree->GetPos()))) << tree->GetType().c_str();
    // The 2 x 2 fir stands between its two corner tiles' centres, (6, 1)
    // and (7, 2): local (224, 0, 64).
    const Point3 fir = exterior.GetTrees()[0]->GetPos();
    EXPECT_NEAR(fir.getX(), 1064.0f, 1e-3f);
    EXPECT_EQ(fir.getY(), 0.0f);
    EXPECT_NEAR(fir.getZ(), 776.0f, 1e-3f);
}

TEST_F(HouseExternalMeshTest, OnlyTreesOfTheTableBecomeTownTreesAtTheirScale)
{
    const std::shared_ptr<HouseRecord> record = NewRecord();
    const char* const lot[] = {"OBJECT_PLANT_TREE_CHERRYBLOSSOM", "OBJECT_PLANT_TREE_HOUSETEST_OAK",
                               "OBJECT_PLANT_TREE_CYPRESS", "OBJECT_CHAIR_WOOD", "OBJECT_PLANT_TREE_TALLFIR"};
    int x = 0;
    for (const char* type : lot)
        record->AddObject(Symbol(type), Tile(x += 3, 4, 0), 0);
    Place(*record, 0, 0, 0);
    const HouseExternalMesh exterior(record, &m_Batcher);
    // An unknown tree, a tree whose town type is not defined and a chair
    // make nothing.
    ASSERT_EQ(exterior.GetTrees().size(), 2u);
    const struct {
        const char* m_Type;
        float m_Scale;
    } made[] = {{"OBJECT_PLACABLE_TREE_CHERRY", 0.7f}, {"OBJECT_PLACABLE_TREE_PINE", 0.5f}};
    for (size_t i = 0; i < 2; ++i) {
        MapObject* tree = exterior.GetTrees()[i];
        EXPECT_EQ(tree->GetType(), Symbol(made[i].m_Type));
        EXPECT_EQ(tree->GetFacing(), 1);
        float scale[3] = {};
        tree->GetModel()->GetNode()->GetScale(scale);
        for (const float s : scale)
            EXPECT_FLOAT_EQ(s, made[i].m_Scale) << made[i].m_Type;
    }
    // Made without model instances, which are back on afterwards.
    EXPECT_EQ(m_Exterior.m_InstancesDisabled, std::vector<bool>({true, true}));
    EXPECT_FALSE(g_DisableModelInstance);
}

// ---- Per frame ------------------------------------------------------------------------

TEST_F(HouseExternalMeshTest, TheTintReachesEveryBatchWithOpaqueWaterAndShadesTheRoofAgain)
{
    const std::shared_ptr<HouseRecord> record = Shape("HOUSE_SHAPE_L");
    ASSERT_TRUE(record);
    record->AddPool(Footprint(0, 6, 6, 2, 2), 0.0f, Symbol(), Symbol(), Symbol());
    Place(*record, 0, 0, 90);
    HouseExternalMesh exterior(record, &m_Batcher);
    uint32_t* colours = nullptr;
    uint32_t count = 0;
    m_Batcher.GetVertexColours(exterior.GetRoofSubmesh(), exterior.GetRoofTexture(), colours, count);
    ASSERT_GT(count, 0u);
    // The faces' shades for the house as it stands, turned a quarter.
    const auto shades = [&](int angle) {
        std::vector<uint32_t> expected(count, 0u);
        for (const RoofMesh* roof : exterior.GetRoofMeshes())
            if (roof->m_Valid)
                roof->ApplyDayNightTint(angle, 0, expected.data());
        return expected;
    };
    ASSERT_NE(shades(90), shades(0));
    std::fill_n(colours, count, 0u);

    constexpr uint32_t kTint = 0x80406080u;
    exterior.ApplyDayNightTint(kTint, &m_Batcher);
    EXPECT_EQ(std::vector<uint32_t>(colours, colours + count), shades(90));
    EXPECT_EQ(m_Batcher.GetMesh(GetWallTextureID(record))->GetColor(), kTint);
    EXPECT_EQ(m_Batcher.GetMesh(exterior.GetRoofTexture())->GetColor(), kTint);
    EXPECT_EQ(m_Batcher.GetMesh(HouseExternalMesh::kPoolInsidesTexture)->GetColor(), kTint);
    EXPECT_EQ(m_Batcher.GetMesh(HouseExternalMesh::kPavingTexture)->GetColor(), kTint);
    EXPECT_EQ(m_Batcher.GetMesh(HouseExternalMesh::kWaterTexture)->GetColor(), 0xFF406080u);
    // The shadow keeps its own colours.
    EXPECT_EQ(m_Batcher.GetMesh(MeshBatcher::TextureID())->GetColor(), 0xFFFFFFFFu);
}

TEST_F(HouseExternalMeshTest, VisibilityShowsTheShadowByItsOwnFlagAndPickingHasATolerance)
{
    const std::shared_ptr<HouseRecord> record = Shape("HOUSE_SHAPE_ONE_ROOM");
    ASSERT_TRUE(record);
    record->AddPool(Footprint(0, 6, 6, 2, 2), 0.0f, Symbol(), Symbol(), Symbol());
    Place(*record, 0, 0, 0);
    HouseExternalMesh exterior(record, &m_Batcher);
    exterior.SetVisible(true, false);
    EXPECT_FALSE(exterior.GetShadowSubmesh()->IsVisible());
    for (const MeshBatcher::SubmeshPointer* section :
         {&exterior.GetRoofSubmesh(), &exterior.GetWallSubmesh(), &exterior.GetPoolSubmesh(),
          &exterior.GetWaterSubmesh(), &exterior.GetPavingSubmesh()})
        EXPECT_TRUE((*section)->IsVisible());
    exterior.SetVisible(false, true);
    EXPECT_TRUE(exterior.GetShadowSubmesh()->IsVisible());
    EXPECT_FALSE(exterior.GetRoofSubmesh()->IsVisible());

    // Straight down past the box's low-x side (x from 16): within 0.01 it
    // still hits.
    const float x0 = exterior.GetBoxMin(0).getX();
    for (const auto& [offset, hits] : {std::pair(0.5f, true), std::pair(-0.005f, true), std::pair(-0.05f, false)}) {
        CameraRay ray;
        ray.m_Start = Point3(x0 + offset, 500.0f, 40.0f);
        ray.m_Direction = Vector3(0.0f, -1.0f, 0.0f);
        EXPECT_EQ(exterior.Intersection(ray), hits) << offset;
    }
}

TEST_F(HouseExternalMeshTest, TheWaterScrollsAllPoolsTogetherAndKeepsItsOffsetsSmall)
{
    const std::shared_ptr<HouseRecord> record = PoolRecordOf({Footprint(0, 0, 0, 2, 2)});
    const HouseExternalMesh exterior(record, &m_Batcher);
    const auto offsets = [this] {
        float uv[2] = {};
        static_cast<const ::m3g::Appearance*>(m_Batcher.GetMesh(HouseExternalMesh::kWaterTexture)->GetAppearance(0))
            ->GetUVOffsets(uv[0], uv[1]);
        return std::pair(uv[0], uv[1]);
    };
    HouseExternalMesh::UpdateWaterScroll(1000, m_Batcher);
    EXPECT_FLOAT_EQ(offsets().first, -0.0125f);
    EXPECT_FLOAT_EQ(offsets().second, -0.025f);

    // A billion milliseconds of frames of every length from a frame to a
    // long pause: the offsets stay in (-1, 0], the same image under the
    // texture's repeat as the exact sum.
    double u = -0.0125, v = -0.025;
    int64_t total = 1000;
    const int frames[] = {16, 17, 33, 250, 4999, 1000000};
    for (int i = 0; total < 1000000000; ++i) {
        const int dt = int(std::min<int64_t>(frames[i % 6], 1000000000 - total));
        HouseExternalMesh::UpdateWaterScroll(dt, m_Batcher);
        u += double(dt) * double(-1.2500001e-5f);
        v += double(dt) * double(-2.5000001e-5f);
        total += dt;
        const auto [su, sv] = offsets();
        ASSERT_TRUE(su > -1.0f && su <= 0.0f && sv > -1.0f && sv <= 0.0f) << su << " " << sv << " at " << total;
    }
    const auto [su, sv] = offsets();
    const auto sameImage = [](double stored, double exact) {
        const double difference = std::fmod(stored - exact, 1.0);
        return std::min(std::fabs(difference), 1.0 - std::fabs(difference));
    };
    EXPECT_LT(sameImage(su, u), 1e-3) << su << " vs " << u;
    EXPECT_LT(sameImage(sv, v), 1e-3) << sv << " vs " << v;
}

TEST_F(HouseExternalMeshTest, PreparingAHouseAgainLeavesTheGeometryAndTreesOfOnePreparation)
{
    const std::shared_ptr<HouseRecord> record = Shape("HOUSE_SHAPE_L");
    ASSERT_TRUE(record);
    record->AddPool(Footprint(0, 6, 6, 2, 2), 0.0f, Symbol(), Symbol(), Symbol());
    record->AddObject(Symbol("OBJECT_PLANT_TREE_TALLFIR"), Tile(7, 2, 0), 0);
    Place(*record, 0, 0, 0);
    m_World.PrepareTownMapHouse(record, nullptr);
    const MeshBatcher::TextureID wallKey = GetWallTextureID(record);
    const auto wallVertices = [&] {
        const MeshBatcher::MeshPointer walls = m_World.GetMeshBatcher().GetMesh(wallKey);
        return walls ? walls->GetVertexBuffer()->GetVertexCount() : 0;
    };
    const int wallsOnce = wallVertices();
    EXPECT_GT(wallsOnce, 0);
    const std::map<std::string, int> once = BatchVertices(m_World.GetMeshBatcher());
    EXPECT_GT(once.at("texture_roof_slate.m3g"), 0);
    EXPECT_GT(once.at(HouseExternalMesh::kWaterTexture), 0);
    ASSERT_EQ(m_Exterior.m_Objects.size(), 1u);
    for (int again = 0; again < 2; ++again) {
        m_World.PrepareTownMapHouse(record, nullptr);
        EXPECT_EQ(BatchVertices(m_World.GetMeshBatcher()), once);
        EXPECT_EQ(wallVertices(), wallsOnce);
        EXPECT_EQ(m_Exterior.m_Objects.size(), 1u);
    }
    // A tree the scene already let go of is not asked about again.
    m_Exterior.m_Objects.clear();
    m_World.RemoveTownHouse(record);
    EXPECT_TRUE(m_Exterior.m_Objects.empty());
    EXPECT_EQ(BatchVertices(m_World.GetMeshBatcher()).at("texture_roof_slate.m3g"), 0);
    EXPECT_EQ(wallVertices(), 0);
    m_World.GetMeshBatcher().Clear();
}

} // namespace
} // namespace qf::app
