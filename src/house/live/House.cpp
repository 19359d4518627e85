// The house and its construction from its record: rooms and pools, objects,
// geometry, and the exterior texture keys and limits.
#include "house/live/House.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "house/PoolRecord.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/HouseGeneratedMeshes.h"
#include "house/live/HouseInternalRoofMesh.h"
#include "house/live/MeshRoom.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include "microedition/m3g/Texture2D.h"
#include "qf/LogBuffer.h"
#include "qf/m3g/ObjectCache.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qf::app {

namespace {

// Texture sizes while a large house loads on a device that asks for it.
constexpr int32_t kHouseBuildSurfaceTextureCap = 64;
// Applies to one object at a time in CreateObjects, whereas the surface size holds for the whole
// of CreateRoomsAndPools.
constexpr int32_t kHouseBuildObjectTextureCap = 128;
// Both limits count different kinds, not pieces, and reaching the number is enough: the 20th
// surface or the 60th object type.
constexpr int kHouseBuildSurfaceSoftLimit = 20;
constexpr int kHouseBuildObjectSoftLimit = 60;
// A wait for the next haunting longer than this is shortened after loading.
constexpr int32_t kHouseBuildHauntingWaitKept = 20000;

// The size is kept in the application's shared cache and so outlasts the call. Whoever sets a cap
// has to write 0 again after loading, or later textures would be held to it too. Without an
// application or a cache nothing happens.
void HouseBuildSetTextureCap(int32_t cap)
{
    if (IGameApplication* application = GetApplication())
        if (qf::m3g::ObjectCache* cache = application->GetObjectCache())
            cache->m_MaxCompressedTextureSize = cap;
}

// Without an application the answer is no, so the house loads with no cap.
bool HouseBuildTierUsesSoftLimit()
{
    IGameApplication* application = GetApplication();
    return application && application->UsesTextureSoftLimit();
}

// Whether the world's grid has the tile: the lot's tiles are the grid the
// world prepared for it.
bool HouseBuildTileOnGrid(const ZebWorld& world, int64_t x, int64_t z, int32_t storey)
{
    // The coordinates arrive in 64 bits so that a caller can add a width without overflow.
    // Narrowing comes only after this test, since a cast of 2147483650 would turn into a negative
    // tile.
    if (x < INT32_MIN || x > INT32_MAX || z < INT32_MIN || z > INT32_MAX)
        return false;
    // A storey without a layer has no tiles, so the answer is no.
    const AttributeLayer* layer = world.GetAttributeLayer(storey);
    return layer && layer->Contains(int32_t(x), int32_t(z));
}

// Why a room or pool of the record cannot stand on the lot; null when it
// can. Saves can be replaced from outside, so nothing here trusts them.
const char* HouseBuildFootprintFault(const ZebWorld* world, const HouseRecord& record, const Footprint& footprint)
{
    // Comes first because the last tile is worked out as start plus size minus 1: a width of 0
    // would test the tile before the start.
    if (footprint.m_Width < 1 || footprint.m_Depth < 1)
        return "it has no tiles";
    // Without a world there is no grid to place the footprint on, so only its storey and size are
    // held against the record; its position goes unchecked.
    if (!world) {
        if (footprint.m_Floor < 0 || footprint.m_Floor >= record.GetFloors())
            return "its storey is not the house's";
        if (footprint.m_Width > record.GetLotWidth() || footprint.m_Depth > record.GetLotHeight())
            return "it is larger than the lot";
        return nullptr;
    }
    if (footprint.m_Floor < 0 || footprint.m_Floor >= std::max(1, world->GetAttributeLayerCount()))
        return "its storey is outside the world";
    // The grid is a rectangle: its corner tiles decide.
    const int64_t x = footprint.m_X;
    // Kept in 64 bits for the sum below: a start of 3 with a width of 4 ends on tile 6, and a
    // start near the integer limit must not wrap back onto the lot.
    const int64_t z = footprint.m_Z;
    if (!HouseBuildTileOnGrid(*world, x, z, footprint.m_Floor) ||
        !HouseBuildTileOnGrid(*world, x + footprint.m_Width - 1, z + footprint.m_Depth - 1, footprint.m_Floor))
        return "it is not on the lot";
    return nullptr;
}

// The index is the place in the record's list, not in the house's own list of built parts.
void HouseBuildLogSkipped(const HouseRecord& record, const char* what, int index, const Footprint& footprint,
                          const char* why)
{
    log::warn.GetStream() << "House " << record.GetID().c_str() << ": " << what << " " << index << " at ("
                          << footprint.m_X << ", " << footprint.m_Z << ") of " << footprint.m_Width << " x "
                          << footprint.m_Depth << " tiles on storey " << footprint.m_Floor << " is left out: " << why
                          << "\n";
}

// The texture file of a surface, as every part of the house names it; empty
// for no surface.
std::string HouseBuildSurfaceTexture(const Surface* surface)
{
    // A surface whose texture name is empty also gives an empty string, not a file name with
    // nothing in the middle.
    if (!surface || surface->m_Texture.empty())
        return {};
    return std::string("texture_") + surface->m_Texture.c_str() + ".m3g";
}

// The table's surface of exactly that id: the table answers an unknown id
// with its first surface, which would paint a covering nobody chose.
const Surface* HouseBuildKnownSurface(const Symbol& id)
{
    const SurfaceData* data = SurfaceData::GetSurfaceData();
    const Surface* surface = data ? data->GetSurface(id) : nullptr;
    return surface && surface->m_Id == id ? surface : nullptr;
}

// The surface the wall surface names under `key` (itself without the key),
// when the table has it.
const Surface* HouseBuildReferencedSurface(const Surface* surface, const char* key)
{
    // Works out first which id the lookup should answer with, then accepts the result only if it
    // carries that id. Any other surface counts as not found and gives null.
    const SurfaceData* data = SurfaceData::GetSurfaceData();
    if (!surface || !data)
        return nullptr;
    const Symbol named = surface->m_Extra.IsValid() && surface->m_Extra.HasField(key)
                             ? surface->m_Extra.Get<Symbol>(key)
                             : surface->m_Id;
    const Surface* referenced = data->GetReferencedSurface(surface, key);
    return referenced && referenced->m_Id == named ? referenced : nullptr;
}

// False for no surface, for one without extra data and for one that lacks the field. True means
// the surface's own texture belongs on the top storey and its vertical tiling on those below.
bool HouseBuildTopFloorTiling(const Surface* surface)
{
    return surface && surface->m_Extra.IsValid() && surface->m_Extra.Get<bool>("top_floor", false);
}

} // namespace

