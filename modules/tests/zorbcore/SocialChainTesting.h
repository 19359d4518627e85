// Readers of what a social chain sent, for the chains' tables.
#pragma once

#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialEntries.h"

#include "ZorbChainHarness.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zt {

inline zorb::Value TextsValue(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    zorb::Value dictionary = zorb::Value::MakeDictionary();
    for (const auto& [key, text] : entries)
        dictionary.SetText(key, text);
    return dictionary;
}

// Social authentication as the last start of the platform asked for it;
// tests that switch it off call `zorb::ResetSocialEntries()` when done.
inline void SetSocialAuthentication(bool enabled)
{
    zorb::ResetSocialEntries();
    if (enabled)
        return;
    // Started while a log-in runs, the platform starts no automatic log-in.
    zorb::SetIsLoggingIn(true);
    zorb::StartVelora(false);
    zorb::SetIsLoggingIn(false);
}

// An identity log-in's answer: the user and the renewed encrypted token.
inline zorb::Value LoginAnswer(const char* nodusId, const char* confluoId, const char* token)
{
    zorb::Value user = zorb::Value::MakeDictionary();
    user.SetText("nodusId", nodusId);
    user.SetText("vnmobileUserId", confluoId);
    zorb::Value answer = zorb::Value::MakeDictionary();
    answer.Set("userInfo", std::move(user));
    answer.SetText("encryptedToken", token);
    return answer;
}

// The events sent under `requestId`, in order.
inline std::vector<int> EventsUnder(const ZorbChainHarness& chains, int requestId)
{
    std::vector<int> events;
    for (const auto& event : chains.core.sink.events)
        if (event.requestId == requestId)
            events.push_back(event.event);
    return events;
}

// The data of the first event under `requestId`; an empty value when none.
inline zorb::Value DataUnder(const ZorbChainHarness& chains, int requestId)
{
    for (const auto& event : chains.core.sink.events)
        if (event.requestId == requestId)
            return event.data;
    return {};
}

// Starts the chain through `start`, runs until every chain ended and
// answers the events sent under its id.
template <class Start>
std::vector<int> RunChain(ZorbChainHarness& chains, Start start, int* requestId = nullptr)
{
    int id = start();
    if (requestId)
        *requestId = id;
    chains.RunUntilChainsEnd();
    return EventsUnder(chains, id);
}

} // namespace zt
