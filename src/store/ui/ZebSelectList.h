// ZebSelectList: the pop-up list in which the player picks one of the
// household's Zebs. A strategy decides which Zebs appear and makes each
// item; the items are kept sorted (by name unless the owner gives another
// order) in the layout's scrolling list, and the close button tells the
// strategy the list was left without a pick.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/IUIList.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/UIListItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebRecord;

// One Zeb of a selection list: its portrait (BTN_PORTRAIT), its name
// (TEXT_NAME) and a subtitle (TEXT_CAR_NAME), plus what picking it does.
class ZebSelectItem : public UIListItem {
public:
    // An item named `identifier` (a Zeb's id, or the name of an entry that
    // is no Zeb) over the entity's nodes; it shows no Zeb until Setup.
    ZebSelectItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZebSelectItem() override;

    // The item built from the layout `layout` with the item as its root.
    // A layout that is missing or has another root gives an item without
    // nodes, which still carries its Zeb and its action, so that the list's
    // owner can offer and pick it.
    static std::shared_ptr<ZebSelectItem> Create(const Symbol& identifier, const char* layout);

    // The list item's clips, then the pressing ones: IDLE, ACTIVE and
    // PRESSING (also after the release).
    void Init() override;

    // Shows the Zeb (portrait and name) with the subtitle text; missing
    // nodes are skipped.
    void Setup(const ZebRecord& zeb, const std::wstring& subtitle);
    // The same with the localised text of a string id.
    void Setup(const ZebRecord& zeb, const Symbol& subtitleId);
    // Plays one clip in every state (a Zeb that cannot be chosen is dimmed).
    void SetSingleAnimation(const Symbol& animation);
    // What picking the item does, after its click sound.
    void SetOnSelected(std::function<void()> onSelected, const Symbol& clickSound)
    {
        m_OnSelected = std::move(onSelected);
        m_ClickSound = clickSound;
    }
    // Picks the item; nothing without an action.
    void Select() const;

    // Whether Setup gave the item a Zeb, and the Zeb's id and name.
    bool HasZeb() const { return m_HasZeb; }
    const Symbol& GetZebID() const { return m_ZebID; }
    const std::wstring& GetZebName() const { return m_ZebName; }
    // The layout the item was built from (empty when built without one).
    const std::string& GetLayout() const { return m_Layout; }
    const std::wstring& GetSubtitle() const { return m_Subtitle; }
    const Symbol& GetSingleAnimation() const { return m_SingleAnimation; }
    const Symbol& GetClickSound() const { return m_ClickSound; }

private:
    std::string m_Layout;
    bool m_HasZeb = false;
    Symbol m_ZebID;
    std::wstring m_ZebName;
    std::wstring m_Subtitle;
    Symbol m_SingleAnimation;
    Symbol m_ClickSound;
    std::function<void()> m_OnSelected;
};

// What a selection list asks of its owner, in this order of slots.
class ZebSelectListStrategy {
public:
    virtual ~ZebSelectListStrategy() = default;
    // The adults, unless the owner says otherwise.
    virtual bool ZebShouldBeInList(const ZebRecord& zeb);
    // The list's close button was pressed.
    virtual void OnDeselectZebList() = 0;
    // The item for a Zeb; null leaves the Zeb out.
    virtual std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) = 0;
};

class ZebSelectList : public LayoutWidget {
public:
    // Negative when the first item goes before the second, 0 when they rank
    // equal, positive when the second goes first.
    using SortFunction = std::function<int(const ZebSelectItem&, const ZebSelectItem&)>;
    // What picking an item tells the list's owner: the item's identifier
    // (the Zeb's id) and the item.
    using SelectHandler = std::function<void(const Symbol&, const std::shared_ptr<ZebSelectItem>&)>;

    explicit ZebSelectList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZebSelectList() override;

    // BTN_CLOSE becomes the close button; SCROLL gives the list: a paged
    // list's own, or a new list scrolled inside a plain scrolling area.
    void AppendChild(const NodePtr& child) override;

    // Wires the close button to the strategy, fills the list afresh and
    // shows the widget with its TRANSITION_IN clip. The pack function lays
    // the items out; an empty one leaves the list's own. The strategy must
    // outlive the list's use of it.
    void Display(ZebSelectListStrategy* strategy, IUIList::PackFunction pack, SortFunction sort);
    // Plays TRANSITION_IN backwards and hides the widget when it has ended
    // (at once without that clip).
    void Hide();
    // Each controllable Zeb of the save, in the save's order, that the
    // strategy keeps gets the item the strategy makes; the items are
    // ordered by `sort`, or by ZebCompare without one.
    void PopulateList(ZebSelectListStrategy* strategy, SortFunction sort);
    // Appends an entry after the items the fill made (an entry that is no
    // Zeb); a null item adds nothing.
    void AddItem(std::shared_ptr<ZebSelectItem> item);
    // Repacks the list and selects its first item.
    void SelectFirstZeb();
    void SetSelectHandler(SelectHandler handler);

    // Closes the list without a pick, as its close button does.
    void Deselect();
    virtual bool IsEmpty() const { return m_Items.empty(); }
    // Whether Display showed the list and Hide has not yet hidden it.
    bool IsShown() const { return m_Shown; }
    const IUIList::PackFunction& GetPackFunction() const { return m_PackFunction; }
    // The layout's scrolling list; null when the layout has no SCROLL.
    IUIList* GetList() const { return m_List; }
    const std::shared_ptr<UIButton>& GetCloseButton() const { return m_CloseButton; }

    // The items without a Zeb first, then by the Zebs' names, character
    // code by character code, a name before the longer names it begins.
    static int ZebCompare(const ZebSelectItem& a, const ZebSelectItem& b);
    // The same over the list's nodes: a node that is no item goes first.
    static int ZebCompareNodes(const NodePtr& a, const NodePtr& b);

    // The items in the list's order.
    int GetItemCount() const { return int(m_Items.size()); }
    // The item at `index`; null outside the range.
    const ZebSelectItem* GetItem(int index) const;
    // Picks the item at `index`: its own action, then the select handler;
    // false outside the range.
    bool SelectItem(int index) const;

private:
    // A Zeb's item, in the list's order.
    void AddSortedItem(std::shared_ptr<ZebSelectItem> item);
    void SetListSortFunction();
    void OnItemPicked(const std::shared_ptr<ZebSelectItem>& item) const;

    // Not owned: the list belongs to the layout's tree.
    IUIList* m_List = nullptr;
    std::shared_ptr<UIButton> m_CloseButton;
    ZebSelectListStrategy* m_Strategy = nullptr;
    IUIList::PackFunction m_PackFunction;
    SortFunction m_Sort;
    SelectHandler m_SelectHandler;
    bool m_Shown = false;
    // The items in the order the list shows them, which the owner reads and
    // picks by position, also when the layout gives no list to show them.
    std::vector<std::shared_ptr<ZebSelectItem>> m_Items;
};

} // namespace qf::app