// Sets up only the empty meshes; rooms, walls and objects come with Create. The footpath and grass
// exist only if the record asks for a footpath, so code that uses them has to test for null.
House::House(const std::shared_ptr<HouseRecord>& record, ZebWorld* world)
    : m_World(world), m_Record(record), m_InternalRoof(std::make_unique<HouseInternalRoofMesh>()),
      m_Attic(std::make_unique<HouseAtticMesh>(world))
{
    if (m_Record && m_Record->FootpathRequired()) {
        m_FootPath = std::make_unique<HouseFootPathMesh>(false, world);
        m_Grass = std::make_unique<HouseGrassMesh>(m_Record->GetLotWidth(), m_Record->GetLotHeight());
    }
}

// The links are cut while the lists still hold every corner and wall. Clearing the lists first
// would leave parts that keep each other alive, with nothing left to reach them by.
House::~House()
{
    // Corners hold their walls and walls their corners and rooms: break the
    // cycles before anything goes.
    for (const CornerPointer& corner : m_Corners)
        corner->ReleaseReferences();
    for (const WallPointer& wall : m_Walls)
        wall->ReleaseReferences();
    m_FootPath.reset();
    m_Grass.reset();
    m_InternalRoof.reset();
    m_Attic.reset();
    // The parts let go of their geometry while the batcher still exists.
    m_Corners.clear();
    m_Walls.clear();
    m_Rooms.clear();
    m_Pools.clear();
    m_Shadow = nullptr;
    m_Exits.clear();
}

