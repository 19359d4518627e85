// The house options dialog: its main row, the checks behind each option
// (money, the add-Zeb requirement, whether the house may be demolished) and
// the way back from a relocation row.
#include "contextmenus/ui/HouseOptionsDialog.h"

#include "contextmenus/ui/HouseOptionItem.h"
#include "contextmenus/ui/HouseOptionsScene.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "store/Price.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/UICommon.h"
#include "world/IMapObject.h"
#include "zorb/LogTelemetry.h"

#include <string>
#include <utility>

namespace qf::app {

namespace {

constexpr int32_t kDemolishTelemetryEvent = 1785;
constexpr int32_t kDemolishTelemetryKeyLevel = 21;

NotificationDirector* HouseDirector()
{
    IGameApplication* application = GetApplication();
    return application != nullptr ? application->GetNotificationDirector().get() : nullptr;
}

// The scene changes lots and creates people through the live object; the
// town keeps it mutable, the interface only hands it out for reading.
MapObject* LiveObject(IMapObject* object)
{
    return object != nullptr ? const_cast<MapObject*>(object->AsMapObject()) : nullptr;
}

// Runs `action` on the dialog when it is still in the queue: the boxes over
// the dialog and the store's way back outlive a dialog that has gone.
void WithQueuedDialog(const HouseOptionsDialog* dialog, const std::function<void(HouseOptionsDialog&)>& action)
{
    // The dialog pointer is only compared, never dereferenced, so it may belong to a dialog that
    // has already been destroyed. Both the displayed notification and the waiting ones are
    // searched, as the dialog may be in either place.
    NotificationDirector* director = HouseDirector();
    if (director == nullptr)
        return;
    // This shared pointer keeps the dialog alive while the action runs, even if the action closes
    // it and the director drops its own reference.
    std::shared_ptr<NotificationWidget> found;
    if (director->GetDisplayedNotification().get() == dialog)
        found = director->GetDisplayedNotification();
    for (const auto& queued : director->GetQueuedNotifications())
        if (queued.get() == dialog)
            found = queued;
    // The cast gives null both when nothing matched and when the match is of another type; the
    // action is then silently skipped.
    if (const auto house = std::dynamic_pointer_cast<HouseOptionsDialog>(found))
        action(*house);
}

// Adding a Zeb itself costs nothing; its lifestyle points come with a level
// requirement.
Price AddZebPrice()
{
    return Price(CurrencyValue::Free, Symbol("OBJECT_ABSTRACT_ZEB"), 0);
}

} // namespace

// The result is null while there is no engine canvas or no game scene, so every caller tests it
// before use.
ISceneGame* HouseScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

HouseOptionsDialog::HouseOptionsDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_HOUSE, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HUD_PARTIAL)
{
    SetDisplaySound(Symbol("SOUND_UI_MAINHUD_CONTEXTMENUOPEN"), false);
}

HouseOptionsDialog::~HouseOptionsDialog()
{
    m_List.reset();
}

