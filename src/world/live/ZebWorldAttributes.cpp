// The world's attribute grid: one layer per storey, read and written by the
// keep-and-set rule, and painted from the rooms and pools of a house, the
// scene's bounds meshes, the houses of the town map and build mode's edit
// footprint; and the wall test of a footprint's sides.
#include "world/live/ZebWorld.h"

#include "house/PoolRecord.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "qf/m3gext/M3GVisitor.h"
#include "qf/math/Saturate.h"
#include "symbols/SymbolConstant.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "vectormath/Matrix4.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/TownmapRoadHelper.h"
#include "world/model/ModelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;

namespace {

// Every storey above the ground gets a layer of this size.
constexpr int32_t kUpperLayerWidth = 64;
constexpr int32_t kUpperLayerHeight = 32;
// The scene graph's cast identifiers, low 11 bits.
constexpr int kCastMask = 0x7FF;
constexpr int kCastGroup = 625;
constexpr int kCastMesh = 1137;
constexpr float kPerTile = 0.03125f;
constexpr float kHalfTile = 16.0f;
constexpr float kPerStorey = 0.010416667f;
constexpr float kRadiansPerDegree = 0.017453294f;

bool IsCast(const ::m3g::Node* node, int cast)
{
    return node && (node->GetM3GCastID() & kCastMask) == cast;
}

// The scene's bounds nodes, in the order the painting looks them up.
enum BoundsNode { kWalkable, kNotWalkable, kDriving, kPath, kDoll, kBoundsNodeCount };

// Their user ids, numbered once.
const int32_t* BoundsUserIDs()
{
    static const int32_t s_IDs[kBoundsNodeCount] = {
        int(Symbol(USERID_NODE_BOUNDING_WALKABLE)), int(Symbol(USERID_NODE_BOUNDING_NOT_WALKABLE)),
        int(Symbol(USERID_NODE_BOUNDING_DRIVING)), int(Symbol(USERID_NODE_BOUNDING_PATH)),
        int(Symbol(USERID_NODE_BOUNDING_DOLL_WALKABLE))};
    return s_IDs;
}

// Finds the first node of each bounds user id in one walk, in FindNode's
// order (the root, then the children depth first, skeletons included), so
// that a scene is walked once rather than once per id.
class BoundsNodeFinder final : public qf::m3gext::M3GVisitor {
public:
    bool Visit(::m3g::Node& node) override
    {
        const int32_t* ids = BoundsUserIDs();
        for (int i = 0; i < kBoundsNodeCount; ++i) {
            if (!m_Found[i] && node.GetUserID() == ids[i]) {
                m_Found[i] = &node;
                --m_Missing;
            }
        }
        return m_Missing == 0;
    }
    ::m3g::Node* m_Found[kBoundsNodeCount] = {};
    int m_Missing = kBoundsNodeCount;
};

// The node if it is a group; null otherwise.
::m3g::Group* AsBoundsGroup(::m3g::Node* node)
{
    return IsCast(node, kCastGroup) ? static_cast<::m3g::Group*>(node) : nullptr;
}

// A whole number of tiles from a float, clamped to the 32-bit range so that
// a damaged mesh cannot overflow the conversion.
int32_t FloorToTile(float value)
{
    const float floored = std::floor(value);
    if (!(floored > -2147483648.0f))
        return INT32_MIN;
    if (floored >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(floored);
}

// A mesh's box value snapped to the nearest multiple of 32.
float SnapToTileEdge(float value)
{
    return std::floor((value + kHalfTile) * kPerTile) * kTileSize;
}

// Adds 0.5 to a value that is not negative and -0.5 to a negative one, then
// truncates: the rounding of the town-map house rectangles.
int32_t RoundAwayFromZero(float value)
{
    const float shifted = value >= 0.0f ? value + 0.5f : value - 0.5f;
    if (!(shifted > -2147483648.0f))
        return INT32_MIN;
    if (shifted >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(shifted);
}

} // namespace

// ---- The grid ---------------------------------------------------------------

bool ZebWorld::SetAttributeLayer(int32_t storey, int32_t width, int32_t depth)
{
    // Storeys stop well short of anything a vector of them could not hold.
    if (storey < 0 || storey > 0xFFFF || width <= 0 || depth <= 0)
        return false;
    if (m_AttributeLayers.size() <= size_t(storey))
        m_AttributeLayers.resize(size_t(storey) + 1);
    m_AttributeLayers[size_t(storey)] = new AttributeLayer(width, depth, 0);
    return true;
}

bool ZebWorld::SetAttribute(const Tile& tile, uint32_t bits)
{
    AttributeLayer* layer = GetAttributeLayer(tile.m_Floor);
    if (!layer || !layer->Contains(tile.m_X, tile.m_Z))
        return false;
    layer->SetAttributes(tile.m_X, tile.m_Z, 0, bits);
    return true;
}

void ZebWorld::SetAttribute(const Tile& tile, int keep, int set)
{
    if (AttributeLayer* layer = GetAttributeLayer(tile.m_Floor))
        layer->SetAttributes(tile.m_X, tile.m_Z, uint32_t(keep), uint32_t(set));
}

uint32_t ZebWorld::GetAttribute(const Tile& tile) const
{
    const AttributeLayer* layer = GetAttributeLayer(tile.m_Floor);
    return layer ? layer->GetAttributes(tile.m_X, tile.m_Z) : AttributeLayer::kOutside;
}

void ZebWorld::PaintAttributes(const Tile& tile, int32_t width, int32_t depth, int keep, int set)
{
    if (AttributeLayer* layer = GetAttributeLayer(tile.m_Floor))
        layer->PaintAttributes(tile.m_X, tile.m_Z, width, depth, uint32_t(keep), uint32_t(set));
}

void ZebWorld::PaintAttributes(const Footprint& footprint, int keep, int set)
{
    const int64_t count = int64_t(m_AttributeLayers.size());
    int64_t first = 0;
    int64_t end = count;
    if (footprint.m_FloorCount != 0) {
        first = std::max<int64_t>(footprint.m_Floor, 0);
        end = std::min<int64_t>(count, int64_t(footprint.m_Floor) + footprint.m_FloorCount);
    }
    for (int64_t storey = first; storey < end; ++storey) {
        if (AttributeLayer* layer = m_AttributeLayers[size_t(storey)].get())
            layer->PaintAttributes(footprint.m_X, footprint.m_Z, footprint.m_Width, footprint.m_Depth,
                                   uint32_t(keep), uint32_t(set));
    }
}

void ZebWorld::DumpAttribute(const Tile& tile) const
{
    if (const AttributeLayer* layer = GetAttributeLayer(tile.m_Floor))
        layer->DumpAttributes(GetAttribute(tile));
}

// ---- Rooms, pools and the whole house ---------------------------------------

void ZebWorld::PaintRoomAttributes(const std::shared_ptr<RoomRecord>& room)
{
    if (!room)
        return;
    const Footprint f = room->GetFootprint();
    PaintAttributes(f, int(~ATTRIB_NOGROUND), int(ATTRIB_ROOM));
    if (!room->ShouldPaintWalls())
        return;
    AttributeLayer* layer = GetAttributeLayer(f.m_Floor);
    if (!layer)
        return;
    // Each wall on both tiles it parts: the room's edge row or column and
    // the one outside it. In 64 bits, so that a room at the edge of the
    // 32-bit range cannot wrap onto the other side.
    const auto strip = [layer](int64_t x, int64_t z, int64_t width, int64_t depth, uint32_t bit) {
        if (x < INT32_MIN || x > INT32_MAX || z < INT32_MIN || z > INT32_MAX)
            return;
        layer->PaintAttributes(int32_t(x), int32_t(z), SaturateToInt32(width), SaturateToInt32(depth), ATTRIB_KEEP_ALL,
                               bit);
    };
    const int64_t x = f.m_X;
    const int64_t z = f.m_Z;
    const int64_t w = f.m_Width;
    const int64_t d = f.m_Depth;
    strip(x, z, w, 1, ATTRIB_WALL_NEG_Z);
    strip(x, z - 1, w, 1, ATTRIB_WALL_POS_Z);
    strip(x, z + d - 1, w, 1, ATTRIB_WALL_POS_Z);
    strip(x, z + d, w, 1, ATTRIB_WALL_NEG_Z);
    strip(x, z, 1, d, ATTRIB_WALL_NEG_X);
    strip(x - 1, z, 1, d, ATTRIB_WALL_POS_X);
    strip(x + w - 1, z, 1, d, ATTRIB_WALL_POS_X);
    strip(x + w, z, 1, d, ATTRIB_WALL_NEG_X);
}

void ZebWorld::PaintPoolAttributes(const std::shared_ptr<PoolRecord>& pool)
{
    if (!pool)
        return;
    const Footprint f = pool->GetFootprint();
    PaintAttributes(f.GetExpanded(1), int(ATTRIB_KEEP_ALL), int(ATTRIB_POOLSIDE));
    PaintAttributes(f, int(~ATTRIB_POOLSIDE), int(ATTRIB_POOL));
}

void ZebWorld::PaintHouseAttributes(const std::shared_ptr<HouseRecord>& house)
{
    if (!house)
        return;
    for (int i = 0; i < house->GetRoomCount(); ++i)
        PaintRoomAttributes(house->GetRoom(i));
    for (int i = 0; i < house->GetPoolCount(); ++i)
        PaintPoolAttributes(house->GetPool(i));
}

void ZebWorld::ClearAndPaintHouseAttributes(const std::shared_ptr<HouseRecord>& house, bool keepDynamic, bool clear)
{
    if (clear && !m_AttributeLayers.empty()) {
        const uint32_t keep = keepDynamic ? ATTRIB_DYNAMIC : 0;
        for (size_t storey = 0; storey < m_AttributeLayers.size(); ++storey) {
            if (AttributeLayer* layer = m_AttributeLayers[storey].get())
                layer->PaintAll(keep, storey == 0 ? 0 : ATTRIB_NOGROUND);
        }
    }
    if (house)
        PrepareUpperAttributeLayers(house->GetFloors(), false);
    PaintHouseAttributes(house);
    // The road-path object repaints the scene's bounds over the house.
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (MapObject* roadPath = scene ? scene->FindFirstObjectOfType(Symbol(OBJECT_ROAD_PATH)) : nullptr)
        roadPath->ApplyFootprint(true);
}

void ZebWorld::PrepareUpperAttributeLayers(int storeys, bool exact)
{
    // A storey count from a damaged record stays within what a house has.
    const size_t wanted = size_t(std::clamp(storeys, 0, kMaxStoreys));
    if (m_AttributeLayers.size() < wanted)
        m_AttributeLayers.resize(wanted);
    else if (exact)
        m_AttributeLayers.resize(wanted);
    for (size_t storey = 1; storey < wanted; ++storey) {
        if (!m_AttributeLayers[storey])
            m_AttributeLayers[storey] = new AttributeLayer(kUpperLayerWidth, kUpperLayerHeight, 0);
    }
}

// ---- Build mode's edit footprint ------------------------------------------

void ZebWorld::SetBuildEdit(const Footprint& footprint)
{
    PaintAttributes(m_BuildEdit, int(~ATTRIB_BUILD_EDIT), 0);
    m_BuildEdit = footprint;
    PaintAttributes(m_BuildEdit, int(ATTRIB_KEEP_ALL), int(ATTRIB_BUILD_EDIT));
}

void ZebWorld::ClearBuildEdit()
{
    SetBuildEdit(Footprint::Empty);
}

// ---- Walls of a footprint ---------------------------------------------------

bool ZebWorld::CheckWallOnSide(const Footprint& footprint, int side) const
{
    // A side that does not exist has no wall, on any storey.
    if (side < 0 || side > 3)
        return false;
    if (!GetAttributeLayer(footprint.m_Floor))
        return true;
    // Only one corner is read, so a wide footprint is judged by one end of
    // the side.
    const Tile nearCorner(footprint.m_X, footprint.m_Z, footprint.m_Floor);
    const Tile farCorner(int32_t(int64_t(footprint.m_X) + footprint.m_Width - 1),
                         int32_t(int64_t(footprint.m_Z) + footprint.m_Depth - 1), footprint.m_Floor);
    switch (side) {
    case 0:
        return (GetAttribute(farCorner) & ATTRIB_WALL_POS_X) != 0;
    case 1:
        return (GetAttribute(farCorner) & ATTRIB_WALL_POS_Z) != 0;
    case 2:
        return (GetAttribute(nearCorner) & ATTRIB_WALL_NEG_X) != 0;
    case 3:
        return (GetAttribute(nearCorner) & ATTRIB_WALL_NEG_Z) != 0;
    default:
        return false;
    }
}

void ZebWorld::GetWallStatus(const Footprint& footprint, int facing, midp::array<bool>& out) const
{
    for (int k = 0; k < 4 && k < out.Length(); ++k)
        out[k] = CheckWallOnSide(footprint, int((int64_t(facing) + k) % 4));
}

// ---- The scene's bounds ---------------------------------------------------

void ZebWorld::PaintNodeAttributes(::m3g::Node* node, int keep, int set, const Matrix4& parent)
{
    if (!node)
        return;
    if (IsCast(node, kCastGroup)) {
        ::m3g::Group* group = static_cast<::m3g::Group*>(node);
        for (int i = 0; i < group->GetChildCount(); ++i) {
            ::m3g::Node* child = group->GetChild(i);
            if (!child)
                continue;
            Matrix4 local;
            child->GetCompositeTransform(local);
            PaintNodeAttributes(child, keep, set, parent * local);
        }
        return;
    }
    if (!IsCast(node, kCastMesh))
        return;
    float box[6];
    ModelManager::GetBoundingBox(box, static_cast<const ::m3g::Mesh*>(node));
    const Point3 a((parent * Point3(SnapToTileEdge(box[0]), SnapToTileEdge(box[1]), SnapToTileEdge(box[2]))).getXYZ());
    const Point3 b((parent * Point3(SnapToTileEdge(box[3]), SnapToTileEdge(box[4]), SnapToTileEdge(box[5]))).getXYZ());
    // Each axis's smaller and larger end after the transform: a transform
    // that swaps the corners (a half turn) still covers the same tiles.
    const Point3 low = minPerElem(a, b);
    const Point3 high = maxPerElem(a, b);
    const int32_t x0 = FloorToTile(low.getX() / kTileSize);
    const int32_t x1 = FloorToTile(high.getX() / kTileSize);
    const int32_t z0 = FloorToTile(low.getZ() / kTileSize);
    const int32_t z1 = FloorToTile(high.getZ() / kTileSize);
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const int32_t storey = scene && scene->IsTownMapView() ? 0 : FloorToTile((low.getY() + kHalfTile) * kPerStorey);
    const int64_t width = int64_t(x1) - x0;
    const int64_t depth = int64_t(z1) - z0;
    AttributeLayer* layer = GetAttributeLayer(storey);
    if (width >= 1 && depth >= 1 && layer)
        layer->PaintAttributes(x0, z0, SaturateToInt32(width), SaturateToInt32(depth), uint32_t(keep), uint32_t(set));
}

void ZebWorld::PaintUserIDAttributes(::m3g::Group* scene, bool clear, bool keepNodes)
{
    BoundsNodeFinder finder;
    if (scene)
        qf::m3gext::M3GVisitor::Apply(finder, *scene, true);
    // Held until the end: detaching a node from the scene may drop its
    // last other reference.
    const midp::ReferenceCountedPointer<::m3g::Group> walkable = AsBoundsGroup(finder.m_Found[kWalkable]);
    const midp::ReferenceCountedPointer<::m3g::Group> notWalkable = AsBoundsGroup(finder.m_Found[kNotWalkable]);
    IPlacedObjectScene* placedScene = IPlacedObjectScene::GetCurrent();
    const bool mapMode = placedScene && placedScene->IsTownMapView();
    if (!mapMode && walkable) {
        // Nothing is walkable but what the walkable meshes cover.
        for (const Ref<AttributeLayer>& layer : m_AttributeLayers)
            if (layer)
                layer->Clear(ATTRIB_NONWALKABLE);
    } else if (clear) {
        for (const Ref<AttributeLayer>& layer : m_AttributeLayers)
            if (layer)
                layer->Clear(0);
    }
    const Matrix4 identity = Matrix4::identity();
    PaintNodeAttributes(walkable.get(), int(~ATTRIB_NONWALKABLE), 0, identity);
    PaintNodeAttributes(notWalkable.get(), 0, int(ATTRIB_NONWALKABLE), identity);

    const midp::ReferenceCountedPointer<::m3g::Group> driving = AsBoundsGroup(finder.m_Found[kDriving]);
    if (driving) {
        PaintNodeAttributes(driving.get(), 0, int(ATTRIB_ROAD), identity);
        m_RoadHelper->CalculateRoad(GetAttributeLayer(0));
        ModelManager::OrphanNode(driving.get());
        // The nodes after it are looked up in the scene as it is now.
        finder.m_Found[kPath] = scene->FindNode(BoundsUserIDs()[kPath]);
        finder.m_Found[kDoll] = scene->FindNode(BoundsUserIDs()[kDoll]);
    }
    const midp::ReferenceCountedPointer<::m3g::Group> path = AsBoundsGroup(finder.m_Found[kPath]);
    PaintNodeAttributes(path.get(), 0, int(ATTRIB_DOOR), identity);
    const midp::ReferenceCountedPointer<::m3g::Group> doll = AsBoundsGroup(finder.m_Found[kDoll]);
    if (doll) {
        PaintNodeAttributes(doll.get(), int(ATTRIB_KEEP_ALL), int(ATTRIB_DOLL), identity);
        ModelManager::OrphanNode(doll.get());
    }

    for (::m3g::Group* bounds : {walkable.get(), notWalkable.get()}) {
        if (!bounds)
            continue;
        bounds->SetRenderingEnable(false);
        if (!keepNodes) {
            ModelManager::OrphanNode(bounds);
            bounds->SetParent(GetVisuals());
        }
    }
}

// ---- Houses on the town map -------------------------------------------------

void ZebWorld::PaintTownmapHouseAttributes(const std::shared_ptr<HouseRecord>& house, int keep, int set,
                                           bool growRooms, bool growPools)
{
    if (!house)
        return;
    const int32_t tx = house->GetTownX() / 32;
    const int32_t tz = house->GetTownZ() / 32;
    const float angle = -float(house->GetTownRot()) * kRadiansPerDegree;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Town rotations are quarter turns: two opposite corners give the
    // rectangle.
    const auto paint = [&](const Footprint& f, bool grow) {
        const float xs[2] = {float(f.m_X), float(int64_t(f.m_X) + f.m_Width)};
        const float zs[2] = {float(f.m_Z), float(int64_t(f.m_Z) + f.m_Depth)};
        float minX = 0.0f;
        float maxX = 0.0f;
        float minZ = 0.0f;
        float maxZ = 0.0f;
        for (int corner = 0; corner < 2; ++corner) {
            const float x = c * xs[corner] + s * zs[corner];
            const float z = -s * xs[corner] + c * zs[corner];
            minX = corner == 0 ? x : std::min(minX, x);
            maxX = corner == 0 ? x : std::max(maxX, x);
            minZ = corner == 0 ? z : std::min(minZ, z);
            maxZ = corner == 0 ? z : std::max(maxZ, z);
        }
        Footprint placed(f.m_Floor, int32_t(int64_t(tx) + RoundAwayFromZero(minX)),
                         int32_t(int64_t(tz) + RoundAwayFromZero(minZ)), RoundAwayFromZero(maxX - minX),
                         RoundAwayFromZero(maxZ - minZ));
        PaintAttributes(placed.GetExpanded(grow ? 1 : 0), keep, set);
    };
    for (int i = 0; i < house->GetRoomCount(); ++i) {
        if (const std::shared_ptr<RoomRecord> room = house->GetRoom(i))
            paint(room->GetFootprint(), growRooms);
    }
    for (int i = 0; i < house->GetPoolCount(); ++i) {
        if (const std::shared_ptr<PoolRecord> pool = house->GetPool(i))
            paint(pool->GetFootprint(), growPools);
    }
}

} // namespace qf::app
