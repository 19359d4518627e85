// Selection of list items: the modes with their handler order and sound, mode changes,
// removal, items that share an identifier, and clicks that arrive through the items.
#include "toolkit/UIListSelector.h"

#include "toolkit/UIListItem.h"

#include "ListTestSupport.h"
#include "RecordingSoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {


std::shared_ptr<UIListItem> MakeSelectorItem(const char* name)
{
    return zt::MakeTestListItem(name, 10.0f, 10.0f);
}

// Counts click handlers of any owner by walking the item's handler list, so a handler registered
// twice would show up as 2.
size_t SelectorClickHandlerCount(const UIListItem& item)
{
    size_t count = 0;
    for (const UIButton::ButtonEventHandler& handler : item.GetHandlers())
        count += handler.m_Event == UIButton::ButtonEventClick ? 1 : 0;
    return count;
}

// A selector over items A, B and C that writes every handler call and sound, in order, into
// one log: "+A" selected, "-A" deselected, "sound".
struct SelectorRig {
    explicit SelectorRig(ListSelectionMode mode) : m_Selector(Symbol("LIST"))
    {
        // Set before the items are added, because the selector attaches click handlers at that
        // point and by the mode of that moment.
        m_Selector.SetSelectionMode(mode);
        m_Selector.SetSelectionSound(Symbol("SOUND_UI_SELECT"));
        // Both handlers capture the rig's address. The rig cannot be copied, since the selector it
        // holds cannot, so the address stays good for the selector's life.
        m_Selector.SetSelectHandler([this](const Symbol& list, const std::shared_ptr<UIListItem>& item) {
            EXPECT_EQ(list, Symbol("LIST"));
            Note();
            m_Log.push_back(std::string("+") + item->GetIdentifier().c_str());
        });
        m_Selector.SetDeselectHandler([this](const Symbol&, const std::shared_ptr<UIListItem>& item) {
            Note();
            m_Log.push_back(std::string("-") + item->GetIdentifier().c_str());
        });
        for (const char* name : {"A", "B", "C"}) {
            m_Items.push_back(MakeSelectorItem(name));
            m_Selector.AddListItem(m_Items.back());
        }
    }

    // Writes the sounds played since the last entry.
    void Note()
    {
        // Sounds are recorded apart from the handler calls, so their place in the log is worked
        // out from counts. After a click on A and then on B, the call for "-A" finds one sound
        // played and none seen, and writes "sound" before "-A".
        for (size_t i = m_SoundsSeen; i < m_Sounds.m_Played.size(); ++i)
            m_Log.push_back("sound");
        m_SoundsSeen = m_Sounds.m_Played.size();
    }

    std::vector<std::string> Take()
    {
        // The selection sound comes after the handler, so the last one has no later entry to bring
        // it into the log; it is picked up here.
        Note();
        std::vector<std::string> log;
        // Leaves the log empty, so the next call returns just what happened since this one.
        log.swap(m_Log);
        return log;
    }

    // A click as the item delivers it: every click handler it holds.
    void Click(int index) { m_Items[static_cast<size_t>(index)]->OnClick(); }

    // Reads the items' own flags, not the selector's list, and in item order: selecting C and then
    // A still gives "AC". Items the selector has forgotten are included.
    std::string Selected() const
    {
        std::string names;
        for (const auto& item : m_Items)
            names += item->IsSelected() ? item->GetIdentifier().c_str() : "";
        return names;
    }

    // Declared before the selector, so it is built first and destroyed last, and is there for as
    // long as the selector can play a sound.
    sound::RecordingSoundManager m_Sounds;
    UIListSelector m_Selector;
    std::vector<std::shared_ptr<UIListItem>> m_Items;
    std::vector<std::string> m_Log;
    size_t m_SoundsSeen = 0;
};

