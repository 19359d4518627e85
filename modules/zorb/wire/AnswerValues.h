// What every answer handler reads from a decoded answer and how it sends
// an event that a chained request may be waiting for.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

// To the chained requests waiting for it, else to the owner.
inline void SendChainFirst(int event, int requestId, const Value& data)
{
    MTX_Events_Send_By_CRManager(event, requestId, data, false);
}

// A key of an answer that may not have been JSON (null).
inline const Value* AnswerField(const Value* answer, const char* key)
{
    return answer ? answer->Find(key) : nullptr;
}

} // namespace zorb
