// The process's store of messages for the player, keyed by request id.
#include "zorb/core/ErrorMessageLog.h"

#include "zorb/core/CoreRoutines.h"

namespace zorb {

ErrorMessageLog& ErrorMessageLog::getInstance()
{
    static ErrorMessageLog log;
    return log;
}

void ErrorMessageLog::logMessage(const Value& message, int requestId)
{
    if (message.IsNull()) {
        PRINT_LOG("Attempt to log nil error message!");
        return;
    }
    mRequestIdMessageMap.Set(IntToNSString(requestId), message);
}

const Value* ErrorMessageLog::getMessage(int requestId) const
{
    return mRequestIdMessageMap.Find(IntToNSString(requestId));
}

void ErrorMessageLog::removeLoggedMessage(int requestId)
{
    mRequestIdMessageMap.Remove(IntToNSString(requestId));
}

} // namespace zorb
