// The social info object's answers to its agents.
#include "zorb/core/Social_Info.h"

#include "zorb/core/ChainedRequest.h"

namespace zorb {

void Social_Info::contactsFetched(const Value& contacts)
{
    Value data = Value::MakeDictionary();
    data.Set("contactsList", contacts);
    MTX_Events_Send_Delayed(240, requestId, data, true);
}

void Social_Info::contactsFetchedError(const Value& error)
{
    MTX_Events_Send_Delayed(241, requestId, error, true);
}

} // namespace zorb
