// The SDK's HTTP interface to its web services: for every core state the
// service, path and query, method, headers and body of its request, built
// from the user info, the social info, the request's parameters and the
// content settings. Main thread only.
#pragma once

#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// The SDK's version as its services know it.
inline constexpr const char* kSdkVersion = "4.5.9";

// One request as the queue carries it.
struct PreparedRequest {
    std::string url;
    std::string method = "GET";
    // Only a POST carries one (a PUT of the back-end's custom request too).
    std::optional<Value::Bytes> body;
    Value headers = Value::MakeDictionary();
    int moduleId = 0;
    int moduleState = 0;
};

// The request of `state` with the request's parameters (`requestParams`)
// and, for purchases and restores, the purchase's "itemPrice" and
// "localCurrency"; nothing for a state without a request. The common
// headers are added.
std::optional<PreparedRequest> BuildRequest(int state, const Value& params, const Value* purchaseInfo);

// `PrepareAndQueueRequest`: builds the controller's current state's request
// under `requestId`, empties `requestParams` and queues it. A state without
// a request queues nothing; its caller gets the state's error event with
// "-1" so that it is not left waiting.
void PrepareAndQueueRequestForCurrentState(int requestId, const Value* purchaseInfo);

// The body of the telemetry post (state 1): the sender's fields and up to
// `eventsToPost` stored events, which then becomes the number sent (the
// events held in memory are moved to the store first).
std::string GetEventsData();

} // namespace zorb
