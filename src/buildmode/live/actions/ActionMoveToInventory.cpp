// Storing a placed object: it flies to the inventory and is counted there
// when it lands; the undo takes it (and what stood on it) out again.
#include "buildmode/live/actions/ActionMoveToInventory.h"

#include "buildmode/live/BuildMode.h"
#include "game/ISceneGame.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "people/IZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

// Whether anyone lies in the cot or is posed on it.
bool CotInUse(MapObject& cot, const IPlacedObjectScene* scene)
{
    // These two checks need no scene; without one, nobody posed on the cot can be found.
    if (cot.GetOccupantCount() > 0 || cot.CotIsBuildingBaby())
        return true;
    if (scene)
        for (IZebObject* zeb : scene->GetActiveZebObjects())
            if (zeb && zeb->GetPostureObject() == &cot)
                return true;
    return false;
}

} // namespace

// Copies all that Rollback needs to build the object anew, since Perform gives the instance away.
// The two placement marks are kept for the choice CreateObject makes for a sub-action.
ActionMoveToInventory::ActionMoveToInventory(BuildMode* buildMode, MapObject* object, bool isSubAction)
    : ActionAlterObject(buildMode), m_IsSubAction(isSubAction)
{
    if (object == nullptr)
        return;
    m_Type = object->GetType();
    m_Tile = WorldToTile(object->GetPos());
    m_Facing = object->GetFacing();
    m_LightState = LightStateOf(*object);
    m_WasValid = object->GetRuntimeFlag(BuildMode::kFlagValidPlacement);
    m_WasInvalid = object->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement);
    if (!object->IsBenchtopSupplier())
        return;
    const int slots = object->GetBenchtopCount();
    // Empty slots are skipped but the slot number is kept: items in slots 0 and 2 become two
    // entries with m_Index 0 and 2, so the undo can ask for the same positions.
    for (int slot = 0; slot < slots; ++slot) {
        MapObject* item = object->GetBenchtopObject(slot);
        if (item == nullptr)
            continue;
        m_BenchtopItems.push_back(BenchtopItem{uint32_t(slot), item->GetType(), item->GetFacing(), LightStateOf(*item)});
    }
}

ActionMoveToInventory::~ActionMoveToInventory() = default;

// Automatic is tested before the on flag, so a lamp on automatic that happens to be lit is
// recorded as kLightAuto, not kLightOn.
int32_t ActionMoveToInventory::LightStateOf(const MapObject& object)
{
    if (!object.IsType(SYMBOL_OBJECT_ABSTRACT_LAMP))
        return kLightOff;
    if (object.IsAutoLight())
        return kLightAuto;
    return object.GetRuntimeFlag(MapObject::kRuntimeFlagOn) ? kLightOn : kLightOff;
}

// kLightOff needs no call: the new lamp is left as it was created.
void ActionMoveToInventory::RestoreLight(MapObject* object, int32_t lightState)
{
    if (object == nullptr)
        return;
    if (lightState == kLightAuto)
        object->TurnAutoLight();
    else if (lightState == kLightOn)
        object->TurnOn();
}

// m_Stored turns true only once the object has left, so after either early return Rollback has
// nothing to bring back. The search prefers an object marked invalid, and among unmarked twins
// takes the last.
void ActionMoveToInventory::Perform()
{
    m_Stored = false;
    MapObject* object = FindObject(m_Type, m_Tile, m_Facing, true);
    if (object == nullptr)
        return;
    if (object->IsType(SYMBOL_OBJECT_ABSTRACT_COT) && CotInUse(*object, EditedScene(m_BuildMode)))
        return;

    // The items start their own flights before the supplier is taken off the house, while its
    // slots are still being read.
    if (object->IsBenchtopSupplier() && m_BuildMode) {
        const int slots = object->GetBenchtopCount();
        for (int slot = 0; slot < slots; ++slot)
            if (MapObject* item = object->GetBenchtopObject(slot))
                m_BuildMode->AddInterpolator(item);
    }
    // The room's lights are reduced before DestroyObject takes the object off the house. There is
    // one call per lamp recorded as kLightOn: two such items and one on automatic make two calls.
    if (const std::shared_ptr<Room> room = object->GetRoom()) {
        if (m_LightState == kLightOn)
            room->RemoveLight();
        for (const BenchtopItem& item : m_BenchtopItems)
            if (item.m_LightState == kLightOn)
                room->RemoveLight();
    }
    // The instance must survive, because the flight started next still uses it.
    DestroyObject(object, true);
    if (m_BuildMode)
        m_BuildMode->AddInterpolator(object);
    m_Stored = true;
    PlayBuildSound(SYMBOL_SOUND_UI_BUILDBUY_ITEMPLACEININVENTORY);
}

void ActionMoveToInventory::Rollback()
{
    // Nothing was stored (the object was gone, or a cot in use stayed):
    // nothing comes back, or the lot would gain a copy.
    if (!m_Stored)
        return;
    // Cleared at once, so a second Rollback without a Perform in between makes no further copy.
    m_Stored = false;
    bool valid = false;
    MapObject* object = CreateObject(m_Type, m_Tile, m_Facing, m_IsSubAction, m_WasValid, m_WasInvalid, valid);
    if (object == nullptr)
        return;
    // Reached only when the object stands again, so a failed creation takes nothing out of the
    // inventory.
    AdjustInventory(m_Type, -1);
    if (valid)
        RestoreLight(object, m_LightState);

    if (m_BenchtopItems.empty() || m_Scene == nullptr)
        return;
    IPlacedObjectScene* scene = EditedScene(m_BuildMode);
    for (const BenchtopItem& item : m_BenchtopItems) {
        // The position is asked of the re-created supplier, so the item goes to its old slot on
        // the new instance.
        const Vectormath::Aos::Point3 position = object->GetBenchtopPosition(int(item.m_Index));
        if (scene == nullptr || m_World == nullptr)
            break;
        ObjectRecord record = m_World->AddObject(item.m_Type, position, item.m_Facing);
        MapObject* placed = scene->CreateObject(item.m_Type, position, m_Facing, Symbol(), record, false);
        // An item that cannot be made loses its new record and stays in the inventory count; the
        // other items still get their turn.
        if (placed == nullptr) {
            m_World->RemoveObject(record);
            continue;
        }
        placed->SetFacingDir(m_Facing);
        placed->CenterObject();
        placed->CheckAndRepairState();
        // The item stays on the lot and leaves the inventory whatever the house answers; the
        // answer decides only whether its light is restored.
        const bool accepted = m_House != nullptr && m_House->AddObject(placed);
        AdjustInventory(item.m_Type, -1);
        if (accepted)
            RestoreLight(placed, item.m_LightState);
    }
    // Runs once after the loop, when the items that could be made are all in the scene.
    object->UpdateBenchtopChildren();
}

} // namespace qf::app
