// The foot path: door and destination, the path between them, its stones and
// doormat, and the marks of its tiles.
#include "house/live/HouseFootPathMesh.h"

#include "game/IGameApplication.h"
#include "house/gen/mesh/MeshData.h"
#include "house/live/FindFrontDoor.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/debug/DebugGraphics.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/ResourceManager.h"
#include "world/live/ZebWorld.h"

#include <cmath>
#include <limits>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// Marks a door tile that is not known. Both constructors start with it in x and z, and CalcPath
// puts it back whenever no door or destination is found.
constexpr int32_t kFootPathUnknown = std::numeric_limits<int32_t>::max();
constexpr Tile kFootPathDefaultDestination(13, 0, 0);
constexpr int32_t kFootPathLayer = -15;
// World units from a tile's centre to its edge, so each quad built in FillMesh is 32 units square.
constexpr float kFootPathHalfTile = 16.0f;
constexpr float kFootPathDegreesToRadians = 0.017453294f;
constexpr const char* kFootPathTownTexture = "texture_town_opaque.m3g";
constexpr const char* kFootPathDefaultTexture = "texture_housemap_player.m3g";

// The stones' texture corners (s, t), four a variant: lot, then town.
constexpr float kFootPathStones[2][3][8] = {
    {{0.757f, 0.886f, 0.864f, 0.886f, 0.864f, 0.781f, 0.757f, 0.781f},
     {0.757f, 0.775f, 0.864f, 0.775f, 0.864f, 0.670f, 0.757f, 0.670f},
     {0.757f, 0.665f, 0.864f, 0.665f, 0.864f, 0.561f, 0.757f, 0.561f}},
    {{0.495f, 0.608f, 0.514f, 0.608f, 0.514f, 0.589f, 0.495f, 0.589f},
     {0.495f, 0.589f, 0.514f, 0.589f, 0.514f, 0.571f, 0.495f, 0.571f},
     {0.495f, 0.571f, 0.514f, 0.571f, 0.514f, 0.552f, 0.495f, 0.552f}},
};
constexpr float kFootPathDoormat[2][8] = {
    {0.757f, 0.996f, 0.864f, 0.996f, 0.864f, 0.889f, 0.757f, 0.889f},
    {0.495f, 0.627f, 0.514f, 0.627f, 0.514f, 0.608f, 0.495f, 0.608f},
};

// The entry turned by k: mesh corner j takes table corner (k + j) mod 4.
void FootPathRotate(const float entry[8], int k, float out[8])
{
    // With k = 1, mesh corner 0 takes table corner 1 and mesh corner 3 wraps round to table corner
    // 0, so the picture turns by a quarter while the quad stays where it is.
    for (int j = 0; j < 4; ++j) {
        const int from = (k + j) % 4;
        out[2 * j] = entry[2 * from];
        out[2 * j + 1] = entry[2 * from + 1];
    }
}

// A draw of the application's generator, both bounds included.
int FootPathRand(int low, int high)
{
    // Without an application each draw gives the low bound, so every stone then gets variant 0 and
    // no turn.
    IGameApplication* application = GetApplication();
    return application ? application->Rand(low, high) : low;
}

// Whether a room of the record covers the tile (dx, dz) away from `tile`;
// none beyond the tile range.
bool FootPathRoomBeside(HouseRecord& record, const Tile& tile, int64_t dx, int64_t dz)
{
    // The sum is taken in 64 bits because the door tile may still hold kFootPathUnknown, the
    // largest int32_t. One step further is 2147483648, which the next test rejects instead of
    // letting it overflow.
    const int64_t x = int64_t(tile.m_X) + dx, z = int64_t(tile.m_Z) + dz;
    if (x != int32_t(x) || z != int32_t(z))
        return false;
    return record.GetRoomAt(Tile(int32_t(x), int32_t(z), tile.m_Floor)) != nullptr;
}

} // namespace

HouseFootPathMesh::HouseFootPathMesh(bool townSpace, ZebWorld* world)
    : m_DoorTile(kFootPathUnknown, kFootPathUnknown, 0), m_TownSpace(townSpace), m_World(world)
{
}

