// The pet relocation menu: who is listed, what each home's entry says, and
// what moving, refusing and adopting do.
#include "contextmenus/ui/RelocatePetContextMenu.h"

#include "contextmenus/ui/ContextMenuLayer.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "ui/dialogs/MessageBox.h"

namespace qf::app {
namespace {

// Lists adult Zebs whose homes could take one pet, followed by an entry for giving the pet up.
// Setup stores the pet before it fills the list, because each entry's text and handler depend on
// whether that home already holds a pet of the same kind. A press then moves the pet, explains a
// refusal or asks for confirmation. Moving and confirmed adoption end by closing the menu, while a
// refusal leaves it open.
ISceneGame* PetMenuScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

void ClosePetMenu()
{
    if (ContextMenuLayer* layer = ContextMenuLayer::GetContextMenuLayer())
        layer->CloseContextMenu();
}

// The kind of pet the record is: its object type's parent (the dogs, the
// cats); empty for a record without a known type.
Symbol PetMenuKindOf(const ZebRecord* pet)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* type = pet != nullptr && factory != nullptr ? factory->GetObjectType(pet->GetObjectType()) : nullptr;
    return type != nullptr && type->GetSuperType() != nullptr ? type->GetSuperType()->GetID() : Symbol();
}

} // namespace

RelocatePetContextMenu::RelocatePetContextMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ZebSelectList(entity)
{
}

RelocatePetContextMenu::~RelocatePetContextMenu() = default;

void RelocatePetContextMenu::Setup(IZebObject* pet)
{
    // The pet is stored before Display because CreateZebSelectItem reads it. Without a record the
    // id stays empty, and DoAdoptPet then only closes the menu.
    m_Pet = pet;
    const ZebRecord* record = pet != nullptr ? pet->GetZebRecord() : nullptr;
    m_PetId = record != nullptr ? record->GetID() : Symbol();
    m_Blocker = GetNode(CString("BASE"));
    Display(this, {}, {});
    // The adoption entry belongs to no Zeb record, so it is added separately once Display has run.
    AddItem(CreateAdoptionItem());
}

bool RelocatePetContextMenu::ZebShouldBeInList(const ZebRecord& zeb)
{
    return zeb.IsAdult();
}

void RelocatePetContextMenu::OnDeselectZebList()
{
    ClosePetMenu();
}

std::shared_ptr<ZebSelectItem> RelocatePetContextMenu::CreateZebSelectItem(const ZebRecord& zeb)
{
    const Symbol id = zeb.GetID();
    auto item = ZebSelectItem::Create(id, kItemLayout);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const ZebRecord* pet = m_Pet != nullptr ? m_Pet->GetZebRecord() : nullptr;
    const Symbol home = zeb.GetHome();
    // Only an occupant of the pet's own kind counts: for a dog, a home holding just a cat is still
    // free. Without a save the occupant is empty and the home is treated as free.
    const Symbol occupant = save ? save->GetHouseOccupantOfAbstractType(PetMenuKindOf(pet), home) : Symbol();
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* occupantType =
        factory != nullptr && int(occupant) != 0 ? factory->GetObjectType(occupant) : nullptr;
    const Symbol sound(SOUND_UI_GENERIC_SELECTITEM);
    // The entries' handlers run while the menu is shown, which keeps it.
    if (occupantType != nullptr) {
        item->Setup(zeb, occupantType->GetDescription());
        item->SetSingleAnimation(Symbol("DISABLED"));
        // The pet's present home gets no handler, so choosing it does nothing. Other full homes
        // stay selectable in order to explain the refusal.
        if (!(pet != nullptr && pet->GetHome() == home))
            item->SetOnSelected([this, id] { OnFullHomeSelected(id); }, sound);
    } else {
        item->Setup(zeb, Symbol(STRING_PETSHOP_NOPET));
        // The handler keeps a copy of the id, not the record reference, and the record is looked
        // up again on selection.
        item->SetOnSelected([this, id] { OnNewHomeSelected(id); }, sound);
    }
    return item;
}

std::shared_ptr<ZebSelectItem> RelocatePetContextMenu::CreateAdoptionItem()
{
    auto item = ZebSelectItem::Create(Symbol("ADOPT"), kItemLayout);
    // The entry is no Zeb: its name line offers the adoption, and the
    // subtitle line has nothing to say.
    item->SetStringID("TEXT_NAME", Symbol(STRING_PET_RELOCATE_ADOPT));
    item->SetNodeVisibility("TEXT_CAR_NAME", false);
    item->SetOnSelected([this] { OnAdoptSelected(); }, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    return item;
}

void RelocatePetContextMenu::OnNewHomeSelected(const Symbol& zebId)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<ZebRecord> chosen = save ? save->GetZebRecord(zebId) : nullptr;
    ZebRecord* pet = m_Pet != nullptr ? m_Pet->GetZebRecord() : nullptr;
    // If either record is gone, nothing is changed and the menu just closes.
    if (chosen && pet != nullptr) {
        const Symbol home = chosen->GetHome();
        pet->SetHome(home);
        // An active pet is flagged for removal from the scene and its current action cancelled
        // before its location changes. An inactive one only has its record changed.
        if (m_Pet->IsActive()) {
            if (ISceneGame* scene = PetMenuScene())
                scene->FlagZebForRemoval(m_Pet->ToZebObject());
            m_Pet->CancelCurrentActionForUI();
        }
        // Home and map location are set to the same symbol, so the record places the pet in its
        // new home.
        pet->SetMapLocation(home);
    }
    ClosePetMenu();
}

void RelocatePetContextMenu::OnFullHomeSelected(const Symbol& zebId)
{
    (void)zebId;
    // The menu is not closed here, so another home can still be picked.
    MessageBox::CreateMessage(Symbol(STRING_PET_RELOCATE_HOUSEHASPET_TITLE), Symbol(STRING_PET_RELOCATE_HOUSEHASPET_TEXT),
                              Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

void RelocatePetContextMenu::OnAdoptSelected()
{
    // The question outlives a press outside the menu, which closes it: the
    // answer finds the pet again by its id.
    const Symbol petId = m_PetId;
    MessageBox::CreateConfirmation(
        Symbol(STRING_PET_RELOCATE_ADOPT_TITLE), Symbol(STRING_PET_RELOCATE_ADOPT_TEXT),
        [petId](const UIButton*, uint32_t) { DoAdoptPet(petId); }, Symbol(SOUND_UI_GENERIC_SELECTITEM),
        Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void RelocatePetContextMenu::DoAdoptPet(const Symbol& petId)
{
    // An empty id is never looked up. If the pet is no longer found, confirming only closes the
    // menu.
    if (IZebObject* pet = int(petId) != 0 ? IZebObject::Find(petId) : nullptr) {
        // The action is cancelled while the pet still exists, ahead of KillZeb.
        pet->CancelCurrentActionForUI();
        if (ISceneGame* scene = PetMenuScene())
            scene->KillZeb(pet->ToZebObject());
    }
    ClosePetMenu();
}

bool RelocatePetContextMenu::BlockerHitTest(int x, int y) const
{
    if (!m_Blocker)
        return true;
    // The point is converted before the node's own test, which applies no transform. The cast is
    // there because this method is const, and x and y are the method's own copies, so the caller's
    // values stay as they were.
    const_cast<RelocatePetContextMenu*>(this)->TransformCoordinate(x, y);
    return m_Blocker->HitTestNonTransformed(x, y);
}

} // namespace qf::app