// Tries the scene set on the house, then the one behind the placed objects, then the canvas's. The
// result can be null, and callers such as CreateObjects have to allow for that.
ISceneGame* House::GetScene() const
{
    if (m_Scene)
        return m_Scene;
    // Asked each time rather than kept from construction: a scene that went
    // since (a test's, or the one before a scene change) must not be reached.
    if (IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent())
        if (ISceneGame* scene = placed->GetSceneGame())
            return scene;
    IAppEngine* canvas = IAppEngine::GetCanvas();
    return canvas ? canvas->GetSceneGame() : nullptr;
}

Symbol House::GetID() const
{
    return m_Record ? m_Record->GetID() : Symbol();
}

// The order matters: objects are placed once rooms and walls exist, and geometry is built only
// when rooms, walls, corners and objects are all there. Roof, shadow and footpath follow.
void House::Create(::m3g::Node* node)
{
    CreateRoomsAndPools(node);
    CreateObjects();
    for (const RoomPointer& room : m_Rooms)
        room->CreateGeometry();
    for (const WallPointer& wall : m_Walls)
        wall->CreateGeometry();
    for (const CornerPointer& corner : m_Corners)
        corner->CreateGeometry();
    RefreshRoofGeometry();
    RefreshShadowGeometry();
    RefreshFootPathGeometry();
    SpawnExitObject();
    // Cleared last, because CreateObjects reads this request to decide whether cots must move.
    if (m_Record)
        m_Record->SetRelocateCots(false);
}

// Writes the corrected number back to the record, so that the loops over storeys that follow stay
// within the world. With 3 layers, a record of 7 storeys becomes 3 and one of 0 becomes 1.
void House::ClampStoreyCount()
{
    if (!m_Record || !m_World)
        return;
    const int32_t floors = m_Record->GetFloors();
    // The inner maximum keeps the upper bound from falling below 1, as std::clamp needs bounds in
    // order.
    const int32_t clamped = std::clamp(floors, 1, std::max(1, m_World->GetAttributeLayerCount()));
    if (clamped == floors)
        return;
    log::warn.GetStream() << "House " << m_Record->GetID().c_str() << ": " << floors
                          << " storeys do not fit the world; the house keeps " << clamped << "\n";
    m_Record->SetFloors(clamped);
}

