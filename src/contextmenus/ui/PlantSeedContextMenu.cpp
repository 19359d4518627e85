// The seed, meal and ring pick lists: filling them from the object types of
// their kind, the engagement tutorial's failsafe ring, choosing, blocking and
// the remembered scroll position.
#include "contextmenus/ui/PlantSeedContextMenu.h"

#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/ContextMenuListItem.h"
#include "definitions/IObjectType.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "people/IZebObject.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "store/ui/ListItemSorting.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "world/IMapObject.h"

#include <algorithm>
#include <cstring>

namespace qf::app {
namespace {

// Fills a scrolling list with the object types of one kind and turns a press on an entry into an
// action queued on the Zeb. A constant table ties the kind to its entry layout, action and offset
// key, and the static lookups read it. Setup has to run first, since it stores the Zeb, target and
// kind that filling, clicking and updating read from the members. OnUpdate then keeps writing the
// scroll offset to the game layer, where the next Setup for the same kind picks it up.
struct PickKind {
    SymbolConstant m_AbstractType;
    const char* m_ItemLayout;
    SymbolConstant m_Action;
    SymbolConstant m_OffsetKey;
};

// A kind without a row here gets no entries and no action. A new row also needs its own branch in
// AddItem, whose last branch builds ring entries.
const PickKind kKinds[] = {
    { OBJECT_ABSTRACT_SEEDS, "btn_item_store_garden", ACTION_PLANT, UILIST_DATA_PLANTSEEDCONTEXT },
    { OBJECT_ABSTRACT_MEAL, "btn_item_store_garden", ACTION_MAKEMEAL, UILIST_DATA_MEALCONTEXT },
    { OBJECT_ABSTRACT_RING, "btn_item_store_marriage", ACTION_PROPOSEMARRIAGE, UILIST_DATA_RINGCONTEXT },
};

// The result points into the constant table, so it stays valid and is not the caller's to free.
const PickKind* KindOf(const Symbol& abstractType)
{
    for (const PickKind& kind : kKinds) {
        if (abstractType == Symbol(kind.m_AbstractType))
            return &kind;
    }
    return nullptr;
}

// While the engagement tutorial runs only the failsafe ring may be chosen.
bool EngagementTutorialRuns()
{
    // Engine, scene and goal keeper may each be absent; the answer is then false and no ring is
    // locked.
    const IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine != nullptr ? engine->GetSceneGame() : nullptr;
    const IGoalKeeper* goals = scene != nullptr ? scene->GetGoalKeeper() : nullptr;
    return goals != nullptr && goals->HasGoal(Symbol(GOAL_TUTE_ZEBS_ENGAGED));
}

void ClosePickList()
{
    if (ContextMenuLayer* layer = ContextMenuLayer::GetContextMenuLayer())
        layer->CloseContextMenu();
}

} // namespace

PlantSeedContextMenu::PlantSeedContextMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity), m_List(std::make_shared<UIList>(Symbol()))
{
    m_List->SetPackFunction([](UIList& list, float& width, float& height) {
        UIList::PackVertically(list, width, height, UIList::PackCentre);
    });
}

PlantSeedContextMenu::~PlantSeedContextMenu() = default;

Symbol PlantSeedContextMenu::GetActionFor(const Symbol& abstractType)
{
    const PickKind* kind = KindOf(abstractType);
    return kind != nullptr ? Symbol(kind->m_Action) : Symbol();
}

const char* PlantSeedContextMenu::GetItemLayoutFor(const Symbol& abstractType)
{
    const PickKind* kind = KindOf(abstractType);
    return kind != nullptr ? kind->m_ItemLayout : nullptr;
}

Symbol PlantSeedContextMenu::GetOffsetKeyFor(const Symbol& abstractType)
{
    const PickKind* kind = KindOf(abstractType);
    return kind != nullptr ? Symbol(kind->m_OffsetKey) : Symbol();
}

void PlantSeedContextMenu::Setup(const Symbol& titleId, const Symbol& abstractType, IZebObject* zeb,
                                 IMapObject* target)
{
    // These members are set before PopulateList because AddItem reads the kind and the target from
    // them.
    m_Zeb = zeb;
    m_Target = target;
    m_AbstractType = abstractType;
    SetStringID("HEADER", titleId);
    // Without a current save the list is still filled, since the types come from the factory; the
    // inventory only supplies the quantities.
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        PopulateList(save->GetInventory());
    else
        PopulateList(Inventory());

    // Without this node the entries exist but are not attached to a scroll area, and OnUpdate then
    // saves no offset.
    m_ScrollArea = GetCastNodeNoCreate<Scrollable>(CString("SCROLL_BUY"));
    if (!m_ScrollArea)
        return;
    m_ScrollArea->SetScrolledNode(m_List);
    GameLayer* game = GameLayer::GetInstance();
    // This overwrites the remembered ring offset, so it must come before SnapToOffset, which reads
    // the same entry.
    if (abstractType == Symbol(OBJECT_ABSTRACT_RING) && game != nullptr && EngagementTutorialRuns()) {
        if (const std::shared_ptr<UIListItem> ring = m_List->FindListItem(Symbol(OBJECT_RING_FAILSAFE))) {
            const scene2d_new::layouts::Rectangle& item = ring->GetLayoutRectangle();
            const scene2d_new::layouts::Rectangle& menu = GetLayoutRectangle();
            // The offset is the middle of the ring's entry measured from the menu's smaller
            // vertical edge; the min makes it independent of which edge is larger. With an entry
            // from 300 to 400 and a menu from 50 to 650 it is 350 - 50 = 300.
            game->GetUIListOffsets()[Symbol(UILIST_DATA_RINGCONTEXT)] =
                (item.m_Top + item.m_Bottom) * 0.5f - std::min(menu.m_Top, menu.m_Bottom);
        }
    }
    if (game != nullptr)
        m_ScrollArea->SnapToOffset(game->GetUIListOffset(GetOffsetKeyFor(abstractType)));
    if (NodePtr top = GetNode(CString("ARROW_ITEMS_TOP")))
        m_ScrollArea->SetArrowLeft(top);
    if (NodePtr bottom = GetNode(CString("ARROW_ITEMS_BOTTOM")))
        m_ScrollArea->SetArrowRight(bottom);
}

