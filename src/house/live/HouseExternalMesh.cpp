// The town-map exterior built from a house record: its construction with the
// strict and fallback passes, the roofs, walls and shadow, the trees, and the
// per-frame tint, water scroll, visibility, removal and picking.
#include "house/live/HouseExternalMesh.h"

#include "buildmode/Footprint.h"
#include "house/CameraRay.h"
#include "house/gen/OutlineGenerator.h"
#include "house/gen/Skeleton2.h"
#include "house/gen/mesh/MeshData.h"
#include "house/gen/mesh/Roof.h"
#include "house/gen/mesh/ShadowMesh.h"
#include "house/gen/mesh/WallMesh.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "savegame/SurfaceData.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "vectormath/Matrix4.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qf::app {

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

constexpr float kExteriorDegreesToRadians = 0.017453294f;
// The house box starts inside out, with its minimum at this value and its maximum at the negative,
// so the first widened point replaces both ends.
constexpr float kExteriorFar = 3.4028235e38f;
// The lot box of a house without rooms: 640 x 640 around its town position.
constexpr float kExteriorEmptyLotHalf = 320.0f;
// The house box stands from the ground to this height.
constexpr float kExteriorBoxHeight = 128.0f;
// Room corners are widened by half a tile.
constexpr float kExteriorBoxMargin = 16.0f;
constexpr float kExteriorPickTolerance = 0.01f;
constexpr int32_t kExteriorFootPathLayer = -15;
// Texture offsets a millisecond of the town's water, as the float constants
// the scroll adds.
constexpr float kWaterScrollU = -1.2500001e-5f;
// At these rates the texture moves by one full repeat in about 1 / 0.0000125 = 80000 ms along u,
// and in half that time, 40000 ms, along v.
constexpr float kWaterScrollV = -2.5000001e-5f;

constexpr MeshData::TYPE kExteriorRoofData =
    MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS;
// Walls carry a second set of texture coordinates because their batch is keyed by two textures,
// the wall surface and the door and window texture.
constexpr MeshData::TYPE kExteriorWallData =
    MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 | MeshData::TYPE_COLOURS;
constexpr MeshData::TYPE kExteriorShadowData = MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS;

// The town-map object of each lot tree, and its scale there.
struct ExteriorTreeRow {
    const char* m_Lot;
    const char* m_Town;
    float m_Scale;
};
// Several lot trees may share one town object, as the two palms do. A tree type without a row here
// gets no tree on the town map.
constexpr ExteriorTreeRow kExteriorTrees[] = {
    {"OBJECT_PLANT_TREE_TALLFIR", "OBJECT_PLACABLE_TREE_PINE", 0.5f},
    {"OBJECT_PLANT_TREE_SILVERBIRCH", "OBJECT_PLACABLE_TREE_BIRCH", 0.8f},
    {"OBJECT_PLANT_TREE_CHERRYBLOSSOM", "OBJECT_PLACABLE_TREE_CHERRY", 0.7f},
    {"OBJECT_PLANT_TREE_COURTEDBIRCH", "OBJECT_PLACABLE_TREE_BIRCH", 0.8f},
    {"OBJECT_PLANT_TREE_CYPRESS", "OBJECT_PLACABLE_TREE_CYPRESS", 1.0f},
    {"OBJECT_PLANT_TREE_PALM", "OBJECT_PLACABLE_TREE_PALM", 0.7f},
    {"OBJECT_PLANT_TREE_PALM_2", "OBJECT_PLACABLE_TREE_PALM", 0.7f},
};

// Turns a surface's texture name into its file name, so "brick" would give "texture_brick.m3g". A
// missing surface or a blank name gives an empty string.
std::string ExteriorSurfaceTexture(const Surface* surface)
{
    if (!surface || surface->m_Texture.empty())
        return {};
    return std::string("texture_") + surface->m_Texture.c_str() + ".m3g";
}

