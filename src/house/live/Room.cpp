// A room of the house: its batched floor, open where stairs come up from
// below; its coverings and their prices; its tints, lights and people.
#include "house/live/Room.h"

#include "buildmode/ConstructionPricingData.h"
#include "buildmode/IBuildMode.h"
#include "game/ISceneGame.h"
#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/VertexColour.h"
#include "house/gen/mesh/MeshData.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "people/IZebObject.h"
#include "qf/math/Color.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "savegame/SurfaceData.h"
#include "store/Price.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "vectormath/Point3.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {
namespace {

// The floor's texture coordinates run across the room: a quarter turn, one
// float step above the value nearest pi / 2.
constexpr float kRoomFloorUVAngle = 1.5707965f;
// Shared by the batched floor and the floor meshes of stairs, so that both fall in the same
// drawing layer.
constexpr int kRoomFloorLayer = -6;
// Pi / 180: facing angles come in degrees, while texture angles are set in radians.
constexpr float kRoomDegreesToRadians = 0.017453294f;

// The surface of exactly that id. The table answers an unknown id with its
// first surface, but a covering that does not exist must draw nothing and
// cost nothing.
const Surface* RoomFindSurface(const Symbol& id)
{
    const SurfaceData* surfaces = SurfaceData::GetSurfaceData();
    // An id of 0 stands for no surface and is answered before the table is asked.
    if (!surfaces || int(id) == 0)
        return nullptr;
    const Surface* surface = surfaces->GetSurface(id);
    return surface && surface->m_Id == id ? surface : nullptr;
}

// "texture_" + the surface's texture + ".m3g"; empty for none.
std::string RoomSurfaceTexture(const Surface* surface)
{
    if (!surface || surface->m_Texture.empty())
        return {};
    return "texture_" + std::string(surface->m_Texture.c_str()) + ".m3g";
}

// Price for one tile; an id without a surface of its own costs nothing, so callers can multiply
// the result without a check.
CurrencyValue RoomSurfacePrice(const Symbol& id)
{
    const Surface* surface = RoomFindSurface(id);
    return surface ? surface->m_Price : CurrencyValue::Free;
}

// Both footprints share a storey and overlap with positive width and depth.
bool RoomFootprintsOverlap(const Footprint& a, const Footprint& b)
{
    const auto overlap = [](int64_t startA, int64_t lengthA, int64_t startB, int64_t lengthB) {
        // Sums are taken in 64 bits so that start plus length cannot wrap. The test is strict: a
        // span from 2 of length 3 and one from 5 of length 2 give 5 - 5 = 0, so rooms that merely
        // touch do not overlap, and neither does an empty span.
        return std::min(startA + lengthA, startB + lengthB) - std::max(startA, startB) > 0;
    };
    return overlap(a.m_Floor, a.m_FloorCount, b.m_Floor, b.m_FloorCount) &&
           overlap(a.m_X, a.m_Width, b.m_X, b.m_Width) && overlap(a.m_Z, a.m_Depth, b.m_Z, b.m_Depth);
}

::m3g::Appearance* RoomSubmeshAppearance(::m3g::Submesh* submesh)
{
    return submesh ? dynamic_cast<::m3g::Appearance*>(submesh->GetAppearance()) : nullptr;
}

::m3g::CompositingMode* RoomCompositingMode(::m3g::Appearance& appearance)
{
    // An appearance may come without a compositing mode; one is attached on first use so that
    // callers can set depth options straight away.
    if (!appearance.GetCompositingMode())
        appearance.SetCompositingMode(new ::m3g::CompositingMode());
    return appearance.GetCompositingMode();
}

} // namespace

// The footprint is copied from the record here and not read again, so a later change to the
// record's rectangle does not move this room. Without a record the footprint is a default one. The
// floor is not built until CreateGeometry.
Room::Room(House* house, const std::shared_ptr<RoomRecord>& record)
    : AbstractFloorMesh(true, true), m_House(house), m_Record(record),
      m_Footprint(record ? record->GetFootprint() : Footprint())
{
}

Room::~Room() = default;

// ---- The floor ----

std::string Room::GetFloorTexture() const
{
    return m_Record ? RoomSurfaceTexture(RoomFindSurface(m_Record->GetFloorSurface())) : std::string();
}

