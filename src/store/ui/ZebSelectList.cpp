// The Zeb selection list: wired by its layout's children, filled through its
// strategy from the save's controllable Zebs, sorted, shown and hidden with
// its transition clip, read and picked.
#include "store/ui/ZebSelectList.h"

#include "game/IAppEngine.h"
#include "qf/scene2dnew/Node.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"
#include "worldview/ui/Portrait.h"

#include <algorithm>
#include <utility>

namespace qf::app {

// ---- items -------------------------------------------------------------------

ZebSelectItem::ZebSelectItem(const Symbol& identifier,
                             const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

ZebSelectItem::~ZebSelectItem() = default;

// Tries the layout first and falls back to a bare item, so the caller gets an item either way. A
// null layout counts as an empty name, and an empty name skips the layout factory altogether.
std::shared_ptr<ZebSelectItem> ZebSelectItem::Create(const Symbol& identifier, const char* layout)
{
    const CString name(layout ? layout : "");
    std::shared_ptr<ZebSelectItem> item;
    if (!name.empty())
        item = UILayoutFactory::CreateLayoutOfType<ZebSelectItem>(identifier, name);
    if (!item) {
        // The bare item is made here without the factory, so its Init has to be called by hand to
        // give it its pressing clips.
        item = std::make_shared<ZebSelectItem>(identifier, nullptr);
        item->Init();
    }
    // This keeps the name that was asked for, even when the fallback was taken, so a layout name
    // on an item does not prove that it has nodes.
    item->m_Layout = layout ? layout : "";
    return item;
}

void ZebSelectItem::Init()
{
    UIListItem::Init();
    SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESSING), Symbol(PRESSING));
    // A card whose layout lays a select button over it is chosen through
    // that button: it takes the tap before the card would, so it clicks the
    // card.
    if (const std::shared_ptr<UIButton> select = GetCastNodeNoCreate<UIButton>(CString("BTN_SELECT")))
        SetMethodForButton(select, [this](const UIButton*, uint32_t) { OnClick(); }, Symbol());
}

// Call this before the item goes into a list: the place is chosen on insertion from m_HasZeb and
// m_ZebName, and a later change of name does not move the item.
void ZebSelectItem::Setup(const ZebRecord& zeb, const std::wstring& subtitle)
{
    m_HasZeb = true;
    m_ZebID = zeb.GetID();
    const String name = zeb.GetName();
    m_ZebName.assign(name.begin(), name.end());
    m_Subtitle = subtitle;
    // A tap on the item picks the Zeb; the portrait only shows who it is.
    if (const std::shared_ptr<Portrait> portrait = GetCastNodeNoCreate<Portrait>(CString("BTN_PORTRAIT"))) {
        portrait->SetEnabled(false);
        portrait->SetZeb(m_ZebID, Symbol(PORTRAIT_NORMAL));
    }
    if (GetNodeFromSymbol(Symbol("TEXT_CAR_NAME")))
        SetStringValue(Symbol("TEXT_CAR_NAME"), String(subtitle.begin(), subtitle.end()));
    if (GetNodeFromSymbol(Symbol("TEXT_NAME")))
        SetStringValue(Symbol("TEXT_NAME"), name);
}

void ZebSelectItem::Setup(const ZebRecord& zeb, const Symbol& subtitleId)
{
    // The text is looked up once and stored, so the item keeps this wording until Setup runs
    // again.
    const String text = StringHelper::GetInstance().GetLocalizedString(subtitleId);
    Setup(zeb, std::wstring(text.begin(), text.end()));
}

void ZebSelectItem::SetSingleAnimation(const Symbol& animation)
{
    m_SingleAnimation = animation;
    UIListItem::SetSingleAnimation(animation);
}

void ZebSelectItem::Select() const
{
    // Calling an empty std::function throws, so an item that was given no action is skipped here.
    if (m_OnSelected)
        m_OnSelected();
}

// ---- strategy ----------------------------------------------------------------

bool ZebSelectListStrategy::ZebShouldBeInList(const ZebRecord& zeb)
{
    return zeb.IsAdult();
}

// ---- list --------------------------------------------------------------------

ZebSelectList::ZebSelectList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ZebSelectList::~ZebSelectList() = default;