// A value in (-1, 0] that shows the same under the texture's repeat.
float ExteriorWrapOffset(double offset)
{
    if (!std::isfinite(offset))
        return 0.0f;
    // fmod keeps the sign of its input, so positive remainders are moved down by one: 0.25 becomes
    // -0.75, while -1.25 becomes -0.25 and stays. Both look the same as the input under a
    // repeating texture.
    double wrapped = std::fmod(offset, 1.0);
    if (wrapped > 0.0)
        wrapped -= 1.0;
    const float stored = float(wrapped);
    // Within rounding of -1 the float is -1 itself, which is 0's image.
    return stored <= -1.0f ? 0.0f : stored;
}

} // namespace

// ---- Construction -----------------------------------------------------------------

HouseExternalMesh::HouseExternalMesh(const Point3& houseMinimum, const Point3& houseMaximum,
                                     const Point3& shadowMinimum, const Point3& shadowMaximum)
    : m_BoundsMin(houseMinimum), m_BoundsMax(houseMaximum), m_ShadowBoundsMin(shadowMinimum),
      m_ShadowBoundsMax(shadowMaximum)
{
}

// Trees and pools come first because a lot without rooms can have them too, and such a lot returns
// early with a fixed box and no roofs, walls, shadow or foot path. Otherwise the meshes are
// generated, the box is widened room by room and the foot path is laid. A null record leaves the
// box inside out and everything else empty.
HouseExternalMesh::HouseExternalMesh(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher)
    : m_HouseRecord(record), m_BoundsMin(kExteriorFar, kExteriorFar, kExteriorFar),
      m_BoundsMax(-kExteriorFar, -kExteriorFar, -kExteriorFar), m_ShadowBoundsMin(0.0f), m_ShadowBoundsMax(0.0f)
{
    if (!record)
        return;
    CreateTrees(*record);
    CreatePools(record, batcher);
    const float townX = float(record->GetTownX());
    const float townZ = float(record->GetTownZ());
    if (record->GetRoomCount() == 0) {
        Widen(Vector3(townX - kExteriorEmptyLotHalf, 0.0f, townZ - kExteriorEmptyLotHalf));
        Widen(Vector3(townX + kExteriorEmptyLotHalf, 0.0f, townZ + kExteriorEmptyLotHalf));
        return;
    }
    // The strict pass gives up on the first roof problem, before the batcher has received any
    // roof, wall or shadow. The second pass clears what the first one made, skips bad roof faces
    // and leaves out courtyard walls, so the house still appears.
    if (!Generate(record, batcher, true))
        Generate(record, batcher, false);

    const float angle = float(record->GetTownRot()) * kExteriorDegreesToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < record->GetRoomCount(); ++i) {
        const HouseRecord::RoomPointer room = record->GetRoom(i);
        if (!room)
            continue;
        const Footprint footprint = room->GetFootprint();
        const float x0 = float(footprint.m_X);
        const float z0 = float(footprint.m_Z);
        const float x1 = float(int64_t(footprint.m_X) + footprint.m_Width);
        const float z1 = float(int64_t(footprint.m_Z) + footprint.m_Depth);
        // This is the same turn about the y axis that Generate applies. At 90 degrees (x, z)
        // becomes (z, -x): a room from (2, 5) to (6, 8) turns into (5, -2) and (8, -6). Minimum
        // and maximum have swapped along z, which is why the code below picks them again.
        const float xa = x0 * c + z0 * s, za = -x0 * s + z0 * c;
        const float xb = x1 * c + z1 * s, zb = -x1 * s + z1 * c;
        Widen(Vector3(std::min(xa, xb) * kTileSize + townX + kExteriorBoxMargin, 0.0f,
                      std::min(za, zb) * kTileSize + townZ + kExteriorBoxMargin));
        Widen(Vector3(std::max(xa, xb) * kTileSize + townX + kExteriorBoxMargin, kExteriorBoxHeight,
                      std::max(za, zb) * kTileSize + townZ + kExteriorBoxMargin));
    }

    m_FootPath = std::make_unique<HouseFootPathMesh>(true);
    m_FootPath->Refresh(record);
    // The path may have no mesh or no appearance, in which case there is no layer to set. The
    // negative layer draws it before things on the default layer.
    if (::m3g::Mesh* mesh = m_FootPath->GetMeshNode())
        if (::m3g::AppearanceBase* appearance = mesh->GetAppearance(0))
            appearance->SetLayer(kExteriorFootPathLayer);
}

