// Preparing a house lot or the town map and unloading it again: the ground
// layers, the location's scene graph with its scenery, the placed objects that
// the scene's locators stand for, light trigger volumes, sky domes and the
// house's car.
#include "world/live/ZebWorld.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "house/IMeshCompactor.h"
#include "house/live/House.h"
#include "house/live/MeshCompactor.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/World.h"
#include "qf/Log.h"
#include "savegame/HouseRecord.h"
#include "savegame/LocationData.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/LocationAI.h"
#include "world/live/MapObject.h"
#include "world/live/TownmapRoadHelper.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/Facing.h"
#include "worldgrid/GroundLayer.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

// Fog of a lot, in world units.
constexpr float kPrepareLotFogNear = 800.0f;
// Both fog distances reach the model manager only for a lot that has a record. The town map sets
// its own range from the location data instead.
constexpr float kPrepareLotFogFar = 1500.0f;
// Loop and restart: the scenery's ambient animation runs for ever.
constexpr uint32_t kPrepareAmbientAnimOptions = 20;
// Applied to a group wrapped around the dome copy, so a scale that the dome file sets on its own
// root still counts. The introduction dome below has its scale set on the copy's root instead,
// which replaces whatever the file had there.
constexpr float kPrepareSkyDomeScale = 32.0f;
constexpr float kPrepareIntroSkyDomeScale = 12.0f;
constexpr const char* kPrepareIntroSkyDome = "models/townmap_skydome.m3g";
// M3G draws lower layers first, so at -30 the dome is painted before whatever sits in the default
// layer 0.
constexpr int kPrepareSkyDomeLayer = -30;
// A light's trigger volume: 128 across, 128 high, below the light.
constexpr float kPrepareLightHalfWidth = 64.0f;
// Measured downwards: the light's height is the top of the volume, not its middle.
constexpr float kPrepareLightHeight = 128.0f;
// The house car's place beside the car-spawn locator.
constexpr float kPrepareCarOffsetX = 15.68f;
// In tiles, taken off half the car's footprint width and then multiplied by the tile size in
// SpawnCarAtHouse.
constexpr float kPrepareCarOffsetTiles = 0.2f;
// Type flags read here: town-map buildings and the low-poly introduction
// objects.
constexpr uint32_t kPrepareFlagMacroMap = 0x20;
// The object cache's load flags while the town map creates the player's home
// and the other households' houses.
constexpr uint32_t kPrepareTownHouseLoadFlags = 128;
// Types with this flag are candidates during the town introduction only, and there they come
// before the others.
constexpr uint32_t kPrepareFlagLowPoly = 0x4000000;
// Inclusive: a name of 64 characters still passes, one of 65 is refused.
constexpr std::size_t kPrepareMaxSceneName = 64;
// The world whose mesh compactor the models reach (the last one prepared).
ZebWorld* s_CompactorWorld = nullptr;

// Scene nodes carry the integer value of a symbol as their user ID, so a name has to become a
// Symbol first and then an integer before it can be compared with GetUserID or given to FindNode.
int32_t PrepareUserID(const char* name)
{
    return int32_t(Symbol(name));
}

// Can be null when no scene is registered, so callers test the result before they create objects
// through it.
IPlacedObjectScene* PrepareScene()
{
    return IPlacedObjectScene::GetCurrent();
}

// Null both when no save is current and when the lookup gives nothing; callers treat the two
// alike.
std::shared_ptr<HouseRecord> PrepareHouseRecord(const Symbol& houseID)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetHouseRecord(houseID) : nullptr;
}

// Decided by the state of the registered scene. With no scene registered the answer is false.
bool PrepareInIntro()
{
    const IPlacedObjectScene* scene = PrepareScene();
    return scene && scene->GetSceneState() == ZebWorld::kTownmapIntroState;
}

// The node's own translation relative to its parent, not its place in the world.
// PrepareLightBoundingVolume adds these up on its way down the tree.
Point3 PrepareTranslation(const ::m3g::Node* node)
{
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    node->GetTranslation(xyz);
    return Point3(xyz[0], xyz[1], xyz[2]);
}

// Visits the node and everything below it, parents first.
template <class Visit>
void PrepareVisit(::m3g::Node* node, const Visit& visit)
{
    if (!node)
        return;
    // The visit comes before the children are listed, so children that the visit itself adds or
    // takes away at this node are reflected in the walk.
    visit(node);
    if (::m3g::Group* group = node->AsGroup()) {
        // A copy: a visit may move children out of the group.
        std::vector<::m3g::Node*> children;
        for (int i = 0; i < group->GetChildCount(); ++i)
            children.push_back(group->GetChild(i));
        for (::m3g::Node* child : children)
            PrepareVisit(child, visit);
    }
}

midp::ReferenceCountedPointer<::m3g::Group> PrepareNewGroup(const char* name)
{
    midp::ReferenceCountedPointer<::m3g::Group> group(new ::m3g::Group());
    if (name)
        group->SetName(name);
    return group;
}

// The result keeps the factory's order, which matters to callers that take the first match.
// Without a factory the list is empty and the caller simply finds no types.
std::vector<const ObjectType*> PrepareTypes(const std::function<bool(const ObjectType*)>& predicate)
{
    std::vector<const ObjectType*> out;
    if (const ObjectFactory* factory = ObjectFactory::GetInstance()) {
        for (const ObjectType* type : factory->FindObjectTypes(predicate))
            out.push_back(type);
    }
    return out;
}

} // namespace

// ---- Names from saves -----------------------------------------------------------

