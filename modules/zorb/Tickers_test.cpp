// The ticker and message requests: without a bridge the ticker answers with
// what the test sets, on the queue the game names; with one, through the
// SDK core on the main thread and the bridge's game-thread queue.
#include "zorb/Tickers.h"

#include "zorb/ZorbBridge.h"

#include "zorb/core/ContentRecords.h"
#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbEvents.h"

#include "qf/FutureQueue.h"

#include "TestProcess.h"
#include "ZorbBridgeHarness.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using qf::zorb::Ticker;
using qf::zorb::TickerOutcome;

TEST(ZORBTickers, CompleteOnTheNamedQueueWithTheSourcesAnswer)
{
    qf::FutureQueue queue;
    qf::zorb::SetTickerFutureQueue(&queue);
    // Twelve tickers: a finished request carries its maximum, the first ten.
    std::vector<Ticker> source;
    for (int32_t i = 0; i < 12; ++i)
        source.push_back({i, L"title", L"https://example.invalid/" + std::to_wstring(i), L"message"});
    const std::vector<Ticker> firstTen(source.begin(), source.begin() + 10);
    struct Case {
        TickerOutcome outcome;
        int32_t state;
        std::vector<Ticker> tickers;
    };
    const Case cases[] = {
        {TickerOutcome::Finish, qf::FutureStateFinished, firstTen},
        {TickerOutcome::Fail, qf::FutureStateFailed, {}},
        {TickerOutcome::Cancel, qf::FutureStateCancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        qf::zorb::SetTickerAnswer(c.outcome, source);
        qf::Ref<qf::zorb::GetTickersFuture> future = qf::zorb::GetTickers(1);
        std::vector<int32_t> seen;
        future->SetCallback([&seen](qf::zorb::GetTickersFuture* done) { seen.push_back(done->GetState()); });
        EXPECT_EQ(future->m_TickerType, 1);
        EXPECT_EQ(future->m_Tickers, c.tickers);
        // The callback waits for the queue's flush, and runs there once.
        EXPECT_TRUE(seen.empty());
        queue.Flush();
        EXPECT_EQ(seen, std::vector<int32_t>{c.state});
    }

    // Finished without tickers.
    qf::zorb::SetTickerAnswer(TickerOutcome::Finish, {});
    qf::Ref<qf::zorb::GetTickersFuture> empty = qf::zorb::GetTickers(1);
    EXPECT_EQ(empty->GetState(), qf::FutureStateFinished);
    EXPECT_TRUE(empty->m_Tickers.empty());
    qf::zorb::SetTickerFutureQueue(nullptr);
    queue.Flush();
}

TEST(ZORBTickers, ARequestBeforeTheSourceHasItsAnswerWaitsForIt)
{
    qf::FutureQueue queue;
    qf::zorb::ClearTickerAnswer();
    // Asked before the game names its queue and before the answer is in.
    qf::Ref<qf::zorb::GetTickersFuture> early = qf::zorb::GetTickers(1);
    std::vector<int32_t> seen;
    early->SetCallback([&seen](qf::zorb::GetTickersFuture* done) { seen.push_back(done->GetState()); });
    qf::zorb::SetTickerFutureQueue(&queue);
    queue.Flush();
    EXPECT_EQ(early->GetState(), qf::FutureStatePending);
    EXPECT_TRUE(seen.empty());

    const std::vector<Ticker> lines{{7, L"title", L"https://example.invalid/", L"message"}};
    qf::zorb::SetTickerAnswer(TickerOutcome::Finish, lines);
    queue.Flush();
    EXPECT_EQ(seen, std::vector<int32_t>{qf::FutureStateFinished});
    EXPECT_EQ(early->m_Tickers, lines);

    // A failed source ends the waiting requests failed.
    qf::zorb::ClearTickerAnswer();
    qf::Ref<qf::zorb::GetTickersFuture> failed = qf::zorb::GetTickers(1);
    qf::zorb::SetTickerAnswer(TickerOutcome::Fail, {});
    EXPECT_EQ(failed->GetState(), qf::FutureStateFailed);
    qf::zorb::SetTickerFutureQueue(nullptr);
    queue.Flush();
}

// The request id the SDK queued last (the state itself or the user id it
// waits for), -1 when none is queued.
int LastQueuedRequestId()
{
    const std::vector<::zorb::QueuedRequest>& queue = ::zorb::CoreController::Get().requestsQ;
    return queue.empty() ? -1 : queue.back().RequestId();
}

// Through the bridge: the SDK's answer (its cached list, or the service's
// failure) ends the request once on the game thread, and nothing stays
// registered.
TEST(ZORBTickers, ThroughTheBridgeTheSDKsAnswerEndsTheRequestOnce)
{
    std::vector<::zorb::Ticker> cached;
    for (int32_t i = 0; i < 4; ++i)
        cached.push_back({i, "title " + std::to_string(i), i == 3 ? "" : "https://example.invalid/", "1", "m"});
    struct Case {
        const char* m_What;
        bool m_Cached;
        int32_t m_State;
        size_t m_Count;
    };
    const Case cases[] = {
        {"the SDK's cached list", true, qf::FutureStateFinished, 4},
        {"the service failed", false, qf::FutureStateFailed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        zt::RunInChildProcess([&c, &cached] {
            zt::ZorbBridgeHarness bridge;
            ASSERT_TRUE(bridge.RunUntil([] { return ::zorb::IsZORBStarted(); }));
            if (c.m_Cached) {
                ::zorb::mtxUserInfo().m_VNUID = "900";
                ::zorb::contentRequestSettings().m_iTickerType = 1;
                ::zorb::ContentRecords& records = ::zorb::GetContentRecords();
                records.m_TickersList = cached;
                records.tickersLangCode = ::zorb::GetLanguage();
                records.tickersUpdatedtime = std::time(nullptr);
            }
            qf::Ref<qf::zorb::GetTickersFuture> future = qf::zorb::GetTickers(1);
            int calls = 0;
            future->SetCallback([&calls](qf::zorb::GetTickersFuture*) { ++calls; });
            if (!c.m_Cached) {
                ASSERT_TRUE(bridge.RunUntil([] { return LastQueuedRequestId() >= 0; }));
                ::zorb::MTX_Events_Send(::zorb::Event_GetTickerError, LastQueuedRequestId(),
                                        ::zorb::Value::MakeText("-1"));
            }
            ASSERT_TRUE(bridge.RunUntil([&calls] { return calls > 0; }));
            for (int i = 0; i < 5; ++i)
                bridge.Turn();
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(future->GetState(), c.m_State);
            ASSERT_EQ(future->m_Tickers.size(), c.m_Count);
            if (c.m_Count > 3) {
                EXPECT_EQ(future->m_Tickers[0], (Ticker{0, L"title 0", L"https://example.invalid/", L"m"}));
                // A line without a link keeps an empty one.
                EXPECT_EQ(future->m_Tickers[3].m_URL, L"");
            }
            EXPECT_EQ(qf::zorb::GetEventDispatcher()->GetHandlerCount(), zt::kBridgeListeningHandlers);
        });
    }
}

TEST(ZORBMessages, TheServerMessageIsAskedForAndTheFutureEndsAsTheSDKAnswers)
{
    zt::RunInChildProcess([] {
        // Without the SDK there is nothing to show.
        EXPECT_EQ(qf::zorb::ShowMessage()->GetState(), qf::FutureStateFinished);
    });
    struct Case {
        const char* m_What;
        bool m_Queued;
        int32_t m_State;
    };
    const Case cases[] = {
        {"a message already queued", true, qf::FutureStateFinished},
        {"none queued and the service failed", false, qf::FutureStateFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        zt::RunInChildProcess([&c] {
            zt::ZorbBridgeHarness bridge;
            ASSERT_TRUE(bridge.RunUntil([] { return ::zorb::IsZORBStarted(); }));
            if (c.m_Queued) {
                ::zorb::Value message = ::zorb::Value::MakeDictionary();
                message.SetText("id", "41");
                ::zorb::mtxUserInfo().m_Messages = ::zorb::Value::MakeArray();
                ::zorb::mtxUserInfo().m_Messages.Append(std::move(message));
            }
            qf::Ref<qf::zorb::ShowMessageFuture> future = qf::zorb::ShowMessage();
            if (!c.m_Queued) {
                ASSERT_TRUE(bridge.RunUntil([] { return LastQueuedRequestId() >= 0; }));
                ::zorb::MTX_Events_Send(::zorb::Event_GetMessageError, LastQueuedRequestId(),
                                        ::zorb::Value::MakeText("-1"));
            }
            EXPECT_TRUE(bridge.RunUntil([&future] { return future->GetState() != qf::FutureStatePending; }));
            EXPECT_EQ(future->GetState(), c.m_State);
            EXPECT_EQ(qf::zorb::GetEventDispatcher()->GetHandlerCount(), zt::kBridgeListeningHandlers);
        });
    }
}

} // namespace
