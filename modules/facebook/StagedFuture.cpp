// The staged future of the module's multi-step requests.
#include "facebook/StagedFuture.h"

namespace qf::facebook {

// Runs a chain of stages on behalf of a parent future. A stage reports to one of two stored
// continuations, which either starts a further stage, replacing both, or ends the chain. The end
// calls the parent's matching function, if one was given, before this future itself completes.
StagedFuture::StagedFuture(FutureBase* parent, ParentFunction success, ParentFunction failure)
    : m_Parent(parent)
    , m_ResultInfo(dynamic_cast<ResultInfo*>(parent))
    , m_Success(success)
    , m_Failure(failure)
{
}

void StagedFuture::StartStage(StageFunction stage, StageFunction onStageSuccess, StageFunction onStageFailure)
{
    // Stored before the stage runs, since a stage may report its result before it returns.
    m_OnStageSuccess = onStageSuccess;
    m_OnStageFailure = onStageFailure;
    // The stage may end the chain at once; keep this future alive through it.
    Ref<StagedFuture> self(this);
    stage(this);
}

void StagedFuture::OnStageSuccess()
{
    // A report without a stored continuation is ignored and leaves the chain open.
    if (m_OnStageSuccess) {
        Ref<StagedFuture> self(this);
        m_OnStageSuccess(this);
    }
}

void StagedFuture::OnStageFailure()
{
    if (m_OnStageFailure) {
        Ref<StagedFuture> self(this);
        m_OnStageFailure(this);
    }
}

void StagedFuture::OnSucceed()
{
    Succeed(this);
}

void StagedFuture::Succeed(StagedFuture* staged)
{
    Ref<StagedFuture> self(staged);
    if (staged->m_Success)
        staged->m_Success(staged->m_Parent.get());
    staged->SetFutureFinished(nullptr);
}

void StagedFuture::Fail(StagedFuture* staged)
{
    Ref<StagedFuture> self(staged);
    if (staged->m_Failure)
        staged->m_Failure(staged->m_Parent.get());
    staged->SetFutureFailed(nullptr);
}

} // namespace qf::facebook
