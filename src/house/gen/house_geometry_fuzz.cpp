// Bytes as a house: a record of rooms, pools, doors and windows built in
// memory, then a polygon of the bytes' own (which may repeat corners, run
// straight through them, touch itself or its holes). Both outlines, each
// skeleton with and without holes, every roof face, the walls of every
// storey, the ground shadow and the pool panels become mesh data, and each
// piece is added to a batcher, repainted and removed. Every mesh data must
// end full, with every index inside its vertices, and every batch must keep
// its indices inside its vertex buffer; anything else aborts.
#include "buildmode/Footprint.h"
#include "house/gen/OutlineGenerator.h"
#include "house/gen/Panel.h"
#include "house/gen/PanelBatcher.h"
#include "house/gen/Poly2.h"
#include "house/gen/Skeleton2.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "house/gen/mesh/MeshData.h"
#include "house/gen/mesh/Roof.h"
#include "house/gen/mesh/ShadowMesh.h"
#include "house/gen/mesh/WallMesh.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "worldgrid/Facing.h"
#include "worldgrid/Tile.h"

#include "FuzzFolder.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::app::MeshBatcher;
using qf::app::MeshData;
using qf::app::Poly2;
using qf::app::Symbol;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// More vertices than this in one generated piece is refused by the batcher
// anyway; the bound keeps a run's memory small.
constexpr uint64_t kHGFuzzMaxVertices = uint64_t(1) << 20;

// The input's bytes in order, zero once they run out.
class HGFuzzBytes {
public:
    HGFuzzBytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Next() { return m_Position < m_Size ? m_Data[m_Position++] : 0; }
    int32_t Signed() { return int32_t(int8_t(Next())); }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

void HGFuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

// Filled to its capacity in every array it has, every index inside.
void HGFuzzCheckFull(const MeshData& data)
{
    HGFuzzCheck(data.m_PositionsWritten == 3 * data.m_VertexCount);
    HGFuzzCheck(!data.m_TexCoords0 || data.m_TexCoords0Written == 2 * data.m_VertexCount);
    HGFuzzCheck(!data.m_TexCoords1 || data.m_TexCoords1Written == 2 * data.m_VertexCount);
    HGFuzzCheck(!data.m_Colours || data.m_ColoursWritten == data.m_VertexCount);
    HGFuzzCheck(data.m_IndicesWritten == data.m_IndexCount);
    for (uint32_t i = 0; i < data.m_IndexCount; ++i)
        HGFuzzCheck(data.m_Indices[int32_t(i)] >= 0 && uint32_t(data.m_Indices[int32_t(i)]) < data.m_VertexCount);
}

// The key's batch, if any, keeps every submesh's indices inside its vertex
// buffer.
void HGFuzzCheckBatch(const MeshBatcher& batcher, const MeshBatcher::TextureID& key)
{
    const MeshBatcher::MeshPointer mesh = batcher.GetMesh(key);
    if (!mesh)
        return;
    const int vertices = mesh->GetVertexBuffer()->GetVertexCount();
    HGFuzzCheck(vertices <= int(MeshData::kMaxVertices));
    for (int s = 0; s < mesh->GetSubmeshCount(); ++s) {
        const midp::array<unsigned short>& indices = mesh->GetSubmesh(s)->GetIndexBuffer()->GetIndices();
        for (int i = 0; i < indices.Length(); ++i)
            HGFuzzCheck(int(indices[i]) < vertices);
    }
}

// The door and window types (a double window among them) and a chair.
std::string HGFuzzTypesImage()
{
    qf::app::test::DefinitionsDatabaseBuilder types;
    types.DeclareEnum("ObjectFlags", {"Object"});
    types.DeclareEnum("FootprintFlags", {"Static", "None"});
    types.DeclareEnum("BuyCategory", {"Kitchen"});
    types.DeclareEnum("BuyCategoryExt", {"Floors"});
    types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
    const auto add = [&types](const char* id, const char* supertype) {
        qf::serialization::Object entry = types.Add();
        entry.Set("typeid", Symbol(id));
        if (supertype)
            entry.Set("supertype", Symbol(supertype));
        entry.Set<int32_t>("flags", types.Bits("ObjectFlags", {"Object"}));
        entry.Set<int32_t>("footprint_width", 1);
        entry.Set<int32_t>("footprint_height", 1);
    };
    add("OBJECT_ABSTRACT_OBJECT", nullptr);
    add("OBJECT_ABSTRACT_DOOR", "OBJECT_ABSTRACT_OBJECT");
    add("OBJECT_DOOR", "OBJECT_ABSTRACT_DOOR");
    add("OBJECT_ABSTRACT_WINDOW", "OBJECT_ABSTRACT_OBJECT");
    add("OBJECT_WINDOW", "OBJECT_ABSTRACT_WINDOW");
    add("OBJECT_WINDOW_DOUBLE", "OBJECT_ABSTRACT_WINDOW");
    add("OBJECT_CHAIR_DOUBLE", "OBJECT_ABSTRACT_OBJECT");
    return types.Image("object_types", 1);
}

// A rectangle of tiles from five bytes: small, or (when the first byte is
// all ones) up to 255 tiles a side, which no lot holds and whose roof, walls
// or shadow pass what one mesh can draw. Wide rectangles cost a run far more
// than small ones, so they come rarely.
qf::app::Footprint HGFuzzFootprint(HGFuzzBytes& bytes, int32_t floor)
{
    const uint8_t shape = bytes.Next();
    const bool wide = shape == 0xFF;
    const int32_t x = bytes.Signed() % 24;
    const int32_t z = bytes.Signed() % 24;
    const int32_t width = int32_t(bytes.Next() % (wide ? 256 : 16));
    const int32_t depth = int32_t(bytes.Next() % (wide ? 256 : 16));
    qf::app::Footprint footprint(floor, x, z, width, depth);
    footprint.m_FloorCount = 1 + (shape & 1);
    return footprint;
}

// A polygon of up to 12 corners on a half-tile grid; corners may repeat.
Poly2 HGFuzzPolygon(HGFuzzBytes& bytes)
{
    Poly2 polygon;
    const int corners = bytes.Next() % 13;
    for (int i = 0; i < corners; ++i) {
        const float x = float(bytes.Signed() % 32) * 0.5f;
        const float y = float(bytes.Signed() % 32) * 0.5f;
        polygon.push_back(Vector3(x, y, 0.0f));
    }
    return polygon;
}

// The pieces of one run and the batcher they go through.
class HGFuzzPieces {
public:
    HGFuzzPieces() : m_Batcher(1, 2) {}

