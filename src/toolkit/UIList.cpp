// The list widget: adding in sort order, removal, selection, repacking with the snap of the
// scrolling area to the selected item, and the culled update and draw.
#include "toolkit/UIList.h"

#include "toolkit/Scrollable.h"
#include "toolkit/UIListItem.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <cmath>
#include <string>

namespace qf::app {

// Until SetPackFunction replaces it, the list packs as a row aligned near. The lambda fixes the
// action here because a pack function receives only the list and the two sizes it has to fill in.
UIList::UIList(const Symbol& identifier)
    : m_Selector(std::make_unique<UIListSelector>(identifier)),
      m_PackFunction([](UIList& list, float& width, float& height) {
          PackHorizontally(list, width, height, PackAlignNear);
      })
{
    SetIdentifier(identifier.GetSymbol());
    // A virtual call from a constructor runs UIList's own version, even when a derived class
    // overrides SetHandlers.
    SetHandlers();
}

UIList::~UIList() = default;

bool UIList::OnEvent(const Event& event)
{
    return LayoutWidget::OnEvent(event);
}

void UIList::SetHandlers()
{
    // The lambdas may hold a bare `this` because the list owns the selector. They go through the
    // virtual OnItemSelected and OnItemDeselected, so a derived class can step in before the
    // owner's handler.
    m_Selector->SetSelectHandler(
        [this](const Symbol& identifier, const std::shared_ptr<UIListItem>& item) { OnItemSelected(identifier, item); });
    m_Selector->SetDeselectHandler([this](const Symbol& identifier, const std::shared_ptr<UIListItem>& item) {
        OnItemDeselected(identifier, item);
    });
}

void UIList::OnItemSelected(const Symbol& identifier, const std::shared_ptr<UIListItem>& item)
{
    // Calling an empty std::function throws, so a list without a handler has to skip the call.
    if (m_SelectHandler)
        m_SelectHandler(identifier, item);
}

void UIList::OnItemDeselected(const Symbol& identifier, const std::shared_ptr<UIListItem>& item)
{
    if (m_DeselectHandler)
        m_DeselectHandler(identifier, item);
}

void UIList::SetSelectHandler(ItemHandler handler)
{
    m_SelectHandler = std::move(handler);
}

void UIList::SetPackFunction(PackFunction pack)
{
    m_PackFunction = std::move(pack);
}

void UIList::SetSortFunction(SortFunction sort)
{
    m_SortFunction = std::move(sort);
}

// --- items ----------------------------------------------------------------------------------

void UIList::AddListItem(const std::shared_ptr<UIListItem>& item)
{
    if (!item)
        return;
    // An item lives in two places: the selector answers lookups, counts and selection, while the
    // child nodes are what is packed and drawn. Adding and removing must keep both in step.
    m_Selector->AddListItem(item);
    const std::vector<NodePtr>& children = GetChildren();
    if (m_SortFunction && !children.empty()) {
        // The children are taken to be in order already; an item equal to one met by the
        // search goes after it.
        int lo = -1;
        // Children up to `lo` sort before or equal to the item and those from `hi` on sort after
        // it; -1 and the size stand for the open ends. Adding 25 to 10, 20, 30 goes from (-1, 3)
        // to (1, 3) to (1, 2), so it lands after child 1. Adding 5 ends at (-1, 0) and goes before
        // the front.
        int hi = static_cast<int>(children.size());
        while (hi - lo > 1) {
            const int mid = static_cast<int>(std::floor((lo + hi) / 2.0));
            const int order = m_SortFunction(item, children[static_cast<size_t>(mid)]);
            if (order < 0) {
                hi = mid;
            } else {
                lo = mid;
                // Closing the range on a match ends the search, so the item follows the equal one
                // met, not the last of its equals: a new 20 among 10, 20, 20, 20 lands after child
                // 1.
                if (order == 0)
                    hi = mid;
            }
        }
        if (lo < 0)
            InsertChildBefore(children.front(), item);
        else
            InsertChildAfter(children[static_cast<size_t>(lo)], item);
    } else {
        AppendChild(item);
    }
    // Only the flag is set, so many additions before the next draw can share one pack.
    m_RepackPending = true;
}

void UIList::RemoveListItem(const std::shared_ptr<UIListItem>& item)
{
    if (!item)
        return;
    item->RemoveSafely();
    m_Selector->RemoveListItem(item);
    m_RepackPending = true;
}

void UIList::RemoveListItem(const Symbol& identifier)
{
    // The local pointer keeps the item alive while it is taken out of both the tree and the
    // selector.
    if (std::shared_ptr<UIListItem> item = m_Selector->FindListItem(identifier))
        RemoveListItem(item);
}

void UIList::ClearChildren()
{
    // The selector is emptied along with the tree, or lookups and the selection would still find
    // items that are no longer children.
    m_Selector->Clear();
    LayoutWidget::ClearChildren();
    m_RepackPending = true;
}

void UIList::Clear()
{
    ClearChildren();
}

std::shared_ptr<UIListItem> UIList::GetFirstListItem()
{
    for (const NodePtr& child : GetChildren()) {
        // Children that are no list items are skipped, and the order is that of the child nodes,
        // hence the sort order when there is one.
        if (auto item = std::dynamic_pointer_cast<UIListItem>(child))
            return item;
    }
    return nullptr;
}

std::shared_ptr<UIListItem> UIList::FindListItem(const Symbol& identifier) const
{
    return m_Selector->FindListItem(identifier);
}

bool UIList::HasItem(const Symbol& identifier) const
{
    return m_Selector->HasItem(identifier);
}

size_t UIList::GetItemCount() const
{
    return m_Selector->GetItemCount();
}

bool UIList::IsEmpty() const
{
    return GetItemCount() == 0;
}

Symbol UIList::CreateUniqueIDForItem(const Symbol& identifier) const
{
    Symbol candidate = identifier;
    // With "row" and "row_0" taken, the passes try "row", "row_0" and then "row_1", which is
    // returned. The limit is tested after HasItem, so the loop is left at n = 1001 with the suffix
    // 1000 still in the candidate.
    for (int n = 0; HasItem(candidate); ++n) {
        if (n > 1000)
            break;
        // Built from the identifier given each time, never from the last candidate.
        const std::string text = std::string(identifier.c_str()) + "_" + std::to_string(n);
        candidate = Symbol(text.c_str());
    }
    return candidate;
}

// --- selection ------------------------------------------------------------------------------

void UIList::SelectItem(const Symbol& identifier)
{
    m_Selector->ExclusivelySelectItem(identifier);
    // Repacking also snaps the scrolling area to the selected item, so a new selection needs it
    // even when no size changes.
    m_RepackPending = true;
}

void UIList::DeselectAll()
{
    m_Selector->DeselectAll();
    m_RepackPending = true;
}

void UIList::SetSelectionMode(ListSelectionMode mode)
{
    m_Selector->SetSelectionMode(mode);
}

void UIList::SetSelectionSound(const Symbol& sound)
{
    m_Selector->SetSelectionSound(sound);
}

std::shared_ptr<UIListItem> UIList::GetSelectedItem() const
{
    return m_Selector->GetSelectedItem();
}

size_t UIList::GetSelectedCount() const
{
    return m_Selector->GetSelectedCount();
}

bool UIList::HasSelectedItem() const
{
    return m_Selector->HasSelectedItem();
}

// --- packing and scrolling -------------------------------------------------------------------

void UIList::Repack()
{
    // Without a pack function these stay 0 and the list takes an empty box.
    float width = 0.0f;
    float height = 0.0f;
    if (m_PackFunction)
        m_PackFunction(*this, width, height);
    SetBoxSize(width, height, true);
    CalculateChildLayouts();
    // Snapping comes after packing because it reads the item's edges, which the pack function may
    // just have moved.
    if (std::shared_ptr<UIListItem> selected = GetSelectedItem())
        ScrollToItem(selected, true);
    m_RepackPending = false;
}

void UIList::OnEvaluateLayout()
{
    Repack();
}

void UIList::ScrollToItem(const std::shared_ptr<UIListItem>& item, bool immediate)
{
    if (!item || GetParent() == nullptr)
        return;
    auto* area = dynamic_cast<Scrollable*>(GetParent());
    // The second cast may get a null grandparent, which dynamic_cast turns into null, so the check
    // below covers that case too.
    if (area == nullptr)
        area = dynamic_cast<Scrollable*>(GetParent()->GetParent());
    if (area == nullptr)
        return;
    if (area->CanScrollX()) {
        // The item's middle measured from the list's left edge: an item from 100 to 140 in a list
        // whose left is -20 gives 120 + 20 = 140.
        const float x = (item->GetLeft() + item->GetRight()) * 0.5f - GetLeft();
        if (immediate)
            area->SnapCenterToX(x);
        else
            area->MoveCenterToX(x);
    }
    if (area->CanScrollY()) {
        const float y = (item->GetTop() + item->GetBottom()) * 0.5f - GetTop();
        if (immediate)
            area->SnapCenterToY(y);
        else
            area->MoveCenterToY(y);
    }
}

void UIList::ScrollToItem(const Symbol& identifier, bool immediate)
{
    ScrollToItem(FindListItem(identifier), immediate);
}

void UIList::SnapToSelected()
{
    ScrollToItem(GetSelectedItem(), true);
}

void UIList::ScrollToSelected()
{
    ScrollToItem(GetSelectedItem(), false);
}

// --- culled update and draw ------------------------------------------------------------------

bool UIList::IsChildInside(const scene2d_new::Node& child) const
{
    const scene2d_new::Node* parent = GetParent();
    if (!m_Culling || parent == nullptr)
        return true;
    float tx = 0.0f;
    float ty = 0.0f;
    GetTranslation(tx, ty);
    // With a parent from 0 to 200 and a translation of -50, a child is inside when its right is at
    // least 50 and its left at most 250.
    return child.GetRight() >= parent->GetLeft() - tx && child.GetLeft() <= parent->GetRight() - tx &&
           child.GetBottom() >= parent->GetTop() - ty && child.GetTop() <= parent->GetBottom() - ty;
}

bool UIList::IsChildUpdated(const scene2d_new::Node& child) const
{
    return IsChildInside(child);
}

void UIList::OnDraw(SpriteGraphics& graphics)
{
    if (!GetVisible())
        return;
    // Packing comes before the culling test, so children are judged at their new places. A hidden
    // list returns earlier and keeps its request until it is shown.
    if (m_RepackPending)
        Repack();
    if (!BeginRender(graphics))
        return;
    for (const NodePtr& child : GetChildren()) {
        if (IsChildInside(*child))
            child->OnDraw(graphics);
    }
    EndRender(graphics);
}

} // namespace qf::app