void Room::CreateGeometry()
{
    // A mesh room leaves before anything is torn down, loaded or collected.
    if (IsMeshRoom())
        return;
    // A second build replaces the first rather than adding to the batch.
    DestroyGeometry();
    const std::string texture = GetFloorTexture();
    // Held while the floor is built, so that the batch finds it loaded.
    midp::ReferenceCountedPointer<::m3g::Texture2D> held;
    if (!texture.empty())
        held = ResourceManager::LoadM3GTexture2D(CString(texture.c_str()));
    SetFloorRect(m_Footprint.m_X, m_Footprint.m_Z, m_Footprint.m_Width, m_Footprint.m_Depth);
    SetFloorHeight(float(m_Footprint.m_Floor) * kStoreyHeight);
    std::vector<MapObject*> stairs;
    // The refresh is forced, whatever the change counter says, and must come before the mesh is
    // generated: IsFloorAt decides where the floor is open from the list this call fills.
    CollectObjects(stairs, true);
    if (!texture.empty() && m_House) {
        // The current tints go into the mesh as vertex colours, which SetDayNightTint later finds
        // again by value.
        if (const std::unique_ptr<MeshData> data = GenerateMeshData(m_Tint, m_EdgeTint)) {
            m_FloorSubmesh = m_House->GetBatcher().AddMeshData(*data, texture);
            if (m_FloorSubmesh) {
                // The name is kept only once the batch has accepted the floor, so it stays empty
                // while there is no submesh.
                m_FloorTextureName = texture;
                SetupFloorAppearance();
            }
        }
    }
    // Runs even if no floor was built, since stairs can still take the room's wall covering.
    for (MapObject* object : stairs)
        ReplaceTextures(object);
}

void Room::DestroyGeometry()
{
    // Removal needs the texture name the floor was added under, so both fields are cleared after
    // this call, not before. With them cleared, a second call leaves the batch alone.
    if (m_FloorSubmesh && m_House)
        m_House->GetBatcher().RemoveMeshData(m_FloorSubmesh, m_FloorTextureName);
    m_FloorSubmesh = nullptr;
    m_FloorTextureName.clear();
}

void Room::SetupFloorAppearance()
{
    ::m3g::Appearance* appearance = RoomSubmeshAppearance(m_FloorSubmesh.get());
    // Has to run again for each new submesh, after a build as after a repaint; with no submesh
    // there is nothing to set up.
    if (!appearance)
        return;
    appearance->SetLayer(kRoomFloorLayer);
    ::m3g::CompositingMode* compositing = RoomCompositingMode(*appearance);
    compositing->SetDepthWriteEnable(true);
    compositing->SetDepthTestEnable(true);
    appearance->SetUVAngle(kRoomFloorUVAngle);
}

bool Room::IsFloorAt(int32_t column, int32_t row) const
{
    // The tile is tested on the room's own storey against the list CollectObjects last filled. For
    // a room on storey 1, stairs standing on storey 0 can open a tile; stairs standing on storey 1
    // cannot, nor can stairs being carried in build mode.
    const Tile tile(column, row, m_Footprint.m_Floor);
    for (const MapObject* stairs : m_Stairs)
        if (stairs->ContainsTile(tile) && IsObjectCuttingThough(stairs, true))
            return false;
    return true;
}

void Room::SetVisible(bool visible)
{
    // Without a floor the request is dropped, not remembered for a floor built later.
    if (m_FloorSubmesh)
        m_FloorSubmesh->SetVisible(visible);
}

void Room::UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey)
{
    (void)rays;
    const bool forced = m_House && m_House->GetWallMode() == House::kWallModeForceShow;
    // With storey 1 in view, floors on storeys 0 and 1 are shown and those on 2 are hidden, unless
    // the house forces its walls to show.
    SetVisible(storey >= m_Footprint.m_Floor || forced);
}

// ---- Coverings and price ----