    // Adds the data under its key, then repaints it to the key's partner.
    void Add(const MeshData& data, const MeshBatcher::TextureID& key, const MeshBatcher::TextureID& other)
    {
        HGFuzzCheckFull(data);
        MeshBatcher::SubmeshPointer submesh = m_Batcher.AddMeshData(data, key);
        HGFuzzCheckBatch(m_Batcher, key);
        if (!submesh)
            return;
        uint32_t* colours = nullptr;
        uint32_t count = 0;
        m_Batcher.GetVertexColours(submesh, key, colours, count);
        HGFuzzCheck(count == data.m_VertexCount && (count == 0 || colours));
        MeshBatcher::SubmeshPointer moved = m_Batcher.Repaint(submesh, key, other);
        HGFuzzCheckBatch(m_Batcher, key);
        HGFuzzCheckBatch(m_Batcher, other);
        if (moved)
            m_Live.emplace_back(moved, other);
    }

    // Moves every batch once, then removes every piece.
    void Finish()
    {
        for (size_t k = 0; k + 1 < m_Keys.size(); k += 2) {
            m_Batcher.RepaintAll(m_Keys[k + 1], m_Keys[k]);
            HGFuzzCheck(!m_Batcher.GetMesh(m_Keys[k + 1]));
            HGFuzzCheckBatch(m_Batcher, m_Keys[k]);
        }
        for (auto& [submesh, key] : m_Live) {
            // A moved batch took its pieces to the other key.
            const MeshBatcher::TextureID& holder = m_Batcher.GetMesh(key) ? key : Partner(key);
            const MeshBatcher::MeshPointer before = m_Batcher.GetMesh(holder);
            HGFuzzCheck(before && submesh->GetParentMesh() == before.get());
            const int submeshes = before->GetSubmeshCount();
            m_Batcher.RemoveMeshData(submesh, holder);
            // The piece left its batch, and the last piece took the batch along.
            const MeshBatcher::MeshPointer after = m_Batcher.GetMesh(holder);
            HGFuzzCheck(after ? after->GetSubmeshCount() == submeshes - 1 : submeshes == 1);
            HGFuzzCheckBatch(m_Batcher, holder);
        }
        for (const MeshBatcher::TextureID& key : m_Keys)
            HGFuzzCheck(!m_Batcher.GetMesh(key));
    }

