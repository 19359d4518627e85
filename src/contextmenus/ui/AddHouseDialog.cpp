// The add-house dialog: the designs of the lot's size in price order, their
// prices for the current house count, the tutorial's restriction and the
// purchase that starts the construction on the lot.
#include "contextmenus/ui/AddHouseDialog.h"

#include "contextmenus/ui/HouseOptionsScene.h"
#include "data/HouseTemplateData.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/serialization/Array.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/IMapObject.h"

#include <algorithm>
#include <utility>

namespace qf::app {

namespace {

// Fills a horizontal list with house designs and turns a press on one into a purchase. The
// director calls the installed builder, which creates the dialog from its layout and runs Setup;
// that picks the cost row, adds the items and ties each one to OnPressAddHouse. The press looks
// the price up again from the current save instead of trusting what the item shows, then starts
// the construction or offers the store. The lot is held as a raw pointer and handed on to the
// dialog reopened after the store, so it has to outlive both.
NotificationDirector* AddHouseDirector()
{
    IGameApplication* application = GetApplication();
    return application != nullptr ? application->GetNotificationDirector().get() : nullptr;
}

bool IsEmptyLot(const Symbol& templateId)
{
    return templateId == Symbol(HOUSE_EMPTY_LOT) || templateId == Symbol(HOUSE_EMPTY_LOT_BIG);
}

// The row's order: houses without lifestyle points by rising Zebcoins, the
// empty lots after them, then the houses with lifestyle points by rising
// points.
class HouseItemSorter {
public:
    explicit HouseItemSorter(const HouseCost* costs) : m_Costs(costs) {}
    // Returns a negative number, zero or a positive one, as a three-way comparison. Points are
    // looked at first: a house for 500 Zebcoins and no points against one for 2 points compares 0
    // with 2, so the Zebcoin house goes first however high its price.
    int operator()(const std::shared_ptr<scene2d_new::Node>& a, const std::shared_ptr<scene2d_new::Node>& b) const
    {
        const Symbol idA = a ? Symbol(a->GetIdentifier()) : Symbol();
        const Symbol idB = b ? Symbol(b->GetIdentifier()) : Symbol();
        const auto [pointsA, coinsA] = AddHouseDialog::CostOf(m_Costs, idA);
        const auto [pointsB, coinsB] = AddHouseDialog::CostOf(m_Costs, idB);
        if (pointsA != 0 || pointsB != 0)
            return pointsA < pointsB ? -1 : (pointsA > pointsB ? 1 : 0);
        // Reached only when neither design costs points, so an empty lot is placed behind the
        // Zebcoin houses here, while the test above has already put it before any design with
        // points.
        if (IsEmptyLot(idA))
            return 1;
        if (IsEmptyLot(idB))
            return -1;
        return coinsA < coinsB ? -1 : (coinsA > coinsB ? 1 : 0);
    }

private:
    // Borrowed from the cost table. The list keeps a copy of the sorter, so the row must stay
    // alive as long as the list can still sort.
    const HouseCost* m_Costs;
};

int LotSide(const IMapObject* lot, const char* key)
{
    const IObjectType* type = lot != nullptr ? lot->GetObjectType() : nullptr;
    // A dynamic_cast of null gives null, so this one check covers a missing lot, a missing type
    // and a type that is not an ObjectType. All of them fall back to the default side, as does a
    // type without the key.
    const auto* stored = dynamic_cast<const ObjectType*>(type);
    return stored != nullptr ? stored->GetExtraData<int32_t>(key, HouseTemplateData::kDefaultLotSide)
                             : HouseTemplateData::kDefaultLotSide;
}

// Setup runs before the dialog is handed back, so the caller receives it already filled. If the
// layout cannot be built, the result is null.
std::shared_ptr<NotificationWidget> BuildAddHouseDialog(IMapObject* lot, int extraLifestyleCost)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<AddHouseDialog>(CString(AddHouseDialog::kLayout));
    if (dialog)
        dialog->Setup(lot, extraLifestyleCost);
    return dialog;
}

} // namespace

// ---- AddZebHouseItem ----

