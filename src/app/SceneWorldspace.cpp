// The game scene's answers to the world-anchored widgets.
#include "app/SceneWorldspace.h"

#include "app/SceneGame.h"
#include "game/Time.h"
#include "house/CameraRay.h"
#include "house/live/House.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ZebObject.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/MapObject.h"
#include "world/live/TownCarObject.h"
#include "world/model/Model.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/ViewStampTracker.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <cmath>
#include <memory>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {
// The person's model hotspot that widgets over the body follow.
constexpr int kPelvisHotspot = 2;

// The game camera's transform (camera to world); null without a camera.
const ::m3g::Transform* CameraTransform(const SceneGame& scene)
{
    // The world's camera is the one its active camera node follows.
    const ZebWorld* world = scene.GetZebWorld();
    const gamecamera::Camera* camera = world && world->GetGameCamera() ? world->GetGameCamera().get()
                                                                       : scene.GetGameCamera().get();
    return camera ? camera->GetWorldTransform().get() : nullptr;
}
} // namespace

// What the widgets' placement reads of the world: its screen mapping, its
// camera and its storeys.
struct SceneWorldspace::ViewStamp {
    // The set of values a view stamp depends on. Something else that moves widgets on screen has
    // to be added here and filled in by GetViewStamp, or a change in it will not reach the
    // tracker.
    struct Signature {
        ZebWorld::ScreenMapping m_Mapping;
        int32_t m_HasActiveCamera;
        int32_t m_CurrentFloor;
        int32_t m_TopFloor;
        int32_t m_Unused;
    };
    // Keeps its state from one GetViewStamp call to the next, so it has to live as long as the
    // scene's answers do and can't be a local of that method.
    ViewStampTracker<Signature> m_Tracker;
};

SceneWorldspace::SceneWorldspace(SceneGame& scene) : m_Scene(scene), m_ViewStamp(std::make_unique<ViewStamp>()) {}

// Defined here because ViewStamp is a complete type only in this file; a unique_ptr can't delete a
// type that is merely declared.
SceneWorldspace::~SceneWorldspace() = default;

// Gathers the current mapping, camera presence and floors into one signature and lets the tracker
// turn it into a number. The method can be const although the tracker is not, since constness
// doesn't pass through the unique_ptr to what it points at.
uint64_t SceneWorldspace::GetViewStamp() const
{
    // Stops the build if padding appears around the four integers or a field is added without this
    // sum being changed. The integers must take exactly 16 bytes after the mapping.
    static_assert(sizeof(ViewStamp::Signature) == sizeof(ZebWorld::ScreenMapping) + 4 * sizeof(int32_t));
    const ZebWorld* world = m_Scene.GetZebWorld();
    // Value-initialised, so without a world the mapping and floors keep their initial values and
    // the camera flag below comes out as 0. Repeated calls without a world thus hand the tracker
    // the same signature.
    ViewStamp::Signature signature{};
    if (world) {
        signature.m_Mapping = world->GetScreenMapping();
        signature.m_CurrentFloor = world->GetCurrentFloor();
        signature.m_TopFloor = world->GetTopFloor();
    }
    signature.m_HasActiveCamera = HasActiveCamera() ? 1 : 0;
    return m_ViewStamp->m_Tracker.Check(signature);
}

bool SceneWorldspace::HasActiveCamera() const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    // Tested from the outside in: the scene's world, then the m3g world inside it, then that one's
    // active camera. A gap at any step answers false.
    return world && world->GetWorld() && world->GetWorld()->GetActiveCamera();
}

Point3 SceneWorldspace::CoordWorldToScreen(const Point3& point) const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    return world ? world->CoordWorldToScreen(point) : Point3(0.0f);
}