    // Roof, wall, shadow and pool keys, each beside the key it is repainted to.
    const std::vector<MeshBatcher::TextureID> m_Keys = {
        MeshBatcher::TextureID("roof_a.m3g"),   MeshBatcher::TextureID("roof_b.m3g"),
        MeshBatcher::TextureID("wall_a.m3g", "trim.m3g"), MeshBatcher::TextureID("wall_b.m3g", "trim.m3g"),
        MeshBatcher::TextureID("", "", "shadow"), MeshBatcher::TextureID("", "", "shadow_night"),
        MeshBatcher::TextureID("pool_a.m3g"),   MeshBatcher::TextureID("pool_b.m3g"),
    };
    const MeshBatcher::TextureID& Key(int piece, bool repainted) const { return m_Keys[size_t(2 * piece + repainted)]; }

private:
    const MeshBatcher::TextureID& Partner(const MeshBatcher::TextureID& key) const
    {
        for (size_t k = 0; k < m_Keys.size(); ++k)
            if (m_Keys[k] == key)
                return m_Keys[k ^ 1];
        std::abort();
    }

    MeshBatcher m_Batcher;
    std::vector<std::pair<MeshBatcher::SubmeshPointer, MeshBatcher::TextureID>> m_Live;
};

constexpr int kHGFuzzRoof = 0;
constexpr int kHGFuzzWall = 1;
constexpr int kHGFuzzShadow = 2;
constexpr int kHGFuzzPool = 3;

// Every valid face of the skeleton into one mesh data, as a roof is built.
void HGFuzzRoof(const Poly2& outline, bool withHoles, int angle, HGFuzzPieces& pieces)
{
    const qf::app::Skeleton2 skeleton(outline, withHoles);
    std::vector<qf::app::RoofMesh> faces;
    uint64_t vertices = 0;
    uint64_t indices = 0;
    for (const Poly2& surface : skeleton.m_Surfaces) {
        qf::app::RoofMesh face(surface);
        HGFuzzCheck(face.m_NumVertices >= 0 && face.m_NumIndices >= 0);
        HGFuzzCheck(uint64_t(face.m_NumVertices) <= MeshData::kMaxVertices);
        if (!face.m_Valid)
            continue;
        vertices += uint64_t(face.m_NumVertices);
        indices += uint64_t(face.m_NumIndices);
        faces.push_back(std::move(face));
    }
    if (faces.empty() || vertices > kHGFuzzMaxVertices)
        return;
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS, uint32_t(vertices),
                  uint32_t(indices), false, false);
    for (qf::app::RoofMesh& face : faces)
        face.Generate(data, Matrix4::identity(), 1.0f);
    for (const qf::app::RoofMesh& face : faces)
        face.ApplyDayNightTint(angle, 0, data.m_Colours);
    pieces.Add(data, pieces.Key(kHGFuzzRoof, false), pieces.Key(kHGFuzzRoof, true));
}

