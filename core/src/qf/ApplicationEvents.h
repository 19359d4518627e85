// The notices the application sends down its layer stack as it is
// activated, deactivated, suspended and resumed.
#pragma once

#include "qf/Event.h"

namespace qf {

using AppActivateEvent = BaseEvent<EventAppActivate, _AppActivateEventName>;
using AppDeactivateEvent = BaseEvent<EventAppDeactivate, _AppDeactivateEventName>;
using AppSuspendEvent = BaseEvent<EventAppSuspend, _AppSuspendEventName>;
using AppResumeEvent = BaseEvent<EventAppResume, _AppResumeEventName>;

} // namespace qf