// Reads the mapping once, so both points are projected by the same one and their distance on
// screen is consistent. The first output is written before the second input is read, so those two
// must not be the same variable.
void SceneWorldspace::CoordWorldToScreenPair(const Point3& first, const Point3& second, Point3& firstOut,
                                             Point3& secondOut) const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    if (!world) {
        firstOut = Point3(0.0f);
        secondOut = Point3(0.0f);
        return;
    }
    const ZebWorld::ScreenMapping mapping = world->GetScreenMapping();
    firstOut = ZebWorld::MapToScreen(mapping, first);
    secondOut = ZebWorld::MapToScreen(mapping, second);
}

int32_t SceneWorldspace::GetCurrentFloor() const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    return world ? world->GetCurrentFloor() : 0;
}

int32_t SceneWorldspace::GetTopFloor() const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    return world ? world->GetTopFloor() : 0;
}

Point3 SceneWorldspace::GetCameraPosition() const
{
    const ::m3g::Transform* transform = CameraTransform(m_Scene);
    // The transform goes from camera to world, so its translation is the camera's place in the
    // world. Without a camera the answer is the origin, which a caller can't tell from a camera
    // standing there; GetCameraFrame reports that case separately.
    return transform ? Point3(transform->GetMatrix().getTranslation()) : Point3(0.0f);
}

bool SceneWorldspace::IsMapMode() const
{
    return m_Scene.IsMapMode();
}

bool SceneWorldspace::IsDisplayingNotificationWithAnyFlag(int32_t flags) const
{
    const NotificationDirector* director = m_Scene.GetNotificationDirector();
    return director && director->IsDisplayingNotificationWithAnyFlag(flags);
}

bool SceneWorldspace::IsFullScreenNotificationDisplayed() const
{
    const NotificationDirector* director = m_Scene.GetNotificationDirector();
    return director && director->IsDisplayingFullscreenNotification();
}

Symbol SceneWorldspace::GetObjectID(const MapObject* object) const
{
    return object ? object->GetID() : Symbol();
}

// An empty symbol stands for no person. QueueLeaveArea and Cupcake use this id to get from a
// read-only pointer to the scene's own entry.
Symbol SceneWorldspace::GetZebID(const ZebObject* zeb) const
{
    return zeb ? zeb->GetID() : Symbol();
}

Point3 SceneWorldspace::GetObjectPosition(const MapObject* object) const
{
    return object ? object->GetPos() : Point3(0.0f);
}

Point3 SceneWorldspace::GetZebPosition(const ZebObject* zeb) const
{
    return zeb ? zeb->GetPos() : Point3(0.0f);
}

bool SceneWorldspace::HasModel(const ZebObject* zeb) const
{
    return zeb && zeb->GetModel();
}

bool SceneWorldspace::IsActiveInScene(const ZebObject* zeb) const
{
    return zeb && zeb->IsActive();
}

// The mood gem has a locator of its own in the model; other points are answered with the pelvis
// hotspot. When the result is false, out is left untouched, so the caller must not use it.
bool SceneWorldspace::GetModelPoint(const ZebObject* zeb, ZebPoint point, Point3& out) const
{
    const Model* model = zeb ? zeb->GetModel() : nullptr;
    if (!model)
        return false;
    if (point == ZebPoint::MoodGem) {
        ::m3g::Node* anchor = model->GetLocator(int(Symbol(USERID_MOOD_GEM_ANCHOR)));
        if (!anchor)
            return false;
        out = Model::GetLocatorPos(anchor, true);
        return true;
    }
    // Hotspots count from 0, so index 2 needs at least three of them. A model with two has only
    // indexes 0 and 1 and is turned down here.
    if (model->GetHotspotCount() <= kPelvisHotspot)
        return false;
    out = model->GetHotspot(kPelvisHotspot, true);
    return true;
}

// Returns -1 for a person with nothing to show: no person, no action, or a fraction that is not
// finite. Callers must test for the negative value before drawing a bar from it.
float SceneWorldspace::GetActionCompletion(const ZebObject* zeb) const
{
    if (!zeb || !zeb->GetAction())
        return -1.0f;
    // An action of no known length has no fraction to show (0 / 0).
    const float fraction = zeb->GetCurrentActionCompletionPercentage(0);
    return std::isfinite(fraction) ? fraction : -1.0f;
}

