// Type tests along an action's chain of parent actions.
#include "definitions/Action.h"

#include "definitions/ActionFactory.h"

namespace qf::app {

bool Action::IsType(const Symbol& symbol) const
{
    const Action* current = this;
    for (int steps = 0;; ++steps) {
        if (current->m_Symbol == symbol || current->m_Parent == symbol)
            return true;
        if (steps == kMaxParentSteps || current->m_Parent == current->m_Symbol)
            return false;
        const ActionFactory* factory = ActionFactory::m_Instance;
        current = factory ? factory->GetAction(current->m_Parent) : nullptr;
        if (!current)
            return false;
    }
}

} // namespace qf::app
