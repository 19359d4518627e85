// The circular context menu's entries.
#include "contextmenus/ui/CircularContextMenu.h"

#include <utility>

namespace qf::app {

ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const Symbol& label, const Symbol& icon,
                                              bool /*flag*/)
{
    m_Items.push_back(std::make_unique<ContextMenuItem>(std::move(onChosen), label, icon));
    return *m_Items.back();
}

ContextMenuItem& CircularContextMenu::AddItem(std::function<void()> onChosen, const Action* action)
{
    m_Items.push_back(std::make_unique<ContextMenuItem>(std::move(onChosen), action));
    return *m_Items.back();
}

const ContextMenuItem* CircularContextMenu::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_Items[static_cast<size_t>(index)].get();
}

} // namespace qf::app
