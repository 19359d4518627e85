#include "zorb/wire/DirectorAnswer.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

bool IsDirectorState(int state)
{
    switch (state) {
    case MTX_STATE_GETHWID:
    case MTX_STATE_GETSELLIDSTATUS:
    case MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES:
    case MTX_STATE_ADTRACK_GET_STATUS:
    case MTX_STATE_ADTRACK_POST_EVENTS:
        return true;
    default:
        return false;
    }
}

void HandleDirectorAnswer(int, const Value*, int, int requestId)
{
    MTX_Events_Send_By_CRManager(Event_ServerError, requestId, Value::MakeText("-1"), false);
}

} // namespace zorb
