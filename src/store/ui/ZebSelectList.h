// ZebSelectList: a list of Zeb selection items, from the shops, store screens
// and ads. A strategy decides which of the household's Zebs it shows and
// makes each item; the list keeps the items in their sorted order, so that
// they can be read and picked. Its look comes with its subsystem.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/IUIList.h"
#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebRecord;

// One Zeb of a selection list: the Zeb it shows (its id and name), its
// subtitle, its single animation and what picking it does.
class ZebSelectItem {
public:
    // The item made from `layout` under the identifier (a Zeb's id, or the
    // name of an item that is no Zeb); it shows no Zeb until Setup.
    ZebSelectItem(const Symbol& identifier, const char* layout)
        : m_Identifier(identifier), m_Layout(layout ? layout : "")
    {
    }
    virtual ~ZebSelectItem() = default;

    // Shows the Zeb (portrait and name) with the subtitle text.
    void Setup(const ZebRecord& zeb, const std::wstring& subtitle);
    // The same with the localised text of a string id.
    void Setup(const ZebRecord& zeb, const Symbol& subtitleId);
    void SetSingleAnimation(const Symbol& animation) { m_SingleAnimation = animation; }
    // What picking the item does, after its click sound.
    void SetOnSelected(std::function<void()> onSelected, const Symbol& clickSound)
    {
        m_OnSelected = std::move(onSelected);
        m_ClickSound = clickSound;
    }
    // Picks the item; nothing without a handler.
    void Select() const
    {
        if (m_OnSelected)
            m_OnSelected();
    }

    const Symbol& GetIdentifier() const { return m_Identifier; }
    // Whether Setup gave the item a Zeb, and the Zeb's id and name.
    bool HasZeb() const { return m_HasZeb; }
    const Symbol& GetZebID() const { return m_ZebID; }
    const std::wstring& GetZebName() const { return m_ZebName; }
    const std::string& GetLayout() const { return m_Layout; }
    const std::wstring& GetSubtitle() const { return m_Subtitle; }
    const Symbol& GetSingleAnimation() const { return m_SingleAnimation; }
    const Symbol& GetClickSound() const { return m_ClickSound; }

private:
    Symbol m_Identifier;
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
    virtual bool ZebShouldBeInList(const ZebRecord& zeb) = 0;
    virtual void OnDeselectZebList() = 0;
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

    // Fills the list afresh and shows it: each controllable Zeb of the save,
    // in the save's order, that the strategy keeps gets the item the strategy
    // makes (a null item is left out); the items are ordered by `sort`, or by
    // the Zebs' names without one. The pack function lays the items out; an
    // empty one leaves the list's own. The strategy must outlive the list's
    // use of it.
    void Display(ZebSelectListStrategy* strategy, IUIList::PackFunction pack, SortFunction sort);
    void SetSelectHandler(SelectHandler handler) { m_SelectHandler = std::move(handler); }
    // Appends an item after those Display made (an entry that is no Zeb);
    // a null item is left out.
    void AddItem(std::shared_ptr<ZebSelectItem> item)
    {
        if (item)
            m_Items.push_back(std::move(item));
    }
    // Closes the list without a pick: the strategy is told.
    void Deselect();
    virtual bool IsEmpty() const { return m_Items.empty(); }
    bool IsShown() const { return m_Shown; }
    const IUIList::PackFunction& GetPackFunction() const { return m_PackFunction; }

    // The items without a Zeb first, then by the Zebs' names, character
    // code by character code, a name before the longer names it begins.
    static int ZebCompare(const ZebSelectItem& a, const ZebSelectItem& b);

    int GetItemCount() const { return int(m_Items.size()); }
    // The item at `index`; null outside the range.
    const ZebSelectItem* GetItem(int index) const;
    // Picks the item at `index`: its own action, then the select handler;
    // false outside the range.
    bool SelectItem(int index) const;

private:
    ZebSelectListStrategy* m_Strategy = nullptr;
    IUIList::PackFunction m_PackFunction;
    SelectHandler m_SelectHandler;
    bool m_Shown = false;
    std::vector<std::shared_ptr<ZebSelectItem>> m_Items;
};

} // namespace qf::app
