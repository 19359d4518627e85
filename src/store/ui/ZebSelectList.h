// ZebSelectList: a list of Zeb selection items, from the shops, store screens
// and ads. A strategy decides which Zebs it shows and makes each item; the
// list keeps the items in the order of the Zebs it was given, so that its
// items can be read and picked. Its look comes with its subsystem.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebRecord;

// One Zeb of a selection list: the Zeb it shows, its localised subtitle, its
// single animation and what picking it does.
class ZebSelectItem {
public:
    // The item made from `layout` for the Zeb of the id.
    ZebSelectItem(const Symbol& zebId, const char* layout) : m_ZebID(zebId), m_Layout(layout ? layout : "") {}
    virtual ~ZebSelectItem() = default;

    // Shows the Zeb (portrait and name) with the subtitle's string.
    void Setup(const Symbol& zebId, const Symbol& subtitle)
    {
        m_ZebID = zebId;
        m_Subtitle = subtitle;
    }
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

    const Symbol& GetZebID() const { return m_ZebID; }
    const std::string& GetLayout() const { return m_Layout; }
    const Symbol& GetSubtitle() const { return m_Subtitle; }
    const Symbol& GetSingleAnimation() const { return m_SingleAnimation; }
    const Symbol& GetClickSound() const { return m_ClickSound; }

private:
    Symbol m_ZebID;
    std::string m_Layout;
    Symbol m_Subtitle;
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
    explicit ZebSelectList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZebSelectList() override;

    // Fills the list afresh: each of the Zebs the strategy keeps gets the
    // item the strategy makes (a null item is left out). The strategy must
    // outlive the list's use of it.
    void Display(ZebSelectListStrategy* strategy, const std::vector<const ZebRecord*>& zebs);
    // Closes the list without a pick: the strategy is told.
    void Deselect();
    virtual bool IsEmpty() const { return m_Items.empty(); }

    int GetItemCount() const { return int(m_Items.size()); }
    // The item at `index`; null outside the range.
    const ZebSelectItem* GetItem(int index) const;
    // Picks the item at `index`; false outside the range.
    bool SelectItem(int index) const;

private:
    ZebSelectListStrategy* m_Strategy = nullptr;
    std::vector<std::shared_ptr<ZebSelectItem>> m_Items;
};

} // namespace qf::app
