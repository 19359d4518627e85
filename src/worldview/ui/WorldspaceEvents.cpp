// The names of the world-anchored widgets' events.
#include "worldview/ui/WorldspaceEvents.h"

namespace qf::app {

const wchar_t _PlayUISoundEventName[] = L"PlayUISoundEvent";
const wchar_t _SlotMachineEventName[] = L"SlotMachineEvent";

} // namespace qf::app
