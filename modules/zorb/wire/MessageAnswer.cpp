#include "zorb/wire/MessageAnswer.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

void HandleMessageAnswer(const Value*, int, int requestId)
{
    MTX_Events_Send_By_CRManager(Event_ServerError, requestId, Value::MakeText("-1"), false);
}

} // namespace zorb