CurrencyValue Room::SetFloorType(const Symbol& surface)
{
    // An unchanged covering must not be charged or repainted, so it leaves here.
    if (!m_Record || surface == m_Record->GetFloorSurface())
        return CurrencyValue::Free;
    const std::string texture = RoomSurfaceTexture(RoomFindSurface(surface));
    if (m_FloorSubmesh && m_House && !texture.empty()) {
        // The repainted floor is a new submesh: it stays shown or hidden.
        const bool visible = m_FloorSubmesh->IsVisible();
        // The batch is given the old texture name to find the floor and the new one to place it
        // under.
        m_FloorSubmesh = m_House->GetBatcher().Repaint(m_FloorSubmesh, m_FloorTextureName, texture);
        if (m_FloorSubmesh)
            m_FloorSubmesh->SetVisible(visible);
        // The name must follow the submesh, or the next repaint or removal would use the wrong
        // key. If the repaint gave no submesh, the name is cleared and the floor is built afresh
        // below.
        m_FloorTextureName = m_FloorSubmesh ? texture : std::string();
        SetupFloorAppearance();
    } else if (texture.empty()) {
        // An undefined covering draws no floor.
        DestroyGeometry();
    }
    // The record must change before the steps below: CreateGeometry and ReplaceTextures both read
    // the covering from it, not from the argument.
    m_Record->SetFloorSurface(surface);
    if (!m_FloorSubmesh && !texture.empty()) {
        // A room that had no floor (its covering was undefined) gets one.
        CreateGeometry();
    } else {
        // CreateGeometry retextures the stairs itself, so this is needed just for the other cases.
        std::vector<MapObject*> stairs;
        CollectObjects(stairs, false);
        for (MapObject* object : stairs)
            ReplaceTextures(object);
    }
    // The full price of the new covering, with nothing taken off for the old one: a 4 by 5 room
    // has 20 tiles, so a surface at 3 costs 60.
    const int64_t tiles = int64_t(m_Footprint.m_Width) * m_Footprint.m_Depth;
    return tiles * RoomSurfacePrice(surface);
}

CurrencyValue Room::SetWallType(const Symbol& surface)
{
    if (!m_Record || surface == m_Record->GetWallSurface())
        return CurrencyValue::Free;
    // Here the new covering reaches the record and the stairs' wall meshes; the house's walls are
    // not rebuilt by this call. The record comes first because ReplaceTextures reads it.
    m_Record->SetWallSurface(surface);
    std::vector<MapObject*> stairs;
    CollectObjects(stairs, false);
    for (MapObject* object : stairs)
        ReplaceTextures(object);
    // Walls are charged by the perimeter: a 4 by 5 room counts 2 * (4 + 5) = 18 tiles.
    const int64_t tiles = 2 * (int64_t(m_Footprint.m_Width) + m_Footprint.m_Depth);
    return tiles * RoomSurfacePrice(surface);
}

Price Room::GetPrice() const
{
    const int64_t area = int64_t(m_Footprint.m_Width) * m_Footprint.m_Depth;
    const int64_t perimeter = 2 * (int64_t(m_Footprint.m_Width) + m_Footprint.m_Depth);
    const CurrencyValue floor = m_Record ? RoomSurfacePrice(m_Record->GetFloorSurface()) : CurrencyValue::Free;
    const CurrencyValue walls = m_Record ? RoomSurfacePrice(m_Record->GetWallSurface()) : CurrencyValue::Free;
    const CurrencyValue value = area * floor + perimeter * walls;
    // The minimum depends on the area alone. A 4 by 5 room with floor at 3 and walls at 2 is worth
    // 20 * 3 + 18 * 2 = 96; at a minimum of 5 per tile it is priced at 100.
    const CurrencyValue minimum = area * ConstructionPricingData::Get().GetRoomMinimumTileCost();
    return Price(IsLargerCost(minimum, value) ? minimum : value, Symbol(), 0);
}

// ---- Tints, lights and people ----

void Room::SetDayNightTint(uint32_t tint, uint32_t litTint)
{
    // The old tints are kept because they are the sole means of telling surface vertices from edge
    // vertices below.
    const uint32_t oldTint = m_Tint;
    const uint32_t oldEdge = m_EdgeTint;
    m_Tint = tint;
    m_LitTint = litTint;
    m_EdgeTint = qf::Color::Interpolate(qf::Color::BLACK, ColourFromARGB(tint), 0.75f).GetARGB();
    // The new tints are already stored, so a floor built later starts with them.
    if (!m_FloorSubmesh || !m_House)
        return;
    uint32_t count = 0;
    uint32_t* colours = nullptr;
    m_House->GetBatcher().GetVertexColours(m_FloorSubmesh, m_FloorTextureName, colours, count);
    for (uint32_t i = 0; colours && i < count; ++i) {
        // Colours are compared in the packed form the vertices use. Starting from the defaults,
        // white vertices take the new tint and 0xFFBBBBBB ones the new edge tint; a vertex that
        // matches neither keeps its colour.
        if (colours[i] == VertexColourFromARGB(oldTint))
            colours[i] = VertexColourFromARGB(m_Tint);
        else if (colours[i] == VertexColourFromARGB(oldEdge))
            colours[i] = VertexColourFromARGB(m_EdgeTint);
    }
}

