// One entry of a circular context menu.
#include "contextmenus/ContextMenuItem.h"

#include <utility>

namespace qf::app {

// Builds an entry from either a label and icon or an action, and runs its callback when chosen.
ContextMenuItem::ContextMenuItem(std::function<void()> onChosen, const Symbol& label, const Symbol& icon)
    : m_OnChosen(std::move(onChosen))
    , m_Label(label)
    , m_Icon(icon)
{
}

ContextMenuItem::ContextMenuItem(std::function<void()> onChosen, const Action* action)
    : m_OnChosen(std::move(onChosen))
    , m_Action(action)
{
}

void ContextMenuItem::Choose() const
{
    // Calling an empty std::function throws, so an entry made without a callback is skipped.
    if (m_OnChosen)
        m_OnChosen();
}

} // namespace qf::app
