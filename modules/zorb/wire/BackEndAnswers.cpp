#include "zorb/wire/BackEndAnswers.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

int SocialResponse_CallBack(int /*state*/, const std::string&, int, int requestId)
{
    MTX_Events_Send_By_CRManager(Event_ServerError, requestId, Value::MakeText("-1"), false);
    return 0;
}

} // namespace zorb
