// The circular context menu's entries.
#include "contextmenus/CircularContextMenu.h"

#include <utility>

namespace qf::app {

// Appends entries to the menu's one list and hands each back by reference for further setup. The
// text-label, confirmation and switch forms all go through the label-and-icon or the action form,
// so an entry's index is its place in the order of adding. The list holds pointers, so a returned
// reference survives later additions, but not Empty().
ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const Symbol& label, const Symbol& icon,
                                              bool flag)
{
    m_Items.push_back(std::make_unique<ContextMenuItem>(std::move(onChosen), label, icon));
    m_Items.back()->SetForceGroup(flag);
    return *m_Items.back();
}

ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const Action* action)
{
    m_Items.push_back(std::make_unique<ContextMenuItem>(std::move(onChosen), action));
    return *m_Items.back();
}

ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const String& labelText,
                                              const Symbol& icon, bool flag)
{
    // The empty symbol keeps the string id at 0, which leaves the text as the entry's only label.
    ContextMenuItem& item = AddItem(std::move(onChosen), Symbol(), icon, flag);
    item.SetLabelText(labelText);
    return item;
}

ContextMenuItem& CircularContextMenu::AddItemWithConfirmation(const Symbol& header, const String& text,
                                                              std::function<void()> onChosen, const Action* action)
{
    ContextMenuItem& item = AddItem(std::move(onChosen), action);
    item.SetConfirmation(header, text);
    return item;
}

// ---- context menus: the entry that makes a person the controlled one ----
ContextMenuItem& CircularContextMenu::AddSwitchZebItem(std::function<void()> onChosen)
{
    ContextMenuItem& item = AddItem(std::move(onChosen), Symbol(), Symbol(), false);
    item.SetSwitchZeb(true);
    return item;
}

const ContextMenuItem* CircularContextMenu::GetItem(int index) const
{
    // Tested before the cast to size_t, which would turn -1 into a huge index; with three entries,
    // 0 to 2 pass.
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_Items[static_cast<size_t>(index)].get();
}

} // namespace qf::app