bool ZebWorld::IsSceneNameAcceptable(const CString& name)
{
    // Mesh and sky-dome names come from saves, which a downloaded copy can
    // replace; they become model paths, so nothing may climb out of the
    // published tree or name a folder.
    if (name.empty() || name.size() > kPrepareMaxSceneName)
        return false;
    // Single dots have to pass because file names such as "lot_scene.m3g" contain one, so the
    // double dot needs its own test ahead of the character check.
    if (std::strstr(name.c_str(), "..") != nullptr)
        return false;
    // Neither slash is among the allowed characters, so an accepted name stays a single path
    // component: "lot_scene.m3g" passes, while "a/b.m3g" is refused at the slash. Spaces and
    // non-ASCII bytes are refused as well.
    for (char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

namespace {

// The record's name when it may be used; a refused one is logged once here
// and treated as none.
CString PrepareAcceptedName(const CString& name, const char* what)
{
    // An empty name is an ordinary case, meaning the record has no mesh or dome, so it goes back
    // unchanged and without a warning.
    if (name.empty() || ZebWorld::IsSceneNameAcceptable(name))
        return name;
    log::warn.GetStream() << "House record's " << what << " name refused: " << name.c_str() << "\n";
    return CString();
}

} // namespace

// The accessor is cleared only if this world was the last one prepared. If another world has been
// prepared since, the accessor already answers for that one and must stay installed. Left pointing
// here, it would hand out a destroyed world.
ZebWorld::~ZebWorld()
{
    ZebWorld::Unload();
    if (s_CompactorWorld == this) {
        s_CompactorWorld = nullptr;
        SetMeshCompactorAccessor(nullptr);
    }
}

// ---- The common first step ------------------------------------------------------

void ZebWorld::PrepareWorld(int storeys, int width, int depth)
{
    // The town's buildings find the scenery's compacted submeshes of their
    // nodes through the accessor, which answers for the world preparing last.
    s_CompactorWorld = this;
    // The lambda captures nothing and reads the static pointer at each call. That way it follows
    // whichever world is preparing last, and it asks that world for its compactor at the time of
    // the call, which matters because the compactor is made only later in the preparation.
    SetMeshCompactorAccessor([]() -> IMeshCompactor* {
        return s_CompactorWorld != nullptr ? s_CompactorWorld->GetMeshCompactor() : nullptr;
    });
    ::m3g::Camera* camera = m_GameCamera ? m_GameCamera->GetM3GCamera().get() : nullptr;
    // An M3G node has one parent at most, so the camera must leave the old world before it can
    // join the new one. The hold keeps it alive between the two, when no group refers to it.
    midp::ReferenceCountedPointer<::m3g::Camera> cameraHold(camera);
    if (camera) {
        if (::m3g::Node* parent = camera->GetParent())
            if (::m3g::Group* group = parent->AsGroup())
                group->RemoveChild(camera);
    }
    PrepareUpperAttributeLayers(storeys, true);
    const AttributeLayer* ground = GetAttributeLayer(0);
    // A ground layer of the right size is kept, so preparing the same size again allocates
    // nothing; Unload has already set its contents to 0. Any other size gets a fresh layer in slot
    // 0, with the slot itself created first if the list is still empty.
    if (!ground || ground->GetWidth() != width || ground->GetHeight() != depth) {
        if (m_AttributeLayers.empty())
            m_AttributeLayers.resize(1);
        m_AttributeLayers[0] = Ref<AttributeLayer>(new AttributeLayer(width, depth, 0));
    }
    // Colour 0 is a starting value. A lot with a record replaces it with the record's background
    // colour once the scenery is in; the town map leaves it.
    m_Background = midp::ReferenceCountedPointer<::m3g::Background>(new ::m3g::Background());
    m_Background->SetColor(0);
    m_Background->SetColorClearEnable(true);
    m_Background->SetDepthClearEnable(true);
    m_CurrentFloor = 0;
    midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
    world->SetBackground(m_Background.get());
    if (camera) {
        world->AddChild(camera);
        world->SetActiveCamera(camera);
    }
    world->SetName("ZebWorld");
    // From here on the world holds the background and camera but no visuals. Each caller adds
    // m_Visuals itself after this call, since an earlier addition would have gone to the world
    // being replaced.
    m_World = world;
}

// ---- A house lot ----------------------------------------------------------------

void ZebWorld::PrepareWorldHouse(const Symbol& houseID)
{
    // Both groups must be new before the scenery is laid out: AddSceneMesh hangs the loaded scene
    // under m_TintedVisuals, and PrepareWorldHouseScenery then hangs that under m_Visuals.
    m_Visuals = PrepareNewGroup("Visuals");
    m_TintedVisuals = PrepareNewGroup("TintedVisuals");
    if (m_GameCamera)
        m_GameCamera->Reset();
    ApplyCameraMode(1);

    m_House.reset();
    // The save's record comes first. The record of the house held by the town entry is used only
    // when the save has none.
    std::shared_ptr<HouseRecord> record = PrepareHouseRecord(houseID);
    const TownHouse* entry = FindTownHouse(houseID);
    if (!record && entry && entry->m_House)
        record = entry->m_House->GetRecord();
    // The tint is worked out here but applied as the last step of the method, when the scenery and
    // the objects it should reach exist.
    CalcDayNightTint();
    if (record) {
        PrepareWorldHouseScenery(houseID, record);
    } else {
        // Without a record there is nothing to lay out: the grid stays as it
        // is and the lot shows no scenery.
        log::warn.GetStream() << "No house record for the lot " << houseID.c_str() << "\n";
        // The present storey count and ground size are passed back in, so the ground layer is kept
        // as it is. With no layer at all, this falls back to one storey and the default ground
        // size.
        PrepareWorld(std::max(1, GetAttributeLayerCount()), GetAttributeLayer(0) ? GetAttributeLayer(0)->GetWidth() : kGroundTiles,
                     GetAttributeLayer(0) ? GetAttributeLayer(0)->GetHeight() : kGroundTiles);
        m_World->AddChild(m_Visuals.get());
    }
    // A town entry that holds a house shows that house, built over its own
    // record (tests and tools make theirs so); every other lot's house is
    // built here from the save's record.
    if (entry && entry->m_House)
        m_House = entry->m_House;
    if (!m_House && record)
        m_House = std::make_shared<House>(record, this);
    // Only the developer test houses carry a driver; every other lot clears
    // the scene's slot. Installed before the house puts its people in.
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->SetLocationAI(LocationAI::MakeForHouse(houseID, scene));
    m_Loaded = true;
    m_Macromap = false;
    // Without a record m_House can still be null here, so people and fog are set up only when
    // there is one. With a record, PrepareWorldHouseScenery has already put a house in place.
    if (record) {
        m_House->CreateInitialNPCs();
        ModelManager* models = ModelManager::GetInstance();
        if (models)
            models->SetFogRange(kPrepareLotFogNear, kPrepareLotFogFar);
    }
    // The compactor exists once the scenery has been laid out from a record. The additive
    // submeshes are gathered before the original meshes are released, the same order the town map
    // keeps.
    if (m_MeshCompactor) {
        m_MeshCompactor->CollectSubMeshes(m_AdditiveVisuals.get(), nullptr, m_AdditiveSubMeshes);
        m_MeshCompactor->FreeOriginalMeshes(true);
    }
    ApplyDayNightTint();
}

// Lays out a lot that has a record, in a fixed order: grid and world, scene mesh, house,
// regrouping for mesh walls, placed objects, compactor. A later step uses what the earlier ones
// leave behind, above all m_TintedVisuals and m_House.
void ZebWorld::PrepareWorldHouseScenery(const Symbol& houseID, const std::shared_ptr<HouseRecord>& record)
{
    // A refused name comes back empty and so counts as a lot without a mesh: the size is worked
    // out for that case, the house is created with no scenery root, and the car is spawned here.
    const CString mesh = PrepareAcceptedName(record->GetMeshName(), "mesh");
    const int floors = std::max(1, record->GetFloors());
    const int size = LotGroundTiles(record->GetLotWidth(), record->GetLotHeight(), !mesh.empty());
    // This comes before AddSceneMesh because that method paints attributes from the scenery's user
    // IDs, and the grid must have its new size by then.
    PrepareWorld(floors, size, size);
    if (!mesh.empty())
        AddSceneMesh(mesh, record);
    m_World->AddChild(m_Visuals.get());

    const TownHouse* entry = FindTownHouse(houseID);
    m_House = entry && entry->m_House ? entry->m_House : std::make_shared<House>(record, this);
    // The house creates its objects through the scene showing it.
    if (!m_House->GetScene())
        if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
            m_House->SetScene(scene->GetSceneGame());
    if (!mesh.empty()) {
        m_House->Create(m_TintedVisuals.get());
    } else {
        m_House->Create(nullptr);
        SpawnCarAtHouse(houseID);
    }
    m_Background->SetColor(record->GetBackgroundColour());

    // The scenery root as loaded: the placed scene objects and the compactor
    // work on it even when the mesh walls regroup the scenery below.
    const midp::ReferenceCountedPointer<::m3g::Group> loaded = m_TintedVisuals;
    // With mesh walls, the named wall and room meshes move out of the scenery into a new top
    // group. That group ends up holding those meshes, then the old scenery root with whatever was
    // left in it, and, when there is one, the group of additive nodes. It then takes over as
    // m_TintedVisuals.
    if (record->HasMeshWalls()) {
        const midp::ReferenceCountedPointer<::m3g::Group> additive = PrepareNewGroup(nullptr);
        const int32_t additiveID = PrepareUserID("USERID_ADDITIVE_FX");
        // Nodes are gathered first and moved afterwards, so the walk does not run over a tree that
        // is changing under it.
        std::vector<::m3g::Node*> additiveNodes;
        PrepareVisit(m_TintedVisuals.get(), [&](::m3g::Node* node) {
            if (node->GetUserID() == additiveID)
                additiveNodes.push_back(node);
        });
        for (::m3g::Node* node : additiveNodes) {
            // Orphaning drops the parent's reference, which may be the last one. The hold keeps
            // the node alive until the new group takes it.
            const midp::ReferenceCountedPointer<::m3g::Node> hold(node);
            ModelManager::OrphanNode(node);
            additive->AddChild(node);
        }
        const midp::ReferenceCountedPointer<::m3g::Group> regrouped = PrepareNewGroup(nullptr);
        for (int i = 0; i < record->GetRoomCount(); ++i) {
            const std::shared_ptr<RoomRecord> room = record->GetRoom(i);
            if (!room)
                continue;
            std::vector<Symbol> names;
            for (const RoomRecord::MeshWall& wall : room->GetMeshWalls())
                names.push_back(wall.m_UserID);
            for (const Symbol& name : room->GetRoomMeshes())
                names.push_back(name);
            // The search covers only the old scenery root, and nodes already moved are no longer
            // under it. If two rooms name the same mesh, the first room takes it; for the second
            // the search finds another node of that name or nothing, and the name is passed over.
            for (const Symbol& name : names) {
                ::m3g::Node* found = MeshUtil::FindFirstLocator(m_TintedVisuals.get(), name);
                if (!found)
                    continue;
                const midp::ReferenceCountedPointer<::m3g::Node> hold(found);
                ModelManager::OrphanNode(found);
                regrouped->AddChild(found);
            }
        }
        regrouped->AddChild(m_TintedVisuals.get());
        m_TintedVisuals = regrouped;
        // AddSceneMesh left m_AdditiveVisuals at a single node. Now that the additive nodes share
        // one group, the member is widened to that group, so collecting its submeshes later covers
        // them all.
        if (m_AdditiveVisuals && m_AdditiveVisuals->GetParent() == additive.get()) {
            m_AdditiveVisuals = midp::ReferenceCountedPointer<::m3g::Node>(additive.get());
            regrouped->AddChild(additive.get());
        }
    }

    // Spawned objects go into a group of their own beside the scenery. They stay outside the tree
    // given to the compactor, while their positions are still read from the locators inside it.
    const midp::ReferenceCountedPointer<::m3g::Group> placed = PrepareNewGroup(nullptr);
    ConstructPlacableSceneObjects(houseID, loaded.get(), placed.get());
    // The content's models are lit by their normals: the merged copies keep them.
    m_MeshCompactor = std::make_unique<MeshCompactor>(loaded.get(), true);
    m_Visuals->AddChild(m_TintedVisuals.get());
    m_Visuals->AddChild(placed.get());
}

// Loads one scene file, paints the grid from it, strips it down to its meshes node, hangs it under
// m_TintedVisuals and starts its ambient animation. If the file does not load or its root is not a
// group, the method returns early and the lot goes on without scenery.
void ZebWorld::AddSceneMesh(const CString& meshName, const std::shared_ptr<HouseRecord>& record)
{
    // Names in house records are files of the published models folder.
    const midp::ReferenceCountedPointer<::m3g::Node> loaded = ResourceManager::LoadM3GNode(CString("models/") + meshName);
    if (!loaded)
        return;
    // The cache shares its instance; the lot changes its copy.
    midp::ReferenceCountedPointer<::m3g::Node> node(static_cast<::m3g::Node*>(loaded->Duplicate()));
    ::m3g::Group* scene = node ? node->AsGroup() : nullptr;
    if (!scene)
        return;
    // Painting and the lake's extra objects both come before the stripping below, because they
    // read nodes that it removes, such as the bounds.
    PaintUserIDAttributes(scene, true, false);
    if (record && record->GetID() == Symbol("LAKE"))
        PrepareWorldLakeExtra(node);

    ::m3g::Node* meshes = scene->FindNode(PrepareUserID("USERID_NODE_MESHES_ALL"));
    if (meshes && meshes != scene) {
        // Emptying the scene can release the branch that holds the meshes node, so it needs a
        // reference of its own meanwhile. Children are removed from the last to the first, which
        // keeps the remaining indices valid.
        const midp::ReferenceCountedPointer<::m3g::Node> hold(meshes);
        for (int i = scene->GetChildCount() - 1; i >= 0; --i)
            scene->RemoveChild(scene->GetChild(i));
        // A direct child of the scene has already lost its parent in the loop above. One that sat
        // deeper is still attached to its removed branch and has to be taken off it before the
        // scene can adopt it.
        if (::m3g::Group* parent = meshes->GetParent() ? meshes->GetParent()->AsGroup() : nullptr)
            parent->RemoveChild(meshes);
        scene->AddChild(meshes);
    } else {
        // A scene without its meshes node is drawn whole.
        log::warn.GetStream() << "Scene mesh " << meshName.c_str() << " has no USERID_NODE_MESHES_ALL\n";
        meshes = scene;
    }
    if (ModelManager* models = ModelManager::GetInstance())
        models->ApplyAppearances(meshes, -1);

    m_TintedVisuals->AddChild(scene);
    ::m3g::Node* additive = m_TintedVisuals->FindNode(PrepareUserID("USERID_ADDITIVE_FX"));
    // Stored even when the search finds nothing, so a null here means that the lot has no additive
    // light.
    m_AdditiveVisuals = midp::ReferenceCountedPointer<::m3g::Node>(additive);
    if (additive)
        PrepareLightBoundingVolume(additive, Point3(0.0f, 0.0f, 0.0f));

    // The player outlives the lot: Unload only takes its node away, and the next lot or town map
    // gives it a new one. The node is set before the animation starts.
    if (!m_AmbientAnimPlayer)
        m_AmbientAnimPlayer = midp::ReferenceCountedPointer<AnimPlayer3D>(new AnimPlayer3D());
    m_AmbientAnimPlayer->SetNode(scene);
    if (record)
        m_AmbientAnimPlayer->StartAnim(record->GetAmbientAnimation(), kPrepareAmbientAnimOptions);
}

// Works on the lot's copy of the scene before AddSceneMesh strips it. The bounds children become
// lake objects, and the fish spots are kept as transforms, so neither needs the original nodes
// afterwards.
void ZebWorld::PrepareWorldLakeExtra(const midp::ReferenceCountedPointer<::m3g::Node>& scene)
{
    if (!scene)
        return;
    ::m3g::Node* bounds = scene->FindNode(PrepareUserID("USERID_NODE_LAKE_OBJECT_BOUNDS"));
    ::m3g::Group* group = bounds ? bounds->AsGroup() : nullptr;
    if (group) {
        const std::vector<const ObjectType*> lakeTypes =
            PrepareTypes([](const ObjectType* type) { return type->IsType(Symbol("OBJECT_LAKE")); });
        for (int i = 0; i < group->GetChildCount(); ++i) {
            // The object gets a duplicate, because the original goes away with the bounds when the
            // scene is stripped. Children that are not groups are skipped.
            midp::ReferenceCountedPointer<::m3g::Node> copy(
                static_cast<::m3g::Node*>(group->GetChild(i)->Duplicate()));
            if (!copy || !copy->AsGroup())
                continue;
            // A lake type names its node in "spawn_node_id"; the first type whose symbol equals
            // the copy's user ID is taken. A child that no type names, or any child while no scene
            // is registered, creates nothing.
            const auto found = std::find_if(lakeTypes.begin(), lakeTypes.end(), [&](const ObjectType* type) {
                return int32_t(type->GetExtraData<Symbol>("spawn_node_id", Symbol())) == copy->GetUserID();
            });
            IPlacedObjectScene* sceneGame = PrepareScene();
            if (found == lakeTypes.end() || !sceneGame)
                continue;
            if (MapObject* object = sceneGame->CreateObject((*found)->GetID(), Point3(0.0f, 0.0f, 0.0f), 0, Symbol(),
                                                            ObjectRecord(), true))
                object->InitLakeObject(copy.get());
        }
    }
    std::vector<midp::ReferenceCountedPointer<::m3g::Node>> spots;
    MeshUtil::GetLocatorsByName(scene.get(), spots, Symbol("USERID_FISH_LEAPSPOT"));
    for (const auto& spot : spots) {
        ::m3g::Transform transform;
        // The transform is relative to the scene root, and a spot with no path to that root is
        // left out. Spots are appended, so the list must have been emptied by Unload beforehand.
        if (spot->GetTransformTo(scene.get(), &transform))
            m_FishLeapSpots.push_back(transform);
    }
}

// Walks down from the additive node and puts one trigger volume below each camera-aligned node it
// reaches. The offset is the sum of the translations of the groups passed on the way; their
// rotation and scale are not taken into account.
void ZebWorld::PrepareLightBoundingVolume(::m3g::Node* node, const Point3& offset)
{
    if (!node)
        return;
    if (node->GetUserID() == PrepareUserID("USERID_CAMERA_ALIGNED")) {
        IPlacedObjectScene* scene = PrepareScene();
        MapObject* volume =
            scene ? scene->CreateObject(Symbol("OBJECT_TRIGGER_VOLUME"), offset, 0, Symbol(), ObjectRecord(), true)
                  : nullptr;
        if (volume) {
            // For an offset of (100, 200, 50) the box runs from (36, 72, -14) to (164, 200, 114):
            // 64 to either side and 128 down from the light.
            const Point3 minimum(offset.getX() - kPrepareLightHalfWidth, offset.getY() - kPrepareLightHeight,
                                 offset.getZ() - kPrepareLightHalfWidth);
            const Point3 maximum(offset.getX() + kPrepareLightHalfWidth, offset.getY(),
                                 offset.getZ() + kPrepareLightHalfWidth);
            volume->SetCachedWorldBox(minimum, maximum, false);
        }
        // The walk ends at a camera-aligned node, so nothing nested below it gets a volume of its
        // own.
        return;
    }
    if (::m3g::Group* group = node->AsGroup()) {
        const Point3 below = offset + Vector3(PrepareTranslation(node));
        for (int i = 0; i < group->GetChildCount(); ++i)
            PrepareLightBoundingVolume(group->GetChild(i), below);
    }
}

// ---- Sky domes --------------------------------------------------------------------

void FixSkydomeLayer(::m3g::Node* node)
{
    // Only the first submesh's appearance is moved to the dome layer; further submeshes keep
    // theirs. A mesh without submeshes has no appearance to ask for and is passed over.
    PrepareVisit(node, [](::m3g::Node* visited) {
        ::m3g::Mesh* mesh = visited->AsMesh();
        if (!mesh || mesh->GetSubmeshCount() == 0)
            return;
        if (::m3g::AppearanceBase* appearance = mesh->GetAppearance(0))
            appearance->SetLayer(kPrepareSkyDomeLayer);
    });
}

// The name joins the path as it stands, so a name from a save goes through PrepareAcceptedName
// first, as the town map does. m_TintedVisuals must exist already; without it, or when the file
// does not load, nothing is added and m_SkyDome keeps its value.
void ZebWorld::CreateSkyDome(const CString& name)
{
    const midp::ReferenceCountedPointer<::m3g::Node> dome = ResourceManager::LoadM3GNode(CString("models/") + name);
    if (!dome || !m_TintedVisuals)
        return;
    const midp::ReferenceCountedPointer<::m3g::Group> group = PrepareNewGroup(nullptr);
    group->SetScale(kPrepareSkyDomeScale, kPrepareSkyDomeScale, kPrepareSkyDomeScale);
    group->AddChild(static_cast<::m3g::Node*>(dome->Duplicate()));
    FixSkydomeLayer(group.get());
    m_TintedVisuals->AddChild(group.get());
    m_SkyDome = group.get();
}

void ZebWorld::AddWorldNode(::m3g::Node* node)
{
    if (m_Visuals && node)
        m_Visuals->AddChild(node);
}

::m3g::Group* ZebWorld::GetVisuals() const
{
    return m_Visuals.get();
}

// Replaces the additive node even when none is found, which leaves it null. Submeshes are gathered
// only if the compactor has been made by then.
void ZebWorld::GetSceneAdditiveVisuals(::m3g::Node* node)
{
    ::m3g::Node* found = node ? MeshUtil::FindFirstLocator(node, Symbol("USERID_ADDITIVE_FX")) : nullptr;
    m_AdditiveVisuals = midp::ReferenceCountedPointer<::m3g::Node>(found);
    if (m_MeshCompactor && found)
        m_MeshCompactor->CollectSubMeshes(found, nullptr, m_AdditiveSubMeshes);
}

// ---- The town map -----------------------------------------------------------------

void ZebWorld::PrepareWorldMacromap(bool intro, bool second)
{
    // The two arguments are only stored here. Whether the introduction's domes and objects appear
    // is decided by the scene's state through PrepareInIntro, not by the first argument.
    m_MacromapFlags[0] = intro;
    m_MacromapFlags[1] = second;
    const bool inIntro = PrepareInIntro();
    LocationData::Location location;
    if (LocationData* locations = LocationData::m_Instance)
        location = locations->GetLocation(Symbol("LOCATION_BRIARCOMBE"));
    midp::ReferenceCountedPointer<::m3g::Node> town;
    // A missing scene ID or a failed load is not fatal: the tinted group stays empty and the rest
    // of the preparation runs over it, with searches finding nothing.
    if (!location.m_TownmapSceneId.empty()) {
        if (const auto loaded = ResourceManager::LoadM3GNode(location.m_TownmapSceneId))
            town = midp::ReferenceCountedPointer<::m3g::Node>(static_cast<::m3g::Node*>(loaded->Duplicate()));
    }
    m_Visuals = PrepareNewGroup("Visuals");
    m_TintedVisuals = PrepareNewGroup("TintedVisuals");
    if (town)
        m_TintedVisuals->AddChild(town.get());
    ::m3g::Node* additive = MeshUtil::FindFirstLocator(m_TintedVisuals.get(), Symbol("USERID_ADDITIVE_FX"));
    m_AdditiveVisuals = midp::ReferenceCountedPointer<::m3g::Node>(additive);
    if (additive) {
        // Unlike on a lot, the additive node leaves the tinted group and becomes its sibling, so
        // later searches below m_TintedVisuals no longer reach it. m_AdditiveVisuals already holds
        // a reference, which keeps the node alive through the move.
        ModelManager::OrphanNode(additive);
        m_Visuals->AddChild(additive);
    }
    // In the introduction two domes can be present: the one the town's record names, and the fixed
    // introduction dome. Either is left out if its file does not load.
    if (inIntro) {
        const std::shared_ptr<HouseRecord> townRecord = PrepareHouseRecord(Symbol("TOWN"));
        const CString dome = townRecord ? PrepareAcceptedName(townRecord->GetSkyDomeName(), "sky dome") : CString();
        if (!dome.empty())
            CreateSkyDome(dome);
        if (const auto introDome = ResourceManager::LoadM3GNode(kPrepareIntroSkyDome)) {
            midp::ReferenceCountedPointer<::m3g::Node> copy(static_cast<::m3g::Node*>(introDome->Duplicate()));
            copy->SetScale(kPrepareIntroSkyDomeScale, kPrepareIntroSkyDomeScale, kPrepareIntroSkyDomeScale);
            m_TintedVisuals->AddChild(copy.get());
        }
    }
    PrepareWorld(1, kTownGroundTiles, kTownGroundTiles);
    if (m_GameCamera)
        m_GameCamera->Reset();
    ApplyCameraMode(2);
    m_World->AddChild(m_Visuals.get());
    m_House.reset();
    m_Loaded = true;
    m_Macromap = true;

    if (town && town->AsGroup()) {
        if (!m_AmbientAnimPlayer)
            m_AmbientAnimPlayer = midp::ReferenceCountedPointer<AnimPlayer3D>(new AnimPlayer3D());
        m_AmbientAnimPlayer->SetNode(town.get());
        m_AmbientAnimPlayer->SetSymbolClipsOnly(true);
        m_AmbientAnimPlayer->StartAnim(Symbol(location.m_TownmapAnimation.c_str()), kPrepareAmbientAnimOptions);
    }
    PaintUserIDAttributes(m_TintedVisuals.get(), true, false);
    // With no parent group given, a spawned model instance is hung under its locator's own parent.
    // It is therefore part of the tree passed to the compactor next, unlike on a lot.
    ConstructPlacableSceneObjects(Symbol("TOWN"), m_TintedVisuals.get(), nullptr);
    // The content's models are lit by their normals: the merged copies keep them.
    m_MeshCompactor = std::make_unique<MeshCompactor>(m_TintedVisuals.get(), true);
    m_MeshCompactor->CollectSubMeshes(m_AdditiveVisuals.get(), nullptr, m_AdditiveSubMeshes);
    // This has to follow the making of the compactor, since the buildings look up their nodes'
    // compacted submeshes through the accessor that PrepareWorld installed.
    ConstructTownmapBuildings();

    // Visibility is switched on the compactor's submeshes below the named node, not on the node
    // itself. A town scene without that locator is left as it is.
    const auto setVisibility = [this](const char* locator, bool visible) {
        ::m3g::Node* node = MeshUtil::FindFirstLocator(m_TintedVisuals.get(), Symbol(locator));
        if (!node)
            return;
        std::vector<SubmeshInstance> submeshes;
        m_MeshCompactor->CollectSubMeshes(node, nullptr, submeshes);
        m_MeshCompactor->SetMeshVisibility(submeshes, visible);
    };
    setVisibility("USERID_NODE_GATE_OPEN", true);
    setVisibility("USERID_NODE_GATE_CLOSED", false);
    Symbol triggerValue;
    // While the time is still waiting for the server the trigger is not asked at all and the node
    // stays hidden.
    const bool ufo = !Time::Get().IsWaitingForServer() &&
                     Triggers::Get().IsTriggered(Symbol("EVENT_ALIEN_TIMED"), triggerValue);
    setVisibility("USERID_NODE_UFO", ufo);

    if (ModelManager* models = ModelManager::GetInstance())
        models->SetFogRange(float(location.m_FogDistStart), float(location.m_FogDistEnd));
    // The cars are initialised before they are spawned, and the traffic lights take their places
    // from the town scenery, so this runs while the scenery is in place.
    m_RoadHelper->InitTownCars();
    m_RoadHelper->SpawnTownCars();
    m_RoadHelper->SpawnTrafficLights(m_TintedVisuals.get());
    CalcDayNightTint();
    ApplyDayNightTint();
    // The original meshes are released after the additive submeshes, the buildings, the gates and
    // the traffic lights have made use of the scene.
    m_MeshCompactor->FreeOriginalMeshes(false);

    if (IPlacedObjectScene* scene = PrepareScene()) {
        std::vector<MapObject*> objects;
        scene->FindObjectsByType(Symbol("OBJECT"), objects);
        for (MapObject* object : objects) {
            Model* model = object ? object->GetModel() : nullptr;
            // An object that shares its model is skipped unless that model was assembled for it;
            // objects without a model have nothing to cache.
            if (model && (!object->SharesModel() || object->IsModelAssembled()))
                model->CacheMeshes();
        }
    }
}

// Creates one map object for each concrete town-map type and ties it to its nodes in the scenery:
// the building itself, its empty and under-construction variants and the spot to walk to. Any of
// these nodes may be null except the building's own, without which the object is created but not
// initialised.
void ZebWorld::ConstructTownmapBuildings()
{
    IPlacedObjectScene* scene = PrepareScene();
    if (!scene)
        return;
    ::m3g::Group* root = m_TintedVisuals.get();
    std::vector<midp::ReferenceCountedPointer<::m3g::Node>> friends, friendsEmpty, friendsBuilding;
    MeshUtil::GetLocatorsByName(root, friends, Symbol("USERID_NODE_FRIEND_HOUSE"));
    MeshUtil::GetLocatorsByName(root, friendsEmpty, Symbol("USERID_NODE_FRIEND_HOUSE_EMPTY"));
    MeshUtil::GetLocatorsByName(root, friendsBuilding, Symbol("USERID_NODE_FRIEND_HOUSE_CONSTRUCTION"));
    std::vector<const ObjectType*> types = PrepareTypes([](const ObjectType* type) {
        return !type->IsAbstract() && (type->GetFlags() & kPrepareFlagMacroMap) != 0;
    });
    // Friend plots are handed out in list order, so sorting by ID makes the same household house
    // take the same plot each time, whatever order the factory returns the types in.
    std::sort(types.begin(), types.end(), [](const ObjectType* a, const ObjectType* b) {
        return std::strcmp(a->GetID().c_str(), b->GetID().c_str()) < 0;
    });
    std::size_t nextFriend = 0;
    // The three lists are read with one index, so the shortest sets the limit. With 12 houses, 12
    // empty plots and 11 construction sites, 11 plots are handed out.
    const std::size_t friendCount = std::min({friends.size(), friendsEmpty.size(), friendsBuilding.size()});
    IGameApplication* application = GetApplication();
    qf::m3g::ObjectCache* cache = application ? application->GetObjectCache() : nullptr;
    for (const ObjectType* type : types) {
        uint32_t loadFlags = 0;
        ::m3g::Node* node = type->m_Locator == Symbol() ? nullptr : MeshUtil::FindFirstLocator(root, type->m_Locator);
        ::m3g::Node* walkTo = node ? node->FindNode(PrepareUserID("USERID_NODE_WALK_TO")) : nullptr;
        ::m3g::Node* empty = MeshUtil::FindFirstLocator(root, type->GetExtraData<Symbol>("empty_userid", Symbol()));
        ::m3g::Node* building =
            MeshUtil::FindFirstLocator(root, type->GetExtraData<Symbol>("construction_userid", Symbol()));
        if (type->IsType(Symbol("OBJECT_MM_PLAYER_HOME"))) {
            empty = MeshUtil::FindFirstLocator(root, Symbol("USERID_NODE_PLAYER_HOUSE_EMPTY"));
            building = MeshUtil::FindFirstLocator(root, Symbol("USERID_NODE_PLAYER_HOUSE_CONSTRUCTION"));
            loadFlags = kPrepareTownHouseLoadFlags;
        } else if (nextFriend < friendCount && type->IsType(Symbol("OBJECT_ABSTRACT_NPC_HOUSE"))) {
            // Each such house uses up the next plot, replacing the nodes its type named. Once the
            // plots run out, further houses keep the nodes from their own type.
            node = friends[nextFriend].get();
            empty = friendsEmpty[nextFriend].get();
            building = friendsBuilding[nextFriend].get();
            ++nextFriend;
            loadFlags = kPrepareTownHouseLoadFlags;
        }
        // The flags apply to loads made while this one object is created. They are set back to 0
        // straight afterwards so that other loads are not affected.
        if (cache)
            cache->SetLoadFlags(loadFlags);
        MapObject* object =
            scene->CreateObject(type->GetID(), Point3(0.0f, 0.0f, 0.0f), 0, Symbol(), ObjectRecord(), true);
        if (cache)
            cache->SetLoadFlags(0);
        if (object && node)
            object->InitMacromapObject(root, node, empty, building, walkTo);
    }
}

// ---- Placed scene objects ---------------------------------------------------------

void ZebWorld::ConstructPlacableSceneObjects(const Symbol& sceneId, ::m3g::Node* root, ::m3g::Group* parent)
{
    if (!root)
        return;
    const bool inIntro = PrepareInIntro();
    // A type qualifies by naming this scene in its "sceneid". Low-poly types are dropped outside
    // the introduction.
    std::vector<const ObjectType*> candidates = PrepareTypes([&](const ObjectType* type) {
        if (type->GetExtraData<Symbol>("sceneid", Symbol()) != sceneId)
            return false;
        return inIntro || (type->GetFlags() & kPrepareFlagLowPoly) == 0;
    });
    if (inIntro) {
        // SpawnSceneObject takes the first candidate whose locator matches, so putting low-poly
        // types in front makes them win where both kinds name the same locator. The stable form
        // keeps the factory's order within each half.
        std::stable_partition(candidates.begin(), candidates.end(),
                              [](const ObjectType* type) { return (type->GetFlags() & kPrepareFlagLowPoly) != 0; });
    }
    // The counter restarts for each scene because SpawnSceneObject compares it with fixed
    // positions in the walk.
    m_EmptyFriendHouseCount = 0;
    m_SpawningInIntro = inIntro;
    std::vector<::m3g::Group*> groups;
    // The groups are listed before anything is spawned, so models added on the way are not
    // searched for locators themselves. Locators that are not groups are never considered.
    PrepareVisit(root, [&](::m3g::Node* node) {
        if (::m3g::Group* group = node->AsGroup())
            groups.push_back(group);
    });
    // Held while spawning: an object's model may take its locator's place.
    std::vector<midp::ReferenceCountedPointer<::m3g::Group>> held(groups.begin(), groups.end());
    for (::m3g::Group* group : groups)
        SpawnSceneObject(group, root, parent, candidates);
}

// Turns one locator group into a placed object if a candidate type names it. The groups must
// arrive parents first, because the friend-house count relies on that order.
void ZebWorld::SpawnSceneObject(::m3g::Group* group, ::m3g::Node* root, ::m3g::Group* parent,
                                const std::vector<const ObjectType*>& candidates)
{
    const int32_t id = group->GetUserID();
    // Counted before any of the returns below, so hidden plots count as well and the numbering
    // follows the scenery alone.
    if (id == PrepareUserID("USERID_NODE_FRIEND_HOUSE_EMPTY"))
        ++m_EmptyFriendHouseCount;
    if (m_SpawningInIntro && group->GetParent() && group->GetParent()->GetParent()) {
        static const char* const kSkipped[] = {
            "USERID_LOCATOR_COMMUNITY_DINER_EMPTY", "USERID_LOCATOR_CAREER_TOWNHALL_EMPTY",
            "USERID_LOCATOR_CAREER_GALLERY_EMPTY",  "USERID_LOCATOR_APARTMENT_EMPTY",
            "USERID_LOCATOR_CAREER_AGENCY_EMPTY",   "USERID_LOCATOR_STORE_RESTAURANT_EMPTY",
            "USERID_LOCATOR_CAREER_STUDIO_EMPTY",   "USERID_LOCATOR_COMMUNITY_NIGHTCLUB_EMPTY",
        };
        // Only the grandparent is compared, so this skips locators exactly two levels below one of
        // the listed empty buildings.
        const int32_t grand = group->GetParent()->GetParent()->GetUserID();
        for (const char* skipped : kSkipped)
            if (grand == PrepareUserID(skipped))
                return;
        // Parents are visited first, so while a plot's descendants are handled the count is still
        // that plot's own number, starting at 1. Locators two levels below plots 6 to 11 are
        // skipped; those below plots 5 and 12 go on.
        if (grand == PrepareUserID("USERID_NODE_FRIEND_HOUSE_EMPTY") && m_EmptyFriendHouseCount >= 6 &&
            m_EmptyFriendHouseCount <= 11)
            return;
    }
    if (id == int32_t(Symbol()) || !group->GetRenderingEnable() || !group->GetParentVisibility())
        return;
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [&](const ObjectType* type) { return int32_t(type->m_Locator) == id; });
    IPlacedObjectScene* scene = PrepareScene();
    if (found == candidates.end() || !scene)
        return;
    const ObjectType* type = *found;
    ::m3g::Transform transform;
    // Position and facing are taken relative to the root passed in. A group with no path to it is
    // skipped.
    if (!group->GetTransformTo(root, &transform))
        return;
    const Matrix4 matrix = transform.GetMatrix();
    const Point3 position(matrix.getTranslation());
    const int facing = Facing::FromTransform(transform);

    ObjectRecord record;
    if (type->GetExtraData<bool>("spawn_objectrecord", false)) {
        const Tile tile = WorldToTile(position);
        if (const std::shared_ptr<HouseRecord> house = GetHouseRecord()) {
            // A record of the same type already on this tile is used again, so returning to the
            // lot does not add a second one for the same locator. Otherwise a new record goes into
            // the house. Types without "spawn_objectrecord" pass on a blank record.
            const ObjectRecord existing = house->GetObjectAt(tile);
            if (existing.IsValid() && existing.GetType() == type->GetID())
                record = existing;
            else
                // In degrees, as every other record keeps its facing, so
                // that the object faces the same way after a reload.
                record = house->AddObject(type->GetID(), tile, Facing::FacingToRotation(facing));
        }
    }
    MapObject* object = scene->CreateObject(type->GetID(), position, facing, Symbol(), record, true);
    if (!object)
        return;
    object->SetRelativeOverrideFacingAngle(-90.0f);
    if (Model* model = object->GetModel()) {
        // CreateObject receives only position and facing, so the locator's scale is recovered
        // here. Rotation leaves the length of a matrix column unchanged, so a column such as (0,
        // 0, 2) means a scale of 2 along that axis.
        const float sx = length(matrix.getCol0().getXYZ());
        const float sy = length(matrix.getCol1().getXYZ());
        const float sz = length(matrix.getCol2().getXYZ());
        ::m3g::Node* scaled = nullptr;
        // An object with its own instance is hung under the given parent, or else under the
        // locator's parent, and that instance is scaled. Without an instance the model's own node
        // takes the scale and the facing direction is set to 1.
        if (::m3g::NodeInstance* instance = object->GetModelInstance()) {
            ::m3g::Group* holder = parent ? parent : (group->GetParent() ? group->GetParent()->AsGroup() : nullptr);
            if (holder)
                holder->AddChild(instance);
            scaled = instance;
        } else {
            object->SetFacingDir(1);
            scaled = model->GetNode();
        }
        if (scaled) {
            scaled->SetScale(sx, sy, sz);
            // The new ID marks the node as spawned, so a search by a locator's name does not match
            // it.
            scaled->SetUserID(PrepareUserID("USERID_SPAWNED_MAP_OBJECT"));
        }
    }
    object->SetInView(true);
    object->UpdateModel();
}

// ---- The house's car --------------------------------------------------------------

void ZebWorld::SpawnCarAtHouse(Symbol houseID)
{
    const std::shared_ptr<HouseRecord> record = PrepareHouseRecord(houseID);
    IPlacedObjectScene* scene = PrepareScene();
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!record || !scene || !factory)
        return;
    const Symbol car = record->GetHouseCar();
    if (car == Symbol() || int32_t(car) == 0 || scene->FindFirstObjectOfType(car) || !record->FootpathRequired())
        return;
    const ObjectType* carType = factory->GetObjectType(car);
    if (!carType)
        return;
    // Stays the identity if there is no road path or it has no car-spawn locator; the car is then
    // placed relative to the world's origin.
    Matrix4 spawn = Matrix4::identity();
    if (MapObject* road = scene->FindFirstObjectOfType(Symbol("OBJECT_ROAD_PATH"))) {
        Model* model = road->GetModel();
        ::m3g::Node* locator =
            model && model->GetNode() ? MeshUtil::FindFirstLocator(model->GetNode(), Symbol("USERID_LOCATOR_CARSPAWN"))
                                      : nullptr;
        if (locator)
            locator->GetCompositeTransform(spawn);
    }
    // The halving is a whole-number division: a width of 3 gives 1, so the car stands 1 - 0.2 =
    // 0.8 tiles further along z. A width of 1 gives 0, which puts it 0.2 tiles the other way.
    const int32_t width = std::max(1, carType->m_FootprintWidth);
    const Point3 position(spawn.getTranslation().getX() + kPrepareCarOffsetX, 0.0f,
                          spawn.getTranslation().getZ() + (float(width / 2) - kPrepareCarOffsetTiles) * kTileSize);
    MapObject* object = scene->CreateObject(car, position, 1, Symbol(), record->GetCarObjectRecord(), true);
    if (!object)
        return;
    if (Model* model = object->GetModel()) {
        if (::m3g::Node* additive = model->GetNode() ? MeshUtil::FindFirstLocator(model->GetNode(),
                                                                                   Symbol("USERID_ADDITIVE_FX"))
                                                      : nullptr)
            additive->SetRenderingEnable(false);
    }
    // The car is created even when it is away, because its footprint is needed. RemoveObject may
    // drop the scene's reference, so the hold keeps the object alive for the ApplyFootprint call
    // after it.
    if (CarIsOutForDrive(houseID)) {
        const qf::Ref<MapObject> hold(object);
        scene->RemoveObject(object);
        // The parking tiles stay taken while the car is away.
        object->ApplyFootprint(true);
    }
}

