// The result codes' texts.
#include "network/nimbox/RequestResult.h"

namespace qf::app::nimbox {

// Gives texts for result codes and decimal texts for 64-bit integers. The code comes in as a plain
// integer, so a value outside the known ones, such as 6, gets the default text and the result is
// never null. The texts are string literals: valid for the whole run and not to be freed.
const char* RequestResult_ToCString(int32_t result)
{
    switch (result) {
    case RequestResult_Success:
        return "Generic success.";
    case RequestResult_Failure:
        return "Generic failure.";
    case RequestResult_NotUnderstood:
        return "The request was not understood by the server. Indicates a problem with game code.";
    case RequestResult_InvalidToken:
        return "The subrequest was unable to authenticate with the given token, retry with a valid token.";
    case RequestResult_NeedsAuthentication:
        return "The subrequest requires authentication. Ensure that an authenticate subrequest precedes this one.";
    case RequestResult_NeedsTrustedAuthentication:
        return "The subrequest requires trusted authentication. Retry with different authentication types.";
    case RequestResult_NotExecuted:
        return "A subrequest was not executed because the bulk request failed.";
    case RequestResult_InProgress:
        return "The request is in progress.";
    default:
        return "Unrecognized nimbox::RequestResult!";
    }
}

// Returns a std::string by value, so keep it alive while using a pointer from its c_str().
std::string LongLongToCString(int64_t value)
{
    return std::to_string(value);
}

} // namespace qf::app::nimbox
