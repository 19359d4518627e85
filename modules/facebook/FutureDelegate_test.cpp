// The answer receivers: freed before their completion runs, late answers
// ignored, time-outs reset, and dialogs' outcomes.
#include "facebook/FutureDelegate.h"

#include "ScriptedFacebookClient.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qf::facebook;

// Records the time-outs; nothing else of the client is used here.
class TimeoutClient : public scripted::ScriptedFacebookClient {
public:
    TimeoutClient() : ScriptedFacebookClient("1", m_Session) {}
    SessionDelegate m_Session{ nullptr };
};

// What the completions saw. The futures are kept as plain pointers, so recording one adds no
// reference and the reference count check below stays exact.
struct Seen {
    std::vector<qf::FutureBase*> m_Futures;
    // When set, Record attaches this future from inside the completion, once.
    qf::FutureBase* m_Reattach = nullptr;
};
// A Completion is a plain function pointer and cannot capture the fixture, so Record reaches the
// running test's Seen through this pointer. SetUp and TearDown set and clear it.
Seen* s_Seen = nullptr;

// Serves as the completion in all these tests. It notes the future it was given and checks that
// the delegate was freed before the call.
void Record(FutureDelegate* delegate, qf::FutureBase* future)
{
    s_Seen->m_Futures.push_back(future);
    EXPECT_FALSE(delegate->hasFuture()) << "the delegate is free before its completion";
    if (s_Seen->m_Reattach) {
        delegate->setFuture(s_Seen->m_Reattach, Record);
        // Cleared so that the answer to the attached future does not attach it again.
        s_Seen->m_Reattach = nullptr;
    }
}

class FacebookFutureDelegate : public ::testing::Test {
protected:
    void SetUp() override { s_Seen = &m_Seen; }
    void TearDown() override { s_Seen = nullptr; }
    Seen m_Seen;
    TimeoutClient m_Client;
};

TEST_F(FacebookFutureDelegate, TheCompletionMayAttachTheNextFutureAndALateAnswerDoesNothing)
{
    qf::Ref<qf::EmptyFuture> refresh(new qf::EmptyFuture);
    qf::Ref<qf::EmptyFuture> deletion(new qf::EmptyFuture);
    RequestDelegate delegate(&m_Client);
    delegate.setFuture(refresh.get(), Record);
    // The first answer will attach the deletion future, as a login does when it deletes invites
    // after its refresh.
    m_Seen.m_Reattach = deletion.get();

    delegate.requestLoaded(GraphRequest{ "me", {}, "" }, nullptr);
    EXPECT_TRUE(delegate.hasFuture()) << "the deletion batch waits on the same delegate";
    delegate.requestFailed(GraphRequest{ "me", {}, "" }, ClientError{ "d", "t", "m" });
    EXPECT_EQ(delegate.m_ResultType, RequestDelegate::Result_Failed);
    // Both futures are answered by now, so this third answer must not reach Record; the list below
    // stays at two entries.
    delegate.requestFailed(GraphRequest{}, ClientError{});
    EXPECT_EQ(m_Seen.m_Futures, (std::vector<qf::FutureBase*>{ refresh.get(), deletion.get() }));
    // The one reference left is the test's own.
    EXPECT_EQ(refresh->GetRefCount(), 1) << "the delegate let its reference go";
}

TEST_F(FacebookFutureDelegate, ATimeOutIsSetOnlyWhilePendingAndResetByTheAnswerOrTheEnd)
{
    qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
    {
        RequestDelegate delegate(&m_Client);
        // No future is attached yet, so the call returns before it reaches the client.
        delegate.setRequestTimeout(180.0f);
        EXPECT_TRUE(m_Client.m_Timeouts.empty()) << "nothing pending";

        delegate.setFuture(future.get(), Record);
        delegate.setRequestTimeout(180.0f);
        delegate.requestLoaded(GraphRequest{}, nullptr);
        EXPECT_FALSE(delegate.IsRequestTimeoutSet());
        // The client notes a reset as -1, so one answered request leaves the pair 180 and -1.
        EXPECT_EQ(m_Client.m_Timeouts, (std::vector<float>{ 180.0f, -1.0f }));

        delegate.setFuture(future.get(), Record);
        // Left unanswered on purpose: the end of the block destroys the delegate with this
        // time-out set, which adds 30 and then -1.
        delegate.setRequestTimeout(30.0f);
    }
    EXPECT_EQ(m_Client.m_Timeouts, (std::vector<float>{ 180.0f, -1.0f, 30.0f, -1.0f })) << "reset at destruction";
    EXPECT_EQ(m_Seen.m_Futures.size(), 1u) << "a delegate going away answers nothing";
}

