// How far a person has come through its current action: by its phases'
// elapsed time, a running loop's timer, its shell action's length, or the
// clock for a person away; a helper shows the progress of the person it
// helps.
#include "people/live/ZebCompletion.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "game/Time.h"
#include "people/live/PhaseTimings.h"

#include <algorithm>

namespace qf::app {

int64_t ZebCompletion::GetCurrentActionCompletionMS(int64_t& total, int depth)
{
    if (depth >= 2) {
        total = 1000;
        return 500;
    }
    ZebObject& self = m_Person;
    const Action* action = self.GetAction();
    if (action && action->HasFlag(Action::Idle)) {
        total = 1000;
        return -1000;
    }
    const bool supporting = action && action->HasFlag(Action::SupportAction);
    if (!self.DoingSignificantAction() || supporting) {
        // The progress shown is that of the person this one helps or who
        // uses it.
        ZebObject* other = nullptr;
        if (supporting)
            other = self.m_Active ? dynamic_cast<ZebObject*>(self.GetZebActionArg1())
                                  : self.GetSerializedActionArg1Zeb();
        if (!other)
            other = dynamic_cast<ZebObject*>(self.FindZebInteractingWithMe());
        if (other)
            return other->GetCurrentActionCompletionMS(total, depth + 1);
    }
    if (!action) {
        total = 1000;
        return -1000;
    }
    // People away from the lot progress by the clock.
    const int64_t sinceUpdate = self.m_Active ? 0 : Time::Get().NowUTC_unsafe() * 1000 - self.m_LastUpdateTime;
    const std::shared_ptr<ActionData>& shell = self.m_ShellAction;
    if (shell) {
        if (self.m_ShellActionLength == 0)
            self.m_ShellActionLength = GetLengthOfAction(&self, shell->m_Action, shell->m_Arg1.get(), nullptr);
    } else {
        self.m_ShellActionLength = 0;
    }
    if (self.m_ActionLength == 0)
        self.m_ActionLength = GetLengthOfAction(&self, action, self.GetZebActionArg1(), nullptr);
    // No length, or a negative one from damaged data: nothing to show, and
    // nothing for a caller to divide by.
    if (self.m_ActionLength <= 0 || (shell && self.m_ShellActionLength <= 0)) {
        total = 1000;
        return -1000;
    }
    int64_t done = 0;
    const ActionData* entry = self.GetCurrentActionData();
    const int loopPosition = action->GetPhasePosition(Symbol(PHASE_DOLOOP));
    if (shell) {
        total = self.m_ShellActionLength;
        done = int64_t(self.m_CompletedPhaseTime) + sinceUpdate + self.m_ShellElapsedTime;
    } else if (loopPosition != -1 && entry->m_PhaseIndex <= action->GetPhasePosition(Symbol(PHASE_ENDLOOP)) &&
               self.m_PhaseLoopTimer != 0) {
        total = action->GetPhase(loopPosition).GetLoopTimer(self.GetActionArgQuality()).GetMilliseconds();
        if (total <= 0) {
            total = 1000;
            return -1000;
        }
        // A damaged saved timer may lie anywhere; far outside the loop it
        // clamps below like any other.
        const int64_t secondsLeft = std::clamp<int64_t>(self.m_PhaseLoopTimer - Time::Get().NowUTC(),
                                                        -(int64_t(1) << 40), int64_t(1) << 40);
        done = total - secondsLeft * 1000;
    } else {
        total = self.m_ActionLength;
        done = int64_t(self.m_PhaseElapsedTime) + self.m_CompletedPhaseTime + sinceUpdate;
    }
    return std::clamp<int64_t>(done, 0, total);
}

float ZebCompletion::GetCurrentActionTimeLeft()
{
    int64_t total = 0;
    const int64_t done = GetCurrentActionCompletionMS(total, 0);
    return float(double(total - done) * 0.001);
}

int64_t ZebCompletion::GetCurrentActionTimeLeftMS()
{
    int64_t total = 0;
    const int64_t done = GetCurrentActionCompletionMS(total, 0);
    return total - done;
}

float ZebCompletion::GetCurrentActionCompletionPercentage(int depth)
{
    int64_t total = 0;
    const int64_t done = GetCurrentActionCompletionMS(total, depth);
    return float(double(done) / double(total));
}

// ---- The person's completion operations ----

int64_t ZebObject::GetCurrentActionCompletionMS(int64_t& total, int depth)
{
    return m_Completion->GetCurrentActionCompletionMS(total, depth);
}
float ZebObject::GetCurrentActionTimeLeft() { return m_Completion->GetCurrentActionTimeLeft(); }
int64_t ZebObject::GetCurrentActionTimeLeftMS() { return m_Completion->GetCurrentActionTimeLeftMS(); }
float ZebObject::GetCurrentActionCompletionPercentage(int depth) const
{
    // The query fills the person's cached lengths; the interface asks it of a
    // const person.
    return m_Completion->GetCurrentActionCompletionPercentage(depth);
}

} // namespace qf::app