AddZebHouseItem::AddZebHouseItem(const Symbol& identifier,
                                 const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

AddZebHouseItem::~AddZebHouseItem() = default;

// Picks out the named children as they are attached and keeps typed pointers to them. A child of
// an unexpected type leaves its pointer null, which is why Setup checks each one before use. The
// base class receives the child in every case.
void AddZebHouseItem::AppendChild(const NodePtr& child)
{
    if (child) {
        const Symbol id(child->GetIdentifier());
        if (id == Symbol("COST_ZEBCOINS"))
            m_ZebcoinsText = std::dynamic_pointer_cast<TextBox>(child);
        else if (id == Symbol("COST_LIFEPOINTS"))
            m_LifestyleText = std::dynamic_pointer_cast<TextBox>(child);
        else if (id == Symbol("TOWN"))
            m_TownValueText = std::dynamic_pointer_cast<TextBox>(child);
        else if (id == Symbol("TIME"))
            m_TimeText = std::dynamic_pointer_cast<scene2d_new::Text>(child);
        else if (id == Symbol("TEXT_HOUSE_DESCRIPTION"))
            m_DescriptionText = std::dynamic_pointer_cast<scene2d_new::Text>(child);
        else if (id == Symbol("LEVEL"))
            m_LevelText = std::dynamic_pointer_cast<TextBox>(child);
        else if (id == Symbol("THUMBNAIL"))
            m_Thumbnail = std::dynamic_pointer_cast<Thumbnail>(child);
    }
    UIListItem::AppendChild(child);
}

// Fills the item from the cost row and the lot requirements, either of which may be null. A
// missing row reads as a price of zero, and missing requirements as level 0 and time 0.
void AddZebHouseItem::Setup(const Symbol& templateId, const BuildableLot* requirements, const HouseCost* costs,
                            const std::function<void(const UIButton*, uint32_t)>& handler)
{
    SetHandler(this, handler, ButtonEventClick);
    SetPressingAnimations(Symbol("IDLE"), Symbol("IDLE"), Symbol("PRESSING"), Symbol("PRESSING"));

    const StringHelper& strings = StringHelper::GetInstance();
    if (m_ZebcoinsText) {
        const auto [points, coins] = AddHouseDialog::CostOf(costs, templateId);
        // Free is tested before the prices, so the haunted house shows as free while its offer
        // lasts even if the table gives it a price. With 0 points and 300 Zebcoins the next branch
        // applies; with 5 points and no Zebcoins, the last.
        if ((points == 0 && coins == 0) || AddHouseDialog::IsFreeHauntedHouse(templateId)) {
            m_ZebcoinsText->SetText(strings.GetLocalizedString(Symbol(STRING_FREE)));
            if (m_LifestyleText)
                m_LifestyleText->SetVisible(false);
        } else if (coins > 0) {
            // A design priced in both currencies shows only its Zebcoins.
            m_ZebcoinsText->SetText(strings.IntToString(coins, Symbol(STRING_NUMBER_FORMAT)));
            if (m_LifestyleText)
                m_LifestyleText->SetVisible(false);
        } else if (points >= 1) {
            if (m_LifestyleText)
                m_LifestyleText->SetText(strings.IntToString(points, Symbol(STRING_NUMBER_FORMAT)));
            m_ZebcoinsText->SetVisible(false);
        }
    }
    // The text is filled in but then hidden, so the level stays out of sight until something else
    // makes the node visible.
    if (m_LevelText) {
        const int level = requirements != nullptr ? requirements->GetRequirementCount(kReqTypeLevel) : 0;
        m_LevelText->SetText(Format(strings.GetLocalizedString(Symbol(STRING_HUD_LVL)), level));
        m_LevelText->SetVisible(false);
    }
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    if (m_TownValueText && templates != nullptr)
        m_TownValueText->SetNumber(
            templates->GetHouseTownValueByID(templateId, costs != nullptr ? &costs->GetHouseCosts() : nullptr),
            strings.GetLocalizedString(Symbol(STRING_HUD_ZEBCOINS)));
    if (m_TimeText)
        m_TimeText->SetText(strings.TimerStringComplete(requirements != nullptr ? requirements->m_Time : 0));
    if (m_Thumbnail && templates != nullptr)
        m_Thumbnail->SetIcon(templates->GetHouseTemplateThumbnail(templateId));
    SetupHouseDescription(templateId);
}

void AddZebHouseItem::SetupHouseDescription(const Symbol& templateId)
{
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    if (!m_DescriptionText || templates == nullptr)
        return;
    const Symbol description = templates->GetHouseTemplateDescription(templateId);
    // A design without a description leaves the layout's own text in place.
    if (description != Symbol())
        m_DescriptionText->SetText(StringHelper::GetInstance().GetLocalizedString(description));
}

void AddZebHouseItem::ShowGuide()
{
    // A guide node of any kind is made visible, but only a LayoutWidget can play the animation. An
    // item without the node is left as it is.
    if (const NodePtr guide = GetNode(CString("GUIDE"))) {
        guide->SetVisible(true);
        if (const auto widget = std::dynamic_pointer_cast<LayoutWidget>(guide))
            widget->SetAnimation(Symbol("IDLE_LOOP").GetSymbol(), 0.0f, false, 1.0f);
    }
}

// ---- AddHouseDialog ----

AddHouseDialog::AddHouseDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_HOUSE, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_CENTRED |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HUD_PARTIAL)
{
    SetDisplaySound(Symbol(SOUND_UI_MAINHUD_CONTEXTMENUOPEN), false);
}

