// What the character-creation and edit-Zeb screens share in ordering their
// layers and menu widgets.
#pragma once

#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"
#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::app {

inline bool IsMenuInTransition(const std::shared_ptr<MenuWidget>& widget)
{
    if (!widget)
        return false;
    const int32_t state = widget->GetMenuState();
    return state == MenuWidget::MenuStateTransitionIn || state == MenuWidget::MenuStateTransitionOut;
}

// Moves `layer` out of whatever stack holds it and puts it directly above
// or below `anchor`.
inline void PlaceLayerBeside(LayerStack& stack, Layer& anchor, const std::shared_ptr<Layer>& layer, bool above)
{
    if (!layer)
        return;
    if (LayerStack* holder = layer->GetStack())
        holder->Remove(layer);
    if (above)
        stack.InsertAbove(anchor, layer);
    else
        stack.InsertBelow(anchor, layer);
}

} // namespace qf::app