HouseExternalMesh::~HouseExternalMesh()
{
    // Only the roof and wall generators are deleted here. Taking the sections out of the batcher
    // and the trees out of the scene is the work of HideMeshes.
    Clear();
}

void HouseExternalMesh::Widen(const Vector3& point)
{
    m_BoundsMin = minPerElem(m_BoundsMin, point);
    m_BoundsMax = maxPerElem(m_BoundsMax, point);
}

void HouseExternalMesh::Clear()
{
    // The two lists own their raw pointers, so these must be deleted before the lists are emptied.
    // After that Clear can run again at no risk of a double delete, as it does for each Generate
    // pass and in the destructor.
    for (RoofMesh* roof : m_RoofMeshes)
        delete roof;
    m_RoofMeshes.clear();
    for (WallMesh* wall : m_WallMeshes)
        delete wall;
    m_WallMeshes.clear();
}

// ---- Roofs, walls and shadow -----------------------------------------------------

bool HouseExternalMesh::Generate(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher, bool strict)
{
    // A second pass must not add to the meshes of the first. With no record or no batcher the
    // answer is true, which tells the constructor that a fallback pass would not help.
    Clear();
    if (!record || !batcher)
        return true;
    const int angle = record->GetTownRot();
    // The rotation turns the house about the lot's origin, and the translation then puts that
    // origin at the town position.
    Matrix4 town = Matrix4::rotationY(float(angle) * kExteriorDegreesToRadians);
    town.setTranslation(Vector3(float(record->GetTownX()), 0.0f, float(record->GetTownZ())));

    // Two sets of outlines are needed: this one shapes the walls and the shadow, while the next,
    // made with the second argument set, shapes the roofs.
    const OutlineGenerator walls(record, false, false, true);
    const OutlineGenerator eaves(record, true, false, true);

    // Every face is checked before anything goes to the batcher, so that a
    // strict pass that fails leaves nothing behind.
    uint32_t roofVertices = 0, roofIndices = 0;
    for (const Poly2& polygon : eaves.m_Outlines) {
        const Skeleton2 skeleton(polygon, strict);
        // The fallback pass carries on with whatever surfaces the failed skeleton still holds.
        if (skeleton.m_Failed && strict)
            return false;
        for (const Poly2& face : skeleton.m_Surfaces) {
            // The mesh joins the owning list before its validity is checked, so Clear frees it
            // even when the strict pass returns on the next lines.
            m_RoofMeshes.push_back(new RoofMesh(face));
            const RoofMesh& roof = *m_RoofMeshes.back();
            if (!roof.m_Valid) {
                if (strict)
                    return false;
                continue;
            }
            roofVertices += uint32_t(roof.m_NumVertices);
            roofIndices += uint32_t(roof.m_NumIndices);
        }
    }

    m_RoofTexture.clear();
    if (const SurfaceData* surfaces = SurfaceData::GetSurfaceData())
        if (const Surface* roof = surfaces->GetSurface(record->GetRoofSurface()))
            m_RoofTexture = ExteriorSurfaceTexture(roof);

    // The record's count may come from a house that never went through a
    // load's checks: the walls are built for no more storeys than a house has.
    const int32_t floors = std::min(record->GetFloors(), kMaxStoreys);
    if (roofVertices != 0 && roofIndices != 0) {
        // All valid faces share one buffer, sized from the counts gathered above. The loop must
        // skip exactly the faces the count skipped, or it would write more than was reserved.
        MeshData data(kExteriorRoofData, roofVertices, roofIndices, false, false);
        for (RoofMesh* roof : m_RoofMeshes)
            if (roof->m_Valid)
                roof->Generate(data, town, float(floors));
        m_RoofSubmesh = batcher->AddMeshData(data, m_RoofTexture);
    }

    uint32_t wallVertices = 0, wallIndices = 0;
    const auto addWall = [&](int32_t floor, const Poly2& outline) {
        m_WallMeshes.push_back(new WallMesh(record, floor, outline));
        const WallMesh& wall = *m_WallMeshes.back();
        if (wall.m_Valid) {
            wallVertices += uint32_t(wall.m_NumVertices);
            wallIndices += uint32_t(wall.m_NumIndices);
        }
    };
    // The same outlines are repeated on each storey: one outline without holes on a house of three
    // storeys gives three wall meshes.
    for (int32_t floor = 0; floor < floors; ++floor) {
        for (const Poly2& polygon : walls.m_Outlines) {
            addWall(floor, polygon);
            // Courtyard walls only where the whole roof stands.
            if (strict)
                for (const Poly2& hole : polygon.m_Holes)
                    addWall(floor, hole);
        }
    }
    // The key is stored because tinting and removal must later name the same batch that the walls
    // were added to.
    m_WallKey = GetWallTextureID(record);
    if (wallVertices != 0 && wallIndices != 0) {
        MeshData data(kExteriorWallData, wallVertices, wallIndices, false, false);
        for (const WallMesh* wall : m_WallMeshes)
            if (wall->m_Valid)
                wall->Generate(data, town, angle);
        m_WallSubmesh = batcher->AddMeshData(data, m_WallKey);
    }

    // The shadow is shaped from the wall outlines, not the eaves. It takes the town rotation at
    // construction, and the town matrix then places it.
    const ShadowMesh shadow(walls, angle);
    MeshData shadowData(kExteriorShadowData, uint32_t(shadow.m_NumVertices), uint32_t(shadow.m_NumIndices), false,
                        false);
    shadow.Generate(shadowData, town, 0);
    m_ShadowSubmesh = batcher->AddMeshData(shadowData);
    // The counter runs over single floats, three to a point, so 12 written values make 4 points.
    // With less than one whole point the bounds keep their old values instead of turning inside
    // out.
    if (shadowData.m_PositionsWritten >= 3) {
        m_ShadowBoundsMin = Vector3(kExteriorFar);
        m_ShadowBoundsMax = Vector3(-kExteriorFar);
        for (uint32_t i = 0; i + 2 < shadowData.m_PositionsWritten; i += 3) {
            const Vector3 point(shadowData.m_Positions[i], shadowData.m_Positions[i + 1],
                                shadowData.m_Positions[i + 2]);
            m_ShadowBoundsMin = minPerElem(m_ShadowBoundsMin, point);
            m_ShadowBoundsMax = maxPerElem(m_ShadowBoundsMax, point);
        }
    }

    // Three indices make a triangle, so 90 roof indices add 30 to the printed count.
    std::printf("HouseExternalMesh polycount: %d\n",
                int(roofIndices / 3 + wallIndices / 3 + uint32_t(shadow.m_NumIndices) / 3));
    std::fflush(stdout);
    return true;
}