AddHouseDialog::~AddHouseDialog()
{
    m_List.reset();
}

// House counts past the table use its last row: with 4 rows, a count of 7 gives row 3, and a
// negative count gives row 0. The empty table has to return early, because std::clamp needs its
// lower bound not to exceed the upper, and that would be -1.
const HouseCost* AddHouseDialog::CostsForHouseCount(int houseCount)
{
    const BuildableLotData* lots = BuildableLotData::m_Instance;
    const int rows = lots != nullptr ? lots->GetHouseCostRowCount() : 0;
    if (rows <= 0)
        return nullptr;
    return lots->GetHouseCosts(std::clamp(houseCount, 0, rows - 1));
}

// The pair holds lifestyle points first and Zebcoins second, and callers rely on that order. A
// missing table, design or entry gives { 0, 0 }, the same answer as for a design that costs
// nothing.
std::pair<int, int> AddHouseDialog::CostOf(const HouseCost* costs, const Symbol& templateId)
{
    if (costs == nullptr)
        return { 0, 0 };
    const auto found = costs->GetHouseCosts().find(templateId);
    if (found == costs->GetHouseCosts().end() || found->second == nullptr)
        return { 0, 0 };
    return { found->second->m_LifestylePointCost, found->second->m_ZebcoinCost };
}

// The offer lasts until OnPressAddHouse disables the event in the save. Without a save the haunted
// house counts as free.
bool AddHouseDialog::IsFreeHauntedHouse(const Symbol& templateId)
{
    if (templateId != Symbol(HOUSE_HAUNTED))
        return false;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return !save || !save->IsTutorialDisabled(Symbol(EVENT_FREE_HAUNTED_HOUSE));
}