// This runs when the dialog is first built and again when Finish returns from a relocation row. It
// rebuilds the whole main row each time, so the options and their disabled looks follow the
// current state of the save.
void HouseOptionsDialog::Setup(IMapObject* mapObject)
{
    m_MapObject = mapObject;
    // The town's houses stand for their town-map buildings through their
    // records in the save.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const IObjectType* type = mapObject != nullptr ? mapObject->GetObjectType() : nullptr;
    const std::shared_ptr<HouseRecord> house =
        save && type != nullptr ? save->GetHouses().GetHouseRecordWithTownObjectType(type->GetID()) : nullptr;
    // Without a save, a type or a matching record the id becomes an empty symbol, which replaces
    // the id of any house set up before.
    m_HouseId = house ? house->GetID() : Symbol();

    SetStringValue("TEXT", StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_HOUSE_OPTIONS_TITLE")));
    // The first set-up's binding stays when a relocation row returns.
    if (!m_InSubList)
        SetMethodForButton("BTN_CLOSE", [this](const UIButton*, uint32_t) { OnPressClose(); },
                           Symbol("SOUND_UI_MISC_BACKBUTTONPRESS"));
    // The flag may be cleared only after the test above, which uses it to tell a return from a
    // first set-up. Cleared earlier, it would make the close button be bound again on every
    // return.
    m_InSubList = false;
    NewList();

    // The items are added to the list in the order of these calls. The add and demolish items are
    // kept in variables because their look may change further down; either can be null if its
    // layout could not be created.
    const std::shared_ptr<HouseOptionItem> addZeb = AddListItem(
        Symbol("ADD_ZEB"), [](HouseOptionItem* item) { item->SetupAddNewZeb(AddZebPrice()); },
        [this] { OnAddNewZeb(); });
    AddListItem(
        Symbol("RELOCATE ZEB"), [](HouseOptionItem* item) { item->SetupRelocateZeb(); },
        [this] { OnRelocateZebOrZebGroup(false); });
    // The household option is offered only when at least one group could move; the other four are
    // added without such a condition.
    if (!GetPotentiallyRelocatableZebGroups().empty())
        AddListItem(
            Symbol("RELOCATE ZEB GROUP"), [](HouseOptionItem* item) { item->SetupRelocateZebGroup(); },
            [this] { OnRelocateZebOrZebGroup(true); });
    AddListItem(
        Symbol("VIEW"), [](HouseOptionItem* item) { item->SetupViewHouse(); }, [this] { OnViewHouse(); });
    const std::shared_ptr<HouseOptionItem> demolish = AddListItem(
        Symbol("DEMOLISH"), [](HouseOptionItem* item) { item->SetupDemolishHouse(); }, [this] { OnDemolishHouse(); });

    // Only the look changes here. The item can still be clicked, and OnDemolishHouse asks the save
    // again and explains the refusal.
    if (demolish && save && !save->CanDemolishHouse(m_HouseId))
        demolish->SetDisabled();
    if (addZeb && save) {
        // Just these three answers grey the item out. Any other refusal keeps the normal look, and
        // OnAddNewZeb opens the error box for it, from which the player may be able to go on with
        // lifestyle points.
        const int code = save->GetAddNewZebRequirement(type != nullptr ? type->GetID() : Symbol());
        if (code == SaveGame::kAddZebThirdZebNotTriggered || code == SaveGame::kAddZebNoHomeLeft ||
            code == SaveGame::kAddZebBabyUnderConstruction)
            addZeb->SetDisabled();
    }
}

// A fresh list replaces the old one instead of being emptied, so no items of the previous row
// carry over. The scroll area and the dialog share the new list, which means items added to m_List
// afterwards turn up in the scroll area.
void HouseOptionsDialog::NewList()
{
    m_List = std::make_shared<UIList>(Symbol());
    m_List->SetPackFunction(
        [](UIList& list, float& width, float& height) { UIList::PackHorizontally(list, width, height, 1); });
    if (const auto scroll = GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY")))
        scroll->SetScrolledNode(m_List);
}

std::shared_ptr<HouseOptionItem> HouseOptionsDialog::AddListItem(const Symbol& identifier,
                                                                 const std::function<void(HouseOptionItem*)>& setup,
                                                                 std::function<void()> click)
{
    return AddItemOfLayout(identifier, HouseOptionItem::kLayout, setup, std::move(click));
}

// The item is filled and given its handler before it joins the list, so the list does not receive
// a half-prepared item. A layout that cannot be created gives null and adds nothing, and callers
// have to test for that.
std::shared_ptr<HouseOptionItem> HouseOptionsDialog::AddItemOfLayout(const Symbol& identifier, const char* layout,
                                                                     const std::function<void(HouseOptionItem*)>& setup,
                                                                     std::function<void()> click)
{
    const std::shared_ptr<HouseOptionItem> item =
        UILayoutFactory::CreateLayoutOfType<HouseOptionItem>(identifier, CString(layout));
    if (!item)
        return nullptr;
    if (setup)
        setup(item.get());
    item->SetClickHandler(std::move(click));
    if (m_List)
        m_List->AddListItem(item);
    return item;
}

// The same exit serves the close button and the completed actions. From a relocation row it goes
// back to the main row, and because Setup clears the flag, the next call closes the dialog.
void HouseOptionsDialog::Finish()
{
    if (m_InSubList)
        Setup(m_MapObject);
    else
        CloseNotification();
}

void HouseOptionsDialog::OnPressClose()
{
    Finish();
}

void HouseOptionsDialog::OnViewHouse()
{
    // A click that arrives while the dialog is still moving in or out is ignored, which keeps an
    // action from starting on a dialog that is not fully shown.
    if (GetTransitionState() != TRANSITION_STATE_SHOWN)
        return;
    if (ISceneGame* scene = HouseScene())
        scene->GotoMapForObject(LiveObject(m_MapObject));
    Finish();
}

void HouseOptionsDialog::OnDemolishHouse()
{
    if (GetTransitionState() != TRANSITION_STATE_SHOWN)
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The check is repeated because the disabled item still reacts to clicks. A missing save also
    // ends in the refusal message.
    if (save && save->CanDemolishHouse(m_HouseId)) {
        // The confirmation is answered later, when this dialog may be gone. The handler therefore
        // uses `this` only as a key for WithQueuedDialog and demolishes only if the dialog is
        // still found.
        MessageBox::CreateConfirmation(
            Symbol("STRING_DEMOLISH_HOUSE_TITLE"), Symbol("STRING_DEMOLISH_HOUSE_TEXT"),
            [this](const UIButton*, uint32_t) {
                WithQueuedDialog(this, [](HouseOptionsDialog& dialog) { dialog.DoDemolishHouse(); });
            }, Symbol("SOUND_UI_GENERIC_SELECTITEM"),
            Symbol("SOUND_UI_GENERIC_CANCELITEM"));
        return;
    }
    MessageBox::CreateMessage(Symbol("STRING_RELOCATE_DEMOLISH_HASZEBS_TITLE"),
                              Symbol("STRING_RELOCATE_DEMOLISH_HASZEBS_TEXT"), Symbol("SOUND_UI_GENERIC_SELECTITEM"));
}

// This is reached only through the confirmation. The level is recorded as 0 without a save, and
// the building is reset before Finish, which may build the main row anew from the same map object.
void HouseOptionsDialog::DoDemolishHouse()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const String level = Format(String(L"{0:d3}"), save ? save->GetMetascoreLevel() : 0);
    zorb::LogTelemetry(kDemolishTelemetryEvent, kDemolishTelemetryKeyLevel, std::wstring(level.c_str()), 0,
                       std::wstring());
    if (m_MapObject != nullptr)
        m_MapObject->ResetBuilding();
    Finish();
}

// True means the player can pay and the caller may go on. On false the store box is already open,
// so the caller just returns. A missing save counts as not being able to pay.
bool HouseOptionsDialog::CheckMoney(const CurrencyValue& cost, const char* storeContext)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save && save->GetProgress().HasEnoughCurrency(cost))
        return true;
    // The callback captures the house instead of `this`, so it does not depend on this dialog
    // still existing: coming back from the store queues a new dialog for the same house.
    IMapObject* house = m_MapObject;
    MessageBox::CreateBuyFailMTX(
        CString(storeContext), Symbol("STRING_NOT_ENOUGH_ZEBCOINS_TITLE"), Symbol("STRING_NOT_ENOUGH_ZEBCOINS_STORE"),
        [house] {
            if (NotificationDirector* director = HouseDirector())
                director->AddHouseOptionsDialog(house);
        },
        Symbol("SOUND_UI_MAINHUD_GOTOMTX"), Symbol("SOUND_UI_GENERIC_CANCELITEM"));
    return false;
}

