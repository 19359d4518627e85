// The social info object's answers to its agents.
#include "zorb/core/Social_Info.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreRoutines.h"

namespace zorb {

void Social_Info::setPostParams(const Value& params)
{
    std::string text;
    for (const auto& [key, value] : params.Entries()) {
        // A value that is neither text nor a number keeps its key and sends nothing for it, as in
        // "flag=&", while the number 3 gives "count=3&".
        const std::string plain = value.IsText() ? value.AsText() : value.IsNumber() ? IntToNSString(value.AsInt()) : "";
        text += key + "=" + stringURLEncode(plain) + "&";
    }
    // The finished text replaces that of an earlier call, so parameters do not pile up from one
    // request to the next.
    postParamsData = std::move(text);
}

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