void AddHouseDialog::Setup(IMapObject* mapObject, int extraLifestyleCost)
{
    m_MapObject = mapObject;
    m_ExtraLifestyleCost = extraLifestyleCost;
    SetMethodForButton("BTN_CLOSE", [this](const UIButton*, uint32_t) { OnPressClose(); },
                       Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));

    m_List = std::make_shared<UIList>(Symbol());
    m_List->SetPackFunction(
        [](UIList& list, float& width, float& height) { UIList::PackHorizontally(list, width, height, 1); });

    const int width = LotSide(mapObject, "lot_width");
    const int height = LotSide(mapObject, "lot_height");
    vnstl::vector<Symbol> ids;
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    if (templates != nullptr)
        templates->GetHouseTemplateIDs(ids, false, width, height);

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save the count is taken as 0, which selects the first row. The sorter and the
    // items get the same row, so the order matches the prices shown.
    const HouseCost* costs = CostsForHouseCount(save ? save->GetHouseCount() : 0);
    m_List->SetSortFunction(HouseItemSorter(costs));
    // Without template data ids is still empty, so the loop body, which uses templates unchecked,
    // does not run. Locked designs are left out of the list rather than shown disabled.
    for (const Symbol& id : ids)
        if (templates->HouseTemplateIsUnlocked(id))
            SetupListItem(id, costs);

    const IObjectType* type = mapObject != nullptr ? mapObject->GetObjectType() : nullptr;
    // The beach test changes only the heading; the designs offered depend on the lot's size.
    const bool beach = type != nullptr && type->IsType(Symbol(OBJECT_ABSTRACT_BEACHESTATE));
    SetStringID("TEXT", Symbol(beach ? "STRING_BUILDMODE_TAB_FANCY_HOUSE" : "STRING_BUILDMODE_TAB_NORMAL_HOUSE"));
    if (const auto scroll = GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY")))
        scroll->SetScrolledNode(m_List);

    // Selects the first item that can be pressed and scrolls to it, so during a tutorial the list
    // opens on an allowed design. If all the items are disabled, nothing is selected.
    for (const auto& child : m_List->GetChildren()) {
        const auto item = std::dynamic_pointer_cast<UIListItem>(child);
        if (item && item->IsEnabled()) {
            m_List->SelectItem(Symbol(item->GetIdentifier()));
            m_List->SnapToSelected();
            break;
        }
    }
}

void AddHouseDialog::SetupListItem(const Symbol& templateId, const HouseCost* costs)
{
    const auto item =
        UILayoutFactory::CreateLayoutOfType<AddZebHouseItem>(templateId, CString(AddZebHouseItem::kLayout));
    if (!item)
        return;
    const BuildableLotData* lots = BuildableLotData::m_Instance;
    // The handler captures the dialog by raw pointer and the id by value, so an item must not be
    // pressed after its dialog has been destroyed.
    item->Setup(templateId, lots != nullptr ? lots->GetCurrentNPCRequirements() : nullptr, costs,
                [this, templateId](const UIButton*, uint32_t) { OnPressAddHouse(templateId); });
    m_List->AddListItem(item);

    // The add-a-house tutorial leads to its one design; another house
    // tutorial to the designs its first goal focuses on.
    ISceneGame* scene = HouseScene();
    const IGoalKeeper* goals = scene != nullptr ? scene->GetGoalKeeper() : nullptr;
    if (goals == nullptr)
        return;
    // This goal overrides the focus list below: it returns for every design, having disabled all
    // but HOUSE_01.
    if (goals->HasGoal(Symbol(GOAL_TUTE_ADD_ZEB))) {
        if (templateId != Symbol("HOUSE_01"))
            item->SetEnabled(false);
        return;
    }
    std::vector<const Goal*> tutorials;
    // Only the first active goal of this type is consulted. With none active, or without extra
    // data on it, the item stays enabled.
    if (!goals->ActiveTutorialGoalsWithType(BuyHouseQuality, tutorials) || tutorials.front() == nullptr)
        return;
    const serialization::Object& extra = tutorials.front()->m_Extra;
    if (!extra.IsValid())
        return;
    // A match in the array returns early and keeps the item enabled; a design that gets through
    // the whole loop unmatched is disabled.
    const serialization::Array focus = extra.Get<serialization::Array>("focus_array", {});
    for (int index = 0; index < focus.Size(); ++index)
        if (focus.Get<Symbol>(index, Symbol()) == templateId)
            return;
    item->SetEnabled(false);
}

// Asks for the free offer first, so the table's price for the haunted house matters only once that
// offer has been used.
int AddHouseDialog::GetBuildHouseLifestyleCost(const Symbol& templateId) const
{
    if (IsFreeHauntedHouse(templateId))
        return 0;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return CostOf(CostsForHouseCount(save ? save->GetHouseCount() : 0), templateId).first;
}