// Two things must agree: the car's saved state says "driving", and some character in the save is
// at TOWN_DRIVING. A missing record, state or flag counts as parked, so the car is then shown at
// the house.
bool ZebWorld::CarIsOutForDrive(Symbol houseID) const
{
    const std::shared_ptr<HouseRecord> record = PrepareHouseRecord(houseID);
    if (!record)
        return false;
    const Symbol car = record->GetHouseCar();
    if (int32_t(car) == 0)
        return false;
    const ObjectRecord carRecord = record->GetFirstObjectRecord(car);
    const serialization::Object state = carRecord.IsValid() ? carRecord.GetState() : serialization::Object();
    if (!state.IsValid() || !state.Get<bool>("driving", false))
        return false;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return false;
    // Goes through all characters of the save, not only those living in this house.
    for (const Symbol& id : save->GetZebIds()) {
        const auto zeb = save->GetZebRecord(id);
        if (zeb && zeb->GetMapLocation() == Symbol("TOWN_DRIVING"))
            return true;
    }
    return false;
}

// ---- Unloading --------------------------------------------------------------------

void ZebWorld::Unload()
{
    // The layers are cleared but kept, so that PrepareWorld can use the ground layer again when
    // the next lot has the same size.
    for (const Ref<AttributeLayer>& layer : m_AttributeLayers) {
        if (layer)
            layer->Clear(0);
    }
    // This drops only the world's share of the house. One that a town entry also holds lives on
    // there.
    m_House.reset();
    m_MeshCompactor.reset();
    m_World = nullptr;
    m_Background = nullptr;
    m_Visuals = nullptr;
    m_AdditiveVisuals = nullptr;
    m_AdditiveSubMeshes.clear();
    // The player itself is kept for the next scene. It has to let go of its node here, or it would
    // hold on to the scenery being released.
    if (m_AmbientAnimPlayer)
        m_AmbientAnimPlayer->SetNode(nullptr);
    m_TintedVisuals = nullptr;
    m_SkyDome = nullptr;
    // Nothing reads the spots once the lake is gone; a later lake appends
    // its own.
    m_FishLeapSpots.clear();
    m_Loaded = false;
    m_Macromap = false;
    m_CurrentFloor = 0;
    ClearGameCamera();
}

} // namespace qf::app