bool SceneWorldspace::IsWaitingForServerTime() const
{
    return Time::m_Time.IsWaitingForServer();
}

bool SceneWorldspace::IsInView(const ZebObject* zeb) const
{
    return zeb && zeb->IsInView();
}

bool SceneWorldspace::IsRoofVisible() const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    // The shared pointer holds the house for the length of the call. No world or no house counts
    // as no visible roof.
    const std::shared_ptr<House> house = world ? world->GetHouse() : nullptr;
    return house && house->RoofVisible();
}

Vector3 SceneWorldspace::GetCameraAxisZ() const
{
    const ::m3g::Transform* transform = CameraTransform(m_Scene);
    return transform ? transform->GetMatrix().getCol2().getXYZ() : Vector3(0.0f, 0.0f, 1.0f);
}

// Tells whether a wall is met, and drops the wall itself and whatever the search leaves in the
// tile. The direction is used as given: unlike ClipToFloorStorey, nothing normalises it here.
bool SceneWorldspace::FindWall(const Point3& from, const Vector3& direction, float distance) const
{
    CameraRay ray;
    ray.m_Start = from;
    ray.m_Direction = direction;
    ray.m_Far = distance;
    Tile tile = Tile::NotSet;
    return m_Scene.FindWall(ScenePicking::WallFilter(), ray, tile, false) != nullptr;
}

// Sends a ray from the first point through the second and returns the floor number of the clipped
// result. From (0, 3, 0) through (0, 0, 4) the difference is (0, -3, 4) with length 5, so the
// ray's direction is (0, -0.6, 0.8).
int32_t SceneWorldspace::ClipToFloorStorey(const Point3& from, const Point3& through) const
{
    const Vector3 towards = through - from;
    const float length = Vectormath::Aos::length(towards);
    // Two equal points give no direction, and dividing by their length would be a division by
    // zero. The storey then comes from the height of the starting point.
    if (length <= 0.0f)
        return WorldToFloor(from.getY());
    CameraRay ray;
    ray.m_Start = from;
    ray.m_Direction = towards / length;
    return m_Scene.ClipToFloor(ray).m_Floor;
}

const MapObject* SceneWorldspace::AsMapObject(const ZebObject* zeb) const
{
    // The conversion to the base class needs the full definition of ZebObject, which this file
    // includes. Null stays null.
    return zeb;
}

bool SceneWorldspace::HasPlatinumMood(const ZebObject* zeb) const
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return record && record->HasPlatinumMood();
}

// The record supplies the id of the current hobby and the factory the definition that holds the
// icon. A missing record or factory, an invalid hobby and an id the factory doesn't find all end
// in an empty string.
CString SceneWorldspace::GetCurrentHobbyIcon(const ZebObject* zeb) const
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    const CareerFactory* careers = CareerFactory::GetInstance();
    if (!record || !careers)
        return CString();
    const Hobby hobby = record->GetCurrentHobby();
    const Career* definition = hobby.IsValid() ? careers->GetHobby(hobby.GetID()) : nullptr;
    return definition ? definition->GetIconFilename() : CString();
}

float SceneWorldspace::GetMotiveLevel(const ZebObject* zeb, const Symbol& motive) const
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    // A person without a record reads as 0.5, as in GetMotiveAverage, and the caller can't tell
    // this from a measured 0.5.
    return record ? record->GetMotiveLevel(motive) : 0.5f;
}

float SceneWorldspace::GetMotiveAverage(const ZebObject* zeb) const
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return record ? record->GetMotiveAverage() : 0.5f;
}

bool SceneWorldspace::IsZebLoading(const ZebObject* zeb) const
{
    return zeb != nullptr && zeb->IsLoading();
}

bool SceneWorldspace::IsBabysitting(const ZebObject* zeb) const
{
    return zeb != nullptr && zeb->IsBabysitting();
}