// The checks run from money to save and type to the add-Zeb requirement, and the scene is asked
// for a new Zeb only when all have passed. A failed check leaves the dialog open.
void HouseOptionsDialog::OnAddNewZeb()
{
    if (GetTransitionState() != TRANSITION_STATE_SHOWN)
        return;
    const CurrencyValue price = AddZebPrice().GetCost(false);
    if (!CheckMoney(price, "Add Zeb to Empty Lot"))
        return;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const IObjectType* type = m_MapObject != nullptr ? m_MapObject->GetObjectType() : nullptr;
    if (!save || type == nullptr)
        return;
    const SaveGame::AddZebRequirementEnum code = save->GetAddNewZebRequirement(type->GetID());
    // The box's handler holds a copy of the price, since this function has returned by the time a
    // button is pressed. If the dialog is still queued, AddNewZebForLP carries on from there.
    if (code != SaveGame::kAddZebOk) {
        UICommon::ShowAddZebErrorMessage(code,
                                         [this, price](const UIButton*, uint32_t) {
                                             WithQueuedDialog(this, [price](HouseOptionsDialog& dialog) {
                                                 dialog.AddNewZebForLP(price);
                                             });
                                         });
        return;
    }
    if (ISceneGame* scene = HouseScene())
        scene->CreateNewZeb(LiveObject(m_MapObject), price.m_Zebcoins, price.m_LifestylePoints);
    Finish();
}

