// The pointer tracking of screen layers.
#include "toolkit/GestureProcessor.h"

#include "qf/PointerEvent.h"

namespace qf::app {

GestureProcessor::GestureProcessor() = default;

GestureProcessor::~GestureProcessor() = default;

bool GestureProcessor::OnEvent(const Event& event)
{
    if (event.m_Type < EventPointerPress || event.m_Type > EventPointerCancel)
        return false;
    const auto& pointer = static_cast<const PointerEvent&>(event);
    switch (event.m_Type) {
    case EventPointerPress:
        m_Pointers[pointer.m_Pointer] = PointerPosition{pointer.m_X, pointer.m_Y};
        break;
    case EventPointerMove:
        if (auto found = m_Pointers.find(pointer.m_Pointer); found != m_Pointers.end())
            found->second = PointerPosition{pointer.m_X, pointer.m_Y};
        break;
    default:
        m_Pointers.erase(pointer.m_Pointer);
        break;
    }
    return false;
}

void GestureProcessor::OnUpdate(const Timestep& timestep)
{
    (void)timestep;
}

} // namespace qf::app