const Action* SceneWorldspace::GetActionForDisplay(const ZebObject* zeb) const
{
    return zeb != nullptr ? zeb->GetActionForDisplay(0) : nullptr;
}

bool SceneWorldspace::NeedsToTakeCareOfBabyInCot(const ZebObject* zeb) const
{
    return zeb != nullptr && zeb->NeedsToTakeCareOfBabyInCot();
}

void SceneWorldspace::QueueLeaveArea(const ZebObject* zeb, const Symbol& destination)
{
    // The pointer passed in is read-only, so the person is looked up again by id to get one that
    // may be changed. If the scene has no such person, nothing is queued.
    if (ZebObject* live = zeb ? m_Scene.GetZeb(GetZebID(zeb)) : nullptr)
        live->QueueLeaveArea(destination);
}

void SceneWorldspace::CallOver(const Symbol& id)
{
    m_Scene.CallOver(id);
}

int32_t SceneWorldspace::GetActiveControllableZebCount() const
{
    return m_Scene.GetActiveControllableZebCount();
}

void SceneWorldspace::ShowMessage(const Symbol& title, const Symbol& body)
{
    MessageBox::CreateMessage(title, body, Symbol());
}

void SceneWorldspace::ShowHouseboundMessage(const Symbol& zebId)
{
    MessageBox::CreateMessageGoToHouseboundZeb(zebId);
}

bool SceneWorldspace::CanCupcake(const ZebObject* zeb) const
{
    return zeb != nullptr && zeb->CanCupcake();
}

void SceneWorldspace::Cupcake(const ZebObject* zeb)
{
    // The button holds the person read-only; the scene's own entry is the
    // one the cupcake changes.
    if (ZebObject* live = zeb ? m_Scene.GetZeb(GetZebID(zeb)) : nullptr)
        live->Cupcake();
}

void SceneWorldspace::ShowBuyFailBox(const CString& context, const Symbol& title, const Symbol& body,
                                     const Symbol& buySound, const Symbol& cancelSound)
{
    MessageBox::CreateBuyFailMTX(context, title, body, buySound, cancelSound);
}

Symbol SceneWorldspace::GetHouseID() const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    return world ? world->GetHouseID() : Symbol();
}

Symbol SceneWorldspace::GetFirstOccupantOfHouse(const Symbol& house) const
{
    SaveGame* save = m_Scene.GetFrameSaveGame();
    if (!save)
        return Symbol();
    const auto occupants = save->GetOccupantsOfHouse(house);
    // The first in the order the save game lists them. No save game and a house without occupants
    // give the same empty symbol.
    return occupants.empty() ? Symbol() : occupants.front();
}

Point3 SceneWorldspace::GetObjectCentre(const MapObject* object) const
{
    return object ? object->GetCentrePosition() : Point3(0.0f);
}

// The highest y of the bounding box in world space, not the object's own height: a box reaching
// from y = 3 to y = 5 gives 5, not 2.
float SceneWorldspace::GetObjectTop(const MapObject* object) const
{
    if (!object)
        return 0.0f;
    Point3 minimum(0.0f);
    Point3 maximum(0.0f);
    object->GetWorldBoundingBox(minimum, maximum);
    return maximum.getY();
}

IWorldspaceScene::ObjectTimer SceneWorldspace::GetPersistentTimer(const MapObject* object,
                                                                 const Symbol& eventId) const
{
    ObjectTimer timer;
    // Without an object the caller gets a default-constructed timer.
    if (!object)
        return timer;
    const MapObject::TimerData data = object->GetPersistentTimerData(eventId);
    // Finished timers leave the object's list: only a listed one runs.
    timer.m_Running = !data.m_Unset;
    timer.m_Start = data.m_Start;
    // The length is converted to seconds, so two minutes become 120, while the start is handed on
    // as stored.
    timer.m_Length = data.m_Length.Get(Denomination::kSeconds);
    return timer;
}