void ZebSelectList::AppendChild(const NodePtr& child)
{
    if (child && IsNodeCorrectSymbolID(Symbol("BTN_CLOSE"), child)) {
        // A BTN_CLOSE that is no UIButton leaves this null, and Display then wires nothing.
        m_CloseButton = std::dynamic_pointer_cast<UIButton>(child);
    } else if (child && IsNodeCorrectSymbolID(Symbol("SCROLL"), child)) {
        if (const auto paged = std::dynamic_pointer_cast<PagedScrollList>(child)) {
            // A paged list is used as it stands, while a plain scrolling area needs a new list put
            // inside it. In both cases m_List is a bare pointer and does not keep the list alive.
            m_List = paged.get();
        } else if (const auto scrollable = std::dynamic_pointer_cast<Scrollable>(child)) {
            auto list = std::make_shared<UIList>(Symbol(""));
            // The scroller takes the list while the local pointer still holds it, because m_List
            // alone would not keep it.
            scrollable->SetScrolledNode(list);
            list->SetSelectionSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
            m_List = list.get();
        }
        if (m_List) {
            // Picks on the shown list reach the owner as picks by position do.
            m_List->SetSelectHandler([this](const Symbol&, const std::shared_ptr<UIListItem>& picked) {
                // A picked item of another type becomes null in this cast, and OnItemPicked
                // ignores null.
                OnItemPicked(std::dynamic_pointer_cast<ZebSelectItem>(picked));
            });
        }
    }
    LayoutWidget::AppendChild(child);
}

void ZebSelectList::SetSelectHandler(SelectHandler handler)
{
    m_SelectHandler = std::move(handler);
}

void ZebSelectList::Display(ZebSelectListStrategy* strategy, IUIList::PackFunction pack, SortFunction sort)
{
    m_Strategy = strategy;
    // The handler goes through Deselect, which reads m_Strategy at the moment of the press, so the
    // button follows the strategy of the latest Display.
    if (m_CloseButton)
        SetMethodForButton(
            m_CloseButton, [this](const UIButton*, uint32_t) { Deselect(); }, Symbol());
    if (pack) {
        // The member takes its copy first, since the move into the shown list below may leave pack
        // empty.
        m_PackFunction = pack;
        if (m_List)
            m_List->SetPackFunction(std::move(pack));
    }
    PopulateList(strategy, std::move(sort));
    // A Hide still playing has left a handler that hides the widget when TRANSITION_IN ends. The
    // opening uses the same clip, so without this the list would vanish once it had opened.
    ClearAnimEndHandler();
    SetVisible(true);
    SetAnimation(Symbol(TRANSITION_IN).GetSymbol(), 0.0f, false, 1.0f);
    m_Shown = true;
}

void ZebSelectList::Hide()
{
    // The flag drops at once, while the widget itself stays visible until the clip has run back.
    m_Shown = false;
    const Symbol clip(TRANSITION_IN);
    // A false result means no clip is playing and no end will be reported, so the widget is hidden
    // directly.
    if (!SetAnimation(clip.GetSymbol(), 0.0f, true, 1.0f)) {
        SetVisible(false);
        return;
    }
    SetAnimEndHandler(clip.GetSymbol(), [this] { SetVisible(false); });
}

void ZebSelectList::PopulateList(ZebSelectListStrategy* strategy, SortFunction sort)
{
    m_Items.clear();
    // Unlike the pack function, the order is replaced on every fill: an empty sort brings back the
    // order by name.
    m_Sort = std::move(sort);
    if (m_List)
        m_List->Clear();
    // The shown list gets its order before the first item arrives, so that it and m_Items rank the
    // items by the same rule.
    SetListSortFunction();
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const auto save = engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr;
    // The old items are already gone here, so a missing strategy or save leaves an empty list and
    // not a stale one.
    if (!strategy || !save)
        return;
    for (const Symbol& id : save->GetControllableZebIds()) {
        const std::shared_ptr<const ZebRecord> zeb = std::as_const(*save).GetZebRecord(id);
        // An id without a record is passed over, and a null item from the strategy is dropped by
        // AddSortedItem.
        if (zeb && strategy->ZebShouldBeInList(*zeb))
            AddSortedItem(strategy->CreateZebSelectItem(*zeb));
    }
}