// Builds in stages that rely on each other: rooms with their corners, the boundary and its corners
// on upper storeys, pools, and last the walls, when the corners are in place. Parts whose
// footprint does not fit are logged and left out, and the rest of the house is still built.
void House::CreateRoomsAndPools(::m3g::Node* node)
{
    m_Corners.clear();
    m_Rooms.clear();
    m_Pools.clear();
    m_HasMeshRooms = false;
    if (!m_Record)
        return;
    HouseRecord& record = *m_Record;
    // Before anything counts storeys, also for a house that is empty now
    // and gets rooms later.
    ClampStoreyCount();
    // An empty house needs only its grass. Leaving here is harmless for textures, since the cap
    // has not been set yet.
    if (record.GetRoomCount() == 0 && record.GetPoolCount() == 0) {
        if (m_Grass)
            m_Grass->Refresh(m_Record);
        return;
    }
    // From here to the end there is no early return, so the cap is sure to be lifted by the last
    // line.
    if (SurfaceSoftLimitReached())
        HouseBuildSetTextureCap(kHouseBuildSurfaceTextureCap);

    const int roomCount = record.GetRoomCount();
    for (int i = 0; i < roomCount; ++i) {
        const HouseRecord::RoomPointer roomRecord = record.GetRoom(i);
        if (!roomRecord)
            continue;
        // A room left out makes m_Rooms shorter than the record's list, so an index into one must
        // not be used for the other.
        if (const char* fault = HouseBuildFootprintFault(m_World, record, roomRecord->GetFootprint())) {
            HouseBuildLogSkipped(record, "room", i, roomRecord->GetFootprint(), fault);
            continue;
        }
        // A room either builds its geometry from its record or comes as a mesh under `node`. A
        // single mesh room sets the flag for the whole house, which then gets no boundary corners
        // or boundary walls on upper storeys.
        if (roomRecord->CreateGeometry()) {
            m_Rooms.push_back(std::make_shared<Room>(this, roomRecord));
        } else {
            m_Rooms.push_back(std::make_shared<MeshRoom>(this, roomRecord, node));
            m_HasMeshRooms = true;
        }
        CreateCornersForRoom(m_Rooms.back());
    }
    // The outline of the ground plan is repeated on each upper storey: a house of 3 storeys gets
    // its corners again on storeys 1 and 2. The boundary has to be worked out before the loop
    // reads it.
    if (!m_HasMeshRooms) {
        RecalculateBoundary();
        for (int32_t storey = 1; storey < record.GetFloors(); ++storey)
            for (const Ring& ring : m_Boundary)
                for (const Tile& vertex : ring)
                    AddCorner(Tile(vertex.m_X, vertex.m_Z, storey));
    }
    if (m_World)
        m_World->ClearAndPaintHouseAttributes(m_Record, false, !m_HasMeshRooms);
    m_Attic->Refresh(m_Record, 0);

    const int poolCount = record.GetPoolCount();
    for (int i = 0; i < poolCount; ++i) {
        const HouseRecord::PoolPointer poolRecord = record.GetPool(i);
        if (!poolRecord)
            continue;
        // Pools pass the same test as rooms, so one that reaches off the lot is dropped without
        // stopping the others.
        if (const char* fault = HouseBuildFootprintFault(m_World, record, poolRecord->GetFootprint())) {
            HouseBuildLogSkipped(record, "pool", i, poolRecord->GetFootprint(), fault);
            continue;
        }
        m_Pools.push_back(std::make_shared<Pool>(this, poolRecord));
    }
    PaintPoolAttributes();
    RebuildGrassAndPools();

    // A loop of its own, so that the corners of every room are there before the first wall is
    // made.
    for (const RoomPointer& room : m_Rooms)
        CreateWallsForRoom(room);
    // Runs under the same condition as the boundary corners above, which these walls run between.
    if (!m_HasMeshRooms && record.GetFloors() > 1)
        for (int32_t storey = 1; storey < record.GetFloors(); ++storey)
            CreateBoundaryWallsForFloor(storey);
    HouseBuildSetTextureCap(0);
}