MeshBatcher::TextureID GetWallTextureID(const std::shared_ptr<HouseRecord>& record)
{
    std::string texture;
    const SurfaceData* surfaces = SurfaceData::GetSurfaceData();
    // The wall surface is followed to the one it references under "vertical_tiling", and that one
    // supplies the texture. Without a record or a table the first texture stays blank, but the
    // door and window texture is still part of the key.
    if (record && surfaces)
        texture = ExteriorSurfaceTexture(
            surfaces->GetReferencedSurface(surfaces->GetSurface(record->GetWallSurface()), "vertical_tiling"));
    return MeshBatcher::TextureID(texture, HouseExternalMesh::kDoorWindowTexture);
}

// ---- Trees ------------------------------------------------------------------------

void HouseExternalMesh::CreateTrees(const HouseRecord& record)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!factory || !scene)
        return;
    const float angle = float(record.GetTownRot()) * kExteriorDegreesToRadians;
    Matrix4 town = Matrix4::rotationY(angle);
    town.setTranslation(Vector3(float(record.GetTownX()), 0.0f, float(record.GetTownZ())));
    const Symbol abstractTree("OBJECT_ABSTRACT_TREE");
    for (int i = 0; i < record.GetObjectCount(); ++i) {
        const ObjectRecord object = record.GetObject(i);
        const ObjectType* type = factory->GetObjectType(object.GetType());
        if (!type || !type->IsType(abstractTree))
            continue;
        const ExteriorTreeRow* row = nullptr;
        for (const ExteriorTreeRow& candidate : kExteriorTrees)
            if (type->GetID() == Symbol(candidate.m_Lot))
                row = &candidate;
        if (!row || !factory->GetObjectType(Symbol(row->m_Town)))
            continue;
        const Tile tile = object.GetPosition();
        // An object's tile is the high corner of its footprint, which extends towards lower x and
        // z. At (10, 10) with width 3 and height 2 the far tile is (10 + 1 - 3, 10 + 1 - 2) = (8,
        // 9), and the tree stands midway between the two.
        const Tile far(int32_t(int64_t(tile.m_X) + 1 - type->m_FootprintWidth),
                       int32_t(int64_t(tile.m_Z) + 1 - type->m_FootprintHeight), tile.m_Floor);
        const Vector3 middle =
            (Vector3(TileToWorld(tile)) + Vector3(TileToWorld(far))) * 0.5f;
        const Point3 position((town * Point3(middle)).getXYZ());
        // The flag is global, so it is raised for this one creation and lowered again before the
        // null check. A continue placed ahead of the reset would leave it on for objects created
        // later.
        g_DisableModelInstance = true;
        MapObject* tree = scene->CreateObject(Symbol(row->m_Town), position, 1, Symbol(), ObjectRecord(), true);
        g_DisableModelInstance = false;
        if (!tree)
            continue;
        if (Model* model = tree->GetModel())
            if (::m3g::Node* node = model->GetNode())
                node->SetScale(row->m_Scale, row->m_Scale, row->m_Scale);
        m_Trees.push_back(tree);
    }
}

