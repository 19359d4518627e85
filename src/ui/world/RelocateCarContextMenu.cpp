// The car relocation list: who is offered the car, what each item shows and
// what picking it does.
#include "ui/world/RelocateCarContextMenu.h"

#include "contextmenus/ui/ContextMenuLayer.h"
#include "game/IAppEngine.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

const char* const kItemLayout = "hud_caryard_zeb_details";

// The slot owns the menu from Open until Close and is empty otherwise. It is returned by reference
// so that both can change it in place.
std::shared_ptr<RelocateCarContextMenu>& Shown()
{
    static std::shared_ptr<RelocateCarContextMenu> s_Shown;
    return s_Shown;
}

// Null without an engine, and also when the engine's save is absent or is not a SaveGame; callers
// must check.
SaveGame* CurrentSave()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? dynamic_cast<SaveGame*>(engine->GetSaveGame().get()) : nullptr;
}

ZebWorld* CurrentWorld()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene ? scene->GetZebWorld() : nullptr;
}

} // namespace

RelocateCarContextMenu::RelocateCarContextMenu() : ZebSelectList(nullptr) {}

RelocateCarContextMenu::~RelocateCarContextMenu() = default;

void RelocateCarContextMenu::Setup(MapObject* car)
{
    // The car and the blocker are set before Display, which is handed this menu as the strategy
    // that chooses and builds the items.
    m_Car.Reset(car);
    m_Blocker = GetNode(CString("BASE"));
    Display(this, {}, {});
}

bool RelocateCarContextMenu::ZebShouldBeInList(const ZebRecord& zeb)
{
    const ZebWorld* world = CurrentWorld();
    // Without a world there is no lot to compare with, so only the age counts and every adult
    // passes.
    return zeb.IsAdult() && !(world && zeb.GetHome() == world->GetHouseID());
}

void RelocateCarContextMenu::OnDeselectZebList()
{
    Close();
}

std::shared_ptr<ZebSelectItem> RelocateCarContextMenu::CreateZebSelectItem(const ZebRecord& zeb)
{
    const Symbol id = zeb.GetID();
    auto item = ZebSelectItem::Create(id, kItemLayout);
    const ZebWorld* world = CurrentWorld();
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    // The home counts as full only if its car id is set and the factory knows that type. A house
    // that still names a type the factory lacks gives a null carType and is offered like one
    // without a car.
    const Symbol car = world ? world->GetCarForHouse(zeb.GetHome()) : Symbol();
    const ObjectType* carType = factory && int(car) != 0 ? factory->GetObjectType(car) : nullptr;
    const Symbol sound("SOUND_UI_GENERIC_SELECTITEM");
    // The item's handler runs while the menu is shown, which keeps it.
    if (carType) {
        item->Setup(zeb, carType->m_Description);
        // The animation marks the item, but it still gets a handler, so picking it brings up the
        // explanation.
        item->SetSingleAnimation(Symbol("DISABLED"));
        item->SetOnSelected([this, id] { OnFullHomeSelected(id); }, sound);
    } else {
        item->Setup(zeb, Symbol("STRING_NO_CAR"));
        item->SetOnSelected([this, id] { OnNewHomeSelected(id); }, sound);
    }
    return item;
}

void RelocateCarContextMenu::OnFullHomeSelected(const Symbol& zebId)
{
    (void)zebId;
    // Close can drop the last reference to this menu, so the message after it uses only fixed
    // symbols and no member.
    Close();
    MessageBox::CreateMessage(Symbol("STRING_CAR_RELOCATE_HOUSEHASCAR_TITLE"),
                              Symbol("STRING_CAR_RELOCATE_HOUSEHASCAR_TEXT"), Symbol("SOUND_UI_GENERIC_SELECTITEM"));
}

void RelocateCarContextMenu::OnNewHomeSelected(const Symbol& zebId)
{
    // Keep this menu while it closes itself.
    const std::shared_ptr<RelocateCarContextMenu> keep = Shown();
    ZebWorld* world = CurrentWorld();
    SaveGame* save = CurrentSave();
    MapObject* car = m_Car.Get();
    const std::shared_ptr<ZebRecord> zeb = save ? save->GetZebRecord(zebId) : nullptr;
    // The car is held weakly and may be gone by now. If any of the four is missing, no record
    // changes and the list just closes.
    if (world && save && car && zeb) {
        if (const std::shared_ptr<HouseRecord> lot = world->GetHouseRecord())
            lot->SetHouseCar(Symbol());
        // A house record stores the car's type, not the object, so the type is read here while the
        // car still exists.
        if (const std::shared_ptr<HouseRecord> home = save->GetHouseRecord(zeb->GetHome()))
            home->SetHouseCar(car->GetType());
        // Keeps the object alive across RemoveObject and Destroy, whatever other references those
        // calls drop.
        const qf::Ref<MapObject> held(car);
        if (car->HasValidRecord())
            world->RemoveObject(car->GetRecord());
        // Leaving the house's rooms and build state comes with the house
        // model's removal of objects; the world and the scene let it go here.
        car->Destroy();
        // Requested last, once both house records and the world have changed, so that the save
        // holds the whole move.
        if (IAppEngine* engine = IAppEngine::GetCanvas())
            engine->SaveWhenSafe();
    }
    Close();
}

bool RelocateCarContextMenu::BlockerHitTest(int x, int y) const
{
    if (!m_Blocker)
        return true;
    // Turns x and y in place from the parent's coordinates into the menu's own; they are by-value
    // parameters, so the caller's stay as they were. The cast is needed because this method is
    // const.
    const_cast<RelocateCarContextMenu*>(this)->TransformCoordinate(x, y);
    return m_Blocker->HitTestNonTransformed(x, y);
}

void RelocateCarContextMenu::Close()
{
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
        if (ContextMenuLayer* layer = scene->GetSceneContextMenuLayer())
            layer->CloseContextMenu();
    }
    // Only the menu in the slot empties it. One made without Open, or replaced by a later Open,
    // leaves the current menu alone.
    if (Shown().get() == this)
        Shown().reset();
}

void RelocateCarContextMenu::Open(MapObject* car)
{
    auto menu = std::make_shared<RelocateCarContextMenu>();
    // Stored before Setup, so GetShown already finds the menu while its list is being filled. A
    // menu shown earlier loses the slot's reference here.
    Shown() = menu;
    menu->Setup(car);
}

// This is the slot itself, not a copy: it reads null after Close, so a caller that needs the menu
// beyond that must copy the pointer.
const std::shared_ptr<RelocateCarContextMenu>& RelocateCarContextMenu::GetShown()
{
    return Shown();
}

} // namespace qf::app