void ZebSelectList::AddItem(std::shared_ptr<ZebSelectItem> item)
{
    if (!item)
        return;
    // An entry added by the owner after the fill (the pet list's adoption)
    // goes after the Zebs, in the shown list as in the readers.
    if (m_List) {
        // With the order left on, an entry without a Zeb would rank before Ann and Bob in the
        // shown list, while m_Items has it last. The order is put back for later items.
        m_List->SetSortFunction({});
        m_List->AddListItem(item);
        SetListSortFunction();
    }
    m_Items.push_back(std::move(item));
}

void ZebSelectList::AddSortedItem(std::shared_ptr<ZebSelectItem> item)
{
    if (!item)
        return;
    if (m_List)
        m_List->AddListItem(item);
    // Zebs that rank equal keep the save's order.
    const SortFunction& order = m_Sort ? m_Sort : SortFunction(&ZebSelectList::ZebCompare);
    // Finds the first entry that the new item ranks strictly before. With Ann, Anna, Bob in place,
    // a second Ann gets index 1, after her equal. The search needs m_Items sorted by this same
    // order, which holds during a fill because PopulateList empties it first.
    const auto place = std::upper_bound(m_Items.begin(), m_Items.end(), item, [&order](const auto& a, const auto& b) {
        return order(*a, *b) < 0;
    });
    m_Items.insert(place, std::move(item));
}

void ZebSelectList::SetListSortFunction()
{
    if (!m_List)
        return;
    if (m_Sort) {
        // The lambda owns a copy of the order, so changing m_Sort has no effect on the shown list
        // until this method runs again.
        m_List->SetSortFunction([order = m_Sort](const NodePtr& a, const NodePtr& b) {
            const auto* first = dynamic_cast<const ZebSelectItem*>(a.get());
            const auto* second = dynamic_cast<const ZebSelectItem*>(b.get());
            return first && second ? order(*first, *second) : ZebCompareNodes(a, b);
        });
    } else {
        m_List->SetSortFunction(&ZebSelectList::ZebCompareNodes);
    }
}

void ZebSelectList::SelectFirstZeb()
{
    if (!m_List)
        return;
    m_List->Repack();
    // The selection comes back through the handler set in AppendChild, so it runs the item's
    // action and the owner's handler like a tap. An empty list selects nothing.
    if (const std::shared_ptr<UIListItem> first = m_List->GetFirstListItem())
        m_List->SelectItem(first->GetIdentifier());
}

int ZebSelectList::ZebCompare(const ZebSelectItem& a, const ZebSelectItem& b)
{
    // Two entries without a Zeb rank equal, so that the order stays one.
    if (!a.HasZeb() || !b.HasZeb())
        return int(a.HasZeb()) - int(b.HasZeb());
    const int order = a.GetZebName().compare(b.GetZebName());
    // Brings the result to -1, 0 or 1, so a caller can negate it to reverse the order. Capitals
    // come before small letters: Bob ranks before bob.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int ZebSelectList::ZebCompareNodes(const NodePtr& a, const NodePtr& b)
{
    const auto* first = dynamic_cast<const ZebSelectItem*>(a.get());
    const auto* second = dynamic_cast<const ZebSelectItem*>(b.get());
    if (!first || !second)
        return int(first != nullptr) - int(second != nullptr);
    return ZebCompare(*first, *second);
}

void ZebSelectList::Deselect()
{
    // Neither hides the list nor forgets the strategy: closing is left to the strategy, and each
    // further call tells it again.
    if (m_Strategy)
        m_Strategy->OnDeselectZebList();
}

const ZebSelectItem* ZebSelectList::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    // The pointer is borrowed and lasts only while the item is held; the next fill drops the
    // list's hold on it.
    return m_Items[size_t(index)].get();
}

bool ZebSelectList::SelectItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // Goes straight to the pick without touching m_List, so it works without a SCROLL node and
    // leaves the shown list's own selection as it was.
    OnItemPicked(m_Items[size_t(index)]);
    return true;
}

// The argument may refer to an element of m_Items itself, as it does from SelectItem, and a refill
// would destroy that element during the call.
void ZebSelectList::OnItemPicked(const std::shared_ptr<ZebSelectItem>& picked) const
{
    if (!picked)
        return;
    // The handlers may refill the list; the item stays while they run.
    const std::shared_ptr<ZebSelectItem> item = picked;
    item->Select();
    if (m_SelectHandler)
        m_SelectHandler(item->GetIdentifier(), item);
}

} // namespace qf::app
