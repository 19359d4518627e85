// The staged future: continuations per stage and the chain's end.
#include "facebook/StagedFuture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qf::facebook;

// Runs chains whose stages answer at once and append to a shared trace string, so one comparison
// shows the order of stages and parent functions. The outer future also carries the result fields,
// through which a stage hands its error to the parent.
class Outer : public qf::Future<Outer>, public ResultInfo {
};

std::string* s_Trace = nullptr;

void Succeeded(qf::FutureBase*) { *s_Trace += "succeeded;"; }
void Failed(qf::FutureBase*) { *s_Trace += "failed;"; }

void StageOk(StagedFuture* staged) { *s_Trace += "ok;"; staged->OnStageSuccess(); }
void StageBad(StagedFuture* staged)
{
    *s_Trace += "bad;";
    staged->GetResultInfo()->m_Error = Error_LoginIncomplete;
    staged->OnStageFailure();
}
// Serves as a success continuation that starts a second stage, so the chain goes on instead of
// ending.
void ThenBad(StagedFuture* staged) { staged->StartStage(StageBad, StagedFuture::Succeed, StagedFuture::Fail); }

TEST(FacebookStagedFuture, StagesChainAndTheEndCallsTheParentsFunctionThenCompletes)
{
    std::string trace;
    s_Trace = &trace;
    qf::Ref<Outer> outer(new Outer);
    qf::Ref<StagedFuture> staged(new StagedFuture(outer.get(), Succeeded, Failed));
    EXPECT_EQ(staged->GetResultInfo(), static_cast<ResultInfo*>(outer.get()));

    // StageOk succeeds into ThenBad, which installs new continuations and runs StageBad; that one
    // fails into Fail, all within this call.
    staged->StartStage(StageOk, ThenBad, StagedFuture::Fail);
    EXPECT_EQ(trace, "ok;bad;failed;");
    EXPECT_EQ(staged->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(outer->m_Error, Error_LoginIncomplete);

    trace.clear();
    qf::Ref<StagedFuture> other(new StagedFuture(outer.get(), Succeeded, Failed));
    other->StartStage(StageOk, [](StagedFuture* s) { s->OnSucceed(); }, StagedFuture::Fail);
    EXPECT_EQ(trace, "ok;succeeded;");
    EXPECT_EQ(other->GetState(), qf::FutureStateFinished);

    // A parent without the result fields gives none.
    qf::Ref<qf::EmptyFuture> plain(new qf::EmptyFuture);
    qf::Ref<StagedFuture> bare(new StagedFuture(plain.get(), nullptr, nullptr));
    EXPECT_EQ(bare->GetResultInfo(), nullptr);
    // No stage was started, so no continuation is stored and the call does nothing.
    bare->OnStageSuccess();
    s_Trace = nullptr;
}

} // namespace