bool Room::IsLit() const
{
    const ISceneGame* scene = m_House ? m_House->GetScene() : nullptr;
    const int minute = scene ? scene->GetGameTime() : 0;
    // The off time counts as day and the on time no longer does. If they were 400 and 1200, minute
    // 400 would be unlit and minute 1200 could be lit. By day neither lamps nor build mode matter.
    // Without a scene the minute is 0.
    if (minute >= Tweaks::TWEAK_LIGHTS_OFF_TIME && minute < Tweaks::TWEAK_LIGHTS_ON_TIME)
        return false;
    const IBuildMode* buildMode = IBuildMode::GetCurrent();
    return m_LightCount > 0 || (buildMode && buildMode->IsInActiveState());
}

uint32_t Room::GetTintInside() const
{
    return IsLit() ? m_LitTint : m_Tint;
}

void Room::RequestWorldTint() const
{
    // The world recomputes and applies its tint on its next update.
    if (ZebWorld* world = m_House ? m_House->GetWorld() : nullptr)
        world->SetForceTint(true);
}

void Room::AddLight()
{
    // The inside tint depends on whether there is a light, not on how many, so a second lamp asks
    // for no update.
    if (m_LightCount++ == 0)
        RequestWorldTint();
}

void Room::RemoveLight()
{
    // A removal without a matching add is ignored, which keeps the count from going below 0.
    if (m_LightCount <= 0)
        return;
    if (--m_LightCount == 0)
        RequestWorldTint();
}

void Room::AddZeb(IZebObject* zeb)
{
    // RemoveZeb asks the same question, so a person's answer must be the same on entering and
    // leaving for the count to balance.
    if (!zeb || !zeb->ShouldAffectRoomLighting())
        return;
    if (m_ZebCount++ == 0)
        UpdateLights();
}

void Room::RemoveZeb(IZebObject* zeb)
{
    if (!zeb || !zeb->ShouldAffectRoomLighting() || m_ZebCount <= 0)
        return;
    // The count is lowered before the lamps are updated, so a lamp that asks the room sees it
    // already empty.
    if (--m_ZebCount == 0)
        UpdateLights();
}

void Room::UpdateLights()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return;
    std::vector<MapObject*> lamps;
    scene->FindObjectsByType(SYMBOL_OBJECT_ABSTRACT_LAMP, lamps);
    std::vector<MapObject*> unlit;
    scene->FindObjectsByType(SYMBOL_OBJECT_ABSTRACT_LAMP_NOLIGHT, unlit);
    // A lamp found under both types is added once, so it is updated once.
    for (MapObject* lamp : unlit)
        if (std::find(lamps.begin(), lamps.end(), lamp) == lamps.end())
            lamps.push_back(lamp);
    // The search covers the whole scene, so lamps of other rooms are passed over here.
    for (MapObject* lamp : lamps)
        if (lamp && lamp->GetRoom().get() == this)
            lamp->UpdateLightStatus();
}

// ---- Stairs and objects ----

void Room::ReplaceTextures(MapObject* object)
{
    if (!object || !m_Record || !RoomFootprintsOverlap(object->GetFootprint(), m_Footprint))
        return;
    const Model* model = object->GetModel();
    if (!model)
        return;
    // Stairs from storey 0 to 1 meet two rooms. The room on storey 0 dresses the REPLACE_DOWN
    // floor and the plain wall meshes, the room on storey 1 the UP ones, so neither overwrites the
    // other's coverings.
    const bool sameStorey = WorldToTile(object->GetPos()).m_Floor == m_Footprint.m_Floor;
    const int32_t floorId =
        int(sameStorey ? SYMBOL_USERID_MESH_FLOOR_REPLACE_DOWN : SYMBOL_USERID_MESH_FLOOR_REPLACE_UP);
    const int32_t wallId = int(sameStorey ? SYMBOL_USERID_MESH_WALL_REPLACE : SYMBOL_USERID_MESH_WALL_REPLACE_UP);
    for (::m3g::Mesh* mesh : model->GetMeshes()) {
        if (!mesh)
            continue;
        ::m3g::Appearance* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetAppearance(0));
        Symbol surface;
        if (mesh->GetUserID() == floorId) {
            surface = m_Record->GetFloorSurface();
            if (appearance) {
                // Undoes the object's own turn so that the texture lines up with the room's floor.
                // An object facing 180 degrees gets 90 degrees, about 1.5708 radians, the angle of
                // the batched floor.
                appearance->SetUVAngle((object->GetFacingAngle() - 90.0f) * kRoomDegreesToRadians);
                appearance->SetLayer(kRoomFloorLayer);
                // In M3G a positive offset pushes the surface back in depth, so another surface in
                // the same plane wins over it.
                RoomCompositingMode(*appearance)->SetDepthOffset(0.0f, 3.0f);
            }
        } else if (mesh->GetUserID() == wallId) {
            surface = m_Record->GetWallSurface();
        } else {
            continue;
        }
        const std::string texture = RoomSurfaceTexture(RoomFindSurface(surface));
        // An undefined covering leaves the mesh with the texture it already has.
        if (texture.empty() || !appearance)
            continue;
        midp::ReferenceCountedPointer<::m3g::Texture2D> loaded =
            ResourceManager::LoadM3GTexture2D(CString(texture.c_str()));
        if (!loaded)
            continue;
        loaded->SetFiltering(::m3g::Texture2D::FILTER_LINEAR, ::m3g::Texture2D::FILTER_LINEAR);
        // Repeating lets texture coordinates outside 0 to 1 tile the covering.
        loaded->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
        appearance->SetTexture(0, loaded.get());
    }
}

