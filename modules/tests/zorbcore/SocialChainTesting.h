// Readers of what a social chain sent, for the chains' tables.
#pragma once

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

// A chain that says when the manager let it go.
template <class Chain>
struct ReleaseWatched : Chain {
    explicit ReleaseWatched(bool& released) : m_Released(released) {}
    ~ReleaseWatched() override { m_Released = true; }
    bool& m_Released;
};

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