// The wall of one storey along one polygon.
void HGFuzzWall(const std::shared_ptr<qf::app::HouseRecord>& record, int floor, const Poly2& polygon, int angle,
                HGFuzzPieces& pieces)
{
    const qf::app::WallMesh wall(record, floor, polygon);
    if (!wall.m_Valid)
        return;
    HGFuzzCheck(wall.m_NumVertices > 0 && uint64_t(wall.m_NumVertices) <= kHGFuzzMaxVertices);
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                      MeshData::TYPE_COLOURS,
                  uint32_t(wall.m_NumVertices), uint32_t(wall.m_NumIndices), false, false);
    wall.Generate(data, Matrix4::identity(), angle);
    pieces.Add(data, pieces.Key(kHGFuzzWall, false), pieces.Key(kHGFuzzWall, true));
}

void HGFuzzShadow(const qf::app::OutlineGenerator& outline, int angle, HGFuzzPieces& pieces)
{
    const qf::app::ShadowMesh shadow(outline, angle);
    if (shadow.m_NumVertices == 0)
        return;
    HGFuzzCheck(shadow.m_NumVertices > 0 && shadow.m_NumVertices <= qf::app::ShadowMesh::kMaxPoints);
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, uint32_t(shadow.m_NumVertices),
                  uint32_t(shadow.m_NumIndices), false, false);
    shadow.Generate(data, Matrix4::identity(), 0);
    pieces.Add(data, pieces.Key(kHGFuzzShadow, false), pieces.Key(kHGFuzzShadow, true));
}

// Walls of every storey, the roof of every polygon with and without its
// holes, and the shadow of an outline.
void HGFuzzHouse(const std::shared_ptr<qf::app::HouseRecord>& record, const qf::app::OutlineGenerator& outline,
                 int32_t floors, int angle, HGFuzzPieces& pieces)
{
    for (const Poly2& polygon : outline.m_Outlines) {
        HGFuzzRoof(polygon, false, angle, pieces);
        HGFuzzRoof(polygon, true, angle, pieces);
        for (int32_t floor = 0; floor < floors; ++floor) {
            HGFuzzWall(record, floor, polygon, angle, pieces);
            for (const Poly2& hole : polygon.m_Holes)
                HGFuzzWall(record, floor, hole, angle, pieces);
        }
    }
    HGFuzzShadow(outline, angle, pieces);
}

