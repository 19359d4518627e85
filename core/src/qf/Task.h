// A thread body that reports its progress. By convention a task sets its
// progress to 1 as its last act, and its owner treats 1 or more as finished.
#pragma once

#include "qf/IThread.h"
#include "qf/ThreadLock.h"

namespace qf {

class Task : public IThread {
public:
    // Progress 0.
    Task();
    ~Task() override;

    void SetProgress(float progress);
    float GetProgress();

private:
    ThreadLock m_Lock;
    float m_Progress;
};

} // namespace qf
