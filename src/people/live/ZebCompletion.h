// How far a person has come through its current action, for the progress
// bars and panels: by its phases' elapsed time, by a running loop's timer, by
// its shell action's length, or by the clock for a person away; a helper
// shows the progress of the person it helps. The action's lengths are
// computed once per action and kept in the person's fields.
#pragma once

#include <cstdint>

namespace qf::app {

class ZebObject;

class ZebCompletion {
public:
    // The person is reached through its public members only.
    explicit ZebCompletion(ZebObject& person) : m_Person(person) {}
    ZebCompletion(const ZebCompletion&) = delete;
    ZebCompletion& operator=(const ZebCompletion&) = delete;

    // The completed milliseconds of the current action; sets total.
    int64_t GetCurrentActionCompletionMS(int64_t& total, int depth);
    float GetCurrentActionTimeLeft();
    int64_t GetCurrentActionTimeLeftMS();
    // A fraction from 0 to 1.
    float GetCurrentActionCompletionPercentage(int depth);

private:
    ZebObject& m_Person;
};

} // namespace qf::app