TEST_F(FacebookFutureDelegate, SessionOutcomes)
{
    qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
    SessionDelegate delegate(&m_Client);
    const struct {
        // Lambdas without captures convert to function pointers, so each case can name the client
        // call it makes.
        void (*m_Answer)(SessionDelegate&);
        int m_ResultType;
        int m_FailReason;
    } cases[] = {
        { [](SessionDelegate& d) { d.clientDidLogin(); }, SessionDelegate::Result_LoginFinished, -1 },
        { [](SessionDelegate& d) { d.clientDidNotLogin(true); }, SessionDelegate::Result_LoginFailed, 0 },
        { [](SessionDelegate& d) { d.clientDidNotLogin(false); }, SessionDelegate::Result_LoginFailed, 2 },
        { [](SessionDelegate& d) { d.appResumedNoRedirect(); }, SessionDelegate::Result_LoginFailed, 1 },
        { [](SessionDelegate& d) { d.clientDidLogout(); }, SessionDelegate::Result_LoggedOut, -1 },
    };
    for (const auto& c : cases) {
        // No real reason has the value -1, so finding it afterwards shows that a successful login
        // or a logout leaves the reason alone.
        delegate.m_FailReason = -1;
        // Each answer frees the delegate, so the future is attached again for every case.
        delegate.setFuture(future.get(), Record);
        c.m_Answer(delegate);
        EXPECT_EQ(delegate.m_ResultType, c.m_ResultType);
        EXPECT_EQ(delegate.m_FailReason, c.m_FailReason);
    }
    EXPECT_EQ(m_Seen.m_Futures.size(), 5u);
    // With nothing pending a resume does nothing.
    delegate.appResumedNoRedirect();
    EXPECT_EQ(m_Seen.m_Futures.size(), 5u);
}

TEST_F(FacebookFutureDelegate, DialogOutcomesAreSetBeforeTheCloseAnswers)
{
    qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
    const struct {
        void (*m_Answer)(DialogDelegate&);
        int m_ResultType;
        bool m_HasQuery;
        bool m_HasError;
    } cases[] = {
        { [](DialogDelegate& d) { d.dialogCompleted("fbconnect://success?post_id=7"); d.dialogClosed("feed"); },
          DialogDelegate::Result_Completed, true, false },
        // A result address without parameters did not complete.
        { [](DialogDelegate& d) { d.dialogCompleted("fbconnect://success"); d.dialogClosed("feed"); },
          DialogDelegate::Result_NotCompleted, false, false },
        { [](DialogDelegate& d) { d.dialogNotCompleted(std::nullopt); d.dialogClosed("apprequests"); },
          DialogDelegate::Result_NotCompleted, false, false },
        { [](DialogDelegate& d) { d.dialogFailed("feed", ClientError{ "net", "", "down" }); },
          DialogDelegate::Result_Failed, false, true },
    };
    for (const auto& c : cases) {
        // A new delegate per case keeps the query or error of one outcome from showing up in the
        // next.
        DialogDelegate delegate(&m_Client);
        delegate.setFuture(future.get(), Record);
        const size_t before = m_Seen.m_Futures.size();
        c.m_Answer(delegate);
        // Exactly one answer per case: the completed and not-completed calls add none before the
        // close, while a failure answers without any close.
        EXPECT_EQ(m_Seen.m_Futures.size(), before + 1);
        EXPECT_EQ(delegate.m_ResultType, c.m_ResultType);
        EXPECT_EQ(delegate.m_Query.has_value(), c.m_HasQuery);
        EXPECT_EQ(delegate.m_Error.has_value(), c.m_HasError);
    }
}

} // namespace