// The panels of one pool: its floor, a lip and a paver strip along its
// width, and the paving of its tiles.
void HGFuzzPoolPanels(const qf::app::Footprint& pool, HGFuzzBytes& bytes, HGFuzzPieces& pieces)
{
    using qf::app::Panel;
    using qf::app::PaverEndType;
    const qf::app::PositionCalculator alongX{float(pool.m_X), true, 0, 1.0f};
    const qf::app::PositionCalculator level{0.0f, false, 0, 1.0f};
    const qf::app::PositionCalculator alongZ{float(pool.m_Z), true, 1, 1.0f};
    const uint8_t shading = bytes.Next();
    const uint8_t ends = bytes.Next();
    qf::app::PanelBatcher batcher;
    batcher.AddPanel(Panel::CreatePanel(float(pool.m_Width), float(pool.m_Depth), 0xFF000000u, 0xFFFFFFFFu, shading),
                     alongX, level, alongZ);
    batcher.AddPanel(Panel::LipPanel(float(pool.m_Width), 0.25f, 0xFF000000u, 0xFFFFFFFFu, ends & 0x0Au), alongX,
                     level, alongZ);
    batcher.AddPanel(Panel::PaverPanel(pool.m_Width, 0xFFFFFFFFu, PaverEndType(((ends >> 4) & 3) % 3),
                                       PaverEndType((ends >> 6) % 3)),
                     alongX, level, alongZ);
    std::vector<qf::app::Tile> tiles;
    for (int32_t x = 0; x < pool.m_Width && tiles.size() < 1024; ++x)
        for (int32_t z = 0; z < pool.m_Depth && tiles.size() < 1024; ++z)
            tiles.emplace_back(pool.m_X + x, pool.m_Z + z, 0);
    batcher.AddPanel(Panel::PavingAreaPanel(tiles, 0xFF808080u), level, level, level);
    const std::shared_ptr<MeshData> data = batcher.CreateMeshData();
    if (data)
        pieces.Add(*data, pieces.Key(kHGFuzzPool, false), pieces.Key(kHGFuzzPool, true));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder s_Folder("housegeometry");
    static std::unique_ptr<qf::app::ObjectFactory> s_Factory;
    static const bool s_Ready = [] {
        const std::string image = HGFuzzTypesImage();
        if (!zt::FuzzFolder::WriteFile(s_Folder.GetRoot() + "/types.sb", reinterpret_cast<const uint8_t*>(image.data()),
                                       image.size()))
            return false;
        // The object factory reads its file through the engine's file system.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(s_Folder.GetRoot().c_str()),
                                 "/housegeometry");
        s_Factory = std::make_unique<qf::app::ObjectFactory>();
        return s_Factory->GetObjectsDatabase().Reload(qf::CString("/housegeometry/types.sb")) &&
               s_Factory->GetObjectType(Symbol("OBJECT_WINDOW_DOUBLE")) != nullptr;
    }();
    // A run whose set-up failed would exercise nothing while seeming to pass.
    if (!s_Ready)
        std::abort();

    HGFuzzBytes bytes(data, size);
    const uint8_t header = bytes.Next();
    const int32_t floors = 1 + header % 3;
    const int angle = 90 * ((header >> 2) & 3);
    const bool expand = (header & 0x10) != 0;
    const bool turn = (header & 0x20) != 0;

    qf::serialization::Database database;
    qf::serialization::Object house = database.CreateObject();
    house.Set("houseid", Symbol("HOUSE_FUZZ"));
    house.Set("extra", database.CreateObject());
    auto record = std::make_shared<qf::app::HouseRecord>(house);
    record->SetFloors(floors);
    record->SetTownRot(90 * (header >> 6));

    const int rooms = bytes.Next() % 13;
    for (int i = 0; i < rooms; ++i) {
        const int32_t floor = int32_t(bytes.Next() % 3);
        record->AddRoom(HGFuzzFootprint(bytes, floor), Symbol("SURFACE_FLOOR"), Symbol("SURFACE_WALL"));
    }
    std::vector<qf::app::Footprint> pools;
    const int poolCount = bytes.Next() % 5;
    for (int i = 0; i < poolCount; ++i) {
        pools.push_back(HGFuzzFootprint(bytes, 0));
        record->AddPool(pools.back(), 0.0f, Symbol("SURFACE_POOL"), Symbol("SURFACE_PAVER"), Symbol("SURFACE_WIDTH"));
    }
    static const char* const kObjects[] = {"OBJECT_DOOR", "OBJECT_WINDOW", "OBJECT_WINDOW_DOUBLE",
                                           "OBJECT_CHAIR_DOUBLE"};
    const int objects = bytes.Next() % 9;
    for (int i = 0; i < objects; ++i) {
        const uint8_t kind = bytes.Next();
        const int32_t x = bytes.Signed() % 24;
        const int32_t z = bytes.Signed() % 24;
        record->AddObject(Symbol(kObjects[kind % 4]), qf::app::Tile(x, z, int32_t((kind >> 2) % 3)),
                          qf::app::Facing::FacingToRotation((kind >> 4) % 4));
    }

    HGFuzzPieces pieces;
    {
        const qf::app::OutlineGenerator roomOutline(record, expand, turn, true);
        HGFuzzHouse(record, roomOutline, floors, angle, pieces);
        const qf::app::OutlineGenerator poolOutline(record, expand, turn, false);
        HGFuzzHouse(record, poolOutline, 1, angle, pieces);
    }
    for (const qf::app::Footprint& pool : pools)
        HGFuzzPoolPanels(pool, bytes, pieces);

    // A polygon of the bytes' own, with up to two holes, as an outline.
    qf::app::OutlineGenerator own(nullptr, false, false, true);
    own.m_Outlines.push_back(HGFuzzPolygon(bytes));
    const int holes = bytes.Next() % 3;
    for (int i = 0; i < holes; ++i)
        own.m_Outlines.back().m_Holes.push_back(HGFuzzPolygon(bytes));
    HGFuzzHouse(record, own, 1, angle, pieces);

    pieces.Finish();
    return 0;
}
