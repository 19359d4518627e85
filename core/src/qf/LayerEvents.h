// The notices a layer stack sends a layer about its place in the stack, and
// the resize notice a layer sends itself when its size is set.
#pragma once

#include "qf/Event.h"

namespace qf {

using LayerExposeEvent = BaseEvent<EventLayerExpose, _LayerExposeEventName>;
using LayerUnexposeEvent = BaseEvent<EventLayerUnexpose, _LayerUnexposeEventName>;
using LayerInsertEvent = BaseEvent<EventLayerInsert, _LayerInsertEventName>;
using LayerRemoveEvent = BaseEvent<EventLayerRemove, _LayerRemoveEventName>;

class LayerResizeEvent : public BaseEvent<EventLayerResize, _LayerResizeEventName> {
public:
    LayerResizeEvent(int32_t width, int32_t height) : m_Width(width), m_Height(height) {}

    int32_t m_Width;
    int32_t m_Height;
};

} // namespace qf
