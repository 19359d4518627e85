// The texts meant for the player ("userMessage") that answers carried, kept
// per request id until the request's event has been delivered, so that its
// receiver can still show them. Main thread only, like the rest of the core.
#pragma once

#include "zorb/core/Value.h"

#include <cstddef>

namespace zorb {

class ErrorMessageLog {
public:
    static ErrorMessageLog& getInstance();

    // Keeps `message` under the request id, replacing an older one; a
    // missing (null) message is not kept and is logged.
    void logMessage(const Value& message, int requestId);
    // The id's message; null when it has none.
    const Value* getMessage(int requestId) const;
    void removeMessage(int requestId)
    {
        // Every event delivered asks; most requests never logged a message.
        if (mRequestIdMessageMap.Size() != 0)
            removeLoggedMessage(requestId);
    }
    // A copy of the whole map: request id (decimal text) to message.
    Value getAllMessages() const { return mRequestIdMessageMap; }
    size_t getNumMessages() const { return mRequestIdMessageMap.Size(); }

private:
    void removeLoggedMessage(int requestId);

    Value mRequestIdMessageMap = Value::MakeDictionary();
};

} // namespace zorb