void HouseOptionsDialog::AddNewZebForLP(const CurrencyValue& price)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    // The points that stand in for the requirement are added to the plain price. With a free price
    // and 40 points required the total is 0 Zebcoins and 40 lifestyle points, and both the check
    // and the scene use that total.
    CurrencyValue total = price;
    total += CurrencyValue { 0, save->GetBuildings().GetLifestylePointsRequiredToAddZeb(), 0 };
    if (save->GetProgress().HasEnoughCurrency(total)) {
        if (ISceneGame* scene = HouseScene())
            scene->CreateNewZeb(LiveObject(m_MapObject), total.m_Zebcoins, total.m_LifestylePoints);
        Finish();
        return;
    }
    // Too few points leave the dialog open behind the store box. The way back starts again at
    // OnAddNewZeb, so the requirement is looked up afresh and the old total is not reused.
    PlaySound(Symbol("SOUND_UI_MISC_NOTENOUGHLPS"));
    MessageBox::CreateBuyFailMTX(CString("Add Zeb For LP"), Symbol("STRING_ADDZEB_TITLE"),
                                 Symbol("STRING_ADDZEB_NOTENOUGHPOINTS"), [this] { WithQueuedDialog(this, [](HouseOptionsDialog& dialog) { dialog.OnAddNewZeb(); }); },
                                 Symbol("SOUND_UI_MAINHUD_GOTOMTX"), Symbol("SOUND_UI_GENERIC_CANCELITEM"));
}

// Both relocation options come here; the flag alone decides whether single Zebs or whole
// households are offered.
void HouseOptionsDialog::OnRelocateZebOrZebGroup(bool household)
{
    SetupRelocateZebOrZebGroup(household);
}

// Clearing the camera's follow target here covers every way the dialog can be removed, so no
// single action has to remember it.
void HouseOptionsDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    if (ISceneGame* scene = HouseScene())
        scene->SetCameraFollow(nullptr);
}

namespace {

// The dialog is set up before it is handed over, so its main row is ready when the director
// receives it. If the layout cannot be created, the result is null.
std::shared_ptr<NotificationWidget> BuildHouseOptionsDialog(IMapObject* house)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<HouseOptionsDialog>(CString(HouseOptionsDialog::kLayout));
    if (dialog)
        dialog->Setup(house);
    return dialog;
}

} // namespace

// The director receives only a function pointer and gets a plain NotificationWidget back, so it
// can create this dialog without knowing its class.
void InstallHouseOptionsDialogBuilder()
{
    NotificationDirector::InstallHouseOptionsDialogBuilder(&BuildHouseOptionsDialog);
}

} // namespace qf::app
