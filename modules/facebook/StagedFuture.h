// Chains the asynchronous stages of one outer request (a login's refresh,
// authorisation and second refresh) behind one future: each stage reports
// success or failure to the continuations it was started with, and the
// chain ends by calling the outer future's success or failure function.
#pragma once

#include "facebook/ResultInfo.h"

#include "qf/Future.h"
#include "qf/RefCounted.h"

namespace qf::facebook {

// Created and held through a Ref: its stages keep it alive with references
// of their own while they run.
class StagedFuture : public Future<StagedFuture> {
public:
    using ParentFunction = void (*)(FutureBase* parent);
    using StageFunction = void (*)(StagedFuture* staged);

    StagedFuture(FutureBase* parent, ParentFunction success, ParentFunction failure);

    // Stores the continuations, then runs the stage with this future.
    void StartStage(StageFunction stage, StageFunction onStageSuccess, StageFunction onStageFailure);
    void OnStageSuccess();
    void OnStageFailure();
    // Ends the chain as a success: the parent's success function, then this
    // future finished (nobody observes it, so no queue).
    void OnSucceed();

    // Continuations that end the chain.
    static void Succeed(StagedFuture* staged);
    static void Fail(StagedFuture* staged);

    FutureBase* GetParent() const { return m_Parent.get(); }
    // The parent's error and login switch; null when the parent has none.
    ResultInfo* GetResultInfo() const { return m_ResultInfo; }

private:
    Ref<FutureBase> m_Parent;
    ResultInfo* m_ResultInfo;
    ParentFunction m_Success;
    ParentFunction m_Failure;
    StageFunction m_OnStageSuccess = nullptr;
    StageFunction m_OnStageFailure = nullptr;
};

} // namespace qf::facebook