// Takes over a mesh that already exists and treats it as town space. The path stays empty until
// Refresh, which drops this mesh before it builds its own.
HouseFootPathMesh::HouseFootPathMesh(::m3g::Mesh* mesh)
    : m_DoorTile(kFootPathUnknown, kFootPathUnknown, 0), m_TownSpace(true), m_Mesh(mesh)
{
}

// The mesh is taken out of its parent group first, since the group would otherwise go on holding
// and drawing it after this object has gone.
HouseFootPathMesh::~HouseFootPathMesh()
{
    if (m_Mesh)
        if (auto* group = dynamic_cast<::m3g::Group*>(m_Mesh->GetParent()))
            group->RemoveChild(m_Mesh.get());
}

// The world given at construction wins over the current scene's. The result may be null, and
// callers have to test for it.
ZebWorld* HouseFootPathMesh::GetWorld() const
{
    if (m_World)
        return m_World;
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene ? scene->GetZebWorld() : nullptr;
}

bool HouseFootPathMesh::IsMapMode() const
{
    if (const ZebWorld* world = GetWorld())
        return world->IsMapMode();
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene && scene->IsTownMapView();
}

// Looks for the tile the path leads to: the first letterbox in the record, or the default tile if
// there is none or no factory exists. The default (13, 0) becomes (13, -1) after the step in z,
// and (12, -1) in map mode. Fails only without a record, and then leaves `tile` untouched.
bool HouseFootPathMesh::GetDestination(const std::shared_ptr<HouseRecord>& record, Tile& tile) const
{
    if (!record)
        return false;
    Tile destination = kFootPathDefaultDestination;
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const Symbol letterbox("OBJECT_LETTERBOX");
    const int count = record->GetObjectCount();
    for (int i = 0; i < count && factory; ++i) {
        const ObjectRecord object = record->GetObject(i);
        const ObjectType* type = factory->GetObjectType(object.GetType());
        if (type && type->IsType(letterbox)) {
            destination = object.GetPosition();
            break;
        }
    }
    // One step towards the street; positions come from saves, so the step
    // stops at the tile range.
    if (destination.m_Z > std::numeric_limits<int32_t>::min())
        --destination.m_Z;
    if (IsMapMode() && destination.m_X > std::numeric_limits<int32_t>::min())
        --destination.m_X;
    tile = destination;
    return true;
}

// Finds the target first, because the search for the front door takes it as an argument. The
// door's tile goes to m_DoorTile, which FillTexCoordsDoormat reads later; the two points are
// written only on success.
bool HouseFootPathMesh::CalcDoorAndDestInWorldSpace(Point3& door, Point3& destination,
                                                    const std::shared_ptr<HouseRecord>& record)
{
    Tile target;
    if (!GetDestination(record, target))
        return false;
    ObjectRecord found;
    if (!FindFrontDoor(record, target, kFootPathFlags, found, m_DoorTile, true))
        return false;
    door = TileToWorld(m_DoorTile);
    destination = TileToWorld(target);
    if (m_TownSpace) {
        // Turns both points about the lot's origin, then moves them to the house's place in town.
        // At 90 degrees a point (16, 0) lands at (townX, townZ - 16).
        const float angle = float(record->GetTownRot()) * kFootPathDegreesToRadians;
        const float c = std::cos(angle), s = std::sin(angle);
        const float townX = float(record->GetTownX()), townZ = float(record->GetTownZ());
        for (Point3* point : {&door, &destination}) {
            // Both coordinates are read before either is set, since the new z still needs the old
            // x.
            const float x = point->getX(), z = point->getZ();
            point->setX(townX + x * c + z * s);
            point->setZ(townZ + z * c - x * s);
        }
    }
    return true;
}

