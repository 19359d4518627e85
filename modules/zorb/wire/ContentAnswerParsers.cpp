#include "zorb/wire/ContentAnswerParsers.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

namespace {

void NotParsedYet(int requestId)
{
    MTX_Events_Send_By_CRManager(Event_ServerError, requestId, Value::MakeText("-1"), false);
}

} // namespace

void FillOptionalRegistrationFields(const Value&, int requestId, int) { NotParsedYet(requestId); }
void FillGetGameInfo(const Value&, int requestId, int) { NotParsedYet(requestId); }
void FillGetGamesOwned(const Value&, int requestId, int) { NotParsedYet(requestId); }
void FillLogoMessages(const Value&, int requestId, int) { NotParsedYet(requestId); }
void FillFeedItems(const Value&, int requestId, int, bool) { NotParsedYet(requestId); }

} // namespace zorb