// Makes the objects in two passes, those on benchtops second, then takes the actors out of the
// record and finds new places for cots if asked. Without a factory no record can be understood and
// both passes are empty; without a scene the first pass creates nothing.
void House::CreateObjects()
{
    if (!m_Record)
        return;
    HouseRecord& record = *m_Record;
    IAppEngine* canvas = IAppEngine::GetCanvas();
    ISceneGame* scene = GetScene();
    IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
    const ObjectFactory* factory = ObjectFactory::GetInstance();

    // Held while the objects load, so that their models share it.
    midp::ReferenceCountedPointer<::m3g::Texture2D> held =
        ResourceManager::LoadM3GTexture2D(CString("texture_shadows_multi.m3g"));
    held = ResourceManager::LoadM3GTexture2D(CString("texture_ligit_additive.m3g"));

    // These are indices into the record, so nothing may be removed from it until the second pass
    // has read them. Actors are kept as copies and removed after that.
    std::vector<int> benchtops;
    std::vector<ObjectRecord> actors;
    const int count = record.GetObjectCount();
    for (int i = 0; factory && i < count; ++i) {
        const ObjectRecord object = record.GetObject(i);
        // A record whose type this build does not know is skipped.
        const ObjectType* type = factory->GetObjectType(object.GetType());
        // Cars and unknown types are only passed over: their records stay in the house.
        if (!type || type->IsType(SYMBOL_OBJECT_ABSTRACT_CAR))
            continue;
        if (type->IsType(SYMBOL_OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) {
            actors.push_back(object);
            continue;
        }
        const Tile tile = object.GetPosition();
        // Tested before the benchtop objects are set aside, so both passes deal only with tiles on
        // the grid. Without a world there is no grid to test against.
        if (m_World && !HouseBuildTileOnGrid(*m_World, tile.m_X, tile.m_Z, tile.m_Floor)) {
            log::warn.GetStream() << "House " << record.GetID().c_str() << ": object " << i << " ("
                                  << object.GetType().c_str() << ") at (" << tile.m_X << ", " << tile.m_Z
                                  << ") on storey " << tile.m_Floor << " is not on the lot and is left out\n";
            continue;
        }
        if (type->GetFlags() & ObjectType::BuildBenchtop) {
            benchtops.push_back(i);
            continue;
        }
        if (!scene)
            continue;
        // Road paths and letterboxes are exempt and load without the cap, even in a house over the
        // limit.
        if (!type->IsType(SYMBOL_OBJECT_ROAD_PATH) && !type->IsType(SYMBOL_OBJECT_LETTERBOX) &&
            ObjectSoftLimitReached())
            HouseBuildSetTextureCap(kHouseBuildObjectTextureCap);
        char name[32];
        // The name carries the record index, as in HOUSE_OBJECT_12, so it is unique within the
        // house even when records before it were skipped. The longest index still fits the buffer.
        std::snprintf(name, sizeof(name), "HOUSE_OBJECT_%d", i);
        MapObject* created = scene->CreateObjectOnWorldTile(object.GetType(), tile, object.GetFacingEnum(),
                                                            Symbol(name), object, true);
        // Lifted after each object, so an exempt one that follows is not held to the cap.
        HouseBuildSetTextureCap(0);
        if (created) {
            created->SetInView(true);
            created->UpdateModel();
        }
    }
    // Benchtop objects stand on what the first pass made.
    for (int i = 0; placed && i < int(benchtops.size()); ++i) {
        const ObjectRecord object = record.GetObject(benchtops[size_t(i)]);
        const Tile tile = object.GetPosition();
        MapObject* created = placed->CreateObject(object.GetType(), TileToWorld(tile),
                                                  object.GetFacingEnum(), Symbol(), object, true);
        // Asked only now, when the first pass has placed whatever can carry things. If nothing on
        // the tile does, the object still exists but becomes nobody's child.
        MapObject* supplier = m_World ? m_World->GetBenchtopSupplierAt(tile) : nullptr;
        if (created && supplier)
            supplier->AddBenchtopChild(created, tile);
    }
    for (const ObjectRecord& actor : actors)
        record.RemoveObject(actor);
    held = nullptr;

    if (record.ShouldRelocateCots() && placed) {
        std::vector<MapObject*> cots;
        // Collected into a list beforehand, because the loop moves and removes objects while it
        // runs.
        placed->FindObjectsByType(SYMBOL_OBJECT_ABSTRACT_COT, cots);
        for (MapObject* cot : cots) {
            // This is the house's own removal, not the scene's: the cot is still needed below, to
            // be placed again or handed back.
            RemoveObject(cot);
            if (RelocateToValidPosition(cot))
                continue;
            // A cot that fits nowhere goes back to the player rather than
            // being lost.
            if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
                save->GetInventory().AdjustQuantity(cot->GetType(), 1);
            // Copied before the scene removes the cot, since the record is still needed afterwards
            // to delete the entry from the house.
            const ObjectRecord cotRecord = cot->GetRecord();
            placed->RemoveObject(cot);
            record.RemoveObject(cotRecord);
        }
        // Saves whether the cots found a place or went to the inventory, as both change the house.
        if (canvas)
            canvas->SaveWhenSafe();
    }
    RefreshHauntedLevel();
    m_HauntingTimer = ShortenLoadedHauntingWait(m_HauntingTimer);
}

// A wait of 50000 has 30000 above the mark; a random part of that is taken off, leaving something
// between 20000 and 50000. Waits at or below 20000 stay as they are, which also keeps the random
// range from being negative.
int32_t House::ShortenLoadedHauntingWait(int32_t timer)
{
    if (timer <= kHouseBuildHauntingWaitKept)
        return timer;
    return timer - Random::GetInt(0, timer - kHouseBuildHauntingWaitKept);
}

// A house of one storey shows the wall surface itself. With more storeys, a surface marked for the
// top floor gives way here to its vertical tiling. Of the three exterior keys this is the only one
// with the overlay.
MeshBatcher::TextureID House::GroundFloorExteriorTextureId() const
{
    if (!m_Record)
        return {};
    const Surface* wall = HouseBuildKnownSurface(m_Record->GetWallSurface());
    // Storeys are counted from the world, not the record; without a world the house is treated as
    // having one.
    const bool severalStoreys = m_World && m_World->GetTopFloor() > 0;
    const Surface* shown =
        severalStoreys && HouseBuildTopFloorTiling(wall) ? HouseBuildReferencedSurface(wall, "vertical_tiling") : wall;
    return MeshBatcher::TextureID(HouseBuildSurfaceTexture(shown),
                                  m_Record->GetTextureNames().m_ExteriorWallOverlay.c_str());
}

// Middle storeys use the vertical tiling whatever the mark says. If the table lacks that surface,
// the texture name is empty.
MeshBatcher::TextureID House::MiddleFloorExteriorTextureId() const
{
    if (!m_Record)
        return {};
    const Surface* wall = HouseBuildKnownSurface(m_Record->GetWallSurface());
    return MeshBatcher::TextureID(HouseBuildSurfaceTexture(HouseBuildReferencedSurface(wall, "vertical_tiling")));
}

// The counterpart of the ground floor's choice. In a house of two storeys, a marked surface shows
// itself on top and its tiling below; an unmarked one shows itself below and its tiling on top.
MeshBatcher::TextureID House::TopFloorExteriorTextureId() const
{
    if (!m_Record)
        return {};
    const Surface* wall = HouseBuildKnownSurface(m_Record->GetWallSurface());
    const bool severalStoreys = m_World && m_World->GetTopFloor() > 0;
    const Surface* shown = severalStoreys && !HouseBuildTopFloorTiling(wall)
                               ? HouseBuildReferencedSurface(wall, "vertical_tiling")
                               : wall;
    return MeshBatcher::TextureID(HouseBuildSurfaceTexture(shown));
}

// Adds to the caller's set and returns the size of the whole set, so types already in it are
// counted too. Objects that cannot be selected in build mode are passed over.
int House::CollectUniqueObjects(std::set<const ObjectType*>& types) const
{
    if (const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
        scene->VisitMapObjects([&types](MapObject& object) {
            if (!(object.GetObjectFlags() & ObjectType::BuildSelectable))
                return;
            if (const ObjectType* type = dynamic_cast<const ObjectType*>(object.GetObjectType()))
                types.insert(type);
        });
    }
    return int(types.size());
}

// Floors, walls, pools and pavers share one set, so an id used in several places counts once. As
// above, what the caller's set already held is part of the result.
int House::CollectUniqueSurfaces(std::set<Symbol>& surfaces) const
{
    for (const RoomPointer& room : m_Rooms) {
        if (const std::shared_ptr<RoomRecord>& record = room->GetRecord()) {
            surfaces.insert(record->GetFloorSurface());
            surfaces.insert(record->GetWallSurface());
        }
    }
    for (const PoolPointer& pool : m_Pools) {
        if (const std::shared_ptr<PoolRecord>& record = pool->GetRecord()) {
            surfaces.insert(record->GetPoolSurface());
            surfaces.insert(record->GetPaverSurface());
        }
    }
    return int(surfaces.size());
}

// Both conditions are needed: enough different surfaces in the record and an application that asks
// for the limit. The count comes from the record, so the answer is known before the first room is
// built.
bool House::SurfaceSoftLimitReached() const
{
    return m_Record && m_Record->GetUniqueSurfaceCount() >= kHouseBuildSurfaceSoftLimit &&
           HouseBuildTierUsesSoftLimit();
}

// Counts what the record lists, not what has been created so far, so in a large house the first
// objects to load are capped as well.
bool House::ObjectSoftLimitReached() const
{
    return m_Record && m_Record->GetUniqueObjectCount() >= kHouseBuildObjectSoftLimit &&
           HouseBuildTierUsesSoftLimit();
}

} // namespace qf::app
