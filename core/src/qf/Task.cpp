// Task progress: written on the task's thread, read on the owner's, both
// under the task's lock.
#include "qf/Task.h"

namespace qf {

Task::Task()
    : m_Progress(0.0f)
{
}

Task::~Task() = default;

void Task::SetProgress(float progress)
{
    ScopedThreadLock guard(m_Lock);
    m_Progress = progress;
}

float Task::GetProgress()
{
    ScopedThreadLock guard(m_Lock);
    return m_Progress;
}

} // namespace qf