TEST(UIListSelector, ClicksSelectByModeWithHandlersInOrderAndTheSoundLast)
{
    struct Case {
        const char* m_Name;
        ListSelectionMode m_Mode;
        std::vector<int> m_Clicks;
        std::vector<std::string> m_Log;
        std::string m_Selected;
    };
    // The second exclusive case logs one sound for two clicks, because the repeated selection
    // returns before anything is deselected. In the first, "-A" stands before "+B": the old item
    // is dropped before the new one is marked.
    const Case cases[] = {
        {"exclusive: a second item deselects the first", ListSelectionModeExclusive, {0, 1},
         {"+A", "sound", "-A", "+B", "sound"}, "B"},
        {"exclusive: the selected item again changes nothing", ListSelectionModeExclusive, {0, 0}, {"+A", "sound"}, "A"},
        {"toggle: each click flips one item, the sound only on selection", ListSelectionModeToggle, {0, 2, 0},
         {"+A", "sound", "+C", "sound", "-A"}, "C"},
        {"none: clicks select nothing", ListSelectionModeNone, {0, 1}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        SelectorRig rig(c.m_Mode);
        for (int click : c.m_Clicks)
            rig.Click(click);
        EXPECT_EQ(rig.Take(), c.m_Log);
        EXPECT_EQ(rig.Selected(), c.m_Selected);
        // The names have one letter, so the length of the string is the number of selected items.
        // This checks the selector's list against the items' flags.
        EXPECT_EQ(rig.m_Selector.GetSelectedCount(), c.m_Selected.size());
    }
}

TEST(UIListSelector, ItemsGetOneClickHandlerUnlessTheModeIsNone)
{
    struct Case {
        ListSelectionMode m_Mode;
        size_t m_Handlers;
    };
    for (const Case& c : {Case{ListSelectionModeNone, 0}, Case{ListSelectionModeExclusive, 1},
                          Case{ListSelectionModeToggle, 1}}) {
        UIListSelector selector(Symbol("LIST"));
        selector.SetSelectionMode(c.m_Mode);
        auto item = MakeSelectorItem("A");
        selector.AddListItem(item);
        // The same item is added a second time on purpose: its handler must be replaced, not
        // doubled, or one click would toggle the item twice and change nothing.
        selector.AddListItem(item);
        EXPECT_EQ(SelectorClickHandlerCount(*item), c.m_Handlers) << c.m_Mode;
    }
}

TEST(UIListSelector, SwitchingToExclusiveOrNoneDeselectsAllButToggleKeeps)
{
    struct Case {
        ListSelectionMode m_NewMode;
        std::vector<std::string> m_Log;
        std::string m_Selected;
    };
    // The deselect calls come in the order of selection, A and then C, and no sound follows them.
    const Case cases[] = {
        {ListSelectionModeExclusive, {"-A", "-C"}, ""},
        {ListSelectionModeNone, {"-A", "-C"}, ""},
        {ListSelectionModeToggle, {}, "AC"},
    };
    for (const Case& c : cases) {
        SelectorRig rig(ListSelectionModeToggle);
        rig.Click(0);
        rig.Click(2);
        // Discards the entries of the two setup clicks, so the log below holds the mode change
        // alone.
        rig.Take();
        rig.m_Selector.SetSelectionMode(c.m_NewMode);
        EXPECT_EQ(rig.Take(), c.m_Log) << c.m_NewMode;
        EXPECT_EQ(rig.Selected(), c.m_Selected) << c.m_NewMode;
        EXPECT_EQ(rig.m_Selector.GetSelectionMode(), c.m_NewMode);
    }
}

TEST(UIListSelector, ExclusiveSelectionSkipsDisabledItemsAndUnknownIdentifiersDeselect)
{
    SelectorRig rig(ListSelectionModeExclusive);
    rig.m_Selector.ExclusivelySelectItem(Symbol("A"));
    // B is disabled while A is selected; the refused selection must leave A in place, not clear
    // it.
    rig.m_Items[1]->SetEnabled(false);
    rig.m_Selector.ExclusivelySelectItem(Symbol("B"));
    EXPECT_EQ(rig.Selected(), "A");
    // Toggling does not look at the enabled state.
    rig.m_Selector.ToggleItemSelection(Symbol("B"));
    EXPECT_EQ(rig.Selected(), "B");
    rig.Take();

    rig.m_Selector.ExclusivelySelectItem(Symbol("MISSING"));
    EXPECT_EQ(rig.Take(), (std::vector<std::string>{"-B"}));
    rig.m_Selector.ExclusivelySelectItem(Symbol("A"));
    // A default symbol is not looked up; in exclusive mode it clears the selection just as an
    // unknown name does.
    rig.m_Selector.ExclusivelySelectItem(Symbol());
    EXPECT_EQ(rig.Take(), (std::vector<std::string>{"+A", "sound", "-A"}));

    // In toggle mode an unknown identifier changes nothing, and a selection keeps the others.
    SelectorRig toggle(ListSelectionModeToggle);
    toggle.m_Selector.ExclusivelySelectItem(Symbol("A"));
    toggle.m_Selector.ExclusivelySelectItem(Symbol("MISSING"));
    toggle.m_Selector.ExclusivelySelectItem(Symbol("B"));
    EXPECT_EQ(toggle.Selected(), "AB");
    // With several items selected, the one selected first is returned, here A.
    EXPECT_EQ(toggle.m_Selector.GetSelectedItem(), toggle.m_Items[0]);
}

TEST(UIListSelector, RemovalUnselectsWithoutHandlersAndKeepsTheClickHandler)
{
    SelectorRig rig(ListSelectionModeExclusive);
    rig.Click(1);
    rig.Take();
    rig.m_Selector.RemoveListItem(rig.m_Items[1]);
    EXPECT_TRUE(rig.Take().empty());
    EXPECT_FALSE(rig.m_Items[1]->IsSelected());
    EXPECT_FALSE(rig.m_Selector.HasItem(Symbol("B")));
    EXPECT_FALSE(rig.m_Selector.HasSelectedItem());
    // The handler is still attached, so the click below does reach the selector and is dropped
    // there for want of the name.
    EXPECT_EQ(SelectorClickHandlerCount(*rig.m_Items[1]), 1u);
    // Its clicks now name an identifier the selector does not hold: nothing happens.
    rig.Click(1);
    EXPECT_TRUE(rig.Take().empty());
    rig.m_Selector.RemoveListItem(Symbol("MISSING"));
    EXPECT_EQ(rig.m_Selector.GetItemCount(), 2u);

    rig.Click(0);
    rig.Take();
    rig.m_Selector.Clear();
    EXPECT_TRUE(rig.Take().empty());
    // The item keeps its selected look because clearing does not touch the items. Code that uses
    // the item again must reset it; adding it to a selector does so.
    EXPECT_TRUE(rig.m_Items[0]->IsSelected());
    EXPECT_EQ(rig.m_Selector.GetItemCount(), 0u);
    EXPECT_FALSE(rig.m_Selector.FindListItem(Symbol("A")));
}

TEST(UIListSelector, TwoItemsWithOneIdentifierKeepTheSecond)
{
    UIListSelector selector(Symbol("LIST"));
    auto first = MakeSelectorItem("SAME");
    auto second = MakeSelectorItem("SAME");
    selector.AddListItem(first);
    selector.AddListItem(second);
    EXPECT_EQ(selector.GetItemCount(), 1u);
    EXPECT_EQ(selector.FindListItem(Symbol("SAME")), second);
    // The name leads to the item added last. The first was pushed out of the map by the second and
    // is not marked.
    selector.SelectItem(Symbol("SAME"));
    EXPECT_TRUE(second->IsSelected());
    EXPECT_FALSE(first->IsSelected());
}

TEST(UIListSelector, ClickAfterTheSelectorIsGoneReachesNothing)
{
    auto item = MakeSelectorItem("A");
    {
        UIListSelector selector(Symbol("LIST"));
        selector.AddListItem(item);
    }
    // Makes sure that the click below really runs a handler; without one the test would pass for
    // the wrong reason.
    ASSERT_EQ(SelectorClickHandlerCount(*item), 1u);
    item->OnClick();
    EXPECT_FALSE(item->IsSelected());
}

} // namespace
} // namespace qf::app