// Reads a named boolean from the object's saved state. False covers a missing object, name,
// record, state or field as well as a stored false, so the answer can't show whether the field
// exists.
bool SceneWorldspace::ReadStateFlag(const MapObject* object, const char* field) const
{
    if (!object || !field || !object->HasValidRecord())
        return false;
    // Reading the record changes nothing; its accessor is not const.
    const serialization::Object state = const_cast<MapObject*>(object)->GetRecord().GetState();
    return state.IsValid() && state.Get<bool>(field, false);
}

int64_t SceneWorldspace::NowUTC() const
{
    return Time::m_Time.NowUTC();
}

const ZebObject* SceneWorldspace::GetPlayerZeb() const
{
    return m_Scene.GetPlayerZebObject();
}

int32_t SceneWorldspace::GetCameraMode() const
{
    return m_Scene.GetCameraDirector().GetCameraMode();
}

bool SceneWorldspace::AddWorldNode(::m3g::Node* node)
{
    ZebWorld* world = m_Scene.GetZebWorld();
    // The world must already have its visuals before a node can be attached. False means that
    // nothing was added, and the caller must not treat the node as being in the world.
    if (!world || !node || !world->GetVisuals())
        return false;
    world->AddWorldNode(node);
    return true;
}

const qf::RefCounted* SceneWorldspace::AsRefCounted(const MapObject* object) const
{
    return object;
}

const qf::RefCounted* SceneWorldspace::AsRefCounted(const ZebObject* zeb) const
{
    return zeb;
}

} // namespace qf::app