// On failure the door tile and the path are reset together, so nothing of an earlier path is left.
// Success means only that the ends are known: with no world, or no route found, the path is empty
// and Refresh still lays the doormat.
bool HouseFootPathMesh::CalcPath(const std::shared_ptr<HouseRecord>& record, Point3& door)
{
    Point3 destination;
    if (!CalcDoorAndDestInWorldSpace(door, destination, record)) {
        m_DoorTile.m_X = kFootPathUnknown;
        m_DoorTile.m_Z = kFootPathUnknown;
        m_Path.clear();
        return false;
    }
    m_Path.clear();
    if (ZebWorld* world = GetWorld())
        for (const PathNode& node : world->PathFind(door, destination, kFootPathFlags, nullptr))
            m_Path.push_back(TileToWorld(node.m_Tile));
    return true;
}

// Turns the doormat by the side on which a room adjoins the door tile: -x gives 1, +z gives 2, +x
// gives 3, and anything else 0. The first match wins when several sides have rooms.
void HouseFootPathMesh::FillTexCoordsDoormat(float coords[8], const std::shared_ptr<HouseRecord>& record) const
{
    int k = 0;
    if (record) {
        if (FootPathRoomBeside(*record, m_DoorTile, -1, 0))
            k = 1;
        else if (FootPathRoomBeside(*record, m_DoorTile, 0, 1))
            k = 2;
        else if (FootPathRoomBeside(*record, m_DoorTile, 1, 0))
            k = 3;
        // In town the house's own rotation is added in whole quarter turns. The second modulo
        // keeps negative angles in range: k = 0 at -90 degrees gives -1, which becomes 3.
        if (m_TownSpace)
            k = ((k + record->GetTownRot() / 90) % 4 + 4) % 4;
    }
    FootPathRotate(kFootPathDoormat[m_TownSpace ? 1 : 0], k, coords);
}

// Appends one flat quad centred on the point. The caller must have sized the data for 4 vertices
// and 6 indices a quad, as nothing is checked here.
void HouseFootPathMesh::FillMesh(MeshData& data, const Point3& point, const float coords[8]) const
{
    // Three floats make a vertex, so this is the number of the quad's first vertex. For the second
    // quad it is 4, giving the triangles 4, 5, 6 and 4, 6, 7.
    const int f = int(data.m_PositionsWritten / 3);
    const int order[6] = {f, f + 1, f + 2, f, f + 2, f + 3};
    for (int index : order)
        data.m_Indices[int(data.m_IndicesWritten++)] = index;
    const float x = point.getX(), y = point.getY(), z = point.getZ();
    const float corners[4][2] = {{x - kFootPathHalfTile, z - kFootPathHalfTile},
                                 {x + kFootPathHalfTile, z - kFootPathHalfTile},
                                 {x + kFootPathHalfTile, z + kFootPathHalfTile},
                                 {x - kFootPathHalfTile, z + kFootPathHalfTile}};
    for (int j = 0; j < 4; ++j) {
        float* position = data.m_Positions + data.m_PositionsWritten;
        position[0] = corners[j][0];
        position[1] = y;
        position[2] = corners[j][1];
        data.m_PositionsWritten += 3;
        data.m_TexCoords0[data.m_TexCoords0Written++] = coords[2 * j];
        data.m_TexCoords0[data.m_TexCoords0Written++] = coords[2 * j + 1];
    }
}

// Sets or clears kFootPathBit on the tiles of the present path and leaves their other attribute
// bits alone. m_Path is the only record of which tiles were marked.
void HouseFootPathMesh::MarkPath(ZebWorld& world, bool set) const
{
    for (const Point3& point : m_Path) {
        const Tile tile = WorldToTile(point);
        if (set)
            world.SetAttribute(tile, ~0, kFootPathBit);
        else
            world.SetAttribute(tile, ~kFootPathBit, 0);
    }
}

void HouseFootPathMesh::PaintAttributes(ZebWorld& world) const
{
    MarkPath(world, true);
}