// ---- Per frame --------------------------------------------------------------------

void HouseExternalMesh::ApplyDayNightTint(uint32_t colour, MeshBatcher* batcher)
{
    m_Tint = colour;
    if (batcher) {
        const auto tint = [&](const MeshBatcher::TextureID& key, uint32_t argb) {
            if (const MeshBatcher::MeshPointer mesh = batcher->GetMesh(key))
                mesh->SetColor(argb);
        };
        // The colour is set on the whole batch mesh found by its key, so other sections batched
        // under that key take it too. A missing section skips its batch.
        if (m_WallSubmesh)
            tint(m_WallKey, colour);
        if (m_RoofSubmesh) {
            uint32_t* colours = nullptr;
            uint32_t count = 0;
            // The roof's vertex colours are rewritten for the house's rotation as well as tinted
            // through the batch colour. The pointer stays null when the batcher supplies no
            // colours, and the rewrite is then skipped.
            batcher->GetVertexColours(m_RoofSubmesh, m_RoofTexture, colours, count);
            const int angle = m_HouseRecord ? m_HouseRecord->GetTownRot() : 0;
            if (colours)
                for (const RoofMesh* roof : m_RoofMeshes)
                    if (roof->m_Valid)
                        roof->ApplyDayNightTint(angle, 0, colours);
            tint(MeshBatcher::TextureID(m_RoofTexture), colour);
        }
        if (m_PoolSubmesh)
            tint(MeshBatcher::TextureID(kPoolInsidesTexture), colour);
        // Water is given full alpha whatever the tint carries, so 0x80402010 is applied as
        // 0xFF402010.
        if (m_WaterSubmesh)
            tint(MeshBatcher::TextureID(kWaterTexture), colour | 0xFF000000u);
        if (m_PavingSubmesh)
            tint(MeshBatcher::TextureID(kPavingTexture), colour);
    }
    // The foot path has a mesh of its own outside the batcher, so it is tinted even when no
    // batcher is passed.
    if (m_FootPath)
        m_FootPath->ApplyDayNightTint(colour);
}

