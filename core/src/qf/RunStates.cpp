// The run states: one atomic value each, so that reports cost nothing; the
// places asked for under a lock, which a game that nobody asks never takes.
#include "qf/RunStates.h"

#include <atomic>
#include <map>
#include <mutex>

namespace qf {

namespace {

// Static storage starts every flag false and every count at zero. The enum value is the index, so
// the setters and getters check its range first.
std::atomic<bool> s_RunStatesHeld[RunStates::kStateCount];
std::atomic<uint64_t> s_RunStatesCounted[RunStates::kCountedCount];

struct RunStatesPlace {
    bool m_Shown = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    bool m_Idle = false;
};
// Guards the map and its entries. The flag below is written only under this lock but read without
// it.
std::mutex s_RunStatesPlacesLock;
std::map<std::string, RunStatesPlace> s_RunStatesPlaces;
std::atomic<bool> s_RunStatesPlacesAsked {false};

} // namespace

void RunStates::Set(State state, bool holds)
{
    if (state >= 0 && state < kStateCount)
        s_RunStatesHeld[state].store(holds);
}

bool RunStates::Holds(State state)
{
    return state >= 0 && state < kStateCount && s_RunStatesHeld[state].load();
}

void RunStates::Count(Counted event)
{
    if (event >= 0 && event < kCountedCount)
        s_RunStatesCounted[event].fetch_add(1);
}

uint64_t RunStates::GetCount(Counted event)
{
    return event >= 0 && event < kCountedCount ? s_RunStatesCounted[event].load() : 0;
}

void RunStates::AskPlace(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(s_RunStatesPlacesLock);
    // emplace leaves an existing entry alone, so asking for a name again keeps what was already
    // published for it.
    s_RunStatesPlaces.emplace(name, RunStatesPlace {});
    // Set once the name is in the map, and still under the lock: a reader that sees true then
    // waits for the lock and finds the name, while one that sees false returns no names until its
    // next call.
    s_RunStatesPlacesAsked.store(true);
}

std::vector<std::string> RunStates::GetAskedPlaces()
{
    std::vector<std::string> names;
    if (!s_RunStatesPlacesAsked.load())
        return names;
    const std::lock_guard<std::mutex> lock(s_RunStatesPlacesLock);
    // The names are copied so that the caller can loop over them without the lock. SetPlace takes
    // the same non-recursive mutex and would deadlock if it were still held.
    for (const auto& [name, place] : s_RunStatesPlaces)
        names.push_back(name);
    return names;
}

void RunStates::SetPlace(const std::string& name, bool shown, float x, float y)
{
    const std::lock_guard<std::mutex> lock(s_RunStatesPlacesLock);
    const auto found = s_RunStatesPlaces.find(name);
    // An unknown name is dropped, not inserted: only AskPlace adds entries, so the map holds just
    // what the host wants.
    if (found != s_RunStatesPlaces.end()) {
        found->second.m_Shown = shown;
        found->second.m_X = x;
        found->second.m_Y = y;
    }
}

void RunStates::SetIdle(const std::string& name, bool idle)
{
    const std::lock_guard<std::mutex> lock(s_RunStatesPlacesLock);
    const auto found = s_RunStatesPlaces.find(name);
    if (found != s_RunStatesPlaces.end())
        found->second.m_Idle = idle;
}

bool RunStates::IsIdle(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(s_RunStatesPlacesLock);
    const auto found = s_RunStatesPlaces.find(name);
    return found != s_RunStatesPlaces.end() && found->second.m_Idle;
}

bool RunStates::GetPlace(const std::string& name, float& x, float& y)
{
    const std::lock_guard<std::mutex> lock(s_RunStatesPlacesLock);
    const auto found = s_RunStatesPlaces.find(name);
    // On false, `x` and `y` keep the caller's values.
    if (found == s_RunStatesPlaces.end() || !found->second.m_Shown)
        return false;
    x = found->second.m_X;
    y = found->second.m_Y;
    return true;
}

void RunStates::Reset()
{
    {
        // The places and their flag go together under the lock. The states and counts below are
        // cleared one by one, so a thread reading meanwhile may see some cleared and others not.
        const std::lock_guard<std::mutex> lock(s_RunStatesPlacesLock);
        s_RunStatesPlaces.clear();
        s_RunStatesPlacesAsked.store(false);
    }
    for (std::atomic<bool>& held : s_RunStatesHeld)
        held.store(false);
    for (std::atomic<uint64_t>& counted : s_RunStatesCounted)
        counted.store(0);
}

} // namespace qf