bool AddHouseDialog::CanBuildHasMoney(const Symbol& templateId) const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const int coins = CostOf(CostsForHouseCount(save ? save->GetHouseCount() : 0), templateId).second;
    // Having exactly the price is enough. Without a save the money counts as 0, so only designs
    // that cost no Zebcoins pass.
    return coins <= (save ? save->GetMoney() : 0);
}

void AddHouseDialog::OnPressClose()
{
    CloseNotification();
}

void AddHouseDialog::OnPressAddHouse(const Symbol& templateId)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Zebcoins are checked before lifestyle points, so a player short of both is told about the
    // Zebcoins only.
    if (!CanBuildHasMoney(templateId)) {
        DisplayStoreDisplayConfirmation(Symbol("STRING_NOT_ENOUGH_ZEBCOINS_TITLE"),
                                        Symbol("STRING_NOT_ENOUGH_ZEBCOINS_STORE"));
    } else if (GetBuildHouseLifestyleCost(templateId) > (save ? save->GetLifestylePoints() : 0)) {
        DisplayStoreDisplayConfirmation(Symbol("STRING_NOT_ENOUGH_LSP_TITLE"), Symbol("STRING_NOT_ENOUGH_LSP_STORE"));
    } else if (save) {
        // Takes only the extra points the dialog was opened with. The design's own price is not
        // deducted in this function.
        save->AdjustLifestylePoints(-m_ExtraLifestyleCost, L"AddNewZeb");
        const HouseTemplateData* templates = HouseTemplateData::GetInstance();
        if (m_MapObject != nullptr && templates != nullptr)
            m_MapObject->StartNPCHouseConstruction(templateId, templates->GetHouseIndexByID(templateId));
        // Only after the construction: it is the one that is free.
        if (templateId == Symbol(HOUSE_HAUNTED))
            save->DisableTutorial(Symbol(EVENT_FREE_HAUNTED_HOUSE));
        PlaySound(Symbol(SOUND_UI_BUILDBUILDING_BUILDBUTTONPRESS));
    }
    // Closes in every branch, also when the player could not pay. That is why the store's callback
    // asks the director for a new dialog instead of returning to this one.
    CloseNotification();
}

void AddHouseDialog::DisplayStoreDisplayConfirmation(const Symbol& title, const Symbol& text)
{
    // Copied into locals so that the callback does not capture this: the dialog is closed right
    // after the message box is made and may be gone when the player comes back.
    IMapObject* lot = m_MapObject;
    const int extra = m_ExtraLifestyleCost;
    MessageBox::CreateBuyFailMTX(
        CString("Add Zeb"), title, text,
        [lot, extra] {
            // The director is looked up when the callback runs, not when it is made, so an
            // application that has gone by then just means that no dialog opens.
            if (NotificationDirector* director = AddHouseDirector())
                director->AddHouseAddDialog(lot, extra);
        },
        Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

void AddHouseDialog::ShowHelpGuide(const Symbol& templateId)
{
    // The list exists only after Setup. An id that is not in the list, such as a locked design,
    // does nothing either.
    if (!m_List)
        return;
    if (const auto item = std::dynamic_pointer_cast<AddZebHouseItem>(m_List->FindListItem(templateId)))
        item->ShowGuide();
}

// Tied to the removal and not to a button, so the camera stops following whether the dialog was
// closed by a purchase, a shortage or the close button.
void AddHouseDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    if (ISceneGame* scene = HouseScene())
        scene->SetCameraFollow(nullptr);
}

// Both hooks are static and hold no dialog: the first builds one on request, the second is handed
// the shown widget each time. That widget may be some other notification, so the cast decides
// whether there is anything to guide.
void InstallAddHouseDialogBuilder()
{
    NotificationDirector::InstallAddHouseDialogBuilder(&BuildAddHouseDialog);
    // The help's template guide points inside the shown dialog.
    HelpGuideWidget::SetAddHouseGuide([](NotificationWidget& shown, const Symbol& templateId) {
        if (auto* dialog = dynamic_cast<AddHouseDialog*>(&shown))
            dialog->ShowHelpGuide(templateId);
    });
}

} // namespace qf::app
