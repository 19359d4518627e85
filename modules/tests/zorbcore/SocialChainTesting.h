// Readers of what a social chain sent, for the chains' tables.
#pragma once

#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ValueJson.h"

#include "TestSupport.h"
#include "ZorbChainHarness.h"

#include <cstdlib>
#include <filesystem>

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

// A chain that says when the manager let it go.
template <class Chain>
struct ReleaseWatched : Chain {
    explicit ReleaseWatched(bool& released) : m_Released(released) {}
    ~ReleaseWatched() override { m_Released = true; }
    bool& m_Released;
};

// Scripts the answers of a fixture folder: "core-<state>.json" for the wire,
// "module-<Request>.json" for the social module, each one answer
// ({"event", "data"}) given to every request, or a list taken in order.
// False when a file is not such JSON.
inline bool LoadChainFixture(ZorbChainHarness& chains, const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".json")
            continue;
        zorb::Value parsed;
        if (!zorb::ParseJson(zt::ReadFile(entry.path().string()), parsed))
            return false;
        std::deque<FakeZorbSocial::Answer> answers;
        auto take = [&answers](const zorb::Value& answer) {
            const zorb::Value* event = answer.Find("event");
            const zorb::Value* data = answer.Find("data");
            answers.push_back({event ? event->AsInt(0) : 0, data ? *data : zorb::Value()});
        };
        if (parsed.IsArray()) {
            for (const zorb::Value& answer : parsed.Elements())
                take(answer);
        } else {
            take(parsed);
        }
        if (name.rfind("core-", 0) == 0) {
            const int state = std::atoi(name.c_str() + 5);
            if (parsed.IsArray()) {
                for (const auto& answer : answers)
                    chains.core.wire.answersInOrder[state].push_back({answer.event, answer.data});
            } else {
                chains.core.wire.answers[state] = {answers.front().event, answers.front().data};
            }
        } else if (name.rfind("module-", 0) == 0) {
            // One answer serves every request of the name.
            if (!parsed.IsArray())
                answers.resize(8, answers.front());
            chains.social.answers[name.substr(7)] = answers;
        }
    }
    return true;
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
