// The run states: one atomic value each, so that reports cost nothing.
#include "qf/RunStates.h"

#include <atomic>

namespace qf {

namespace {

std::atomic<bool> s_RunStatesHeld[RunStates::kStateCount];
std::atomic<uint64_t> s_RunStatesCounted[RunStates::kCountedCount];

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

void RunStates::Reset()
{
    for (std::atomic<bool>& held : s_RunStatesHeld)
        held.store(false);
    for (std::atomic<uint64_t>& counted : s_RunStatesCounted)
        counted.store(0);
}

} // namespace qf