// Rebuilds everything from the record: old mesh and marks go, the path is found, then stones,
// doormat and new marks follow. Every early return leaves no mesh, no path and no marks. The new
// mesh is not put into the old one's group here, so the caller has to attach it.
void HouseFootPathMesh::Refresh(const std::shared_ptr<HouseRecord>& record)
{
    if (m_Mesh) {
        if (auto* group = dynamic_cast<::m3g::Group*>(m_Mesh->GetParent()))
            group->RemoveChild(m_Mesh.get());
        m_Mesh.reset();
    }
    ZebWorld* world = GetWorld();
    // The old marks must go before CalcPath replaces m_Path, or their tiles could no longer be
    // found. In town space no marks are set, so there are none to clear.
    if (!m_TownSpace && world)
        MarkPath(*world, false);

    Point3 door;
    if (!CalcPath(record, door))
        return;

    // The path is bounded by the world's grid; a path whose quads one mesh
    // cannot index gets none.
    const uint64_t quads = uint64_t(m_Path.size()) + 1;
    // One quad a path point plus one for the doormat: three points make 4 quads, 16 vertices and
    // 24 indices.
    if (quads * 4 > MeshData::kMaxVertices) {
        m_Path.clear();
        return;
    }
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0, uint32_t(4 * quads), uint32_t(6 * quads),
                  false, false);
    const int setting = m_TownSpace ? 1 : 0;
    float coords[8];
    for (const Point3& point : m_Path) {
        // The variant first, then the turn.
        const int variant = FootPathRand(0, 2);
        const int turn = FootPathRand(0, 3);
        // A variant outside the table falls back to 0 and the turn is wrapped into 0 to 3, so no
        // draw can index past the arrays.
        FootPathRotate(kFootPathStones[setting][variant < 0 || variant > 2 ? 0 : variant], (turn % 4 + 4) % 4,
                       coords);
        FillMesh(data, point, coords);
    }
    FillTexCoordsDoormat(coords, record);
    // The doormat goes in last. With the depth test off, later triangles paint over earlier ones,
    // so it covers a stone that shares its tile.
    FillMesh(data, door, coords);

    CString texture(kFootPathTownTexture);
    if (!m_TownSpace) {
        texture = record->GetTextureNames().m_Footpath;
        if (texture.empty())
            texture = kFootPathDefaultTexture;
    }
    const midp::ReferenceCountedPointer<::m3g::Texture2D> stones = ResourceManager::LoadM3GTexture2D(texture);
    m_Mesh = data.CreateMesh(stones.get(), nullptr);
    if (::m3g::AppearanceBase* appearance = m_Mesh ? m_Mesh->GetAppearance(0) : nullptr) {
        // Drawn over the grass in layer order, never hiding what stands on
        // it.
        appearance->SetLayer(kFootPathLayer);
        if (!appearance->GetPolygonMode())
            appearance->SetPolygonMode(new ::m3g::PolygonMode());
        // The corners run clockwise seen from above, so culling back faces under the default
        // winding would hide the quads.
        appearance->GetPolygonMode()->SetCulling(::m3g::PolygonMode::CULL_NONE);
        if (!appearance->GetCompositingMode())
            appearance->SetCompositingMode(new ::m3g::CompositingMode());
        appearance->GetCompositingMode()->SetDepthTestEnable(false);
        appearance->GetCompositingMode()->SetDepthWriteEnable(false);
    }
    // A new mesh does not know the tint given to the last one, so the stored colour is applied
    // again.
    if (m_Mesh)
        m_Mesh->SetColor(m_Tint);
    if (!m_TownSpace && world)
        MarkPath(*world, true);
}

void HouseFootPathMesh::DebugDraw(debug::DebugGraphics& graphics) const
{
    // Starting at 1 pairs each point with the one before it; a path of no points or one point
    // draws nothing.
    for (size_t i = 1; i < m_Path.size(); ++i)
        graphics.m_Lines.push_back(debug::DebugGraphics::Line{Vectormath::Aos::Vector4(m_Path[i - 1]),
                                                              Vectormath::Aos::Vector4(m_Path[i]), Color::GREEN,
                                                              0});
}

void HouseFootPathMesh::ApplyDayNightTint(uint32_t colour)
{
    // Kept even when there is no mesh, so that the next Refresh can apply it.
    m_Tint = colour;
    if (m_Mesh)
        m_Mesh->SetColor(colour);
}

} // namespace qf::app