void PlantSeedContextMenu::PopulateList(const Inventory& inventory)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (factory == nullptr)
        return;
    const Symbol abstractType = m_AbstractType;
    // Only direct children of the kind match; a type whose grandparent is the kind is left out.
    vnstl::vector<const ObjectType*> found = factory->FindObjectTypes([&abstractType](const ObjectType* type) {
        return type->GetSuperType() != nullptr && type->GetSuperType()->GetID() == abstractType;
    });
    std::vector<const ObjectType*> types(found.begin(), found.end());
    // The stable sort keeps the factory's order among types the comparator ranks as equal.
    std::stable_sort(types.begin(), types.end(), ListItemSorting::Comparator());
    // Locked types are listed too; the entry is told of the lock through the last argument.
    for (const ObjectType* type : types)
        AddItem(*m_List, type, inventory.GetQuantity(type->GetID()), type->ObjectIsUnlocked());
    m_List->Repack();
}

void PlantSeedContextMenu::AddItem(UIList& list, const ObjectType* type, int quantity, bool unlocked)
{
    const char* layout = GetItemLayoutFor(m_AbstractType);
    if (layout == nullptr || type == nullptr)
        return;
    std::shared_ptr<ContextMenuListItem> item;
    const Symbol id = type->GetID();
    // The layout lookup above has already turned away unknown kinds, so the last branch is reached
    // for rings only.
    if (m_AbstractType == Symbol(OBJECT_ABSTRACT_SEEDS))
        item = UILayoutFactory::CreateLayoutOfType<PlantSeedListItem>(id, CString(layout));
    else if (m_AbstractType == Symbol(OBJECT_ABSTRACT_MEAL))
        item = UILayoutFactory::CreateLayoutOfType<MealListItem>(id, CString(layout));
    else
        item = UILayoutFactory::CreateLayoutOfType<RingListItem>(id, CString(layout));
    if (!item)
        return;
    // This can only take an unlock away: the failsafe ring keeps the state passed in, even during
    // the tutorial. It must precede Init, which hands the state to the entry.
    if (m_AbstractType == Symbol(OBJECT_ABSTRACT_RING) && !type->IsType(Symbol(OBJECT_RING_FAILSAFE)) &&
        EngagementTutorialRuns())
        unlocked = false;
    // Init takes an ObjectType, so the target's type is looked up again by its id; without a
    // target or factory it stays null.
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const IObjectType* targetType = m_Target != nullptr ? m_Target->GetObjectType() : nullptr;
    const ObjectType* target =
        factory != nullptr && targetType != nullptr ? factory->GetObjectType(targetType->GetID()) : nullptr;
    item->Init(target, type, quantity, unlocked);
    SetMethodForButton(
        item, [this](const UIButton* button, uint32_t) { OnListItemClicked(button); },
        Symbol(SOUND_UI_GENERIC_SELECTITEM));
    list.AddListItem(item);
}

void PlantSeedContextMenu::OnListItemClicked(const UIButton* button)
{
    const Symbol action = GetActionFor(m_AbstractType);
    const auto* item = dynamic_cast<const ContextMenuListItem*>(button);
    // An unknown kind gives an empty action, which converts to 0. In that case, or with no Zeb or
    // no typed entry, nothing is queued but the list still closes.
    if (int(action) != 0 && m_Zeb != nullptr && item != nullptr && item->GetObjectType() != nullptr)
        m_Zeb->QueueZebAction(action, m_Target, item->GetObjectType()->GetID(), -1);
    ClosePickList();
}

bool PlantSeedContextMenu::OnEvent(const Event& event)
{
    // The type check is what makes the static cast below valid. The event goes on to the base
    // class whether or not it matched.
    if (event.m_Type == EventNodeAdd) {
        const auto& added = static_cast<const scene2d_new::NodeAddEvent&>(event);
        if (added.m_Node && std::strcmp(added.m_Node->GetIdentifier().c_str(), "POINTER_BLOCKER") == 0)
            m_Blocker = added.m_Node;
    }
    return LayoutWidget::OnEvent(event);
}

void PlantSeedContextMenu::OnUpdate(const Timestep& timestep)
{
    // Saving on each update means closing needs no step of its own. The area is null until Setup
    // finds it, so the old offset is not overwritten before Setup has read it.
    if (m_ScrollArea) {
        if (GameLayer* game = GameLayer::GetInstance())
            game->GetUIListOffsets()[GetOffsetKeyFor(m_AbstractType)] = m_ScrollArea->GetScrollOffset();
    }
    LayoutWidget::OnUpdate(timestep);
}

bool PlantSeedContextMenu::IsEmpty() const
{
    return m_List->IsEmpty();
}

bool PlantSeedContextMenu::BlockerHitTest(int x, int y) const
{
    return !m_Blocker || m_Blocker->HitTestNonTransformed(x, y);
}

} // namespace qf::app