namespace qf::app {

// Gives the camera's position and z axis from one copy of the matrix, so the two belong together.
// Without a camera it returns false and leaves both outputs as they were.
bool SceneGame::GetCameraFrame(Vectormath::Aos::Point3& position, Vectormath::Aos::Vector3& thirdAxis) const
{
    const ::m3g::Transform* transform = CameraTransform(*this);
    if (!transform)
        return false;
    const Vectormath::Aos::Matrix4 matrix = transform->GetMatrix();
    position = Vectormath::Aos::Point3(matrix.getTranslation());
    thirdAxis = matrix.getCol2().getXYZ();
    return true;
}

// --- what the icons over people and objects ask -------------------------------------------
// The icons key objects as const; the object's own operations are not, and
// the icons act on objects the scene owns.

namespace {
// Casting const away is valid only for objects that were not created const, so this must be given
// the scene's own objects and no others.
MapObject* Mutable(const MapObject* object)
{
    return const_cast<MapObject*>(object);
}
} // namespace

bool SceneWorldspace::HasObjectModel(const MapObject* object) const
{
    return object && object->GetModel() != nullptr;
}

const ZebObject* SceneWorldspace::AsZebObject(const MapObject* object) const
{
    // The way back from AsMapObject: the cast is checked at run time and gives null for an object
    // that is not a person, and for null.
    return dynamic_cast<const ZebObject*>(object);
}

float SceneWorldspace::GetWorldBBHeight(const MapObject* object) const
{
    return object ? object->GetWorldBBHeight() : 0.0f;
}

Point3 SceneWorldspace::GetMacroMapCenter(const MapObject* object) const
{
    return object ? object->GetMacroMapCenter() : Point3(0.0f);
}

void SceneWorldspace::CalculateZebBoundingBox(const ZebObject* zeb)
{
    if (Model* model = zeb ? zeb->GetModel() : nullptr)
        model->CalculateZebBoundingBox();
}

Point3 SceneWorldspace::GetCameraFollowPosition(const MapObject* object) const
{
    return object ? object->GetCameraFollowPosition() : Point3(0.0f);
}

bool SceneWorldspace::GetUILocator(const MapObject* object, Point3& out) const
{
    const Model* model = object ? object->GetModel() : nullptr;
    // Asks first whether the model has the locator, so that a model without one returns false and
    // leaves out untouched. The id here and in the read below must stay the same.
    if (!model || !model->GetLocator(int(Symbol(USERID_LOCATOR_OBJECT_UI_POS))))
        return false;
    out = model->GetLocatorPos(int(Symbol(USERID_LOCATOR_OBJECT_UI_POS)), true);
    return true;
}

bool SceneWorldspace::IsInBuildMode() const
{
    return m_Scene.GetState() == SceneGame::kStateBuildMode;
}

void SceneWorldspace::CreateContextMenu(const MapObject* object, const ZebObject* zeb)
{
    // Only the object is required. The person may be null and is passed on as null.
    if (object)
        Mutable(object)->CreateContextMenu(const_cast<ZebObject*>(zeb), false);
}

void SceneWorldspace::ProcessInputForMapObject(const MapObject* object)
{
    if (object)
        m_Scene.ProcessInputForMapObject(Mutable(object));
}

void SceneWorldspace::CreateChildZeb(const MapObject* cot)
{
    if (cot)
        m_Scene.CreateChildZeb(Mutable(cot));
}

void SceneWorldspace::AddBabyProgressDialog(const MapObject* cot)
{
    // The director is fetched inside the condition and lives only for this statement. Without a
    // director or a cot no dialog is added.
    if (NotificationDirector* director = m_Scene.GetNotificationDirector(); director && cot)
        director->AddBabyProgressDialog(Mutable(cot));
}

void SceneWorldspace::AddNewBabyDialog(const MapObject* cot)
{
    if (NotificationDirector* director = m_Scene.GetNotificationDirector(); director && cot)
        director->AddNewBabyDialog(Mutable(cot));
}

void SceneWorldspace::FashionDesignIconTapped(const ZebObject* zeb, int result)
{
    if (zeb)
        const_cast<ZebObject*>(zeb)->FashionDesignIconTapped(result);
}

const MapObject* SceneWorldspace::CarAsMapObject(const TownCarObject* car) const
{
    return car;
}

// Returns a payment to be run later, at the tap. A null car gives an empty function, which has to
// be tested before it is called, since calling it would throw std::bad_function_call.
std::function<void()> SceneWorldspace::MakeCarPrizePayment(const TownCarObject* car) const
{
    if (!car)
        return {};
    const ObjectType* type = car->GetTypeDefinition();
    const Point3 position = car->GetPos();
    // Captures the type pointer and a copy of the position, not the car, so the payment doesn't
    // need the car to exist any more when it runs. The type definition must still be there.
    return [type, position] { TownCarObject::OnCarPrizeTap(type, position); };
}

void SceneWorldspace::SellMealFromStove(const MapObject* stove)
{
    if (stove)
        Mutable(stove)->SellMealFromStove();
}

bool SceneWorldspace::StoveCanStartFire(const MapObject* stove)
{
    return stove && Mutable(stove)->StoveCanStartFire();
}

bool SceneWorldspace::StoveWillStartFire(const MapObject* stove)
{
    return stove && Mutable(stove)->StoveWillStartFire();
}

Point3 SceneWorldspace::GetPlantPosition(const MapObject* plant, int slot) const
{
    // The sign is tested before the conversion, because -1 as a 32-bit unsigned number would
    // become slot 4294967295. The upper end is not checked here.
    return (plant && slot >= 0) ? Mutable(plant)->GetPlantPosition(unsigned(slot)) : Point3(0.0f);
}

CString SceneWorldspace::GetFruitIconPathForSeed(const MapObject* plant) const
{
    return plant ? CString(plant->GetFruitIconPathForSeed().c_str()) : CString();
}

bool SceneWorldspace::PlantCanSpawnMonster(const MapObject* plant)
{
    return plant && Mutable(plant)->PlantCanSpawnMonster();
}

bool SceneWorldspace::PlantWillSpawnMonster(const MapObject* plant)
{
    return plant && Mutable(plant)->PlantWillSpawnMonster();
}

void SceneWorldspace::PlantSellHarvest(const MapObject* plant, int slot)
{
    if (plant)
        Mutable(plant)->PlantSellHarvest(slot);
}

} // namespace qf::app