void HouseExternalMesh::UpdateWaterScroll(int dt, MeshBatcher& batcher)
{
    // All the town's water is one batch: one call scrolls it all.
    const MeshBatcher::MeshPointer water = batcher.GetMesh(kWaterTexture);
    // The texture offsets belong to Appearance and not to its base class, so an appearance of
    // another kind ends the call here.
    auto* appearance = water ? dynamic_cast<::m3g::Appearance*>(water->GetAppearance(0)) : nullptr;
    if (!appearance)
        return;
    float u = 0.0f, v = 0.0f;
    appearance->GetUVOffsets(u, v);
    // The step is added in double and wrapped on each call, which keeps the stored float small. A
    // frame of 16 ms moves u by only 0.0002, a step that would be lost to rounding if the offset
    // were left to grow.
    appearance->SetUVOffsets(ExteriorWrapOffset(double(u) + double(dt) * double(kWaterScrollU)),
                             ExteriorWrapOffset(double(v) + double(dt) * double(kWaterScrollV)));
}

void HouseExternalMesh::SetVisible(bool house, bool shadow)
{
    // The flags are remembered even for sections that do not exist. The shadow is switched apart
    // from the rest, so it can be hidden while the house stays.
    m_Visible[0] = house;
    m_Visible[1] = shadow;
    if (m_ShadowSubmesh)
        m_ShadowSubmesh->SetVisible(shadow);
    for (const MeshBatcher::SubmeshPointer* section :
         {&m_RoofSubmesh, &m_WallSubmesh, &m_PoolSubmesh, &m_PavingSubmesh, &m_WaterSubmesh})
        if (*section)
            (*section)->SetVisible(house);
}

void HouseExternalMesh::HideMeshes(MeshBatcher* batcher)
{
    // Hiding comes first, so the sections disappear even when there is no batcher to remove them
    // from.
    SetVisible(false, false);
    if (batcher) {
        // Each section is removed under the key it was added with; the shadow was added without a
        // texture, hence the default key. The handles are then cleared, so later calls to
        // SetVisible or ApplyDayNightTint pass over them.
        batcher->RemoveMeshData(m_ShadowSubmesh, MeshBatcher::TextureID());
        batcher->RemoveMeshData(m_RoofSubmesh, MeshBatcher::TextureID(m_RoofTexture));
        batcher->RemoveMeshData(m_WallSubmesh, m_WallKey);
        batcher->RemoveMeshData(m_PoolSubmesh, MeshBatcher::TextureID(kPoolInsidesTexture));
        batcher->RemoveMeshData(m_WaterSubmesh, MeshBatcher::TextureID(kWaterTexture));
        batcher->RemoveMeshData(m_PavingSubmesh, MeshBatcher::TextureID(kPavingTexture));
        for (MeshBatcher::SubmeshPointer* section : {&m_ShadowSubmesh, &m_RoofSubmesh, &m_WallSubmesh, &m_PoolSubmesh,
                                                   &m_WaterSubmesh, &m_PavingSubmesh})
            *section = nullptr;
    }
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    // The scene may already have dropped a tree, so it is asked before the removal. The list is
    // emptied either way, as the pointers must not be used afterwards.
    for (MapObject* tree : m_Trees)
        if (scene && scene->HoldsObject(tree))
            scene->RemoveObject(tree);
    m_Trees.clear();
}

bool HouseExternalMesh::Intersection(const CameraRay& ray) const
{
    float distance = 0.0f;
    // Picking tests the house box alone, so a ray that passes beside a low roof but through the
    // box still counts as a hit. The distance is required by the call and is not used.
    return ray.HitsBox(Point3(m_BoundsMin), Point3(m_BoundsMax), distance, kExteriorPickTolerance);
}

void HouseExternalMesh::SetFootPathMesh(std::unique_ptr<HouseFootPathMesh> footPath)
{
    // Takes ownership and destroys the previous path. Null is allowed and leaves the house without
    // one, which the tinting checks for.
    m_FootPath = std::move(footPath);
}

} // namespace qf::app