void Room::CollectObjects(std::vector<MapObject*>& out, bool refresh)
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const uint32_t stamp = scene ? scene->GetObjectChangeCounter() : 0;
    // Any change to the scene's objects moves the counter and forces a new search. The list holds
    // plain pointers it does not own, so it must not be used past such a change. Without a scene
    // it ends up empty.
    if (refresh || stamp != m_StairsStamp) {
        m_Stairs.clear();
        if (scene) {
            // Only stairs can be within the room: the scene's stairs are
            // every object the test could accept.
            std::vector<MapObject*> stairs;
            scene->FindObjectsByType(SYMBOL_OBJECT_ABSTRACT_STAIRS, stairs);
            for (MapObject* object : stairs)
                if (IsStairsWithin(object, true))
                    m_Stairs.push_back(object);
        }
        m_StairsStamp = stamp;
    }
    // Replaces whatever the caller's list held, and gives a copy that stays valid as a list if the
    // room's own is rebuilt.
    out = m_Stairs;
}

bool Room::IsStairsWithin(const MapObject* object, bool skipInvalid) const
{
    if (!object)
        return false;
    // Stairs still in the player's hand have no settled place, so with skipInvalid they neither
    // cut the floor nor enter the cached list.
    if (skipInvalid && object->GetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried))
        return false;
    if (!object->IsType(SYMBOL_OBJECT_ABSTRACT_STAIRS))
        return false;
    // Storeys count too: stairs from below are within the room only if their footprint reaches up
    // to its storey.
    return RoomFootprintsOverlap(object->GetFootprint(), m_Footprint);
}

bool Room::IsObjectCuttingThough(const MapObject* object, bool skipInvalid) const
{
    // The storey test is strict, so stairs that start on this floor leave it whole beneath them.
    return IsStairsWithin(object, skipInvalid) && !object->HasObjectFlag(ObjectType::FloorNoCutThrough) &&
           WorldToTile(object->GetPos()).m_Floor < m_Footprint.m_Floor;
}

bool Room::Contains(const IZebObject* zeb) const
{
    // The person's position is its placed object's.
    const MapObject* body = zeb ? dynamic_cast<const MapObject*>(zeb->GetPersonObject()) : nullptr;
    if (!body)
        return false;
    const Tile tile = WorldToTile(body->GetPos());
    const Footprint& f = m_Footprint;
    const auto within = [](int64_t value, int64_t start, int64_t length) {
        // The end is exclusive: a start of 2 and a length of 3 accept 2, 3 and 4. A person on the
        // tile just past the edge is outside.
        return value >= start && value < start + length;
    };
    return within(tile.m_Floor, f.m_Floor, f.m_FloorCount) && within(tile.m_X, f.m_X, f.m_Width) &&
           within(tile.m_Z, f.m_Z, f.m_Depth);
}

void Room::FillCornerPositions(Tile corners[4]) const
{
    const Footprint& f = m_Footprint;
    corners[0] = Tile(f.m_X, f.m_Z, f.m_Floor);
    // The far corners lie one past the last tile: with x 2 and width 3 the tiles are 2 to 4 and
    // this corner is at 5. They mark the outline and are not tiles of the room.
    corners[1] = Tile(f.m_X + f.m_Width, f.m_Z, f.m_Floor);
    corners[2] = Tile(f.m_X + f.m_Width, f.m_Z + f.m_Depth, f.m_Floor);
    corners[3] = Tile(f.m_X, f.m_Z + f.m_Depth, f.m_Floor);
}

Vectormath::Aos::Point3 Room::GetCentreInWorldSpace() const
{
    return m_Footprint.GetCenterInWorldSpace();
}

} // namespace qf::app
